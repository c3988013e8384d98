// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The program on Wayland, under a headless weston that has no seat and so never activates a
// window: with nobody touching anything, the tutorial opens, the first picture shows and the
// notes show, read from the compositor's own screen.

#include "support/program_driver.h"
#include "support/weston.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace quillon::testing {
namespace {

// A block of this colour stands in the notes document, and nowhere else on the screen.
constexpr QRgb notes_mark = qRgb(255, 0, 255);
// The block is 120 pixels wide and a line high (about 20 pixels); most of it must be in view.
constexpr int notes_mark_pixels = 2000;

QByteArray marked_notes() {
    return "<html><head><meta charset=\"utf-8\"></head><body>\n"
           "<h3><a name=\"00000_0\">The first note</a></h3>\n"
           "<table><tr><td bgcolor=\"#ff00ff\" width=\"120\">&nbsp;</td></tr>"
           "</table>\n"
           "<p>Text of the first note.</p>\n"
           "<h3><a name=\"00100_0\">A later note</a></h3>\n"
           "</body></html>\n";
}

struct MeasuredWindow {
    QRect client;
    QRect outer;
};

// The picture's exact top-left corner near where the reader found it (on a grid, up to a
// block's sample margin off): the top-left pixel of its first block, which is pure white.
std::optional<QPoint> picture_top_left(const QImage& screen, QPoint found) {
    const auto white = [&screen](int x, int y) {
        return x >= 0 && y >= 0 && x < screen.width() && y < screen.height() &&
               (screen.pixel(x, y) & 0xffffff) == 0xffffff;
    };
    for (int y = found.y() - 32; y <= found.y() + 48; ++y)
        for (int x = found.x() - 16; x <= found.x() + 24; ++x)
            if (white(x, y) && !white(x - 1, y) && !white(x, y - 1))
                return QPoint(x, y);
    return std::nullopt;
}

// The player window as it stands in a screenshot, measured from the picture's top-left
// corner, which is the client area's: the video box (the black designed panel, 620 high, and
// the box's grey right of it), the window's own colour in the frame around the client area
// and in the status line at its bottom.
MeasuredWindow measure_player_window(const QImage& screen, QPoint origin) {
    const auto at = [&screen](int x, int y) {
        return screen.pixel(x, y) & 0xffffff;
    };
    const auto inside = [&screen](int x, int y) {
        return x >= 0 && y >= 0 && x < screen.width() && y < screen.height();
    };
    // Below the notes window, the box's grey right of the panel reaches the client's edge.
    const int row = origin.y() + 616;
    const QRgb box = at(origin.x() + 1010, row);
    int client_right = origin.x() + 1010;
    while (inside(client_right + 1, row) && at(client_right + 1, row) == box)
        ++client_right;
    // The frame has the window's colour, as has the status line.
    const QRgb frame = at(origin.x() - 1, row);
    int left = origin.x() - 1;
    while (inside(left - 1, row) && at(left - 1, row) == frame)
        --left;
    int right = client_right;
    while (inside(right + 1, row) && at(right + 1, row) == frame)
        ++right;
    const int column = origin.x() + 500;
    int bottom = origin.y() + 660;
    while (inside(column, bottom + 1) && at(column, bottom + 1) == frame)
        ++bottom;
    const int side = origin.x() - left; // the frame's width at the sides and the bottom
    MeasuredWindow window;
    window.client = QRect(origin, QPoint(client_right, bottom - side));
    window.outer = QRect(QPoint(left, origin.y()), QPoint(right, bottom));
    return window;
}

QRect bounds_of(const QImage& screen, QRgb colour) {
    QRect bounds;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class OnWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = std::make_unique<WestonSession>(); }
    static void TearDownTestSuite() { session_.reset(); }
    static const WestonSession& session() { return *session_; }

private:
    static inline std::unique_ptr<WestonSession> session_;
};

TEST_F(OnWayland, TheFirstPictureAndTheNotesShowWithoutAnyInput) {
    ProgramFolder folder;
    folder.add_program();
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_file(QStringLiteral("video_notes.htm"), marked_notes());
    const WaylandProgram program(session(), folder);

    std::optional<FoundPicture> picture;
    int marked = 0;
    const bool shown = wait_until(
        [&] {
            const QImage screen = session().screenshot();
            picture = find_numbered_picture(screen);
            marked = count_pixels(screen, notes_mark);
            return !program.running() || (picture && marked >= notes_mark_pixels);
        },
        60s);
    ASSERT_TRUE(program.running()) << program.log().toStdString();
    EXPECT_TRUE(shown) << "picture " << (picture ? "found" : "not found") << ", " << marked
                       << " pixels of the notes' mark; program output:\n"
                       << program.log().toStdString();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame, 0);

    // Where the compositor puts the window is its own choice; the sizes still follow the
    // rules for weston's 1280x1024 output: as wide as the output less 8 with the frame, the
    // designed client height, and the notes window within the video box.
    const QImage screen = session().screenshot();
    ASSERT_FALSE(screen.isNull());
    const std::optional<QPoint> origin = picture_top_left(screen, picture->origin);
    ASSERT_TRUE(origin) << "no picture near " << picture->origin.x() << "," << picture->origin.y();
    const MeasuredWindow window = measure_player_window(screen, *origin);
    EXPECT_EQ(window.outer.width(), 1280 - 8);
    EXPECT_EQ(window.client.height(), 674);
    const QRect video_box(window.client.topLeft(), QSize(window.client.width(), 674 - 54));
    // The notes window, its page from top to bottom (the page's colour around the mark), lies
    // within the video box.
    const QRect mark = bounds_of(screen, notes_mark);
    ASSERT_FALSE(mark.isEmpty());
    const QRgb page_colour = screen.pixel(mark.left() - 4, mark.center().y());
    const QRect page = bounds_of(screen, page_colour);
    for (const auto& [what, area] : {std::pair{"the notes' mark", mark}, {"the notes page", page}})
        EXPECT_TRUE(video_box.contains(area))
            << what << " at " << area.x() << "," << area.y() << " " << area.width() << "x"
            << area.height() << " is not inside the video box at " << video_box.x() << ","
            << video_box.y() << " " << video_box.width() << "x" << video_box.height();
    EXPECT_GT(page.height(), 500) << "the notes page is not where the mark is";

    // Where the compositor places windows, the program's own placement gives way without a
    // word: Qt's Wayland platform has nothing to warn about.
    static const QRegularExpression platform_warning(QStringLiteral("qt\\.qpa|Wayland does not"));
    EXPECT_FALSE(program.log().contains(platform_warning)) << program.log().toStdString();
}

} // namespace
} // namespace quillon::testing
