// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/window_placement.h"

#include <algorithm>

namespace quillon {

// Works out, from plain numbers and without touching a widget, where the player window and its
// notes window go. The first placement depends on the screen's height alone;
// client_height_for_whole_picture may then raise that height, using the panel size and scroll bars
// computed here, and grown_window_top gives the matching top. Sizes left empty mean that the
// caller keeps what it has.
PlayerPlacement place_player_window(int screen_width, int screen_height, int frame_height) {
    constexpr int tall_client_height = 674; // leaves the video box exactly 620 high
    PlayerPlacement placement;
    placement.left = 4;
    placement.outer_width = screen_width - 8;
    if (screen_height > 780) {
        placement.client_height = tall_client_height;
        // A third of the free height goes above: for a height of 1080 and a frame of 30, (1080 -
        // 704) / 3 = 125.
        placement.top = (screen_height - (tall_client_height + frame_height)) / 3;
    } else if (screen_height > 760) {
        placement.client_height = tall_client_height;
        placement.top = 4;
    } else if (screen_height > 595) {
        placement.outer_height = 560;
        placement.top = 4;
    }
    return placement;
}

PanelSize video_panel_size(int picture_width, int picture_height) {
    return {std::max(designed_panel_size.width, picture_width),
            std::max(designed_panel_size.height, picture_height)};
}

ScrollBars scroll_bars_shown(int box_width, int box_height, PanelSize panel, int bar_extent) {
    ScrollBars bars;
    bars.horizontal = panel.width > box_width;
    bars.vertical = panel.height > box_height - (bars.horizontal ? bar_extent : 0);
    // The vertical bar narrows the view and can bring in the horizontal one: a 690 by 630 panel in
    // a 700 by 620 box with bars of 16 overflows in height, then 690 exceeds 684.
    if (bars.vertical && !bars.horizontal)
        bars.horizontal = panel.width > box_width - bar_extent;
    return bars;
}

std::optional<int> client_height_for_whole_picture(const PictureRoom& room) {
    if (room.picture_width <= 0 || room.picture_height <= 0)
        return std::nullopt;
    const PanelSize panel = video_panel_size(room.picture_width, room.picture_height);
    const int box_height = room.placed_client_height - controls_strip_height;
    const ScrollBars bars =
        scroll_bars_shown(room.client_width, box_height, panel, room.bar_extent);
    const int view_width = room.client_width - (bars.vertical ? room.bar_extent : 0);
    const int view_height = box_height - (bars.horizontal ? room.bar_extent : 0);
    // The picture is compared, not the panel, so a small picture in a larger panel causes no
    // growth.
    if (room.picture_width <= view_width && room.picture_height <= view_height)
        return std::nullopt;
    // The whole panel in the box, with the horizontal bar where the window is too narrow.
    const int horizontal_bar = panel.width > room.client_width ? room.bar_extent : 0;
    const int wanted = controls_strip_height + panel.height + horizontal_bar;
    // Keeps 4 free above and 4 below, in step with the least top in grown_window_top.
    const int room_left = room.work_height - 8 - room.frame_height;
    const int client_height = std::min(wanted, room_left);
    // The window only grows, even when the room left cannot hold the whole panel.
    if (client_height <= room.placed_client_height)
        return std::nullopt;
    return client_height;
}

int grown_window_top(int work_height, int outer_height) {
    return std::max(4, (work_height - outer_height) / 3);
}

int notes_window_left(int player_client_width, int notes_outer_width, int scrollbox_client_height) {
    const int gap = scrollbox_client_height >= full_video_height ? 4 : 24;
    return player_client_width - notes_outer_width - gap;
}

std::optional<NotesGeometry> notes_geometry_after_resize(bool windows_ready,
                                                         int scrollbox_client_height,
                                                         bool vertical_bar, int player_client_width,
                                                         NotesGeometry current) {
    if (!windows_ready)
        return std::nullopt;
    NotesGeometry geometry = current;
    geometry.outer_height = scrollbox_client_height - 16;
    if (!vertical_bar)
        return geometry;
    // For a client width of 1000 the limit is 976: a window 300 wide at 700 moves left to 676.
    const int rightmost = player_client_width - 24;
    if (geometry.left + geometry.outer_width > rightmost)
        geometry.left = rightmost - geometry.outer_width;
    return geometry;
}

} // namespace quillon
