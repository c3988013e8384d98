// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with a 1280x720 recording, larger than the 1008x620 picture panel, on a
// 1280x720 screen that has no room for all of it: the video box shows scroll bars, the notes window
// keeps clear of them, dragging them to their ends brings the picture's bottom-right pixel into
// view, and the keys still act on the video afterwards.

#include "support/program_driver.h"

#include <QImage>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

// tests/platform/video.cmake: the numbered picture top-left on black, and a white 32x32
// square filling the bottom-right corner.
constexpr NumberedVideo large_video{"large.avi", 30};
constexpr int corner_square = 32;

bool dark(const QImage& shot, int x, int y) {
    return qGray(shot.pixel(x, y)) < 60;
}

bool white(const QImage& shot, int x, int y) {
    return qGray(shot.pixel(x, y)) > 200;
}

// Where the video box's viewport ends: the first pixel that is not the dark picture, going
// right along a row and down along a column that cross only the picture's black part.
QSize visible_picture_area(const QImage& shot, int box_height) {
    const int row = box_height / 2;
    int right = 700;
    while (right < shot.width() && dark(shot, right, row))
        ++right;
    const int column = shot.width() / 2;
    int bottom = 450;
    while (bottom < box_height && dark(shot, column, bottom))
        ++bottom;
    return {right, bottom};
}

// A screen of 1280x720: the window grows as far as it can (client area 712 high, no window
// manager) and still shows only part of the picture.
using ProgramPicture = OwnScreenTest;

TEST_F(ProgramPicture, LargeVideoGetsScrollBarsThatReachItsBottomRightPixel) {
    const auto folder = make_tutorial(large_video.name, {"00000_0", "00010_0"});
    const auto program = start_on_screen(QSize(1280, 720), *folder);
    ASSERT_TRUE(program);
    // The window grows once the picture's size is known, soon after the video opens.
    wait_until([&] { return program->window_size().height() == 720 - 8; }, 5s);
    const QSize client = program->window_size();
    // The video box ends 54 pixels above the client area's bottom; on this 1280x720 screen
    // the window is as tall as the screen less 8, its box 658 high and 1272 wide: not room
    // enough for this picture either way.
    const int box_height = client.height() - 54;
    ASSERT_EQ(client.height(), 720 - 8);
    ASSERT_EQ(client.width(), 1272);

    // The notes window stands in front of the picture and ends 24 pixels in from the right,
    // clear of the vertical scroll bar: the picture shows between the two.
    QImage shot;
    const int row = box_height / 2;
    const int notes_right = client.width() - 24;
    EXPECT_TRUE(wait_until(
        [&] {
            shot = program->screenshot();
            return !dark(shot, notes_right - 10, row) && dark(shot, notes_right, row) &&
                   dark(shot, notes_right + 3, row);
        },
        5s))
        << "the notes window is not where it belongs";

    program->key(QStringLiteral("n")); // the notes window out of the way of the corner
    QSize area;
    wait_until(
        [&] {
            shot = program->screenshot();
            area = visible_picture_area(shot, box_height);
            return area.width() > client.width() - 24; // the notes window has gone
        },
        5s);
    // Scroll bars on the right and at the bottom of the box take the rest of it.
    EXPECT_GT(area.width(), client.width() - 24) << "picture cut at x " << area.width();
    EXPECT_LT(area.width(), client.width()) << "no vertical scroll bar";
    EXPECT_GT(area.height(), box_height - 24) << "picture cut at y " << area.height();
    EXPECT_LT(area.height(), box_height) << "no horizontal scroll bar";
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(dark(shot, area.width() - 1, area.height() - 1)) << "the corner shows already";

    // Drag each thumb (most of its bar: the picture is only a little larger) past its end.
    const int bar_middle_x = (area.width() + client.width()) / 2;
    const int bar_middle_y = (area.height() + box_height) / 2;
    program->drag({bar_middle_x, box_height / 2}, {bar_middle_x, box_height + 200});
    program->drag({client.width() / 2, bar_middle_y}, {client.width() - 2, bar_middle_y});

    ASSERT_TRUE(wait_until(
        [&] {
            shot = program->screenshot();
            area = visible_picture_area(shot, box_height);
            return area.width() > corner_square && area.height() > corner_square &&
                   white(shot, area.width() - 1, area.height() - 1);
        },
        5s))
        << "the bottom-right corner never came into view";
    // The whole corner square shows, ending at the last visible row and column: the picture's
    // last pixel is on the screen.
    const int left = area.width() - corner_square;
    const int top = area.height() - corner_square;
    EXPECT_TRUE(white(shot, left, top));
    EXPECT_TRUE(white(shot, area.width() - 1, top));
    EXPECT_TRUE(white(shot, left, area.height() - 1));
    EXPECT_TRUE(dark(shot, left - 2, area.height() - 1));
    EXPECT_TRUE(dark(shot, area.width() - 1, top - 2));

    // The keys still reach the player.
    program->key(QStringLiteral("Right"));
    EXPECT_EQ(program->wait_for_paused_frame(1), 1);
    program->key(QStringLiteral("End"));
    EXPECT_EQ(program->wait_for_paused_frame(large_video.frames - 1), large_video.frames - 1);
}

} // namespace
} // namespace quillon::testing
