#include "platform/html_viewer.h"
#include "platform/wait_cursor.h"

#include "platform/errors.h"
#include "platform/html_anchor_markers.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_decoding.h"
#include "platform/layout_resolution.h"
#include "platform/messages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

namespace quillon {
namespace {

int process_pixels_per_inch = 108;

// Page margins of the viewer, in page pixels.
constexpr int side_margin = 10;

QString anchor_key(const QString& name) {
    return name.toCaseFolded();
}

} // namespace

struct HtmlViewer::Page {
    std::unique_ptr<LayoutResolutionDevice> device;
    QTextDocument* document = nullptr; // child of the viewer, removed with the page
    QString folder;
    QString names;
    QHash<QString, int> anchors; // case-folded name -> document position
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

int HtmlViewer::pixels_per_inch() {
    return process_pixels_per_inch;
}

void HtmlViewer::set_pixels_per_inch(int ppi) {
    process_pixels_per_inch = std::max(1, ppi);
}

int HtmlViewer::page_pixels_per_inch() const {
    return page_ ? page_->device->pixels_per_inch() : pixels_per_inch();
}

void HtmlViewer::set_print_scale(double scale) {
    print_scale_ = std::clamp(scale, 0.25, 4.0);
}

void HtmlViewer::load_file(const QString& path) {
    if (path.isEmpty())
        return;
    const qsizetype hash = path.indexOf(u'#');
    const QString file = hash < 0 ? path : path.left(hash);
    const QString anchor = hash < 0 ? QString() : path.mid(hash + 1);
    const QFileInfo info(file);
    QFile source(file);
    if (!info.isFile() || !source.open(QIODevice::ReadOnly))
        throw UserError("Can't locate file: " + file);
    WaitCursor wait;
    const QByteArray bytes = source.readAll();
    const QString full_path = info.absoluteFilePath();
    const bool same_file = page_ && loaded_file_ == full_path;
    const int old_offset = scroll_offset();

    show_page(decode_html(bytes).text, info.absolutePath());
    loaded_file_ = full_path;

    if (!anchor.isEmpty() && scroll_to_anchor(anchor))
        return;
    horizontalScrollBar()->setValue(0);
    set_scroll_offset(same_file ? old_offset : 0);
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
    page->device = std::make_unique<LayoutResolutionDevice>(
        own_pixels_per_inch_ > 0 ? own_pixels_per_inch_ : pixels_per_inch());
    page->folder = folder;

    const ScannedHtml scanned = scan_html_anchors(html);
    page->names = unique_sorted_anchor_names(scanned.sites).join(u'\n');

    // Built apart from the view: without a layout, the import and the edits after it cost
    // no layout work; the layout is made once, at the end.
    page->document = new QTextDocument(this);
    QTextDocument& doc = *page->document;
    doc.setUndoRedoEnabled(false);
    doc.setDefaultStyleSheet(QStringLiteral("pre, tt, code, kbd, samp { font-family: \"%1\" }")
                                 .arg(default_pre_font_family()));
    doc.setHtml(scanned.html);
    const std::vector<int> positions = take_anchor_markers(doc, scanned.sites.size());
    for (size_t i = 0; i < scanned.sites.size(); ++i)
        if (positions[i] >= 0)
            page->anchors.insert(anchor_key(scanned.sites[i].name), positions[i]);
    apply_layout_resolution(doc, *page->device, default_font_family());

    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(side_margin); // page pixels: the layout scales them like any length
    root.setRightMargin(side_margin);
    root.setTopMargin(end_margin_);
    root.setBottomMargin(end_margin_);
    doc.rootFrame()->setFrameFormat(root);
    doc.documentLayout()->setPaintDevice(page->device.get());

    covered_link_.clear();
    setExtraSelections({});
    ensure_geometry();
    setDocument(&doc);
    page_ = std::move(page); // the old page goes only now that the view has let go of it
    update_link_colours();
    ensure_layout();
}

// A viewer that was never shown still has its resize pending: handle it now, so the page
// is laid out for the viewer's width and the scroll range is right before the first show.
void HtmlViewer::ensure_geometry() {
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        return;
    QResizeEvent resize(size(), QSize());
    QCoreApplication::sendEvent(this, &resize);
    setAttribute(Qt::WA_PendingResizeEvent, false);
}

// Completes the layout and brings the scroll range up to date at once (Qt reports a new
// document size from a zero timer).
void HtmlViewer::ensure_layout() {
    ensure_geometry();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

QString HtmlViewer::anchor_names() const {
    return page_ ? page_->names : QString();
}

int HtmlViewer::anchor_y(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return 0;
    const QRectF block_rect = document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return qRound(block_rect.top() + (line.isValid() ? line.y() : 0.0));
}

bool HtmlViewer::scroll_to_anchor(const QString& name) {
    const QString wanted = name.startsWith(u'#') ? name.mid(1) : name;
    if (!page_ || wanted.isEmpty())
        return false;
    const auto found = page_->anchors.constFind(anchor_key(wanted));
    if (found == page_->anchors.cend())
        return false;
    ensure_layout();
    verticalScrollBar()->setValue(anchor_y(*found));
    horizontalScrollBar()->setValue(0);
    return true;
}

ReadingPosition HtmlViewer::reading_position() const {
    if (!page_)
        return {};
    const int top = verticalScrollBar()->value();
    const int position = document()->documentLayout()->hitTest(QPointF(0, top), Qt::FuzzyHit);
    const QTextBlock block = document()->findBlock(std::max(0, position));
    if (!block.isValid())
        return {};
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    return {block.blockNumber(), top - qRound(rect.top())};
}

void HtmlViewer::set_reading_position(const ReadingPosition& position) {
    if (!page_ || position.block < 0)
        return;
    const QTextBlock block = document()->findBlockByNumber(position.block);
    if (!block.isValid())
        return;
    ensure_layout();
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    verticalScrollBar()->setValue(qRound(rect.top()) + position.offset);
}

int HtmlViewer::scroll_offset() const {
    return verticalScrollBar()->value();
}

void HtmlViewer::set_scroll_offset(int offset) {
    ensure_layout();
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

// Called by Qt's layout: a failure ends at this boundary, and the resource is missing.
QVariant HtmlViewer::loadResource(int type, const QUrl& name) {
    return report_errors_or(QVariant(), [&] { return load_resource(type, name); });
}

// Images and style sheets named relative to the page come from the page's folder; "\" in
// a name separates folders as "/" does.
QVariant HtmlViewer::load_resource(int type, const QUrl& name) {
    if (!page_ ||
        (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource))
        return QTextBrowser::loadResource(type, name);
    QString path = name.isLocalFile()
                       ? name.toLocalFile()
                       : QUrl::fromPercentEncoding(
                             name.toString(QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8());
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isRelative() && !page_->folder.isEmpty())
        path = QDir(page_->folder).filePath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return image;
}

void HtmlViewer::set_covered_link(const QString& link) {
    if (link == covered_link_)
        return;
    covered_link_ = link;
    update_link_colours();
    if (on_hot_spot_covered)
        on_hot_spot_covered(link);
}

// Links already clicked are drawn purple, the link under the pointer red.
void HtmlViewer::update_link_colours() {
    QList<ExtraSelection> selections;
    if (page_ && (!visited_links_.isEmpty() || !covered_link_.isEmpty())) {
        QTextCharFormat visited;
        visited.setForeground(QColor(128, 0, 128));
        QTextCharFormat covered;
        covered.setForeground(Qt::red);
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isAnchor())
                    continue;
                const QString href = format.anchorHref();
                const bool is_covered = href == covered_link_ && !covered_link_.isEmpty();
                if (!is_covered && !visited_links_.contains(href))
                    continue;
                QTextCursor range(document());
                range.setPosition(fragment.position());
                range.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                selections.append({range, is_covered ? covered : visited});
            }
        }
    }
    setExtraSelections(selections);
}

void HtmlViewer::mouseMoveEvent(QMouseEvent* event) {
    QTextBrowser::mouseMoveEvent(event);
    report_errors([&] { set_covered_link(anchorAt(event->position().toPoint())); });
}

void HtmlViewer::mousePressEvent(QMouseEvent* event) {
    report_errors([&] {
        pressed_link_.clear();
        if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
            pressed_link_ = anchorAt(event->position().toPoint());
            press_position_ = event->position().toPoint();
        }
    });
    QTextBrowser::mousePressEvent(event);
}

// A click is a left press and release on the same link, without Shift and without a drag
// that selected text. Unhandled "#name" links go to the anchor.
void HtmlViewer::mouseReleaseEvent(QMouseEvent* event) {
    QTextBrowser::mouseReleaseEvent(event);
    report_errors([&] { click_link(event); });
}

void HtmlViewer::click_link(const QMouseEvent* event) {
    const QString link = pressed_link_;
    pressed_link_.clear();
    if (event->button() != Qt::LeftButton || link.isEmpty())
        return;
    const QPoint position = event->position().toPoint();
    const bool dragged =
        textCursor().hasSelection() ||
        (position - press_position_).manhattanLength() >= QApplication::startDragDistance();
    if (dragged || anchorAt(position) != link)
        return;
    visited_links_.insert(link);
    update_link_colours();
    const bool handled = on_hot_spot_click && on_hot_spot_click(link);
    if (!handled && link.startsWith(u'#'))
        scroll_to_anchor(link.mid(1));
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
