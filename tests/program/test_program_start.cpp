// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The program started from outside on a tutorial folder under Xvfb: what the user sees once
// the video is open, seeking with the slider, a folder without a video, and a copy of the
// program that must play the tutorial of its own folder, not the one it was started from.

#include "support/program_driver.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const std::vector<QString> notes = {"00000_0", "00040_0", "00100_0", "00150_0"};

using ProgramStart = ProgramTest;

TEST_F(ProgramStart, OpensPausedAtFrameZeroWithTheFirstFrameShown) {
    const auto folder = make_tutorial(intra_video.name, notes);
    const auto program = start(*folder);
    ASSERT_TRUE(program);

    const auto [caption, opened] = program->wait_for_caption(
        [](const QString& text) { return text == "    Quillon  video  -  paused  at  frame  0"; },
        20s);
    EXPECT_TRUE(opened) << "caption \"" << caption.toStdString() << "\"\n"
                        << program->log().toStdString();
    EXPECT_EQ(program->wait_for_shown_frame(0), 0);
    // Without a window manager nobody hands the window the keyboard: the program takes it.
    EXPECT_TRUE(wait_until([&] { return program->has_keyboard_focus(); }, 5s))
        << "the player window never took the keyboard focus";
}

TEST_F(ProgramStart, DraggingTheSliderSeeksAndCaptionAndPictureAgree) {
    const auto folder = make_tutorial(intra_video.name, notes);
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);
    const PlayerLayout layout(program->window_size());

    program->drag(layout.slider_at(0.0), layout.slider_at(0.5));
    const std::optional<int> moved =
        program->wait_for_paused_frame([](int f) { return f > 0; }, 5s);
    ASSERT_TRUE(moved) << "caption \"" << program->caption().toStdString() << "\"";

    // Once the drag has settled the caption names the frame that the picture shows, and it
    // lies near the middle of the video, where the slider was let go.
    QThread::msleep(700);
    const std::optional<int> settled = paused_frame_in_caption(program->caption());
    ASSERT_TRUE(settled);
    EXPECT_EQ(program->wait_for_shown_frame(*settled), settled);
    EXPECT_GT(*settled, intra_video.frames / 4);
    EXPECT_LT(*settled, intra_video.frames * 3 / 4);
}

TEST_F(ProgramStart, MissingVideoKeepsTheBareCaptionAndTheProgramRunning) {
    const auto folder = make_tutorial(nullptr, notes);
    const auto program = start(*folder);
    ASSERT_TRUE(program);

    const auto [caption, changed] =
        program->wait_for_caption([](const QString& text) { return text != player_caption; }, 4s);
    EXPECT_FALSE(changed) << "caption became \"" << caption.toStdString() << "\"";
    EXPECT_EQ(caption, player_caption);
    EXPECT_TRUE(program->running()) << program->log().toStdString();
}

// The program copied into a folder (with blanks in its name) beside another tutorial's video
// and notes, and started from a different tutorial's folder, plays the tutorial beside it:
// its video (25 frames: End goes to frame 24) and its notes (a stop at frame 12, where the
// folder it was started from has its first note at frame 40).
TEST_F(ProgramStart, CopiedProgramPlaysTheTutorialOfItsOwnFolder) {
    const auto started_from = make_tutorial(intra_video.name, notes);
    const auto other =
        make_tutorial(short_video.name, {"00000_0", "00012_0"}, QStringLiteral("another tutorial"));
    const auto program = start_open(*other, started_from->path());
    ASSERT_TRUE(program);

    program->key(QStringLiteral("End"));
    EXPECT_EQ(program->wait_for_paused_frame(short_video.frames - 1), short_video.frames - 1);
    EXPECT_EQ(program->wait_for_shown_frame(short_video.frames - 1), short_video.frames - 1);

    program->key(QStringLiteral("Home"));
    ASSERT_EQ(program->wait_for_paused_frame(0), 0);
    program->key(QStringLiteral("space"));
    const std::optional<int> stop =
        program->wait_for_paused_frame([](int f) { return f > 0; }, 10s);
    ASSERT_TRUE(stop) << "caption \"" << program->caption().toStdString() << "\"";
    EXPECT_GE(*stop, 12);
    EXPECT_LE(*stop, 17);
}

// Printing is loaded when the user first prints or sets up the printer, never at the start:
// the print plugin, libcups and the print server's discovery stay out of a program that only
// plays.
TEST_F(ProgramStart, StartsWithoutLoadingThePrintSystem) {
    const auto folder = make_tutorial(intra_video.name, notes);
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);
    ASSERT_EQ(program->wait_for_shown_frame(0), 0);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program->process_id()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core")) << "not the program's own mappings";
    EXPECT_FALSE(mapped.contains("printsupport/")) << "a print plugin was loaded at the start";
    EXPECT_FALSE(mapped.contains("libcups")) << "libcups was loaded at the start";
}

} // namespace
} // namespace quillon::testing
