// The built program's command line: --help, --version and usage errors answer without a
// display; --check reads a real tutorial (its video included) and needs no display either;
// and a tutorial folder, or a file in it, named on the command line is the one it plays,
// wherever the program itself lies.

#include "support/program_driver.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const QString program_path = QStringLiteral(QUILLON_BINARY_DIR "/quillon-video");

struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all: anything that tried to show a window would fail.
ProgramRun run_without_display(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
    EXPECT_TRUE(run.out.startsWith("quillon-video (Quillon video player) 1.0.0.0\n"));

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

} // namespace
} // namespace quillon::testing
