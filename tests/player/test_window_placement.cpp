// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/window_placement.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(WindowPlacement, RowsByScreenHeight) {
    struct Case {
        int height;
        std::optional<int> top, client_height, outer_height;
    };
    const int frame = 31;
    const Case cases[] = {
        {1024, 106, 674, {}}, // (1024 - 705) div 3
        {781, (781 - 705) / 3, 674, {}},
        {780, 4, 674, {}},
        {761, 4, 674, {}},
        {760, 4, {}, 560},
        {596, 4, {}, 560},
        {595, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const PlayerPlacement p = place_player_window(1280, c.height, frame);
        EXPECT_EQ(p.left, 4) << c.height;
        EXPECT_EQ(p.outer_width, 1272) << c.height;
        EXPECT_EQ(p.top, c.top) << c.height;
        EXPECT_EQ(p.client_height, c.client_height) << c.height;
        EXPECT_EQ(p.outer_height, c.outer_height) << c.height;
    }
}

TEST(WindowPlacement, NotesWindowLeftDependsOnTheVideoBoxHeight) {
    EXPECT_EQ(notes_window_left(1000, 308, 619) + 308, 1000 - 24);
    EXPECT_EQ(notes_window_left(1000, 308, 620) + 308, 1000 - 4);
}

TEST(WindowPlacement, ResizeRule) {
    const NotesGeometry near_edge{1000 - 10 - 308, 308, 500}; // right edge 10 px in
    const NotesGeometry far_from_edge{1000 - 30 - 308, 308, 500};
    EXPECT_FALSE(notes_geometry_after_resize(false, 400, true, 1000, near_edge));

    const auto tall = notes_geometry_after_resize(true, 620, false, 1000, near_edge);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->outer_height, 604);
    EXPECT_EQ(tall->left, near_edge.left);

    const auto moved = notes_geometry_after_resize(true, 400, true, 1000, near_edge);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->outer_height, 384);
    EXPECT_EQ(moved->left, near_edge.left - 14);

    const auto stays = notes_geometry_after_resize(true, 400, true, 1000, far_from_edge);
    ASSERT_TRUE(stays);
    EXPECT_EQ(stays->left, far_from_edge.left);

    // A box 620 high or more that shows a vertical bar all the same (a picture taller than
    // the box on a wide screen): the notes window moves off the bar.
    const auto clear_of_bar =
        notes_geometry_after_resize(true, 620, true, 1392, {1392 - 4 - 308, 308, 604});
    ASSERT_TRUE(clear_of_bar);
    EXPECT_EQ(clear_of_bar->left + clear_of_bar->outer_width, 1392 - 24);
}

// The bars a box shows for a panel, each taking room from the other direction; with the
// designed panel a vertical bar shows exactly when the box's client height is under 620.
TEST(WindowPlacement, ScrollBarsOfTheVideoBox) {
    struct Case {
        int box_width, box_height;
        PanelSize panel;
        ScrollBars bars;
    };
    const int bar = 16;
    const Case cases[] = {
        {1272, 620, designed_panel_size, {false, false}},
        {1272, 619, designed_panel_size, {false, true}},
        {1000, 630, designed_panel_size, {true, true}}, // 630 - 16 < 620
        {1000, 636, designed_panel_size, {true, false}},
        {1020, 600, designed_panel_size, {true, true}}, // the vertical bar takes 16 of 1020
        {1392, 620, {1280, 720}, {false, true}},        // wide screen: vertical bar only
        {1272, 736, {1280, 720}, {true, false}},
        {2552, 720, {1280, 720}, {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_bars_shown(c.box_width, c.box_height, c.panel, bar), c.bars)
            << c.box_width << "x" << c.box_height;
}

// The window grows for a picture that its placed size shows only in part, as far as the
// work area has room; a picture that shows whole keeps the placement exactly.
TEST(WindowPlacement, WindowGrowsToShowTheWholePicture) {
    struct Case {
        const char* what;
        PictureRoom room;
        std::optional<int> client_height;
    };
    const int bar = 16;
    const int frame = 30;
    const Case cases[] = {
        {"no picture", {1024, frame, 1272, 674, 0, 0, bar}, {}},
        {"640x400 on 1280x1024", {1024, frame, 1272, 674, 640, 400, bar}, {}},
        {"1008x620 on 1280x1024", {1024, frame, 1272, 674, 1008, 620, bar}, {}},
        {"1280x720 on 2560x1600", {1600, frame, 2552, 674, 1280, 720, bar}, 720 + 54},
        {"1280x720 on 1280x1024: rows and a horizontal bar",
         {1024, frame, 1272, 674, 1280, 720, bar},
         720 + 54 + bar},
        {"1280x720 on 1400x768: as tall as the work area allows",
         {768, frame, 1392, 674, 1280, 720, bar},
         768 - 8 - frame},
        {"800x500 at 150 % on 1080p (1280x720 logical)",
         {720, frame, 1272, 560 - frame, 800, 500, bar},
         674},
        {"800x500 under a 32-pixel panel at 150 %: the picture, not all the panel",
         {688, frame, 1272, 560 - frame, 800, 500, bar},
         688 - 8 - frame},
        {"a 640x400 picture in a short window shows whole",
         {720, frame, 1272, 530, 640, 400, bar},
         {}},
        {"no room at all", {560 + 8, frame, 1272, 560 - frame, 1280, 720, bar}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client_height_for_whole_picture(c.room), c.client_height) << c.what;
}

TEST(WindowPlacement, GrownWindowKeepsAThirdOfTheRoomAbove) {
    EXPECT_EQ(grown_window_top(1600, 804), (1600 - 804) / 3);
    EXPECT_EQ(grown_window_top(768, 760), 4);
    EXPECT_EQ(grown_window_top(720, 704), 5);
}

TEST(WindowPlacement, PicturePanelGrowsOnlyWithALargerPicture) {
    struct Case {
        int width, height;
        PanelSize panel;
    };
    const Case cases[] = {
        {0, 0, {1008, 620}},        // nothing open
        {640, 400, {1008, 620}},    // a small picture leaves the panel alone
        {1008, 620, {1008, 620}},   // exactly the panel
        {1280, 720, {1280, 720}},   // larger both ways
        {1920, 1080, {1920, 1080}}, // a full-HD recording
        {1200, 400, {1200, 620}},   // wider only
        {800, 900, {1008, 900}},    // taller only
    };
    for (const Case& c : cases)
        EXPECT_EQ(video_panel_size(c.width, c.height), c.panel) << c.width << "x" << c.height;
}
