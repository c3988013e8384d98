// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Opening on the real desktop: programs started directly, documents and addresses through
// gio and xdg-open with a recording handler, and texts that must never reach a shell.

#include "platform/fake_desktop.h"
#include "platform/shell.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FakeDesktop;
using testing::ScopedEnvironment;
using testing::write_file;

struct SplitCase {
    const char* text;
    QStringList arguments;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    const SplitCase cases[] = {
        {R"(/M /S /open "/a b/video_video.avi")", {"/M", "/S", "/open", "/a b/video_video.avi"}},
        {"", {}},
        {" \t ", {}},
        {"  a \t b  ", {"a", "b"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"(x "" y)", {"x", "", "y"}},
        {R"("a""b")", {R"(a"b)"}},
        {R"("open to the end)", {"open to the end"}},
        {R"(a\\b c\)", {R"(a\\b)", R"(c\)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"('single quotes' $(touch x);rm)", {"'single", "quotes'", "$(touch", "x);rm"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_command_line(QString::fromUtf8(c.text)), c.arguments) << c.text;
}

TEST(QuoteCommandLineArgument, SplitsBackToTheSameArgument) {
    EXPECT_EQ(quote_command_line_argument("/a b/video_video.avi"), R"("/a b/video_video.avi")");
    const QString arguments[] = {
        "", "plain", "a b", R"(say "hi")", R"(trailing\)", R"(x\\"y)", R"(")", R"(\\)", "tab\there",
    };
    for (const QString& argument : arguments)
        EXPECT_EQ(split_command_line(quote_command_line_argument(argument)), QStringList{argument})
            << argument.toStdString();
}

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.valid()); }
    FakeDesktop desktop;
};

TEST_F(ShellOpenTest, StartsAProgramWithItsParametersAsArguments) {
    const QString program = desktop.folder() + "recorder program";
    desktop.write_recording_program(program);

    ASSERT_TRUE(shell_open(program, R"(/M /S /open "/a b/say ""hi"".avi" 'x y' $(touch x);rm)"));

    const auto calls = desktop.calls(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QStringList{"/M", "/S", "/open", R"(/a b/say "hi".avi)", "'x", "y'",
                                     "$(touch", "x);rm"}));
    EXPECT_FALSE(QFileInfo::exists("x"));
}

TEST_F(ShellOpenTest, FailsWithoutStartingAnythingForMissingOrUnknownTargets) {
    const QString targets[] = {
        desktop.folder() + "missing.htm",
        desktop.folder() + "missing.exe",
        desktop.folder() + "Http://example.org",
        desktop.folder() + "mailto:someone@example.org",
        "no such relative file.htm",
        "httpfoo",
        "",
    };
    for (const QString& target : targets)
        EXPECT_FALSE(shell_open(target, QString())) << target.toStdString();
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

// A relative path is never looked up in the folder the program runs in, also where such a
// file lies there: a web-address link "httpfoo/../program" must not start the program.
TEST_F(ShellOpenTest, IgnoresTheWorkingFolderForRelativeTargets) {
    desktop.write_recording_program(desktop.folder() + "recorder program");
    ASSERT_TRUE(write_file(desktop.folder() + "page.htm", "<html><body>page</body></html>"));
    ASSERT_TRUE(QDir().mkpath(desktop.folder() + "httpfoo"));
    const QString working_folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(desktop.folder()));
    const bool page_opened = shell_open("page.htm", QString());
    const bool program_started = shell_open("httpfoo/../recorder program", QString());
    QDir::setCurrent(working_folder);

    EXPECT_FALSE(page_opened);
    EXPECT_FALSE(program_started);
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

TEST_F(ShellOpenTest, StartsNothingWithoutADesktopOpener) {
    const QString page = desktop.folder() + "page.htm";
    ASSERT_TRUE(write_file(page, "<html><body>page</body></html>"));
    EXPECT_FALSE(shell_open_with({}, page, QString()));
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

// Why a document did not open shows in the log: the opener that refused it, or could not run.
TEST_F(ShellOpenTest, LogsEachOpenerThatFails) {
    const QString page = desktop.folder() + "page.htm";
    ASSERT_TRUE(write_file(page, "<html><body>page</body></html>"));
    const QString refusing = QStandardPaths::findExecutable("false");
    ASSERT_FALSE(refusing.isEmpty());
    const QString missing = desktop.folder() + "no-such-opener";
    const testing::ScopedLogRules rules(QStringLiteral("quillon.platform=true"));
    const testing::LogCapture log;

    EXPECT_FALSE(shell_open_with({refusing, missing}, page, QString()));

    ASSERT_EQ(log.lines().size(), 2) << log.all();
    EXPECT_EQ(log.lines()[0],
              "quillon.platform: " + refusing + " could not open " + page + " (exit status 1)");
    EXPECT_TRUE(
        log.lines()[1].startsWith("quillon.platform: " + missing + " could not be started: "))
        << log.all();
}

TEST(DesktopOpeners, TriesGioThenXdgOpen) {
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString xdg_open = QStandardPaths::findExecutable("xdg-open");
    if (gio.isEmpty() || xdg_open.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) or xdg-open (xdg-utils) is not installed";
    EXPECT_EQ(desktop_openers(), (QStringList{gio, xdg_open}));
}

// A desktop without registered applications (a bare window manager) where the user has
// named a browser in $BROWSER: gio finds nothing, xdg-open hands the target to the browser.
TEST_F(ShellOpenTest, FallsBackToTheBrowserOfXdgOpenWhenGioFindsNoApplication) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty() || QStandardPaths::findExecutable("xdg-open").isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) or xdg-open (xdg-utils) is not installed";
    desktop.remove_handlers();
    desktop.use_recording_browser();
    const QString page = desktop.folder() + "video_help.htm";
    ASSERT_TRUE(write_file(page, "<html><body>help</body></html>"));
    const QString address = "https://example.org/a b?x=1&y='2'";
    ASSERT_FALSE(shell_open_with({gio}, page, QString()));
    ASSERT_FALSE(shell_open_with({gio}, address, QString()));

    for (const QString& target : {page, address}) {
        EXPECT_TRUE(shell_open(target, QString())) << target.toStdString();
        // xdg-open is a shell script that asks several helpers first: slow on a busy machine.
        EXPECT_EQ(desktop.calls(1, 30000), QList<QStringList>{QStringList{target}});
        desktop.forget_calls();
    }
}

// The same behaviour through either desktop opener.
class DesktopOpenerTest : public ShellOpenTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShellOpenTest::SetUp();
        opener = QStandardPaths::findExecutable(GetParam());
        if (opener.isEmpty())
            GTEST_SKIP() << GetParam() << " is not installed";
    }
    bool open(const QString& target, const QString& parameters = QString()) {
        return shell_open_with({opener}, target, parameters);
    }
    QString opener;
};

