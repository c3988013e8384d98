// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_viewer.h"
#include "platform/wait_cursor.h"

#include "platform/errors.h"
#include "platform/folder_files.h"
#include "platform/html_anchor_markers.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_decoding.h"
#include "platform/html_viewer_hit_test.h"
#include "platform/layout_resolution.h"
#include "platform/messages.h"
#include "platform/page_pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <future>
#include <optional>
#include <vector>

namespace quillon {
namespace {

// Page margins of the viewer, in page pixels.
constexpr int side_margin = 10;

QString anchor_key(const QString& name) {
    return name.toCaseFolded();
}

// What an image that cannot be shown looks like: Qt's own sign for a missing image.
QImage missing_image() {
    QImage image(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    if (image.isNull()) {
        image = QImage(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image;
}

// What a resource that cannot be read stands in as. Never nothing: given nothing, Qt would
// read the named file itself, without the limits of the viewer's own reading.
QVariant missing_resource(int type) {
    if (type == QTextDocument::ImageResource)
        return missing_image();
    if (type == QTextDocument::StyleSheetResource)
        return QStringLiteral("");
    return QByteArrayLiteral("");
}

// What the viewer looks anchors up by: the list of names the notes window shows, and the key
// of each site's name.
struct AnchorIndex {
    QString names;
    std::vector<QString> keys; // one per site, in the sites' order
};

AnchorIndex index_anchors(const std::vector<AnchorSite>& sites) {
    AnchorIndex index;
    index.names = unique_sorted_anchor_names(sites).join(u'\n');
    index.keys.reserve(sites.size());
    for (const AnchorSite& site : sites)
        index.keys.push_back(anchor_key(site.name));
    return index;
}

// The pieces of text of each link of the document, by the link's text. The formats are
// looked at once each, not once for every piece of text.
QHash<QString, QList<std::pair<int, int>>> link_ranges_of(const QTextDocument& document) {
    const QList<QTextFormat> formats = document.allFormats();
    std::vector<QString> link_of_format(size_t(formats.size())); // empty: no link
    for (qsizetype i = 0; i < formats.size(); ++i)
        if (formats[i].isCharFormat() && formats[i].boolProperty(QTextFormat::IsAnchor))
            link_of_format[size_t(i)] = formats[i].stringProperty(QTextFormat::AnchorHref);
    QHash<QString, QList<std::pair<int, int>>> ranges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const auto index = size_t(fragment.charFormatIndex());
            if (index < link_of_format.size() && !link_of_format[index].isEmpty())
                ranges[link_of_format[index]].append({fragment.position(), fragment.length()});
        }
    }
    return ranges;
}

} // namespace

struct HtmlViewer::Page {
    std::unique_ptr<LayoutResolutionDevice> device;
    QTextDocument* document = nullptr; // child of the viewer, removed with the page
    QString names;
    QHash<QString, int> anchors; // case-folded name -> document position
    // Where each link's text is (link text -> start and length of each piece), so that a
    // link is coloured without a walk through the whole page.
    QHash<QString, QList<std::pair<int, int>>> link_ranges;
    QByteArray bytes; // the file the page was read from, when it was
    ~Page() { delete document; }
};

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, default_background());
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Link, Qt::blue);
    colours.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    setPalette(colours);
    viewport()->setMouseTracking(true);
}

// The view lets go of the page's document before the page removes it.
HtmlViewer::~HtmlViewer() {
    if (page_)
        setDocument(nullptr);
}

QColor HtmlViewer::default_background() {
    return QColor(238, 255, 255);
}

int HtmlViewer::page_pixels_per_inch() const {
    return page_ ? page_->device->pixels_per_inch() : pixels_per_inch();
}

void HtmlViewer::set_print_scale(double scale) {
    print_scale_ = std::clamp(scale, 0.25, 4.0);
}

