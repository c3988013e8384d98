// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and its checker on a tutorial whose video tries to lead elsewhere (a
// playlist naming a local address, an EDL file naming a video outside the folder, a link to
// an outside video, a named pipe): nothing outside is shown or fetched, a box says why, and
// --check reports it. And a tutorial folder whose name is no valid text, opened by name and by
// a copy of the program inside it.

#include "support/local_listener.h"
#include "support/program_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests the player and its --check mode on tutorials whose video leads elsewhere, and on a folder
// whose name cannot be held as text. For the first, each row of hostile_cases becomes one run of
// HostileVideo: make_shape puts the row's shape where the video belongs, run_check examines the
// folder, and then the player opens it, with one LocalListener counting connections throughout.
// The second goes through run_with_byte_arguments, which hands raw bytes to posix_spawn together
// with the environ declared here.
extern char** environ;

namespace quillon::testing {
namespace {

enum class Shape { playlist_naming_address, edl_naming_outside_video, link_to_outside, pipe };

struct HostileCase {
    const char* name;
    Shape shape;
};

// GoogleTest finds this overload through the namespace of HostileCase and prints the row's name
// for a failing parameter, where it would otherwise dump the struct's raw bytes.
void PrintTo(const HostileCase& hostile, std::ostream* os) {
    *os << hostile.name;
}

const HostileCase hostile_cases[] = {
    {"playlist_naming_address", Shape::playlist_naming_address},
    {"edl_naming_outside_video", Shape::edl_naming_outside_video},
    {"link_to_outside", Shape::link_to_outside},
    {"pipe", Shape::pipe},
};

// Expects a folder that has no video_video.avi yet, since symlink and mkfifo fail on an existing
// path. The ASSERT macros return only from this function, so the caller has to look for failures
// itself.
void make_shape(ProgramFolder& folder, Shape shape, const LocalListener& listener) {
    const QString outside = folder.parent_path() + QStringLiteral("/outside.avi");
    // QFile::copy does not overwrite, so a file left at this path would make the copy fail.
    QFile::remove(outside);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/short.avi"), outside));
    // The link and the pipe are made by system calls, which take the path as bytes in the file
    // system's encoding.
    const QByteArray video = QFile::encodeName(folder.path() + QStringLiteral("video_video.avi"));
    switch (shape) {
    case Shape::playlist_naming_address:
        folder.write_file(QStringLiteral("video_video.avi"),
                          "#EXTM3U\n#EXTINF:10,x\n" + listener.address() + "\n");
        return;
    case Shape::edl_naming_outside_video:
        // The target is an absolute or relative path just as parent_path gives it, written as
        // bytes after the EDL header line.
        folder.write_file(QStringLiteral("video_video.avi"),
                          "# mpv EDL v0\n" + QFile::encodeName(outside) + "\n");
        return;
    case Shape::link_to_outside:
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), video.constData()), 0);
        return;
    case Shape::pipe:
        ASSERT_EQ(::mkfifo(video.constData(), 0600), 0);
        return;
    }
}

// The plain message box: a visible window captioned with the application title alone.
QString message_box(const XvfbDisplay& display) {
    // xdotool prints one window id a line. The first is taken, and no match gives an empty string,
    // which callers read as "no box". The ^ and $ keep out longer captions that merely contain the
    // title.
    const ToolResult found = display.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Quillon  video$")});
    return QString::fromLatin1(found.output.split('\n').first().trimmed());
}

// The status stays -1 for a check that hung or crashed, which cannot be mistaken for the 1 of a
// check with findings.
struct CheckRun {
    int status = -1;
    QString output;
};

CheckRun run_check(const QString& folder) {
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    check.setProcessEnvironment(environment);
    // Findings and complaints arrive as one text, so a failing test can show both.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(QUILLON_BINARY_DIR "/quillon-video"),
                {QStringLiteral("--check"), folder});
    // A reader stuck on the pipe would never end by itself. After 90 s it is killed, then waited
    // for so that the process is gone before its QProcess is destroyed.
    if (!check.waitForFinished(90000)) {
        check.kill();
        check.waitForFinished();
        return {};
    }
    return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
            QString::fromLocal8Bit(check.readAll())};
}

class HostileVideo : public ProgramTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileVideo, NothingOutsideIsShownOrFetchedABoxSaysWhyAndCheckReportsIt) {
    LocalListener listener;
    // Made without a video, which leaves the name video_video.avi free for make_shape.
    const auto folder = make_tutorial(nullptr, {"00000_0", "00005_0"});
    make_shape(*folder, GetParam().shape, listener);
    // A failed ASSERT inside make_shape does not end this test, so without this line it would go
    // on with a half-made tutorial.
    ASSERT_FALSE(HasFailure());

