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

// frame_height: the window's outer height less its client height. The screen's size is
// that of its work area (the part that panels and docks leave free).
PlayerPlacement place_player_window(int screen_width, int screen_height, int frame_height);

// The height of the strip below the video box (slider, buttons, status bar): the box is the
// client area less this.
inline constexpr int controls_strip_height = 54;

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

// Which scroll bars a video box of box_width by box_height shows for a panel of that size,
// bar_extent being the thickness of a bar: each bar takes room from the other direction.
struct ScrollBars {
    bool horizontal = false;
    bool vertical = false;
    bool operator==(const ScrollBars&) const = default;
};
ScrollBars scroll_bars_shown(int box_width, int box_height, PanelSize panel, int bar_extent);

// The client height for which a window client_width wide shows the whole picture, when the
// placed client height does not and the work area has room for more: the window grows until
// the box holds the whole panel, and no taller than the work area allows (4 pixels kept free
// above and below). nullopt when the placed height shows the whole picture already, or when
// the work area has no room to grow.
struct PictureRoom {
    int work_height = 0;  // the work area's height
    int frame_height = 0; // outer height less client height
    int client_width = 0; // the player window's client width
    int placed_client_height = 0;
    int picture_width = 0; // 0 by 0: no picture
    int picture_height = 0;
    int bar_extent = 0;
};
std::optional<int> client_height_for_whole_picture(const PictureRoom& room);

// The top of a window of outer_height grown for its picture, in a work area work_height high:
// a third of the room left over, as the placement puts it on tall screens, and 4 pixels at
// least.
int grown_window_top(int work_height, int outer_height);

// The notes window's left edge: 4 pixels in from the right, 24 when the video box is short
// (so a horizontal scroll bar is not covered).
int notes_window_left(int player_client_width, int notes_outer_width, int scrollbox_client_height);

// After the player window changed size (or the picture did): the notes window follows the
// video box's height and, while the box shows a vertical scroll bar, stays 24 pixels in from
// the right edge, clear of the bar. Nothing before the windows are ready.
std::optional<NotesGeometry> notes_geometry_after_resize(bool windows_ready,
                                                         int scrollbox_client_height,
                                                         bool vertical_bar, int player_client_width,
                                                         NotesGeometry current);

} // namespace quillon
