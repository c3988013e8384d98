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
        {1024, 106, 674, {}},      // (1024 - 705) div 3
        {781, (781 - 705) / 3, 674, {}},
        {780, 4, 674, {}},         {761, 4, 674, {}},
        {760, 4, {}, 560},         {596, 4, {}, 560},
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
    EXPECT_FALSE(notes_geometry_after_resize(false, 400, 1000, near_edge));

    const auto tall = notes_geometry_after_resize(true, 620, 1000, near_edge);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->outer_height, 604);
    EXPECT_EQ(tall->left, near_edge.left);

    const auto moved = notes_geometry_after_resize(true, 400, 1000, near_edge);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->outer_height, 384);
    EXPECT_EQ(moved->left, near_edge.left - 14);

    const auto stays = notes_geometry_after_resize(true, 400, 1000, far_from_edge);
    ASSERT_TRUE(stays);
    EXPECT_EQ(stays->left, far_from_edge.left);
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