void HtmlViewer::load_file(const QString& file, const QString& anchor) {
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Judged on what was opened, and read from that very file.
    const OpenedFile opened =
        folder_.isEmpty() ? open_file(info.absoluteFilePath()) : open_file_inside(folder_, file);
    if (!opened.is_regular())
        throw UserError("Can't locate file: " + file);
    if (opened.size() > max_file_bytes)
        throw UserError("File too large: " + file);
    WaitCursor wait;
    const std::optional<QByteArray> bytes = opened.read_all(max_file_bytes);
    if (!bytes)
        throw UserError("Can't locate file: " + file);
    const QString full_path = info.absoluteFilePath();
    const bool same_file = page_ && loaded_file_ == full_path;
    const int old_offset = scroll_offset();

    // The same bytes again (a text-size change, a reload of an unchanged page): the page as
    // it stands is only laid out again, at the current size.
    if (same_file && page_->bytes == *bytes)
        lay_out_again();
    else
        show_page(decode_html(*bytes).text, info.absolutePath());
    page_->bytes = *bytes;
    loaded_file_ = full_path;

    if (!anchor.isEmpty() && scroll_to_anchor(anchor))
        return;
    horizontalScrollBar()->setValue(0);
    set_scroll_offset(same_file ? old_offset : 0);
}

QByteArray HtmlViewer::loaded_bytes() const {
    return page_ && !loaded_file_.isEmpty() ? page_->bytes : QByteArray();
}

void HtmlViewer::load_html_lines(const QStringList& lines) {
    QString html;
    for (const QString& line : lines)
        html += line + u'\n';
    show_page(html, QString());
    loaded_file_.clear();
    horizontalScrollBar()->setValue(0);
    set_scroll_offset(0);
}

void HtmlViewer::show_page(const QString& html, const QString& folder) {
    auto page = std::make_unique<Page>();
    page->device = std::make_unique<LayoutResolutionDevice>(pixels_per_inch_);
    resource_folder_ = folder; // the import below already asks for style sheets
    pictures_ = std::make_unique<PagePictures>();

    ScannedHtml scanned = scan_html_anchors(html);
    const size_t site_count = scanned.sites.size();
    // The anchor list and the anchors' keys need only the scan: a worker makes them while
    // this thread has Qt import the page. The worker owns the sites it was given, and hands
    // back what it made; the wait for it is in this call, so no other page's result can
    // arrive in this one.
    std::future<AnchorIndex> index =
        std::async(std::launch::async | std::launch::deferred, index_anchors,
                   std::move(scanned.sites)); // without a thread to spare, made when waited for

    // Built apart from the view: without a layout, the import and the edits after it cost
    // no layout work; the layout is made once, at the end.
    page->document = new QTextDocument(this);
    QTextDocument& doc = *page->document;
    doc.setUndoRedoEnabled(false);
    // Links are blue on the viewer's own light background, whatever the desktop's palette
    // gives links (a dark palette's light blue would hardly show on it).
    doc.setDefaultStyleSheet(
        QStringLiteral(
            "pre, tt, code, kbd, samp { font-family: \"%1\" } a[href] { color: #0000ff }")
            .arg(default_pre_font_family()));
    doc.setHtml(scanned.html);
    scanned.html.clear(); // imported: its memory goes now, not at the end of the load
    const std::vector<int> positions = take_anchor_markers(doc, site_count);
    AnchorIndex anchors = index.get();
    page->names = std::move(anchors.names);
    page->anchors.reserve(qsizetype(site_count));
    for (size_t i = 0; i < site_count; ++i)
        if (positions[i] >= 0)
            page->anchors.insert(anchors.keys[i], positions[i]);
    apply_layout_resolution(doc, *page->device, default_font_family());
    page->link_ranges = link_ranges_of(doc);

    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(side_margin); // page pixels: the layout scales them like any length
    root.setRightMargin(side_margin);
    root.setTopMargin(end_margin_);
    root.setBottomMargin(end_margin_);
    doc.rootFrame()->setFrameFormat(root);
    doc.documentLayout()->setPaintDevice(page->device.get());

    // The link under the pointer belonged to the old page: its owner hears that it is gone.
    if (!covered_link_.isEmpty()) {
        covered_link_.clear();
        if (on_hot_spot_covered)
            on_hot_spot_covered(QString());
    }
    setExtraSelections({});
    ensure_geometry();
    {
        // The view may take or drop its scroll bar for the new page while it takes it: that
        // resize has no place of the reader's to keep (the caller places the new page), and
        // keeping one would lay the whole page out at the old width, then again at the new.
        const QScopedValueRollback<bool> not_keeping_position(keeping_position_, true);
        setDocument(&doc);
    }
    page_ = std::move(page); // the old page goes only now that the view has let go of it
    connect(doc.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { note_layout_progress(); });
    update_link_colours();
    start_background_layout();
}

