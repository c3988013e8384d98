// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Installing: `cmake --install` into a temporary prefix and `make install-built` with PREFIX
// and DESTDIR put every file in its standard place, stripped, and `make uninstall` takes them
// away again; the desktop entry and the AppStream metadata pass their validators, the
// metadata and the man page carry the build's version, release date and licence; on a desktop
// (a private XDG tree with a browser, a file manager and a video player) the program takes
// over only the notes file of a tutorial; the installed program plays a tutorial named on its
// command line and makes new ones from the installed starter pages.

#include "support/program_driver.h"
#include "support/test_temp.h"

#include <QDir>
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
    "share/mime/packages/quillon-video.xml",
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
    const QString metainfo =
        file_text(prefix + "/share/metainfo/com.quillon.QuillonVideo.metainfo.xml");
    EXPECT_TRUE(metainfo.contains("<release version=\"" QUILLON_EXPECTED_VERSION
                                  "\" date=\"" QUILLON_EXPECTED_RELEASE_DATE "\"/>"))
        << metainfo.toStdString();
    EXPECT_TRUE(metainfo.contains("<project_license>GPL-3.0-or-later</project_license>"));
    const QString man_page = file_text(prefix + "/share/man/man1/quillon-video.1");
    EXPECT_TRUE(man_page.contains(".TH QUILLON-VIDEO 1 \"" QUILLON_EXPECTED_RELEASE_DATE
                                  "\" \"quillon-video " QUILLON_EXPECTED_VERSION "\""))
        << man_page.toStdString();
    EXPECT_TRUE(man_page.contains("License GPL-3.0-or-later")) << man_page.toStdString();
    run = run_tool("man", {"--warnings", "-l", prefix + "/share/man/man1/quillon-video.1"});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("--check")) << run.output.toStdString();
}

TEST_F(Install, MakeInstallHonoursPrefixAndDestdirStripsAndUninstalls) {
    const QString stage = root.path() + "/stage";
    const QStringList make_arguments = {"-C", QUILLON_SOURCE_DIR,
                                        "INSTALL_BUILD_DIR=" QUILLON_BINARY_DIR,
                                        "PREFIX=/opt/quillon", "DESTDIR=" + stage};
    ToolRun run = run_tool("make", QStringList{"install-built"} + make_arguments);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    for (const QString& file : installed_files)
        EXPECT_TRUE(QFileInfo(stage + "/opt/quillon/" + file).isFile()) << file.toStdString();
    // A staged install leaves the desktop's databases to the package's triggers.
    EXPECT_FALSE(QFileInfo::exists(stage + "/opt/quillon/share/mime/mime.cache"));
    run = run_tool("readelf",
                   {"--section-headers", "--wide", stage + "/opt/quillon/bin/quillon-video"});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(".symtab")) << "not stripped";
    EXPECT_FALSE(run.output.contains(".debug_info")) << "not stripped";

    run = run_tool("make", QStringList{"uninstall"} + make_arguments);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    for (const QString& file : installed_files)
        EXPECT_FALSE(QFileInfo::exists(stage + "/opt/quillon/" + file)) << file.toStdString();
}

// A private desktop: XDG_DATA_DIRS holds the installed prefix first (as /usr/local/share comes
// before /usr/share), then a "system" folder with a browser, a file manager and a video player
// and the MIME types they handle; no default is set in mimeapps.list, so the desktop picks by
// the order of the folders, and the prefix comes first. Each program keeps its types; the
// notes file of a tutorial, alone, is a type of its own that Quillon video opens.
class DesktopIntegration : public Install {
protected:
    void SetUp() override {
        Install::SetUp();
        if (HasFatalFailure())
            return;
        const QString system = root.path() + "/system";
        write(system + "/mime/packages/base.xml", base_mime_types);
        write_program_entry("browser", "text/html;x-scheme-handler/http;x-scheme-handler/https;");
        write_program_entry("files", "inode/directory;");
        write_program_entry("videos", "video/x-msvideo;");
        for (const char* folder : {"home/share", "config", "config-dirs"})
            ASSERT_TRUE(QDir().mkpath(root.path() + "/" + QLatin1String(folder)));
        ToolRun run = run_tool("update-mime-database", {system + "/mime"});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
        run = run_tool("update-desktop-database", {system + "/applications"});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();

        environment.insert("HOME", root.path() + "/home");
        environment.insert("PATH", prefix + "/bin:/usr/bin:/bin");
        environment.insert("XDG_DATA_HOME", root.path() + "/home/share");
        environment.insert("XDG_DATA_DIRS", prefix + "/share:" + system);
        environment.insert("XDG_CONFIG_HOME", root.path() + "/config");
        environment.insert("XDG_CONFIG_DIRS", root.path() + "/config-dirs");
        environment.insert("GIO_USE_VFS", "local"); // no gvfs daemon
        environment.insert("LANG", "C.UTF-8");
    }

