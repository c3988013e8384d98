// Installing: `cmake --install` into a temporary prefix and `make install-built` with PREFIX
// and DESTDIR put every file in its standard place; the desktop entry and the AppStream
// metadata pass their validators, the metadata and the man page carry the build's version;
// the installed program plays a tutorial named on its command line and makes new ones from the
// installed starter pages.

#include "support/program_driver.h"
#include "support/test_temp.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

const QStringList installed_files = {
    "bin/quillon-video",
    "share/applications/quillon-video.desktop",
    "share/icons/hicolor/scalable/apps/quillon-video.svg",
    "share/metainfo/com.quillon.QuillonVideo.metainfo.xml",
    "share/man/man1/quillon-video.1",
    "share/quillon-video/video_notes.htm",
    "share/quillon-video/video_no_codec.htm",
    "share/quillon-video/video_help.htm",
};

QString file_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct ToolRun {
    int exit_code = -1;
    QString output; // standard output and error together
};

ToolRun
run_tool(const QString& tool, const QStringList& arguments,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    ToolRun run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exit_code = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

class Install : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        prefix = root.path() + "/prefix";
        const ToolRun run =
            run_tool("cmake", {"--install", QUILLON_BINARY_DIR, "--prefix", prefix});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    }

    QTemporaryDir root{test_temp_template("install")};
    QString prefix;
};

TEST_F(Install, CmakeInstallPutsEveryFileInItsPlaceAndTheValidatorsPassThem) {
    for (const QString& file : installed_files)
        EXPECT_TRUE(QFileInfo(prefix + "/" + file).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + "/bin/quillon-video").isExecutable());

    ToolRun run =
        run_tool("desktop-file-validate", {prefix + "/share/applications/quillon-video.desktop"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(run.output, "") << "hints or warnings";
    run = run_tool(
        "appstreamcli",
        {"validate", "--no-net", prefix + "/share/metainfo/com.quillon.QuillonVideo.metainfo.xml"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(file_text(prefix + "/share/metainfo/com.quillon.QuillonVideo.metainfo.xml")
                    .contains("<release version=\"" QUILLON_EXPECTED_VERSION "\""));
    EXPECT_TRUE(file_text(prefix + "/share/man/man1/quillon-video.1")
                    .contains("\"quillon-video " QUILLON_EXPECTED_VERSION "\""));
    run = run_tool("man", {"--warnings", "-l", prefix + "/share/man/man1/quillon-video.1"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("--check")) << run.output.toStdString();
}

TEST_F(Install, MakeInstallHonoursPrefixAndDestdir) {
    const QString stage = root.path() + "/stage";
    const ToolRun run = run_tool("make", {"-C", QUILLON_SOURCE_DIR, "install-built",
                                          "BUILD_DIR=" QUILLON_BINARY_DIR, "PREFIX=/opt/quillon",
                                          "DESTDIR=" + stage});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    for (const QString& file : installed_files)
        EXPECT_TRUE(QFileInfo(stage + "/opt/quillon/" + file).isFile()) << file.toStdString();
}

TEST_F(Install, TheInstalledProgramPlaysTheTutorialNamedOnItsCommandLine) {
    ProgramFolder folder(QStringLiteral("installed tutorial"));
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_notes({"00000_0", "00040_0", "00100_0"});
    const auto program =
        start_open(folder, root.path(), {folder.path()}, prefix + "/bin/quillon-video");
    ASSERT_TRUE(program);
    program->key(QStringLiteral("Insert"));
    EXPECT_EQ(program->wait_for_paused_frame(40, 5s), 40)
        << "caption \"" << program->caption().toStdString() << "\"";
    // Playing on from the note stops at the next one.
    program->key(QStringLiteral("space"));
    const auto stop = program->wait_for_paused_frame([](int f) { return f > 40; }, 20s);
    ASSERT_TRUE(stop) << "caption \"" << program->caption().toStdString() << "\"";
    EXPECT_GE(*stop, 100);
    EXPECT_LE(*stop, 106);
}

// --new of the installed program takes the starter pages installed beside it.
TEST_F(Install, TheInstalledProgramMakesATutorialFromTheInstalledStarterPages) {
    const QString starter = prefix + "/share/quillon-video/video_help.htm";
    QFile help(starter);
    ASSERT_TRUE(help.open(QIODevice::Append));
    help.write("<!-- installed -->\n");
    help.close();
    const QString folder = root.path() + "/made";
    const ToolRun run = run_tool(prefix + "/bin/quillon-video",
                                 {"--new", folder, QUILLON_BINARY_DIR "/test-videos/short.avi"});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(file_text(folder + "/video_help.htm"), file_text(starter));
    EXPECT_TRUE(file_text(folder + "/video_notes.htm").contains("name=\"00000_0\""));
}

} // namespace
} // namespace quillon::testing
