// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Making a tutorial from a recording with the built program: a constant-rate AVI is copied as
// it is, a recording of variable rate is converted; either way the folder passes --check and
// plays to its sample note. An existing tutorial is left alone, a recording that needs
// converting without ffmpeg says what to install, and an interrupted conversion leaves
// nothing behind.

#include "support/program_driver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const QString program_path = QStringLiteral(QUILLON_BINARY_DIR "/quillon-video");

struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

ProgramRun run_program(const QStringList& arguments,
                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program_path, arguments);
    EXPECT_TRUE(process.waitForFinished(300000)) << arguments.join(' ').toStdString();
    ProgramRun run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A recording made with ffmpeg from its test source: filter sets the frames' times.
void make_recording(const QString& path, int frames, const QString& timing) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=s=320x240:r=10", "-frames:v", QString::number(frames), "-vf",
                  "setpts='" + timing + "'", "-fps_mode", "vfr", "-c:v", "libx264", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries_of(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An empty tutorial folder in a temporary place, with a place for recordings beside it.
std::unique_ptr<ProgramFolder> empty_folder() {
    auto folder = std::make_unique<ProgramFolder>(QStringLiteral("new tutorial"));
    QFile::remove(folder->path() + "video_no_codec.htm");
    return folder;
}

// The sample note frame of the notes that --new wrote.
std::optional<int> sample_note(const QString& folder) {
    const QRegularExpression anchor(QStringLiteral("name=\"(\\d{5})_a\""));
    const QRegularExpressionMatch match =
        anchor.match(QString::fromUtf8(file_bytes(folder + "video_notes.htm")));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

using NewTutorial = ProgramTest;

TEST_F(NewTutorial, ARecordingBecomesATutorialThatPassesTheCheckAndStopsAtItsSampleNote) {
    struct Case {
        const char* name;
        bool converted;
    };
    for (const Case c : {Case{"constant-rate AVI", false}, Case{"variable-rate recording", true}}) {
        SCOPED_TRACE(c.name);
        const auto folder = empty_folder();
        QString recording = folder->parent_path() + "/recording.avi";
        if (c.converted) {
            // Ten frames a second with a gap of 0.3 s after every tenth frame.
            recording = folder->parent_path() + "/recording.mkv";
            make_recording(recording, 120, "(N+floor(N/10)*3)/10/TB");
        } else {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/intra.avi"),
                                    recording));
        }
        const ProgramRun made = run_program({"--new", folder->path(), recording});
        ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
        EXPECT_TRUE(made.out.contains(c.converted ? "converted to a constant 10 frames a second"
                                                  : "copied"))
            << made.out.toStdString();
        EXPECT_EQ(entries_of(folder->path()).join(u'|'),
                  "video_help.htm|video_no_codec.htm|video_notes.htm|video_video.avi");
        EXPECT_EQ(entries_of(folder->parent_path()).join(u'|'),
                  "new tutorial|" + QFileInfo(recording).fileName());
        if (!c.converted) {
            EXPECT_TRUE(file_bytes(recording) == file_bytes(folder->path() + "video_video.avi"));
        }

        const ProgramRun checked = run_program({"--check", folder->path()});
        EXPECT_EQ(checked.exit_code, 0) << checked.out.toStdString() << checked.err.toStdString();
        EXPECT_EQ(checked.out, "");

        const std::optional<int> sample = sample_note(folder->path());
        ASSERT_TRUE(sample);
        EXPECT_GT(*sample, 5);
        const auto program =
            start_open(*folder, folder->parent_path(), {folder->path()}, program_path);
        ASSERT_TRUE(program);
        program->key(QStringLiteral("space"));
        EXPECT_EQ(program->wait_for_paused_frame(*sample, 30s), *sample)
            << "caption \"" << program->caption().toStdString() << "\"";
    }
}