// The formats change while the layout rests (a page without a page size is not laid out),
// then the whole page is laid out anew as Qt lays out a new page: the part in view first,
// the rest in the background.
void HtmlViewer::lay_out_again() {
    auto device = std::make_unique<LayoutResolutionDevice>(pixels_per_inch_);
    QTextDocument& doc = *page_->document;
    const QSizeF page_size = doc.pageSize();
    doc.setPageSize(QSizeF());
    doc.documentLayout()->setPaintDevice(device.get());
    apply_layout_resolution(doc, *device, default_font_family());
    page_->device = std::move(device);
    setExtraSelections({});
    doc.setPageSize(page_size);
    start_background_layout();
}

QString HtmlViewer::anchor_names() const {
    return page_ ? page_->names : QString();
}

int HtmlViewer::anchor_y(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return 0;
    const QRectF block_rect = lay_out_block(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return qRound(block_rect.top() + (line.isValid() ? line.y() : 0.0));
}

// A note further down than the layout has come waits for the layout down to it only.
bool HtmlViewer::scroll_to_anchor(const QString& name) {
    const QString wanted = name.startsWith(u'#') ? name.mid(1) : name;
    if (!page_ || wanted.isEmpty())
        return false;
    const auto found = page_->anchors.constFind(anchor_key(wanted));
    if (found == page_->anchors.cend())
        return false;
    ensure_geometry();
    verticalScrollBar()->setValue(anchor_y(*found));
    horizontalScrollBar()->setValue(0);
    return true;
}

// The block at the top of the view: the first block, in document order, whose box holds the
// view's top line, wherever it sits (a paragraph, a list item, a table cell, a nested
// frame). When the top falls between boxes (a margin, cell padding), the next block below.
QTextBlock HtmlViewer::block_at(int y) const {
    lay_out_down_to(y + std::max(1, viewport()->height()));
    return laid_out_block_at(*document(), y);
}

ReadingPosition HtmlViewer::reading_position() const {
    if (!page_)
        return {};
    const int top = verticalScrollBar()->value();
    const QTextBlock block = block_at(top);
    if (!block.isValid())
        return {};
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    return {block.blockNumber(), top - qRound(rect.top())};
}

// The offset stays within the block, so that the block itself is at the top even when the
// new layout made it shorter.
void HtmlViewer::set_reading_position(const ReadingPosition& position) {
    if (!page_ || position.block < 0)
        return;
    const QTextBlock block = document()->findBlockByNumber(position.block);
    if (!block.isValid())
        return;
    ensure_geometry();
    const QRectF rect = lay_out_block(block);
    const int offset = std::min(position.offset, std::max(0, qRound(rect.height()) - 1));
    verticalScrollBar()->setValue(qRound(rect.top()) + offset);
}

int HtmlViewer::scroll_offset() const {
    return verticalScrollBar()->value();
}

void HtmlViewer::set_scroll_offset(int offset) {
    ensure_geometry();
    lay_out_down_to(offset + std::max(1, viewport()->height()) * 2);
    const int limited = std::clamp(offset, 0, std::max(0, verticalScrollBar()->maximum()));
    if (limited != verticalScrollBar()->value())
        verticalScrollBar()->setValue(limited);
}

int HtmlViewer::scroll_step() const {
    return verticalScrollBar()->singleStep();
}

void HtmlViewer::set_scroll_step(int pixels) {
    verticalScrollBar()->setSingleStep(pixels);
}

void HtmlViewer::select_all() {
    if (page_)
        selectAll();
}

void HtmlViewer::copy_selection() {
    if (textCursor().hasSelection())
        copy();
}

QString HtmlViewer::document_title() const {
    return page_ ? document()->metaInformation(QTextDocument::DocumentTitle) : QString();
}

QString resource_path(const QUrl& name, const QString& page_folder) {
    QString path = name.isLocalFile()
                       ? name.toLocalFile()
                       : QUrl::fromPercentEncoding(
                             name.toString(QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8());
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isRelative() && !page_folder.isEmpty())
        path = QDir(page_folder).filePath(path);
    return path;
}

// Images and style sheets named relative to the page come from the page's folder; "\" in
// a name separates folders as "/" does. Whatever cannot be read (missing, outside the
// folder, not a regular file, too large) is answered with a stand-in, never with nothing:
// given nothing, Qt would read the named file itself, without any of these limits.
// Called by Qt's layout: a failure ends at this boundary, and the resource shows as missing.
QVariant HtmlViewer::loadResource(int type, const QUrl& name) {
    return report_errors_or(missing_resource(type), [&] { return load_resource(type, name); });
}

// Pictures, of files and of data addresses alike, are decoded within the page's budget.
QVariant HtmlViewer::load_resource(int type, const QUrl& name) {
    const std::optional<QByteArray> bytes =
        is_data_address(name) ? data_address_content(name) : read_page_resource(name);
    if (!bytes)
        return missing_resource(type);
    if (type == QTextDocument::ImageResource) {
        if (!pictures_)
            pictures_ = std::make_unique<PagePictures>();
        const QImage image = pictures_->decode(*bytes);
        return image.isNull() ? missing_image() : image;
    }
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(*bytes);
    return *bytes;
}

std::optional<QByteArray> HtmlViewer::read_page_resource(const QUrl& name) const {
    if (resource_folder_.isEmpty())
        return std::nullopt;
    const QString path = resource_path(name, resource_folder_);
    if (path.isEmpty())
        return std::nullopt;
    return open_file_inside(folder_.isEmpty() ? resource_folder_ : folder_, path)
        .read_all(max_file_bytes);
}

void HtmlViewer::set_covered_link(const QString& link) {
    if (link == covered_link_)
        return;
    covered_link_ = link;
    update_link_colours();
    update_pointer_shape();
    if (on_hot_spot_covered)
        on_hot_spot_covered(link);
}

// Links already clicked are drawn purple, the link under the pointer red. Only the pieces of
// those links are visited, in document order, however long the page.
void HtmlViewer::update_link_colours() {
    QList<ExtraSelection> selections;
    if (page_ && (!visited_links_.isEmpty() || !covered_link_.isEmpty())) {
        QTextCharFormat visited;
        visited.setForeground(QColor(128, 0, 128));
        QTextCharFormat covered;
        covered.setForeground(Qt::red);
        std::vector<std::pair<std::pair<int, int>, bool>> pieces; // piece, covered
        const auto add_pieces = [&](const QString& link, bool is_covered) {
            for (const std::pair<int, int>& piece : page_->link_ranges.value(link))
                pieces.emplace_back(piece, is_covered);
        };
        for (const QString& link : visited_links_)
            if (link != covered_link_)
                add_pieces(link, false);
        if (!covered_link_.isEmpty())
            add_pieces(covered_link_, true);
        std::sort(pieces.begin(), pieces.end());
        for (const auto& [piece, is_covered] : pieces) {
            QTextCursor range(document());
            range.setPosition(piece.first);
            range.setPosition(piece.first + piece.second, QTextCursor::KeepAnchor);
            selections.append({range, is_covered ? covered : visited});
        }
    }
    setExtraSelections(selections);
}

// A move without a button only changes the link under the pointer: Qt's own handling would
// look for it with a hit test that walks the rest of the page.
void HtmlViewer::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton)
        QTextBrowser::mouseMoveEvent(event);
    report_errors([&] { set_covered_link(link_under(event->position().toPoint())); });
}

