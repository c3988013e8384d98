// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_printing.h"

#include "platform/errors.h"
#include "platform/html_viewer.h"
#include "platform/launcher.h"
#include "platform/layout_resolution.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace quillon {
namespace {

constexpr double cm_per_inch = 2.54;
constexpr double margin_left_cm = 1.0;
constexpr double margin_right_cm = 1.0;
constexpr double margin_top_cm = 2.0;
constexpr double margin_bottom_cm = 1.75;

// Where the text goes on the paper, in printer dots and in layout pixels.
struct PageGeometry {
    double dots_per_pixel = 1; // printer dots per layout pixel
    QPointF text_origin;       // printer dots from the paper's corner
    QSizeF text_size;          // layout pixels
    double top_margin = 0;     // layout pixels
};

PageGeometry page_geometry(const HtmlViewer& viewer, QPrinter& printer) {
    printer.setFullPage(true); // margins are measured from the paper's edges
    const double dots_per_inch = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const int pixels_per_inch =
        std::max(1, int(std::lround(viewer.pixels_per_inch() * viewer.print_scale())));
    const auto dots = [&](double cm) {
        return cm / cm_per_inch * dots_per_inch;
    };
    PageGeometry g;
    g.dots_per_pixel = dots_per_inch / pixels_per_inch;
    g.text_origin = QPointF(dots(margin_left_cm), dots(margin_top_cm));
    const double width = paper.width() - dots(margin_left_cm) - dots(margin_right_cm);
    const double height = paper.height() - dots(margin_top_cm) - dots(margin_bottom_cm);
    g.text_size = QSizeF(width / g.dots_per_pixel, height / g.dots_per_pixel);
    g.top_margin = dots(margin_top_cm) / g.dots_per_pixel;
    return g;
}

void blacken_table_borders(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            if (format.border() > 0) {
                format.setBorderBrush(Qt::black);
                format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                table->setFormat(format);
            }
        }
        blacken_table_borders(child);
    }
}

// What a job draws, owned by the job: a copy of the viewer's document laid out page by page
// for the printer on a layout device of its own, so the view keeps its layout and a page
// loaded or a text size changed while the job runs (events run between pages) leaves the
// job as it began. The copy is a child of the viewer so that its images load as the view's
// do; they all load in the first layout, before any event can run.
class PagedCopy {
public:
    PagedCopy(HtmlViewer& viewer, const QPrinter& printer, const PageGeometry& g)
        : device_(viewer.page_pixels_per_inch()), doc_(viewer.document()->clone(&viewer)) {
        doc_->documentLayout()->setPaintDevice(&device_);
        QTextFrameFormat root = doc_->rootFrame()->frameFormat();
        root.clearBackground(); // the page's own background is not printed; tables' are
        doc_->rootFrame()->setFrameFormat(root);
        if (printer.colorMode() == QPrinter::GrayScale)
            blacken_table_borders(doc_->rootFrame());
        doc_->setPageSize(g.text_size);
        pages_ = doc_->pageCount();
    }
    QTextDocument& document() { return *doc_; }
    int pages() const { return pages_; }

private:
    LayoutResolutionDevice device_; // outlives the document laid out on it
    std::unique_ptr<QTextDocument> doc_;
    int pages_ = 0;
};

class HeaderViewer {
public:
    HeaderViewer(const PageGeometry& g, int pixels_per_inch) : g_(g) {
        viewer_.set_end_margin(0);
        viewer_.set_pixels_per_inch(pixels_per_inch);
    }
    HtmlViewer& viewer() { return viewer_; }