    const CheckRun check = run_check(folder->path());
    EXPECT_EQ(check.status, 1) << check.output.toStdString();
    EXPECT_TRUE(
        check.output.contains(folder->path() + QStringLiteral("video_video.avi:1: the video")))
        << check.output.toStdString();
    // Asked before the player starts, so a connection found here can only come from --check.
    EXPECT_EQ(listener.connections(), 0) << "--check connected to the address the video names";

    const auto program = start(*folder);
    ASSERT_TRUE(program);
    QString box;
    // The condition also keeps the window id in box, which is needed below to give that window the
    // focus.
    EXPECT_TRUE(wait_until([&] { return !(box = message_box(display())).isEmpty(); }, 20s))
        << "no box says why the video is not played; output:\n"
        << program->log().toStdString();
    // The outside video (25 frames) never stands open behind the box.
    EXPECT_EQ(program->caption(), player_caption);
    EXPECT_EQ(listener.connections(), 0) << "the player connected to the address the video names";
    // The key goes to whichever window has the focus, so --sync waits until the box has it before
    // Return is sent.
    display().run(QStringLiteral("xdotool"),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    display().run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(wait_until([&] { return message_box(display()).isEmpty(); }, 5s));
    // Waits 3 s for something that must not happen: with the box gone, the caption has to stay the
    // plain one, so running into the timeout is the passing result.
    const auto [caption, changed] =
        program->wait_for_caption([](const QString& text) { return text != player_caption; }, 3s);
    EXPECT_FALSE(changed) << caption.toStdString();
    ASSERT_TRUE(program->running()) << program->log().toStdString();
    ASSERT_TRUE(program->close_window());
    EXPECT_EQ(program->wait_for_exit(30s), 0) << program->log().toStdString();
}

// The row's name becomes the end of the test's name, as in Shapes/HostileVideo.…/pipe, so it may
// hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Shapes, HostileVideo, ::testing::ValuesIn(hostile_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the program with arguments given as bytes (QProcess would take them as text); its exit
// status, or -1.
int run_with_byte_arguments(const std::vector<QByteArray>& arguments, const QByteArray& log) {
    std::vector<char*> argv;
    QByteArray program(QUILLON_BINARY_DIR "/quillon-video");
    argv.push_back(program.data());
    std::vector<QByteArray> copies = arguments;
    // The loop takes references because argv keeps pointers into these arrays; copies must not
    // change size or go away before the spawn.
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Runs after the open above, so both streams share one file offset and neither writes over the
    // other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and leaves no child to wait for.
    if (failed != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

using NonTextFolderName = ProgramTest;

// A folder named "dir\xff\xfe": its files are written through a link of plain text.
TEST_F(NonTextFolderName, IsCheckedByNameAndPlayedByACopyOfTheProgramInside) {
    const auto harness = make_tutorial(nullptr, {"00000_0"});
    const QByteArray root = QFile::encodeName(harness->parent_path());
    // The bytes 0xff and 0xfe never occur in UTF-8, so the name stays a QByteArray and the folder
    // is made with mkdir.
    const QByteArray folder = root + "/dir\xff\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString link = harness->parent_path() + QStringLiteral("/plain-name");
    ASSERT_EQ(::symlink(folder.constData(), QFile::encodeName(link).constData()), 0);
    for (const char* name : {"video_notes.htm", "video_no_codec.htm", "quillon-video"})
        ASSERT_TRUE(QFile::copy(harness->path() + QLatin1String(name), link + '/' + name));
    // The copy is started below, so it needs the execute permission of the program it came from.
    QFile::setPermissions(link + QStringLiteral("/quillon-video"),
                          QFile::permissions(harness->path() + QStringLiteral("quillon-video")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/short.avi"),
                            link + QStringLiteral("/video_video.avi")));
    ASSERT_TRUE(QFile::copy(link + QStringLiteral("/video_no_codec.htm"),
                            link + QStringLiteral("/video_help.htm")));

    const QString log = harness->parent_path() + QStringLiteral("/check.log");
    // The child started next inherits this through environ and so needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(run_with_byte_arguments({"--check", folder}, QFile::encodeName(log)), 0)
        << read_all(log).toStdString();

    // Started by a name of plain text, the copy finds its real folder through its own file.
    const auto program = start(*harness, {}, {}, link + QStringLiteral("/quillon-video"));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->wait_for_paused_frame(0, 60s), 0)
        << "caption \"" << program->caption().toStdString() << "\"; output:\n"
        << program->log().toStdString();
    ASSERT_TRUE(program->close_window());
    EXPECT_EQ(program->wait_for_exit(30s), 0) << program->log().toStdString();
}

} // namespace
} // namespace quillon::testing