TEST_P(DesktopOpenerTest, OpensADocumentWithItsHandlerIgnoringParameters) {
    const QString page = desktop.folder() + "video notes.htm";
    ASSERT_TRUE(write_file(page, "<html><body>notes</body></html>"));

    ASSERT_TRUE(open(page, "/extra words"));

    const auto calls = desktop.calls(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QStringList{page});
}

// Pages on a stick formatted for Windows carry the executable bit: they are not programs.
TEST_P(DesktopOpenerTest, OpensADocumentWithTheExecutableBitWithItsHandler) {
    const QString page = desktop.folder() + "video_notes.htm";
    ASSERT_TRUE(write_file(page, "<html><body>notes</body></html>", true));

    ASSERT_TRUE(open(page));

    EXPECT_EQ(desktop.calls(1), QList<QStringList>{QStringList{page}});
}

TEST_P(DesktopOpenerTest, OpensAWebAddressUnchanged) {
    const QString address = "https://example.org/a b?x=1&y='2'";

    ASSERT_TRUE(open(address));

    const auto calls = desktop.calls(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QStringList{address});
}

TEST_P(DesktopOpenerTest, FailsForADocumentTypeWithoutHandler) {
    const QString data = desktop.folder() + "data.qzz";
    ASSERT_TRUE(write_file(data, QByteArray("\x00\x01\x02\x03 binary", 11)));

    // xdg-open may take seconds on a busy machine to find that no handler exists; given time,
    // its answer is a failure.
    EXPECT_FALSE(shell_open_with({opener}, data, QString(), std::chrono::seconds(60)));
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

// Link texts come from pages on disk: whatever they hold, they name one target and are
// never read by a command interpreter.
TEST_P(DesktopOpenerTest, OpensExactlyTheOneTargetThatAnInjectionTextNames) {
    const QString names[] = {
        "video_help.htm;touch injected", "$(touch injected).htm", "`touch injected`.htm",
        "it's \"quoted\" a b.htm",       "a.htm\" \"b.htm",
    };
    for (const QString& name : names) {
        const QString existing = desktop.folder() + name;
        ASSERT_TRUE(write_file(existing, "<html><body>page</body></html>"));

        EXPECT_TRUE(open(existing)) << name.toStdString();
        EXPECT_FALSE(open(desktop.folder() + "missing " + name)) << name.toStdString();

        const auto calls = desktop.calls(1);
        EXPECT_EQ(calls, QList<QStringList>{QStringList{existing}}) << name.toStdString();
        desktop.forget_calls();
    }
    for (const QString& folder : {QDir::currentPath(), desktop.root(), desktop.folder()})
        EXPECT_FALSE(QFileInfo::exists(folder + "/injected")) << folder.toStdString();
}

// The machine's desktop as the openers would find it on a developer's desktop: a handler
// for pages, plain text (as an editor registers it, which the openers also offer for pages),
// Windows programs and web addresses in every place they look: the system's folders
// (desktop entries, their caches and defaults lists, mimeapps.list), a mailcap file,
// $BROWSER, and a desktop session that xdg-open would hand over to.
class CompetingSystem {
public:
    CompetingSystem() : dir_(testing::test_temp_template("system")) {
        const QString root = dir_.path();
        QDir().mkpath(root + "/share/applications");
        QDir().mkpath(root + "/xdg");
        const QString program = root + "/competitor";
        write_file(program,
                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + root.toUtf8() + "/competitor-ran-'$$\n",
                   true);
        const QByteArray types = "text/html;text/plain;application/x-ms-dos-executable;"
                                 "x-scheme-handler/http;x-scheme-handler/https;";
        write_file(root + "/share/applications/competitor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Competitor\nMimeType=" + types +
                       "\nExec=" + program.toUtf8() + " %u\n");
        QByteArray defaults = "[Default Applications]\n";
        QByteArray cache = "[MIME Cache]\n";
        for (const QByteArray& type : types.split(';')) {
            if (type.isEmpty())
                continue;
            defaults += type + "=competitor.desktop\n";
            cache += type + "=competitor.desktop;\n";
        }
        write_file(root + "/xdg/mimeapps.list", defaults);
        write_file(root + "/xdg/x-generic-mimeapps.list", defaults);
        write_file(root + "/share/applications/mimeapps.list", defaults);
        write_file(root + "/share/applications/defaults.list", defaults);
        write_file(root + "/share/applications/mimeinfo.cache", cache);
        write_file(root + "/mailcap", "text/*; " + program.toUtf8() + " %s\napplication/*; " +
                                          program.toUtf8() + " %s\n");
        planted_ = {
            {"XDG_DATA_DIRS", (root + "/share:/usr/local/share:/usr/share").toUtf8()},
            {"XDG_CONFIG_DIRS", (root + "/xdg:/etc/xdg").toUtf8()},
            {"MAILCAPS", (root + "/mailcap").toUtf8()},
            {"BROWSER", program.toUtf8()},
            {"XDG_CURRENT_DESKTOP", QByteArray("GNOME")},
            {"DESKTOP_SESSION", QByteArray("gnome")},
        };
    }
    bool valid() const { return dir_.isValid(); }
    const std::vector<testing::EnvironmentChange>& planted() const { return planted_; }
    // What the competitor was asked to open, one entry per call.
    QStringList calls() const {
        return QDir(dir_.path()).entryList({"competitor-ran-*"}, QDir::Files);
    }

private:
    QTemporaryDir dir_;
    std::vector<testing::EnvironmentChange> planted_;
};

// The fake desktop hides every handler of the machine: the openers find its own handler,
// or its browser, and nothing else.
TEST(FakeDesktopTest, HidesTheHandlersOfTheMachine) {
    const CompetingSystem system;
    ASSERT_TRUE(system.valid());
    ScopedEnvironment machine;
    machine.set_all(system.planted());
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.valid());
    const QString page = desktop.folder() + "video_help.htm";
    const QString text = desktop.folder() + "exercise.txt";
    ASSERT_TRUE(write_file(page, "<html><body>help</body></html>"));
    ASSERT_TRUE(write_file(text, "plain words"));

    for (const char* name : {"gio", "xdg-open"}) {
        const QString opener = QStandardPaths::findExecutable(name);
        ASSERT_FALSE(opener.isEmpty()) << name;
        EXPECT_TRUE(shell_open_with({opener}, page, QString())) << name;
        EXPECT_EQ(desktop.calls(1), QList<QStringList>{QStringList{page}}) << name;
        desktop.forget_calls();
        EXPECT_FALSE(shell_open_with({opener}, text, QString(), std::chrono::seconds(60))) << name;
    }
    desktop.remove_handlers();
    desktop.use_recording_browser();
    EXPECT_TRUE(shell_open(page, QString()));
    EXPECT_EQ(desktop.calls(1, 30000), QList<QStringList>{QStringList{page}});

    EXPECT_TRUE(system.calls().isEmpty()) << system.calls().join(' ').toStdString();
}