    // The header document across the text width, its bottom on the text area's top edge;
    // what does not fit into the top margin is cut off.
    void draw(QPainter& painter) {
        QTextDocument* doc = viewer_.document();
        doc->setTextWidth(g_.text_size.width());
        const double height = doc->documentLayout()->documentSize().height();
        painter.save();
        painter.translate(g_.text_origin);
        painter.scale(g_.dots_per_pixel, g_.dots_per_pixel);
        painter.translate(0, -height);
        const double hidden = std::max(0.0, height - g_.top_margin);
        const QRectF shown(0, hidden, g_.text_size.width(), height - hidden);
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    const PageGeometry& g_;
    HtmlViewer viewer_;
};

void draw_page(QPainter& painter, QTextDocument& doc, const PageGeometry& g, int page) {
    painter.save();
    painter.translate(g.text_origin);
    painter.scale(g.dots_per_pixel, g.dots_per_pixel);
    const QRectF area(QPointF(0, 0), g.text_size);
    painter.setClipRect(area);
    painter.translate(0, -(page - 1) * g.text_size.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area.translated(0, (page - 1) * g.text_size.height());
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

int count_print_pages(HtmlViewer& viewer, QPrinter& printer, const HeaderCallback& header) {
    if (!viewer.shows_document())
        return 0;
    const PageGeometry g = page_geometry(viewer, printer);
    const PagedCopy copy(viewer, printer, g);
    const int pages = copy.pages();
    HeaderViewer header_viewer(g, viewer.page_pixels_per_inch());
    for (int page = 1; page <= pages; ++page) {
        if (header)
            header(header_viewer.viewer(), page, page == pages);
        QCoreApplication::processEvents();
    }
    return pages;
}

namespace {

// Prints pages first..last of the document on the printer; false when the range holds no
// page, and nothing was printed.
bool print_pages(HtmlViewer& viewer, QPrinter& printer, int first_page, int last_page,
                 const HeaderCallback& header) {
    const PageGeometry g = page_geometry(viewer, printer);
    PagedCopy copy(viewer, printer, g);
    const int pages = copy.pages();
    const int last = std::min(last_page, pages);
    const int first = std::max(first_page, 1);
    if (first > last)
        return false;
    // Named after the title, or nothing for a page without one: never after the last job.
    printer.setDocName(viewer.document_title());
    HeaderViewer header_viewer(g, viewer.page_pixels_per_inch());
    QPainter painter;
    if (!painter.begin(&printer))
        throw UserError("The printer could not start the print job");
    for (int page = 1; page <= last; ++page) {
        if (header)
            header(header_viewer.viewer(), page, page == pages);
        if (page >= first) {
            if (page > first && !printer.newPage())
                throw UserError("The printer could not start a new page");
            header_viewer.draw(painter);
            draw_page(painter, copy.document(), g, page);
        }
        QCoreApplication::processEvents();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw UserError("The printer could not finish the print job");
    return true;
}

// A print job of its own for a print to a file, on the printer's settings. Qt's PDF writer
// keeps a failed write for good: after one job ran out of disk, every later job of the same
// printer would write nothing, and say nothing.
void take_pdf_settings(const QPrinter& printer, QPrinter& job, const QString& file) {
    job.setOutputFormat(QPrinter::PdfFormat);
    job.setOutputFileName(file);
    job.setResolution(printer.resolution());
    job.setPageLayout(printer.pageLayout());
    job.setColorMode(printer.colorMode());
    job.setCreator(printer.creator());
    job.setPdfVersion(printer.pdfVersion());
    job.setFontEmbeddingEnabled(printer.fontEmbeddingEnabled());
}

// A PDF writer that ran out of room stops writing, without a word: its file then lacks the
// end-of-file mark that a finished PDF ends with.
bool is_finished_pdf(const QString& path) {
    constexpr qint64 end_length = 64;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < end_length)
        return false;
    if (!file.seek(file.size() - end_length))
        return false;
    return file.read(end_length).trimmed().endsWith("%%EOF");
}

bool is_special_file(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

QString write_failure(const QString& destination, const QString& reason) {
    return QStringLiteral("The print could not be written to %1: %2").arg(destination, reason);
}

// Copies everything of the source to the open target; false at the first failed write.
bool copy_contents(QFile& source, QIODevice& target) {
    constexpr qint64 chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(chunk);
        if (block.isEmpty() || target.write(block) != block.size())
            return false;
    }
    return true;
}

// Hands the finished print to the file the user chose. A regular file, or a new one, is
// written whole or not at all: the print goes to a new file beside it that takes its name
// once complete, so a full disk leaves no broken file behind and an earlier print stands.
// A device or a pipe is written to in place.
void deliver_print(const QString& rendered, const QString& destination) {
    QFile source(rendered);
    if (!source.open(QIODevice::ReadOnly))
        throw UserError(write_failure(destination, source.errorString()));
    if (is_special_file(destination)) {
        QFile target(destination);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw UserError(write_failure(destination, target.errorString()));
        if (!copy_contents(source, target))
            throw UserError(write_failure(destination, target.errorString()));
        return;
    }
    QSaveFile target(destination);
    if (!target.open(QIODevice::WriteOnly))
        throw UserError(write_failure(destination, target.errorString()));
    if (!copy_contents(source, target) || !target.commit())
        throw UserError(write_failure(destination, target.errorString()));
}

// The name the print file chooser offers: the page's title, else the notes' own name.
QString suggested_print_name(const HtmlViewer& viewer) {
    const QString title = viewer.document_title().simplified();
    return (title.isEmpty() ? QStringLiteral("notes") : title) + QStringLiteral(".pdf");
}

// The X window of the viewer's window, for the chooser of another process to stand over;
// empty elsewhere (Wayland has no such ids).
QString window_id_of(const HtmlViewer& viewer) {
    const QWidget* window = viewer.window();
    if (QGuiApplication::platformName() != u"xcb" || !window || !window->isVisible())
        return {};
    return QString::number(window->winId());
}

// Where a print to a file goes: the printer's output file, chosen in the print dialog; for
// the confined program, the place the user chooses now in the launcher's chooser, which the
// print dialog could not show (nothing when the user cancelled).
std::optional<QString> print_destination(const HtmlViewer& viewer, const QPrinter& printer,
                                         Launcher* launcher) {
    if (!launcher)
        return printer.outputFileName();
    const PrintDestination chosen =
        launcher->choose_print_destination(suggested_print_name(viewer), window_id_of(viewer));
    switch (chosen.outcome) {
    case PrintDestination::Outcome::chosen:
        return chosen.path;
    case PrintDestination::Outcome::cancelled:
        return std::nullopt;
    case PrintDestination::Outcome::failed:
        break;
    }
    throw UserError(QStringLiteral("The print could not be written to a file: the window for "
                                   "choosing where it goes could not be shown"));
}

// A print to a file: drawn into a file of a folder of its own, checked to be whole, then
// handed to the file the user chose.
void print_to_file(HtmlViewer& viewer, const QPrinter& printer, int first_page, int last_page,
                   const HeaderCallback& header, Launcher* launcher) {
    // A confined program may write only into its private print folder; the launcher hands
    // the finished file to the place the user chose in its chooser.
    const std::optional<QString> chosen = print_destination(viewer, printer, launcher);
    if (!chosen)
        return; // cancelled: nothing printed, nothing to say
    const QString& destination = *chosen;
    const QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quillon-print-XXXXXX"));
    if (!launcher && !scratch.isValid())
        throw UserError(write_failure(destination, scratch.errorString()));
    const QString rendered = launcher
                                 ? launcher->rules().print_folder + QStringLiteral("/print.pdf")
                                 : scratch.filePath(QStringLiteral("print.pdf"));
    const auto remove_rendered = qScopeGuard([&] { QFile::remove(rendered); });
    {
        QPrinter job(QPrinter::HighResolution);
        take_pdf_settings(printer, job, rendered);
        if (!print_pages(viewer, job, first_page, last_page, header))
            return;
    }
    if (!is_finished_pdf(rendered))
        throw UserError(write_failure(
            destination, QStringLiteral("the print could not be made whole "
                                        "(is the disk of the temporary folder full?)")));
    if (!launcher)
        deliver_print(rendered, destination);
    else if (!launcher->deliver_print(rendered, destination))
        throw UserError(
            write_failure(destination, QStringLiteral("it could not be written there")));
}

} // namespace

void print(HtmlViewer& viewer, QPrinter& printer, int first_page, int last_page,
           const HeaderCallback& header, Launcher* launcher) {
    if (!viewer.shows_document())
        return;
    if (!printer.outputFileName().isEmpty())
        print_to_file(viewer, printer, first_page, last_page, header, launcher);
    else
        print_pages(viewer, printer, first_page, last_page, header);
}

} // namespace quillon