    static void write(const QString& path, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    // A desktop entry and its program (a script that does nothing): the desktop ignores an
    // entry whose program does not exist.
    void write_program_entry(const QString& name, const QString& types) {
        const QString program = root.path() + "/bin/" + name;
        write(program, "#!/bin/sh\nexit 0\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(root.path() + "/system/applications/" + name + ".desktop",
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %u\n"
                             "MimeType=%3\n")
                  .arg(name, program, types)
                  .toUtf8());
    }

    QString default_by_gio(const QString& type) const {
        const ToolRun run = run_tool("gio", {"mime", type}, environment);
        // "Default application for “TYPE”: NAME.desktop" on the first line.
        const QString first_line = run.output.section(u'\n', 0, 0);
        return first_line.startsWith("Default application") ? first_line.section(": ", -1)
                                                            : run.output;
    }

    QString default_by_xdg_mime(const QString& type) const {
        return run_tool("xdg-mime", {"query", "default", type}, environment).output.trimmed();
    }

    QString content_type(const QString& path) const {
        const ToolRun run =
            run_tool("gio", {"info", "--attributes=standard::content-type", path}, environment);
        return run.output.section("standard::content-type: ", 1).trimmed();
    }

    // The types the private system knows, as shared-mime-info's own database has them.
    static constexpr char base_mime_types[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/plain"><glob pattern="*.txt"/></mime-type>
  <mime-type type="text/html">
    <sub-class-of type="text/plain"/><glob pattern="*.htm"/><glob pattern="*.html"/>
  </mime-type>
  <mime-type type="video/x-msvideo"><glob pattern="*.avi"/></mime-type>
  <mime-type type="inode/directory"/>
</mime-info>
)";

    QProcessEnvironment environment;
};

TEST_F(DesktopIntegration, EachProgramKeepsItsTypesAndATutorialsNotesOpenWithQuillonVideo) {
    // The install brought the prefix's databases up to date itself.
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/mime/mime.cache"));
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/applications/mimeinfo.cache"));

    const QString folder = root.path() + "/tutorial";
    write(folder + "/video_notes.htm", "<html><body><a name=\"00000_0\">Start</a></body></html>");
    write(folder + "/page.htm", "<html><body>Another page</body></html>");
    write(folder + "/VIDEO_NOTES.HTM", "<html><body>Not the notes: names are exact</body></html>");
    write(folder + "/video_video.avi", "RIFF");
    struct Case {
        QString file;
        QString type;
        QString program;
    };
    const Case cases[] = {
        {folder, "inode/directory", "files.desktop"},
        {folder + "/page.htm", "text/html", "browser.desktop"},
        {folder + "/VIDEO_NOTES.HTM", "text/html", "browser.desktop"},
        {folder + "/video_video.avi", "video/x-msvideo", "videos.desktop"},
        {folder + "/video_notes.htm", "text/x-quillon-tutorial-notes", "quillon-video.desktop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content_type(c.file), c.type) << c.file.toStdString();
        EXPECT_EQ(default_by_gio(c.type), c.program) << c.type.toStdString();
        EXPECT_EQ(default_by_xdg_mime(c.type), c.program) << c.type.toStdString();
    }
    EXPECT_EQ(default_by_gio("x-scheme-handler/https"), "browser.desktop");

    // A user who made the browser the default for web pages still opens a tutorial's notes with
    // Quillon video: the notes type is not text/html, only a kind of it.
    write(root.path() + "/config/mimeapps.list",
          "[Default Applications]\ntext/html=browser.desktop\n");
    EXPECT_EQ(default_by_gio("text/x-quillon-tutorial-notes"), "quillon-video.desktop");
    EXPECT_EQ(default_by_xdg_mime("text/x-quillon-tutorial-notes"), "quillon-video.desktop");
    EXPECT_EQ(default_by_gio("text/html"), "browser.desktop");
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
