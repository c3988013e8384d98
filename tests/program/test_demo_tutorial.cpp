// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The demo tutorial that the build assembles (<build>/demo-tutorial) plays in the real
// program: its notes are found at the frames where the video's steps begin, in order, and
// the video has the minute of frames that the notes were written for.

#include "support/program_driver.h"

#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

using DemoTutorial = ProgramTest;

TEST_F(DemoTutorial, NextNoteWalksTheStepsOfTheVideoAndWrapsAtTheEnd) {
    ProgramFolder folder(QStringLiteral("demo"));
    folder.copy_files_of(QStringLiteral(QUILLON_BINARY_DIR "/demo-tutorial"));
    const auto program = start_open(folder);
    ASSERT_TRUE(program);

    // Each note, then the last frame (no note after the last one), then back to frame 0.
    for (const int frame : {60, 110, 150, 250, 350, 400, 450, 540, 599, 0}) {
        program->key(QStringLiteral("Insert"));
        ASSERT_EQ(program->wait_for_paused_frame(frame, 5s), frame)
            << "caption \"" << program->caption().toStdString() << "\"";
    }
    // Playing from the start stops at the first step.
    program->key(QStringLiteral("space"));
    const std::optional<int> stop =
        program->wait_for_paused_frame([](int f) { return f > 0; }, 15s);
    ASSERT_TRUE(stop) << "caption \"" << program->caption().toStdString() << "\"";
    EXPECT_GE(*stop, 60);
    EXPECT_LE(*stop, 65);
}

} // namespace
} // namespace quillon::testing
