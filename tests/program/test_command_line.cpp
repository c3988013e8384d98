// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The built program's command line: --help, --version and usage errors answer without a
// display; --check reads a real tutorial (its video included) and needs no display either;
// and a tutorial folder, or a file in it, named on the command line is the one it plays,
// wherever the program itself lies.

#include "player/window_placement.h"
#include "support/program_driver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const QString program_path = QStringLiteral(QUILLON_BINARY_DIR "/quillon-video");

// A program built with the address sanitizer keeps its standard error for the sanitizer's
// reports, so what libraries write there directly (libpng's complaints) is not screened.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUILLON_TEST_SANITIZED)
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif

// Standard error less what only a sanitized build lets through.
QString screened_error(const QString& err) {
    if (!sanitized_build)
        return err;
    QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith("libpng error: "); });
    return lines.join('\n');
}

struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all: anything that tried to show a window would fail.
ProgramRun
run_without_display(const QStringList& arguments,
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(program_path, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    ProgramRun run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(CommandLineProgram, HelpVersionAndUsageErrorsNeedNoWindow) {
    ProgramRun run = run_without_display({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: quillon-video [FOLDER | FILE]\n"))
        << run.out.toStdString();
    EXPECT_EQ(run.err, "");

    run = run_without_display({"--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(
        run.out.startsWith("quillon-video (Quillon video player) " QUILLON_EXPECTED_VERSION "\n"));

    run = run_without_display({"--bogus"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quillon-video: unrecognized option '--bogus'\n"
                       "Try 'quillon-video --help' for more information.\n");

    ProgramFolder folder;
    run = run_without_display({folder.path() + "missing"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.startsWith("quillon-video: cannot open '" + folder.path() +
                                   "missing': no such folder or file\n"))
        << run.err.toStdString();
}

TEST(CommandLineProgram, CheckFindsNothingInTheDemoTutorial) {
    const ProgramRun run =
        run_without_display({"--check", QStringLiteral(QUILLON_BINARY_DIR "/demo-tutorial")});
    EXPECT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, "");
}

TEST(CommandLineProgram, CheckCountsTheFramesOfTheRealVideo) {
    ProgramFolder folder;
    folder.add_test_video(QString::fromLatin1(short_video.name));
    folder.write_notes({"00000_0", "00024_0", "00025_0"});
    folder.write_file("video_no_codec.htm", "<html><body>Opening</body></html>");
    folder.write_file("video_help.htm", "<html><body>Help</body></html>");
    const ProgramRun run = run_without_display({"--check", folder.path() + "video_notes.htm"});
    EXPECT_EQ(run.exit_code, 1) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(folder.path() + "video_notes.htm:"));
    EXPECT_TRUE(lines[0].endsWith(": anchor '00025_0' is at frame 25, past the last frame of the "
                                  "video (24)"))
        << lines[0].toStdString();
}

// The first half of a PNG file: its header is whole, its pixels are not.
QByteArray png_cut_short() {
    QImage image(32, 32, QImage::Format_RGB32);
    std::uint32_t value = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, value = value * 1103515245u + 12345u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png.left(png.size() / 2);
}

// A bare session: no runtime folder, no sound server, no desktop, nothing of the host's
// settings.
QProcessEnvironment bare_environment(const QString& home) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Recordings whose sound runs 3 s past their 40 pictures (scripts/make-test-recordings.sh),
// numbered by picture (MKV) and by slot (AVI): the count is the pictures', and in a bare
// session the check's standard error stays empty: no audio device is opened (whose libraries
// would write their complaints there), and nothing of Qt's (the missing runtime folder, a
// broken picture's decoder) shows.
TEST(CommandLineProgram, CheckCountsThePicturesNotTheSoundAndStaysQuiet) {
    for (const char* name : {"long-audio.mkv", "long-audio.avi"}) {
        SCOPED_TRACE(name);
        ProgramFolder folder;
        QFile recording(QStringLiteral(QUILLON_BINARY_DIR "/test-recordings/") +
                        QLatin1String(name));
        ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
        folder.write_file("video_video.avi", recording.readAll());
        folder.write_notes({"00000_0", "00039_0", "00040_0"});
        folder.write_file("video_no_codec.htm", "<html><body><img src=\"cut.png\"></body></html>");
        folder.write_file("video_help.htm", "<html><body>Help</body></html>");
        folder.write_file("cut.png", png_cut_short());
        const ProgramRun run =
            run_without_display({"--check", folder.path()}, bare_environment(folder.path()));
        EXPECT_EQ(run.exit_code, 1) << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(folder.path() + "video_notes.htm:"));
        EXPECT_TRUE(lines[0].endsWith(
            ": anchor '00040_0' is at frame 40, past the last frame of the video (39)"))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], folder.path() + "video_no_codec.htm:1: image 'cut.png' cannot be "
                                            "decoded as a picture; the player shows it as missing");
        EXPECT_EQ(screened_error(run.err).toStdString(), "");
    }
}

using CommandLinePlay = ProgramTest;

TEST_F(CommandLinePlay, PlaysTheFolderOrTheFolderOfTheFileNamed) {
    // The tutorial has no program of its own; the program is started from elsewhere.
    ProgramFolder folder(QStringLiteral("a tutorial"));
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_notes({"00000_0", "00040_0", "00100_0"});
    for (const QString& argument : {folder.path(), folder.path() + "video_video.avi"}) {
        SCOPED_TRACE(argument.toStdString());
        const auto program = start_open(folder, folder.parent_path(), {argument}, program_path);
        ASSERT_TRUE(program);
        program->key(QStringLiteral("Insert"));
        EXPECT_EQ(program->wait_for_paused_frame(40, 5s), 40)
            << "caption \"" << program->caption().toStdString() << "\"";
    }
}

// The restart_video link starts a new copy on the same folder: the program lies elsewhere,
// so the new copy finds the video only if the folder was passed on.
TEST_F(CommandLinePlay, RestartPassesTheFolderOn) {
    ProgramFolder folder(QStringLiteral("restarted tutorial"));
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_file("video_notes.htm",
                      "<html><body><p style=\"font-size: 24pt\"><a name=\"00000_0\" "
                      "href=\"restart_video\">RESTART RESTART RESTART</a></p></body></html>");
    const auto program = start(folder, folder.parent_path(), {folder.path()}, program_path);
    ASSERT_TRUE(program);
    ASSERT_EQ(program->wait_for_paused_frame(0, 60s), 0);

    // The link stands at the top left of the notes window's page.
    const QSize client = program->window_size();
    const int scrollbox_height = client.height() - 54;
    const QPoint link{notes_window_left(client.width(), 304, scrollbox_height) + 40, 48};
    program->move_pointer(link);
    QThread::msleep(300);
    program->press(link);
    QThread::msleep(300);
    program->release(link);
    // (The driver learns of the end of the process through the event loop.)
    ASSERT_TRUE(wait_until(
        [&] {
            QCoreApplication::processEvents();
            return !program->running();
        },
        20s))
        << "the first copy did not close\n"
        << program->log().toStdString();

    const QString window = display().find_window(QStringLiteral("^    Quillon  video"), 60s);
    ASSERT_FALSE(window.isEmpty()) << "no new copy appeared";
    const ToolResult pid = display().run("xdotool", {"getwindowpid", window});
    const qint64 new_copy = pid.output.trimmed().toLongLong();
    QString caption;
    const bool opened = wait_until(
        [&] {
            const ToolResult name = display().run("xdotool", {"getwindowname", window});
            caption = QString::fromUtf8(name.output).chopped(name.output.endsWith('\n') ? 1 : 0);
            return paused_frame_in_caption(caption) == 0;
        },
        60s);
    if (new_copy > 0)
        ::kill(pid_t(new_copy), SIGTERM); // started by the first copy, not by the driver
    EXPECT_TRUE(opened) << "the new copy did not open the tutorial's video";
}

} // namespace
} // namespace quillon::testing