QString HtmlViewer::link_under(const QPoint& viewport_point) const {
    if (!page_)
        return {};
    const QPointF point(viewport_point.x() + horizontalScrollBar()->value(),
                        viewport_point.y() + verticalScrollBar()->value());
    return link_at(*document(), point, !laying_out_);
}

void HtmlViewer::mousePressEvent(QMouseEvent* event) {
    report_errors([&] {
        pressed_link_.clear();
        if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
            pressed_link_ = link_under(event->position().toPoint());
            press_position_ = event->position().toPoint();
        }
    });
    QTextBrowser::mousePressEvent(event);
    selection_at_press_ = {textCursor().anchor(), textCursor().position()};
}

// The second press of a quick pair arrives as a double click. On a link it is a press like
// any other (a second tap, often on the next link after the first one moved the page), not
// the selection of a word.
void HtmlViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || link_under(event->position().toPoint()).isEmpty()) {
        pressed_link_.clear();
        QTextBrowser::mouseDoubleClickEvent(event);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    mousePressEvent(&press);
}

// A click is a left press and release on the same link, without Shift and without a drag
// that selected text. Unhandled "#name" links go to the anchor.
// A drag selects while the button is down, so the selection is judged before the release is
// handled: on a link the release itself selects the link as a focus mark while the viewer
// still holds the focus, which a quick tap always finds. That mark is taken away again.
void HtmlViewer::mouseReleaseEvent(QMouseEvent* event) {
    const QTextCursor before = textCursor();
    const bool selected_by_drag =
        before.hasSelection() &&
        std::pair(before.anchor(), before.position()) != selection_at_press_;
    QTextBrowser::mouseReleaseEvent(event);
    if (!before.hasSelection() && textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    report_errors([&] { click_link(event, selected_by_drag); });
}

void HtmlViewer::click_link(const QMouseEvent* event, bool selected_by_drag) {
    const QString link = pressed_link_;
    pressed_link_.clear();
    if (event->button() != Qt::LeftButton || link.isEmpty())
        return;
    const QPoint position = event->position().toPoint();
    const bool dragged = selected_by_drag || (position - press_position_).manhattanLength() >=
                                                 QApplication::startDragDistance();
    if (dragged || link_under(position) != link)
        return;
    visited_links_.insert(link);
    update_link_colours();
    // A failing handler is reported here: a failure must not unwind through Qt's event
    // delivery, which is not made for it (it leaks the event copies it holds).
    std::optional<bool> handled;
    report_errors([&] { handled = on_hot_spot_click && on_hot_spot_click(link); });
    if (handled == false && link.startsWith(u'#'))
        scroll_to_anchor(link.mid(1));
}

// A new width lays the page out anew, which moves every line: the block that was at the top
// of the view is put back there, as after a text-size change. The viewport's own resizes (a
// scroll bar coming or going) arrive here too.
void HtmlViewer::resizeEvent(QResizeEvent* event) {
    const bool relayout = page_ && !keeping_position_ && event->oldSize().isValid() &&
                          event->oldSize().width() != event->size().width();
    if (!relayout) {
        QTextBrowser::resizeEvent(event);
        note_relayout();
        return;
    }
    const ReadingPosition position = reading_position();
    keeping_position_ = true;
    QTextBrowser::resizeEvent(event);
    note_relayout();
    set_reading_position(position);
    keeping_position_ = false;
}

// A new width starts a new layout of the whole page, which Qt goes on with in the background.
void HtmlViewer::note_relayout() {
    if (!page_)
        return;
    laying_out_ = true;
    note_layout_progress();
}

void HtmlViewer::focusInEvent(QFocusEvent* event) {
    QTextBrowser::focusInEvent(event);
    if (on_enter)
        report_errors(on_enter);
}

void HtmlViewer::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (on_context_menu)
        report_errors([&] { on_context_menu(event->globalPos()); });
}

bool HtmlViewer::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        report_errors([this] { set_covered_link(QString()); });
    return QTextBrowser::viewportEvent(event);
}

void HtmlViewer::leaveEvent(QEvent* event) {
    report_errors([this] { set_covered_link(QString()); });
    QTextBrowser::leaveEvent(event);
}

} // namespace quillon
