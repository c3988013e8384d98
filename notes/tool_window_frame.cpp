// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/tool_window_frame.h"
#include "platform/messages.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

namespace quillon {

namespace {
// Provides a framed window inside its parent, with a caption bar and a client area that are laid
// out by hand on each resize. Pressing the frame's edge starts a resize, handled by the frame's
// own mouse events; pressing the caption bar starts a move, handled through an event filter. Both
// record the pointer and the geometry at the press, and later moves are computed from that record.
// The two kinds of drag share the record but have separate state: dragged_edges_ for resizing and
// moving_ for moving.
constexpr int minimum_width = 80;
constexpr int minimum_height = 60;
} // namespace

ToolWindowFrame::ToolWindowFrame(QWidget* parent)
    : QFrame(parent), caption_bar_(new QLabel(this)), client_(new QWidget(this)) {
    setWindowFlag(Qt::SubWindow);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // as the pointer passes over an edge.
    setMouseTracking(true);

    // The label paints the palette's window colour only when it fills its own background.
    caption_bar_->setAutoFillBackground(true);
    QPalette caption_palette = caption_bar_->palette();
    caption_palette.setColor(QPalette::Window, QColor(0, 0, 128));
    caption_palette.setColor(QPalette::WindowText, Qt::white);
    caption_bar_->setPalette(caption_palette);
    QFont caption_font = caption_bar_->font();
    caption_font.setBold(true);
    caption_font.setPixelSize(11);
    caption_bar_->setFont(caption_font);
    // Keeps a caption that contains markup from being rendered as rich text.
    caption_bar_->setTextFormat(Qt::PlainText);
    // A child without its own cursor takes its parent's, so the frame's resize arrows would
    // otherwise show over the caption and the client.
    caption_bar_->setCursor(Qt::ArrowCursor);
    caption_bar_->installEventFilter(this);
    caption_bar_->setAccessibleDescription(QStringLiteral("caption; drag it to move the window"));
    client_->setCursor(Qt::ArrowCursor);
}

void ToolWindowFrame::set_caption(const QString& caption) {
    caption_bar_->setText(caption);
    setWindowTitle(caption);
    setAccessibleName(caption); // announced as the frame's name when it changes
}

QString ToolWindowFrame::caption() const {
    return caption_bar_->text();
}

// Follows the layout done in resizeEvent. Qt holds that event back while the window is hidden, so
// a new size shows here only once the event has been delivered.
QSize ToolWindowFrame::client_size() const {
    return client_->size();
}

void ToolWindowFrame::set_client_width(int width) {
    // The width asked for is the client's, so the border is added on both sides; set_outer_height
    // takes the full height instead.
    resize(width + 2 * border, height());
}

void ToolWindowFrame::set_outer_height(int height) {
    resize(width(), height);
}

void ToolWindowFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    report_errors([this] {
        caption_bar_->setGeometry(border, border, width() - 2 * border, caption_height);
        // The client gets what the borders and caption leave, held at zero when the frame is
        // smaller than they are.
        client_->setGeometry(border, border + caption_height, std::max(0, width() - 2 * border),
                             std::max(0, height() - 2 * border - caption_height));
    });
}

void ToolWindowFrame::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    raise();
}

unsigned ToolWindowFrame::edges_at(QPoint position) const {
    constexpr int grip = border + 2;
    unsigned edges = none;
    if (position.x() < grip)
        edges |= left;
    // Pixels run from 0 to width() - 1, so this band is exactly as wide as the one on the left.
    if (position.x() >= width() - grip)
        edges |= right;
    if (position.y() < grip)
        edges |= top;
    if (position.y() >= height() - grip)
        edges |= bottom;
    return edges;
}

void ToolWindowFrame::update_cursor(unsigned edges) {
    // Corners are compared first, as the single-edge tests below would match them too.
    if (edges == (left | top) || edges == (right | bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (right | top) || edges == (left | bottom))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (left | right))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (top | bottom))
        setCursor(Qt::SizeVerCursor);
    else
        setCursor(Qt::ArrowCursor);
}

QRect ToolWindowFrame::resized_geometry(QPoint global_position) const {
    // Measured from the press and not from the last move, so after being held at the minimum size
    // the edge meets the pointer again when it comes back.
    const QPoint delta = global_position - press_global_;
    QRect geometry = press_geometry_;
    if (dragged_edges_ & left)
        geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() - minimum_width));
    if (dragged_edges_ & right)
        geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum_width));
    if (dragged_edges_ & top)
        geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() - minimum_height));
    if (dragged_edges_ & bottom)
        geometry.setBottom(
            std::max(geometry.bottom() + delta.y(), geometry.top() + minimum_height));
    return geometry;
}

void ToolWindowFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    report_errors([&] {
        dragged_edges_ = edges_at(event->position().toPoint());
        // Global coordinates are used because the frame's own origin shifts when its left or top
        // edge is dragged.
        press_global_ = event->globalPosition().toPoint();
        press_geometry_ = geometry();
    });
}

void ToolWindowFrame::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    report_errors([&] {
        // The button is tested as well, so a drag whose release never arrived does not go on
        // resizing.
        if (dragged_edges_ != none && (event->buttons() & Qt::LeftButton))
            setGeometry(resized_geometry(event->globalPosition().toPoint()));
        else
            update_cursor(edges_at(event->position().toPoint()));
    });
}

void ToolWindowFrame::mouseReleaseEvent(QMouseEvent* event) {
    dragged_edges_ = none;
    event->accept();
}

bool ToolWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != caption_bar_)
        return QFrame::eventFilter(watched, event);
    return report_errors_or(false, [&] { return caption_bar_event(*event); });
}

// Dragging the caption bar moves the window.
bool ToolWindowFrame::caption_bar_event(QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(&event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        moving_ = true;
        press_global_ = mouse->globalPosition().toPoint();
        press_geometry_ = geometry();
        raise();
        // Consuming the press keeps it from passing through the label to the frame, where it could
        // start a resize.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(&event);
        if (!moving_)
            return false;
        // With the window at (40, 30), a press at (500, 400) and the pointer now at (520, 390),
        // the window goes to (60, 20).
        move(press_geometry_.topLeft() + mouse->globalPosition().toPoint() - press_global_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        moving_ = false;
        return false;
    default:
        return false;
    }
}

} // namespace quillon
