// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The player window's place on the screen and the layout of what it holds: the window in the
// work area of its screen, again once the window manager has framed it and on each new
// screen; the picture panel at the picture's size; the notes window kept clear of the
// buttons.
#include "player/player_window.h"

#include "platform/messages.h"

#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

namespace quillon {

// The frame a window manager puts around the window is known only once the window is
// shown and managed (before that it measures 0); follow_window_frame places the window
// again then. The window goes into the work area of its screen (what panels and docks leave
// free), and grows there for a picture that the placed size would show only in part.
void PlayerWindow::place_on_screen() {
    const QScreen* target = screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return;
    const QRect area = target->availableGeometry();
    placed_frame_ = window_frame();
    const int frame_height = placed_frame_.top() + placed_frame_.bottom();
    const int frame_width = placed_frame_.left() + placed_frame_.right();
    const PlayerPlacement placement =
        place_player_window(area.width(), area.height(), frame_height);
    int client_height = height();
    if (placement.client_height)
        client_height = *placement.client_height;
    else if (placement.outer_height)
        client_height = *placement.outer_height - frame_height;
    const int client_width = placement.outer_width - frame_width;
    std::optional<int> top = placement.top;
    const std::optional<int> grown = client_height_for_whole_picture(
        {area.height(), frame_height, client_width, client_height, picture_size_.width(),
         picture_size_.height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent)});
    if (grown) {
        client_height = *grown;
        top = grown_window_top(area.height(), client_height + frame_height);
    }
    resize(client_width, client_height);
    move(area.left() + placement.left, top ? area.top() + *top : y());
    layout_.apply(size());
}

// A window that moved to another screen (another size, another scale) is placed and laid
// out again for it; a maximised or full-screen window is left to the windowing system.
void PlayerWindow::follow_screen_changes() {
    if (screen_followed_ || !windowHandle())
        return;
    screen_followed_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { report_errors([this] { place_on_new_screen(); }); },
            Qt::QueuedConnection);
    });
}

void PlayerWindow::place_on_new_screen() {
    if ((windowState() & ~Qt::WindowActive) != Qt::WindowNoState)
        return;
    // The frame, drawn in the device pixels of the window system, takes another size in the
    // new screen's units: once it is known there, the window is placed again with it.
    frame_followed_ = false;
    place_on_screen();
    FormResize();
}

QMargins PlayerWindow::window_frame() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Once the window manager has framed the window, the placement is made again with the real
// frame, so that the outer width and the top follow the rules. That happens once, and once
// more on each new screen: later changes of the frame (maximising, the user's moves) are the
// user's.
void PlayerWindow::follow_window_frame() {
    if (frame_followed_ || !isVisible() || (windowState() & ~Qt::WindowActive) != Qt::WindowNoState)
        return;
    const QMargins frame = window_frame();
    if (frame.isNull() || frame == placed_frame_)
        return;
    frame_followed_ = true;
    place_on_screen();
}

void PlayerWindow::active_moviePictureSizeChange(int width, int height) {
    picture_size_ = QSize(width, height);
    const PanelSize panel = video_panel_size(width, height);
    if (active_movie_->size() != QSize(panel.width, panel.height))
        active_movie_->setFixedSize(panel.width, panel.height);
    // A picture that the box shows only in part makes the window grow where the screen has
    // room; otherwise the scroll bars come or go with the panel, and the video box's client
    // height with them.
    if ((windowState() & ~Qt::WindowActive) == Qt::WindowNoState &&
        client_height_for_whole_picture({screen() ? screen()->availableGeometry().height() : 0,
                                         window_frame().top() + window_frame().bottom(),
                                         this->width(), this->height(), width, height,
                                         style()->pixelMetric(QStyle::PM_ScrollBarExtent)}))
        place_on_screen();
    FormResize();
}

void PlayerWindow::FormResize() {
    QWidget& notes_window = notes_->pane_widget();
    const NotesGeometry current{notes_window.x(), notes_window.width(), notes_window.height()};
    const auto geometry =
        notes_geometry_after_resize(state_.windows_ready, scrollbox_client_height(),
                                    shown_scroll_bars().vertical, width(), current);
    if (!geometry)
        return;
    notes_window.setGeometry(geometry->left, notes_window.y(), geometry->outer_width,
                             geometry->outer_height);
}

ScrollBars PlayerWindow::shown_scroll_bars() const {
    const QSize box = movie_scrollbox_->size();
    const QSize content = active_movie_->size();
    return scroll_bars_shown(box.width(), box.height(), {content.width(), content.height()},
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int PlayerWindow::scrollbox_client_height() const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return movie_scrollbox_->height() - (shown_scroll_bars().horizontal ? bar : 0);
}

} // namespace quillon
