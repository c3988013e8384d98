// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The built program in author mode: notes saved while it plays are read again without a
// restart, at the same frame, and their new stops work at once; the authors' log says so.
// Without --author nothing of it is there.

#include "support/program_driver.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const QString program_path = QStringLiteral(QUILLON_BINARY_DIR "/quillon-video");

// Saves the notes as most editors do: a new file renamed over the old one.
void save_by_rename(ProgramFolder& folder, const std::vector<QString>& anchors) {
    ProgramFolder scratch;
    scratch.write_notes(anchors);
    QFile::remove(folder.path() + "video_notes.htm.new");
    ASSERT_TRUE(
        QFile::copy(scratch.path() + "video_notes.htm", folder.path() + "video_notes.htm.new"));
    ASSERT_EQ(std::rename(QFile::encodeName(folder.path() + "video_notes.htm.new"),
                          QFile::encodeName(folder.path() + "video_notes.htm")),
              0);
}

using AuthorModeProgram = ProgramTest;

TEST_F(AuthorModeProgram, SavedNotesShowWithoutARestartAtTheSameFrame) {
    auto folder = make_tutorial(intra_video.name, {"00000_0", "00040_0", "00100_0"});
    const auto program =
        start_open(*folder, folder->parent_path(), {"--author", folder->path()}, program_path);
    ASSERT_TRUE(program);
    program->key(QStringLiteral("Insert"));
    ASSERT_EQ(program->wait_for_paused_frame(40, 5s), 40);

    save_by_rename(*folder, {"00000_0", "00040_0", "00060_0", "00100_0"});
    EXPECT_TRUE(wait_until(
        [&] { return program->log().contains(folder->path() + "video_notes.htm: read again"); },
        5s))
        << program->log().toStdString();
    EXPECT_EQ(paused_frame_in_caption(program->caption()), 40);
    program->key(QStringLiteral("Insert"));
    EXPECT_EQ(program->wait_for_paused_frame(60, 5s), 60)
        << "caption \"" << program->caption().toStdString() << "\"";
}

// Ctrl+G, a key the player leaves unused, reaches the author mode through the key preview.
TEST_F(AuthorModeProgram, CtrlGGoesToTheFrameTyped) {
    auto folder = make_tutorial(intra_video.name, {"00000_0", "00040_0", "00100_0"});
    const auto program =
        start_open(*folder, folder->parent_path(), {"--author", folder->path()}, program_path);
    ASSERT_TRUE(program);
    program->key(QStringLiteral("ctrl+g"));
    const QString dialog = display().find_window(QStringLiteral("^Go to frame$"), 20s);
    ASSERT_FALSE(dialog.isEmpty()) << "no dialog";
    display().run("xdotool", {"windowfocus", "--sync", dialog});
    display().run("xdotool", {"key", "--window", dialog, "ctrl+a"});
    display().run("xdotool", {"type", "--window", dialog, "250"});
    display().run("xdotool", {"key", "--window", dialog, "Return"});
    EXPECT_EQ(program->wait_for_paused_frame(250, 10s), 250)
        << "caption \"" << program->caption().toStdString() << "\"";
    EXPECT_EQ(program->wait_for_shown_frame(250), 250);
}

TEST_F(AuthorModeProgram, WithoutAuthorModeSavedNotesWaitForReload) {
    auto folder = make_tutorial(intra_video.name, {"00000_0", "00040_0", "00100_0"});
    const auto program = start_open(*folder, folder->parent_path(), {folder->path()}, program_path);
    ASSERT_TRUE(program);
    save_by_rename(*folder, {"00000_0", "00020_0", "00040_0", "00100_0"});
    QThread::msleep(1500);
    program->key(QStringLiteral("Insert"));
    EXPECT_EQ(program->wait_for_paused_frame(40, 5s), 40);
    EXPECT_FALSE(program->log().contains("read again")) << program->log().toStdString();
}

} // namespace
} // namespace quillon::testing
