// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a machine whose video library is broken (a copy of libmpv.so.2 found
// first through LD_LIBRARY_PATH, see tests/platform/fake_libmpv.cmake): one that cannot
// create a player, one that lacks a function, and one that takes so long to fail that the
// player's windows have come up meanwhile. Either way, in the end: one box with the "not
// installed" text and no title, no window of the player, the program ends after the box, and
// stderr names the library, its Debian package and what the loader said.

#include "support/program_driver.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillon::testing;

namespace {

struct BrokenLibrary {
    const char* folder; // under the fake libraries' folder
    const char* reason; // what the loader or libmpv said
};

class MissingVideoLibrary : public ::testing::TestWithParam<BrokenLibrary> {};

TEST_P(MissingVideoLibrary, BoxHasNoTitleAndTheProgramEndsAfterIt) {
    XvfbDisplay display;
    ProgramFolder folder;
    folder.add_program();
    folder.write_notes({"00000_0"});
    folder.write_file("video_no_codec.htm", "<html><body>Opening the video</body></html>");
    QProcessEnvironment environment = display.environment();
    environment.insert("LD_LIBRARY_PATH",
                       QStringLiteral(QUILLON_FAKE_LIBMPV_DIR "/") + GetParam().folder);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(folder.path() + "quillon-video", {});
    ASSERT_TRUE(program.waitForStarted());

    // The one window left visible, once the player's windows (if they came) have gone: a
    // window on its way out can be the only one for a moment, so the box is the one window
    // that has a name, and an empty one. xprop shows an empty name as nothing after the "=".
    const QRegularExpression empty_name(R"(^_NET_WM_NAME\(UTF8_STRING\) = (""|)$)",
                                        QRegularExpression::MultilineOption);
    QString box;
    QString text;
    ASSERT_TRUE(wait_until(
        [&] {
            const ToolResult found = display.run("xdotool", {"search", "--onlyvisible", "--pid",
                                                             QString::number(program.processId())});
            const QStringList windows =
                QString::fromUtf8(found.output).split(u'\n', Qt::SkipEmptyParts);
            if (windows.size() != 1)
                return false;
            box = windows.front();
            text = QString::fromUtf8(
                display.run("xprop", {"-id", box, "_NET_WM_NAME", "WM_NAME"}).output);
            return empty_name.match(text).hasMatch();
        },
        30s))
        << "last window seen: " << text.toStdString() << "\n"
        << program.readAllStandardError().toStdString();
    EXPECT_FALSE(text.contains("Quillon")) << text.toStdString();
    EXPECT_FALSE(text.contains("quillon")) << text.toStdString();

    display.run("xdotool", {"windowfocus", "--sync", box});
    display.run("xdotool", {"key", "--window", box, "Return"});
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the box did not close on Return";
    }
    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral(
        "quillon-video: the video library libmpv cannot be loaded (Debian package libmpv2): ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().reason))) << error.toStdString();
}

// The checker says it on its standard error, which holds that line alone, in a bare session
// too (no runtime folder: nothing of Qt's about it).
TEST(MissingVideoLibraryCheck, CheckSaysSoOnItsStandardErrorAlone) {
    ProgramFolder folder;
    folder.write_notes({"00000_0"});
    folder.write_file("video_video.avi", "RIFF");
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", folder.path());
    environment.insert("LD_LIBRARY_PATH", QStringLiteral(QUILLON_FAKE_LIBMPV_DIR "/no_player"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLON_BINARY_DIR "/quillon-video"), {"--check", folder.path()});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "quillon-video: the video player library cannot be started: libmpv could not be "
              "created\n");
}

INSTANTIATE_TEST_SUITE_P(
    BrokenLibraries, MissingVideoLibrary,
    ::testing::Values(BrokenLibrary{"no_player", "libmpv could not be created"},
                      BrokenLibrary{"incomplete", " has no function "},
                      BrokenLibrary{"slow_no_player", "libmpv could not be created"}));

} // namespace