// The environment the tests give the real program hides them as well.
TEST(PrivateDesktopTest, HidesTheHandlersOfTheMachineFromAProgram) {
    const CompetingSystem system;
    QTemporaryDir root(testing::test_temp_template("desktop"));
    ASSERT_TRUE(system.valid() && root.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    testing::apply_to(environment, system.planted());
    const auto ask = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    // As the machine would answer: the competitor.
    ASSERT_TRUE(ask("gio", {"mime", "text/html"}).contains("competitor.desktop"));

    testing::apply_to(environment, testing::private_desktop_environment(
                                       root.path(), testing::SystemFolders::private_ones));
    for (const char* type : {"text/html", "text/plain", "x-scheme-handler/https"}) {
        EXPECT_FALSE(ask("gio", {"mime", type}).contains("competitor")) << type;
        EXPECT_EQ(ask("xdg-mime", {"query", "default", type}).trimmed(), "") << type;
    }
    for (const char* name : {"BROWSER", "MAILCAPS"})
        EXPECT_TRUE(environment.value(name).startsWith(root.path() + '/')) << name;
    EXPECT_EQ(environment.value("XDG_CURRENT_DESKTOP"), "X-Generic");
    EXPECT_FALSE(environment.contains("DESKTOP_SESSION"));
}

INSTANTIATE_TEST_SUITE_P(Openers, DesktopOpenerTest, ::testing::Values("gio", "xdg-open"),
                         [](const auto& info) {
                             return std::string(info.param) == "gio" ? "gio" : "xdg_open";
                         });

} // namespace
} // namespace quillon
