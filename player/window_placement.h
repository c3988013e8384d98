// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the player window goes on the screen, and where the notes window sits inside it.

#include <optional>

namespace quillon {

struct PlayerPlacement {
    int left = 4;
    int outer_width = 0;
    std::optional<int> top;           // none: the position the windowing system chose
    std::optional<int> client_height; // set one of these two, or neither (design size)
    std::optional<int> outer_height;
};

// frame_height: the window's outer height less its client height.
PlayerPlacement place_player_window(int screen_width, int screen_height, int frame_height);

struct NotesGeometry {
    int left = 0;
    int outer_width = 0;
    int outer_height = 0;
};

// The video box is this tall when the whole 620-pixel video fits.
inline constexpr int full_video_height = 620;

// The picture panel inside the video box: 1008 by 620, and in each direction as large as a
// picture that is larger, so that the box's scroll bars reach every pixel of it. A picture
// of 0 by 0 (none open) gives the designed size.
struct PanelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PanelSize&) const = default;
};
inline constexpr PanelSize designed_panel_size{1008, full_video_height};
PanelSize video_panel_size(int picture_width, int picture_height);

// The notes window's left edge: 4 pixels in from the right, 24 when the video box is short
// (so a horizontal scroll bar is not covered).
int notes_window_left(int player_client_width, int notes_outer_width, int scrollbox_client_height);

// After the player window changed size: the notes window follows the video box's height
// and, when the box is short, stays 24 pixels in from the right edge. Nothing before the
// windows are ready.
std::optional<NotesGeometry> notes_geometry_after_resize(bool windows_ready,
                                                         int scrollbox_client_height,
                                                         int player_client_width,
                                                         NotesGeometry current);

} // namespace quillon
