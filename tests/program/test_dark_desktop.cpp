// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a dark desktop: GTK's Adwaita:dark through Qt's GTK platform theme, as a
// GNOME user with the dark style gets it. The status line, whose frame counter authors read
// for anchor names, stands out from its background on the screen, paused and playing.

#include "support/contrast.h"
#include "support/program_driver.h"

#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

constexpr int status_line_height = 17;

class DarkDesktop : public ProgramTest {
protected:
    // GTK's dark Adwaita, through Qt's GTK platform theme, for every program of the suite.
    static void SetUpTestSuite() {
        ProgramTest::SetUpTestSuite();
        set_display_variable(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        set_display_variable(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    }
};

// The right half of the status line, where its text stands.
TextReading read_status_line(const RunningProgram& program) {
    const QImage shot = program.screenshot();
    return read_text(shot, QRect(shot.width() / 2, shot.height() - status_line_height,
                                 shot.width() / 2, status_line_height));
}

TEST_F(DarkDesktop, TheStatusLineStandsOutPausedAndPlaying) {
    const auto folder = make_tutorial(intra_video.name, {"00000_0", "00250_0"});
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);

    const TextReading paused = read_status_line(*program);
    // The theme took: the button face behind the status line is dark.
    EXPECT_LT(luminance(paused.background), 0.1) << describe(paused);
    EXPECT_GE(paused.ratio, 4.5) << describe(paused);

    program->key(QStringLiteral("space"));
    ASSERT_TRUE(
        program->wait_for_caption([](const QString& text) { return text == playing_caption; })
            .second);
    const TextReading playing = read_status_line(*program);
    EXPECT_GE(playing.ratio, 4.5) << describe(playing);
}

} // namespace
} // namespace quillon::testing
