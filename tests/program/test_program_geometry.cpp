// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on screens of other sizes and scales than the usual test screen: a
// picture the screen has room for is shown whole, the notes window keeps clear of the
// picture's scroll bar, and at a scaled desktop every column of the recording comes out
// equally wide (exact multiples at whole-number scales).

#include "support/frame_code.h"
#include "support/program_driver.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

// tests/platform/video.cmake: the numbered picture top-left on black, a white 32x32 square
// in the bottom-right corner (large, mid); one-pixel white lines at every 7th column in rows
// 240-399 (lines).
constexpr NumberedVideo large_video{"large.avi", 30};
constexpr NumberedVideo mid_video{"mid.avi", 30};
constexpr NumberedVideo lines_video{"lines.avi", 40};
constexpr int corner_square = 32;

int grey(const QImage& shot, int x, int y) {
    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height())
        return -1;
    return qGray(shot.pixel(x, y));
}

bool white(const QImage& shot, int x, int y) {
    return grey(shot, x, y) > 200;
}

// Each test has a screen of its own size and scale.
using ProgramGeometry = OwnScreenTest;

// The frame number read from a screenshot of a picture drawn at a scale (screen pixels per
// picture pixel), brought back to the picture's own size first.
std::optional<int> frame_at_scale(const QImage& shot, double scale) {
    if (shot.isNull())
        return std::nullopt;
    const QImage own_size = shot.scaled(int(shot.width() / scale), int(shot.height() / scale),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return read_frame_number(own_size);
}

// A recording larger than the video box of today's placement, on a screen with room for
// it: the window grows and the picture's last row and column show without scrolling.
TEST_F(ProgramGeometry, WholePictureWhereTheScreenHasRoom) {
    struct Case {
        const char* what;
        QSize screen;
        const char* scale;
        NumberedVideo video;
        QSize picture;
    };
    const Case cases[] = {
        {"1280x720 on 2560x1600", {2560, 1600}, "1", large_video, {1280, 720}},
        {"800x512 at 150 % on 1920x1080", {1920, 1080}, "1.5", mid_video, {800, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double scale = QString::fromLatin1(c.scale).toDouble();
        const auto folder = make_tutorial(c.video.name, {"00000_0", "00010_0"});
        const auto program = start_on_screen(c.screen, *folder, QString::fromLatin1(c.scale));
        ASSERT_TRUE(program);
        // Screen pixels of the corner square's first and last rows and columns.
        const auto at = [scale](int picture_pixel) {
            return int(std::floor(picture_pixel * scale));
        };
        const int last_x = at(c.picture.width()) - 1;
        const int last_y = at(c.picture.height()) - 1;
        const int square_x = at(c.picture.width() - corner_square) + 2;
        const int square_y = at(c.picture.height() - corner_square) + 2;
        QImage shot;
        const bool whole = wait_until(
            [&] {
                shot = program->screenshot();
                return white(shot, last_x, last_y) && white(shot, square_x, square_y) &&
                       white(shot, last_x, square_y) && white(shot, square_x, last_y);
            },
            5s);
        EXPECT_TRUE(whole) << "the picture's bottom-right corner is not on the screen; client "
                           << program->window_size().width() << "x"
                           << program->window_size().height();
        EXPECT_EQ(frame_at_scale(shot, scale), 0);
    }
}

// A tall recording on a wide screen without room for all its rows: the box shows a vertical
// scroll bar only, and the notes window stands clear of it, so that dragging the bar brings
// the bottom rows into view while the notes show.
TEST_F(ProgramGeometry, NotesWindowKeepsClearOfTheVerticalScrollBar) {
    const auto folder = make_tutorial(large_video.name, {"00000_0", "00010_0"});
    const auto program = start_on_screen({1400, 768}, *folder, QStringLiteral("1"));
    ASSERT_TRUE(program);
    // The window grows as far as the screen allows once the picture's size is known.
    wait_until([&] { return program->window_size().height() == 768 - 8; }, 5s);
    const QSize client = program->window_size();
    const int box_height = client.height() - 54;
    ASSERT_LT(box_height, 720) << "the screen has room for the whole picture";
    ASSERT_GT(client.width(), 1280 + 24) << "the screen is too narrow for this case";

    // The notes window shows over the picture's black part, left of the bar.
    const QPoint in_notes(client.width() - 150, 300);
    const auto notes_shown = [&](const QImage& shot) {
        return grey(shot, in_notes.x(), in_notes.y()) > 150;
    };
    QImage with_notes;
    ASSERT_TRUE(wait_until(
        [&] {
            with_notes = program->screenshot();
            return notes_shown(with_notes);
        },
        5s));
    program->key(QStringLiteral("n"));
    QImage without_notes;
    ASSERT_TRUE(wait_until(
        [&] {
            without_notes = program->screenshot();
            return !without_notes.isNull() && !notes_shown(without_notes);
        },
        5s));
    // The strip of the vertical bar looks the same with and without the notes window.
    int covered = 0;
    for (int y = 40; y < box_height - 40; y += 4)
        for (int x = client.width() - 20; x < client.width(); ++x)
            covered += with_notes.pixel(x, y) != without_notes.pixel(x, y);
    EXPECT_EQ(covered, 0) << "the notes window covers the vertical scroll bar";

    program->key(QStringLiteral("n"));
    ASSERT_TRUE(wait_until([&] { return notes_shown(program->screenshot()); }, 5s));
    // Drag the thumb (nearly the whole bar) past the bottom while the notes show.
    const int bar_x = client.width() - 8;
    program->drag({bar_x, 60}, {bar_x, box_height + 150});
    program->key(QStringLiteral("n"));
    QImage shot;
    EXPECT_TRUE(wait_until(
        [&] {
            shot = program->screenshot();
            return !notes_shown(shot) && white(shot, 1279, box_height - 1) &&
                   white(shot, 1280 - corner_square + 1, box_height - corner_square + 1);
        },
        5s))
        << "the picture's bottom rows never came into view";
    program->key(QStringLiteral("Right"));
    EXPECT_EQ(program->wait_for_paused_frame(1), 1);
}

// At a scaled desktop the picture is drawn in the screen's own pixels: at 200 % every column
// of the recording is exactly two screen columns, at 150 % each one-pixel line comes out as
// much light as the next (nearest-neighbour scaling makes them alternately 2 and 1 wide).
// The frame number read from the picture follows the steps.
TEST_F(ProgramGeometry, ScaledPictureKeepsItsColumnsEven) {
    struct Case {
        const char* scale;
        QSize screen; // 1280x800 at the scale
    };
    const Case cases[] = {{"1.5", {1920, 1200}}, {"2", {2560, 1600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("scale ") + c.scale);
        const double scale = QString::fromLatin1(c.scale).toDouble();
        const auto folder = make_tutorial(lines_video.name, {"00000_0", "00030_0"});
        const auto program = start_on_screen(c.screen, *folder, QString::fromLatin1(c.scale));
        ASSERT_TRUE(program);
        for (int step = 1; step <= 3; ++step) {
            program->key(QStringLiteral("Right"));
            ASSERT_EQ(program->wait_for_paused_frame(step), step);
        }
        QImage shot;
        EXPECT_TRUE(wait_until(
            [&] {
                shot = program->screenshot();
                return frame_at_scale(shot, scale) == 3;
            },
            5s))
            << "the picture does not show frame 3";
        ASSERT_FALSE(shot.isNull());

        // One row through the lines (picture row 320), left of the notes window.
        const int row = int(std::lround(320 * scale));
        std::vector<double> widths;
        for (int line_x = 7; line_x < 630; line_x += 7) {
            const int centre = int(std::floor(line_x * scale));
            int light = 0;
            for (int x = centre - 3; x < centre + 5; ++x)
                light += grey(shot, x, row);
            widths.push_back(light / 255.0);
        }
        const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
        if (scale == 2.0) {
            int wrong = 0;
            for (int x = 0; x < int(630 * scale); ++x) {
                const int expected = (x / 2) % 7 == 0 ? 255 : 0;
                wrong += std::abs(grey(shot, x, row) - expected) > 8;
            }
            EXPECT_EQ(wrong, 0) << "columns are not exact doubles";
        } else {
            EXPECT_GT(*narrowest, scale - 0.3);
            EXPECT_LT(*widest, scale + 0.3);
        }
        EXPECT_LT(*widest - *narrowest, 0.4)
            << "one-pixel lines come out " << *narrowest << " to " << *widest << " wide";
    }
}

} // namespace
} // namespace quillon::testing
