// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a window manager (openbox), as most desktop users meet it: the
// window manager frames the player window, so the placement must count the frame, and it
// focuses windows on a click, which must not swallow a quick tap on a link of the notes.

#include "support/program_driver.h"
#include "support/window_manager.h"

#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

// Each note is a heading followed by a long link that fills the view below it: a tap below
// the heading lands on the link, whichever note the notes are scrolled to.
QByteArray tapping_notes() {
    QByteArray html = "<html><body>\n";
    const char* notes[][2] = {{"00000_0", "#00100_a"}, {"00100_a", "#00000_0"}};
    for (const auto& note : notes) {
        html += QByteArray("<h3><a name=\"") + note[0] + "\">Note " + note[0] + "</a></h3>\n<p>";
        html += QByteArray("<a href=\"") + note[1] + "\">";
        for (int word = 0; word < 150; ++word)
            html += "tap here ";
        html += "</a></p>\n";
    }
    return html + "</body></html>\n";
}

class WithWindowManager : public ProgramTest {
protected:
    static void SetUpTestSuite() {
        ProgramTest::SetUpTestSuite();
        window_manager_ = std::make_unique<WindowManager>(display());
    }
    static void TearDownTestSuite() {
        window_manager_.reset();
        ProgramTest::TearDownTestSuite();
    }

    static inline std::unique_ptr<WindowManager> window_manager_;
};

// Where the player window goes in a work area: 4 pixels from its left, as wide as it less 8
// with the window's frame, a client area 674 high, and its top (frame included) a third of
// the way down the space left over.
void expect_placed_in(const XvfbDisplay& display, const QRect& work_area,
                      const RunningProgram& program) {
    std::optional<FramedGeometry> geometry;
    const auto outer_top = [&work_area](const QRect& outer) {
        return work_area.top() + (work_area.height() - outer.height()) / 3;
    };
    const auto placed = [&] {
        geometry = framed_geometry(display, program.window_id());
        if (!geometry || geometry->frame.isNull())
            return false;
        const QRect outer = geometry->outer();
        return outer.left() == work_area.left() + 4 && outer.width() == work_area.width() - 8 &&
               geometry->client.height() == 674 && outer.top() == outer_top(outer);
    };
    EXPECT_TRUE(wait_until(placed, 5s));
    ASSERT_TRUE(geometry);
    EXPECT_GT(geometry->frame.top(), 0) << "no frame: the window manager did not frame it";
    const QRect outer = geometry->outer();
    EXPECT_GE(outer.top(), work_area.top()) << "the window lies outside the work area";
    EXPECT_EQ(outer.top(), outer_top(outer));
    EXPECT_EQ(outer.left(), work_area.left() + 4);
    EXPECT_EQ(outer.width(), work_area.width() - 8);
    EXPECT_EQ(geometry->client.height(), 674);
}

// The whole 1280x1024 screen is the work area.
TEST_F(WithWindowManager, PlacementCountsTheFrameOfTheWindowManager) {
    auto folder = make_tutorial(intra_video.name, {"00000_0", "00100_a"});
    auto program = start_open(*folder);
    ASSERT_TRUE(program);
    expect_placed_in(display(), QRect(0, 0, 1280, 1024), *program);
}

// Under a desktop with a 32-pixel panel along the top, the player window goes into the work
// area the window manager announces: below the panel.
TEST_F(WithWindowManager, PlacementKeepsToTheWorkAreaBelowATopPanel) {
    constexpr int panel_height = 32;
    const TopPanel panel(display(), 1280, panel_height);
    const QRect work_area(0, panel_height, 1280, 1024 - panel_height);
    ASSERT_TRUE(wait_until([&] { return announced_work_area(display()) == work_area; }, 10s))
        << "the window manager does not take the panel out of the work area";
    auto folder = make_tutorial(intra_video.name, {"00000_0", "00100_a"});
    auto program = start_open(*folder);
    ASSERT_TRUE(program);
    expect_placed_in(display(), work_area, *program);
}

// A press and release with nothing between them on a link of the notes follows the link,
// every time, also when the tap comes soon after the one before (a double click).
TEST_F(WithWindowManager, TappedLinksInTheNotesFollowEveryTime) {
    auto folder = make_tutorial(intra_video.name, {});
    folder->write_file(QStringLiteral("video_notes.htm"), tapping_notes());
    auto program = start_open(*folder);
    ASSERT_TRUE(program);
    // The notes viewer's top-left corner in the client area: the notes window stands 4 pixels
    // in from the right edge, 8 down, with a 4-pixel border and a 16-pixel caption bar.
    const QSize client = program->window_size();
    const QPoint viewer(client.width() - 4 - 308 + 4, 8 + 4 + 16);
    const QPoint on_link = viewer + QPoint(60, 120);

    constexpr int taps = 8;
    int followed = 0;
    for (int tap = 0; tap < taps; ++tap) {
        // The note shown links to the other one.
        const std::optional<int> at = paused_frame_in_caption(program->caption());
        ASSERT_TRUE(at == 0 || at == 100) << program->caption().toStdString();
        const int target = *at == 0 ? 100 : 0;
        program->tap(on_link);
        if (program->wait_for_paused_frame(target, 3s))
            ++followed;
        else
            ADD_FAILURE() << "tap " << tap << " did not reach frame " << target << "; caption \""
                          << program->caption().toStdString() << "\"";
    }
    EXPECT_EQ(followed, taps);
}

} // namespace
} // namespace quillon::testing
