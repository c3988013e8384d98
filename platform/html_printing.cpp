#include "platform/html_printing.h"

#include "platform/errors.h"
#include "platform/html_viewer.h"
#include "platform/launcher.h"
#include "platform/layout_resolution.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <memory>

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
        std::max(1, int(std::lround(HtmlViewer::pixels_per_inch() * viewer.print_scale())));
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
        viewer_.set_own_pixels_per_inch(pixels_per_inch);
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

// A confined program cannot write where the user chose to print to: it prints into its
// private folder, and the launcher writes the finished file to the chosen place.
class PrintFileHandOver {
public:
    explicit PrintFileHandOver(QPrinter& printer)
        : printer_(printer), launcher_(Launcher::installed()),
          chosen_(printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                : QString()) {
        if (!launcher_ || chosen_.isEmpty())
            return;
        made_ = launcher_->rules().print_folder + QStringLiteral("/print.pdf");
        printer_.setOutputFileName(made_);
    }
    ~PrintFileHandOver() {
        if (made_.isEmpty())
            return;
        printer_.setOutputFileName(chosen_);
        QFile::remove(made_);
    }
    PrintFileHandOver(const PrintFileHandOver&) = delete;
    PrintFileHandOver& operator=(const PrintFileHandOver&) = delete;

    void deliver() {
        if (!made_.isEmpty() && !launcher_->deliver_print(made_, chosen_))
            throw UserError("The print file could not be written");
    }

private:
    QPrinter& printer_;
    Launcher* launcher_;
    QString chosen_;
    QString made_;
};

} // namespace

void print(HtmlViewer& viewer, QPrinter& printer, int first_page, int last_page,
           const HeaderCallback& header) {
    if (!viewer.shows_document())
        return;
    const PageGeometry g = page_geometry(viewer, printer);
    PagedCopy copy(viewer, printer, g);
    const int pages = copy.pages();
    const int last = std::min(last_page, pages);
    const int first = std::max(first_page, 1);
    if (first > last)
        return;
    // Named after the title, or nothing for a page without one: never after the last job.
    printer.setDocName(viewer.document_title());
    HeaderViewer header_viewer(g, viewer.page_pixels_per_inch());
    PrintFileHandOver hand_over(printer);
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
    hand_over.deliver();
}

} // namespace quillon