// The converted video keeps the recording's frames at their numbers, and every frame is reached
// exactly: a frame-numbered recording in another container shows the number of the frame
// that the counter says.
TEST_F(NewTutorial, AConvertedVideoShowsTheFrameTheCounterSays) {
    const auto folder = empty_folder();
    const QString recording = folder->parent_path() + "/numbered.mkv";
    QProcess remux;
    remux.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-i",
                           QUILLON_BINARY_DIR "/test-videos/intra.avi", "-c", "copy", recording});
    ASSERT_TRUE(remux.waitForFinished(60000) && remux.exitCode() == 0);
    const ProgramRun made = run_program({"--new", folder->path(), recording});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    ASSERT_TRUE(made.out.contains("converted to a constant 10 frames a second, 300 frames"))
        << made.out.toStdString();
    const auto program = start_open(*folder, folder->parent_path(), {folder->path()}, program_path);
    ASSERT_TRUE(program);
    struct Step {
        const char* key;
        int frame;
    };
    for (const Step step : {Step{"End", 299}, Step{"Left", 298}, Step{"Prior", 278},
                            Step{"Home", 0}, Step{"Next", 20}, Step{"Right", 21}}) {
        SCOPED_TRACE(step.key);
        program->key(QString::fromLatin1(step.key));
        ASSERT_EQ(program->wait_for_paused_frame(step.frame, 10s), step.frame);
        EXPECT_EQ(program->wait_for_shown_frame(step.frame), step.frame);
    }
}

TEST_F(NewTutorial, RefusesToOverwriteATutorialAndSaysWhatToInstallWithoutFfmpeg) {
    const auto folder = empty_folder();
    const QString avi = folder->parent_path() + "/recording.avi";
    const QString mkv = folder->parent_path() + "/recording.mkv";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/short.avi"), avi));
    make_recording(mkv, 20, "N/10/TB");

    // Without ffmpeg (a PATH that has none) a recording that needs converting is refused
    // with the package to install; a constant-rate AVI still works.
    QProcessEnvironment no_ffmpeg = QProcessEnvironment::systemEnvironment();
    no_ffmpeg.insert("PATH", folder->parent_path());
    ProgramRun run = run_program({"--new", folder->path(), mkv}, no_ffmpeg);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("needs ffmpeg") && run.err.contains("apt install ffmpeg"))
        << run.err.toStdString();
    EXPECT_EQ(entries_of(folder->path()).join(u'|'), "");
    EXPECT_EQ(entries_of(folder->parent_path()).join(u'|'),
              "new tutorial|recording.avi|recording.mkv");

    run = run_program({"--new", folder->path(), avi}, no_ffmpeg);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QByteArray notes = file_bytes(folder->path() + "video_notes.htm");

    // The tutorial is there now: a second --new leaves it as it is.
    run = run_program({"--new", folder->path(), mkv});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("already holds a tutorial")) << run.err.toStdString();
    EXPECT_EQ(file_bytes(folder->path() + "video_notes.htm"), notes);
    EXPECT_EQ(entries_of(folder->parent_path()).join(u'|'),
              "new tutorial|recording.avi|recording.mkv");

    // A recording that is no video makes nothing.
    run =
        run_program({"--new", folder->parent_path() + "/other", folder->path() + "video_help.htm"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("no video")) << run.err.toStdString();
    EXPECT_EQ(entries_of(folder->parent_path()).join(u'|'),
              "new tutorial|recording.avi|recording.mkv");
}

// Whether any process still names the path on its command line (a converter left running).
bool process_names(const QString& path) {
    QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QByteArray command_line = file_bytes(processes.next() + "/cmdline");
        if (command_line.contains(QFile::encodeName(path)))
            return true;
    }
    return false;
}

TEST_F(NewTutorial, AnInterruptedConversionLeavesNothing) {
    const auto folder = empty_folder();
    const QString parent = folder->parent_path();
    QDir(folder->path()).removeRecursively();
    // Twenty frames, the last one an hour in: at a constant rate that is 36000 frames to write.
    const QString recording = parent + "/long.mkv";
    make_recording(recording, 20, "if(eq(N,19),3600,N/10)/TB");
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        QProcess process;
        process.start(program_path, {"--new", folder->path(), recording});
        ASSERT_TRUE(process.waitForStarted());
        // The conversion has begun once its video grows in the hidden folder beside the target.
        QString video;
        ASSERT_TRUE(wait_until(
            [&] {
                for (const QString& entry : entries_of(parent))
                    if (entry.startsWith(".new tutorial.part-") &&
                        QFileInfo(parent + '/' + entry + "/video_video.avi").size() > 0)
                        video = parent + '/' + entry + "/video_video.avi";
                return !video.isEmpty();
            },
            60s))
            << process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), signal_number);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal";
        EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains("interrupted"));
        EXPECT_EQ(entries_of(parent).join(u'|'), "long.mkv");
        EXPECT_TRUE(wait_until([&] { return !process_names(video); }, 5s)) << "ffmpeg still runs";
    }
}

} // namespace
} // namespace quillon::testing
