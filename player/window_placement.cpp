// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/window_placement.h"

#include <algorithm>

namespace quillon {

PlayerPlacement place_player_window(int screen_width, int screen_height, int frame_height) {
    constexpr int tall_client_height = 674; // leaves the video box exactly 620 high
    PlayerPlacement placement;
    placement.left = 4;
    placement.outer_width = screen_width - 8;
    if (screen_height > 780) {
        placement.client_height = tall_client_height;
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

int notes_window_left(int player_client_width, int notes_outer_width, int scrollbox_client_height) {
    const int gap = scrollbox_client_height >= full_video_height ? 4 : 24;
    return player_client_width - notes_outer_width - gap;
}

std::optional<NotesGeometry> notes_geometry_after_resize(bool windows_ready,
                                                         int scrollbox_client_height,
                                                         int player_client_width,
                                                         NotesGeometry current) {
    if (!windows_ready)
        return std::nullopt;
    NotesGeometry geometry = current;
    geometry.outer_height = scrollbox_client_height - 16;
    if (scrollbox_client_height >= full_video_height)
        return geometry;
    const int rightmost = player_client_width - 24;
    if (geometry.left + geometry.outer_width > rightmost)
        geometry.left = rightmost - geometry.outer_width;
    return geometry;
}

} // namespace quillon
