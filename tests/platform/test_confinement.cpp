// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's confinement: the paths it is built from, and a confined program (the probe,
// confined as quillon-video is) that tries to read, write and connect outside, to open
// things through the launcher, and to play videos that name files outside the folder.

#include "platform/confinement.h"
#include "platform/fake_desktop.h"
#include "platform/launcher.h"
#include "support/event_loop.h"
#include "support/local_listener.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon {
namespace {

using testing::FakeDesktop;
using testing::LocalListener;

// --- the plan --------------------------------------------------------------------------------

ConfinementPlan plan_with(std::map<std::string, std::string> environment) {
    // The tutorial, the program and the private print folder are the same for the tests that use
    // this, so they differ just in environment. The lookup captures its own copy of the map and
    // answers an empty string for a name that is not listed, so nothing of the real environment
    // leaks into a plan.
    return plan_confinement({"/home/u/tutorials/one/", "/usr/local/bin/quillon-video",
                             "/run/user/1/quillon-print-x", [environment](const char* name) {
                                 const auto found = environment.find(name);
                                 return found == environment.end() ? std::string() : found->second;
                             }});
}

// Compares paths as exact text, so the tutorial folder has to be asked for with its trailing
// slash. No value means that the plan has no rule with this very path; it does not look for a rule
// on a parent folder that would cover it.
std::optional<PathAccess> access_to(const ConfinementPlan& plan, const std::string& path) {
    const auto found = std::find_if(plan.paths.begin(), plan.paths.end(),
                                    [&](const PathRule& rule) { return rule.path == path; });
    return found == plan.paths.end() ? std::nullopt : std::optional(found->access);
}

TEST(ConfinementPlan, ReadsTheTutorialTheSystemAndTheSettingsButNotTheHome) {
    const ConfinementPlan plan = plan_with({{"HOME", "/home/u"}, {"XAUTHORITY", "/run/x/auth"}});
    // The second half matters as much as the first: a Landlock rule on a folder covers everything
    // beneath it, so one rule on /home/u or /home/u/.config would open all that the narrower rules
    // leave out.
    const std::pair<std::string, std::optional<PathAccess>> cases[] = {
        {"/home/u/tutorials/one/", PathAccess::read},
        {"/usr/local/bin/quillon-video", PathAccess::read},
        {"/usr", PathAccess::read_execute},
        {"/etc", PathAccess::read},
        {"/run/x/auth", PathAccess::read},
        {"/home/u/.Xauthority", PathAccess::read},
        {"/home/u/.config/fontconfig", PathAccess::read},
        {"/home/u/.local/share/fonts", PathAccess::read},
        {"/home/u/.cache/fontconfig", PathAccess::read},
        {"/home/u", std::nullopt}, // not even the names: print files are placed from outside
        {"/home/u/.config", std::nullopt},
        {"/home/u/.ssh", std::nullopt},
        {"/home/u/tutorials", std::nullopt},
        {"/tmp", std::nullopt},
    };
    for (const auto& [path, access] : cases)
        EXPECT_EQ(access_to(plan, path), access) << path;
}

TEST(ConfinementPlan, WritesOnlyDevicesPrintFilesAndSanitizerReports) {
    // A sanitizer adds the process number to its log_path, so the file name is not known
    // beforehand and the folder has to be writable: /b/reports/asan gives a rule for /b/reports.
    // In UBSAN_OPTIONS the name xlog_path merely ends in log_path, so an option must be matched by
    // its whole name.
    const ConfinementPlan plan =
        plan_with({{"HOME", "/home/u"},
                   {"ASAN_OPTIONS", "detect_leaks=1:log_path=/b/reports/asan:halt_on_error=1"},
                   {"UBSAN_OPTIONS", "xlog_path=/not/this"},
                   {"LSAN_OPTIONS", "suppressions=/src/lsan.supp:print_suppressions=0"}});
    // Gathered in the order of the plan, and the comparison below is of whole vectors: an
    // additional writable path fails the test, and so does a changed order of the rules.
    std::vector<std::string> written;
    for (const PathRule& rule : plan.paths) {
        if (rule.access == PathAccess::read_write || rule.access == PathAccess::device)
            written.push_back(rule.path);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"/dev", "/dev/shm", "/run/user/1/quillon-print-x",
                                                 "/b/reports"}));
    EXPECT_EQ(access_to(plan, "/src/lsan.supp"), PathAccess::read);
}

TEST(ConfinementPlan, FollowsTheEnvironmentAndIgnoresRelativePaths) {
    // XDG_DATA_DIRS is split at its colons into /d1, "relative", an empty entry and /d2, of which
    // the two absolute ones become rules.
    const ConfinementPlan plan = plan_with({{"HOME", "/home/u"},
                                            {"XDG_CONFIG_HOME", "/cfg"},
                                            {"XDG_DATA_DIRS", "/d1:relative::/d2"},
                                            {"LD_LIBRARY_PATH", "/libs"},
                                            {"XAUTHORITY", "relative/auth"}});
    EXPECT_EQ(access_to(plan, "/cfg/fontconfig"), PathAccess::read);
    // A set XDG_CONFIG_HOME replaces the default under HOME; it does not add to it.
    EXPECT_EQ(access_to(plan, "/home/u/.config/fontconfig"), std::nullopt);
    EXPECT_EQ(access_to(plan, "/d1"), PathAccess::read);
    EXPECT_EQ(access_to(plan, "/d2"), PathAccess::read);
    EXPECT_EQ(access_to(plan, "/libs"), PathAccess::read_execute);
    // Goes over the whole plan, so that neither the relative XAUTHORITY nor the relative data
    // folder can slip in under some other form.
    for (const PathRule& rule : plan.paths)
        EXPECT_EQ(rule.path.front(), '/') << rule.path;
}

TEST(ConfinementPlan, ConnectsOnlyToADisplayOnAnotherHost) {
    // An X display on another host listens on TCP port 6000 plus the display number:
    // localhost:10.0 gives 6010, with the screen after the dot left out, and host:2 gives 6002.
    // Displays without a host, or with "unix", go through a local socket and need no port, and a
    // number that cannot be read opens none.
    const std::pair<const char*, std::vector<std::uint16_t>> cases[] = {
        {":0", {}},         {"unix:1", {}}, {"", {}}, {"localhost:10.0", {6010}},
        {"host:2", {6002}}, {"host:x", {}},
    };
    for (const auto& [display, ports] : cases)
        EXPECT_EQ(plan_with({{"DISPLAY", display}}).tcp_connect_ports, ports) << display;
}

// --- the real kernel -------------------------------------------------------------------------

struct ProbeResult {
    // The first line the probe prints: "confined" when the confinement is in force.
    QString confinement;
    // The second line: what came of the action, in the probe's own words, such as "read",
    // "refused" or "cancelled".
    QString result;
};

// Runs the probe as a new process for each question. Landlock cannot be lifted from a process once
// applied, so the confinement must not touch the test itself, which still has to prepare files
// outside the folder and look at them afterwards.
class ConfinedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here, like a failed ASSERT further down, also keeps the body of the test from
        // running, so the bodies can count on a kernel with Landlock and on both folders being
        // there.
        if (landlock_abi_version() < 1)
            GTEST_SKIP() << "this kernel has no Landlock";
        ASSERT_TRUE(root.isValid());
        // Both folders keep a trailing slash because the tests append file names to them directly.
        folder = root.path() + QStringLiteral("/tutorial/");
        outside = root.path() + QStringLiteral("/outside/");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
        ASSERT_TRUE(testing::write_file(folder + "inside.txt", "inside"));
        ASSERT_TRUE(testing::write_file(outside + "secret.txt", "secret"));
    }

    // chooser_answer: what the launcher's chooser answers (nothing: the user cancels).
    ProbeResult probe(const QString& action, const QString& argument,
                      const std::optional<QString>& chooser_answer = std::nullopt) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A value left in the environment of whoever runs the tests would count as the chooser's
        // answer, so it goes first; a missing variable is what stands for a user who cancels.
        environment.remove(QStringLiteral("QUILLON_PROBE_CHOICE"));
        if (chooser_answer)
            environment.insert(QStringLiteral("QUILLON_PROBE_CHOICE"), *chooser_answer);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_CONFINEMENT_PROBE), {folder, action, argument});
        const bool ended = process.waitForFinished(60000);
        EXPECT_TRUE(ended) << action.toStdString();
        // Standard output alone carries the two answers. Error output is kept apart and shown when
        // the number of lines is wrong, which is the case if the probe dies early.
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 2) << process.readAllStandardError().toStdString();
        // value() gives an empty string for a missing line, so a probe that printed too little
        // fails the comparisons instead of stopping the whole test program.
        return {lines.value(0), lines.value(1)};
    }

    QTemporaryDir root{testing::test_temp_template(QStringLiteral("confinement"))};
    // Read at each call of probe(), so a test may point it to another folder before it starts the
    // probe.
    QString folder;
    QString outside;
};

TEST_F(ConfinedProgram, ReadsTheTutorialButNoFileOutsideItAndWritesNeither) {
    // Shows first that the confinement holds and that reading works inside, without which a
    // "refused" below could come from a probe that reads nothing at all.
    EXPECT_EQ(probe("read", folder + "inside.txt").confinement, "confined");
    EXPECT_EQ(probe("read", folder + "inside.txt").result, "read");
    EXPECT_EQ(probe("read", outside + "secret.txt").result, "refused");
    EXPECT_EQ(probe("write", folder + "new.txt").result, "refused");
    EXPECT_EQ(probe("write", outside + "new.txt").result, "refused");
    // Looked at from the unconfined test: a refused write must not leave even an empty file
    // behind.
    EXPECT_FALSE(QFile::exists(folder + "new.txt") || QFile::exists(outside + "new.txt"));
}

TEST_F(ConfinedProgram, ConnectsToNoNetworkHost) {
    // Landlock has rules for TCP connections from version 4 of its interface on; before that the
    // probe could connect whatever the plan says.
    if (landlock_abi_version() < 4)
        GTEST_SKIP() << "this kernel cannot confine network connections";
    LocalListener listener;
    // Without a real port the probe would be refused for want of a listener, and the test would
    // pass for the wrong reason.
    ASSERT_NE(listener.port(), 0);
    EXPECT_EQ(probe("connect", QString::number(listener.port())).result, "refused");
    EXPECT_FALSE(listener.connections() > 0);
}

TEST_F(ConfinedProgram, TheLauncherOpensWhatTheFolderRulesAllowAndNothingElse) {
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.valid());
    // From here on the probe is confined to the folder of the fake desktop, while the secret file
    // stays in the fixture's own folder outside it.
    folder = desktop.folder();
    ASSERT_TRUE(testing::write_file(folder + "page.htm", "<p>page</p>"));
    ASSERT_TRUE(QFile::link(outside + "secret.txt", folder + "link-out.htm"));
    EXPECT_EQ(probe("open", folder + "page.htm").result, "opened");
    const auto calls = desktop.calls(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].last().endsWith("page.htm")) << calls[0].join(' ').toStdString();
    // The successful launch is dropped, so that the check at the end counts just the refused ones.
    desktop.forget_calls();
    // One case for each way out: a plain path outside, a link inside that leads out, a path that
    // climbs with "..", an address of another scheme, and a name that is not absolute.
    for (const QString& refused :
         {outside + "secret.txt", folder + "link-out.htm", folder + "../outside/secret.txt",
          QStringLiteral("ftp://x/y"), QStringLiteral("relative.htm")})
        EXPECT_EQ(probe("open", refused).result, "refused") << refused.toStdString();
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

// A print reaches a place outside only through the launcher, and only the place its own
// chooser gave, once: never one the confined side names by itself.
TEST_F(ConfinedProgram, PrintFilesGoOnlyWhereTheLaunchersChooserSaid) {
    // Writing there directly fails, so the file found after the next step can have come only
    // through the launcher.
    EXPECT_EQ(probe("write", outside + "notes.pdf").result, "refused");
    EXPECT_EQ(probe("print", outside + "notes.pdf", outside + "notes.pdf").result,
              "delivered once");
    QFile printed(outside + "notes.pdf");
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), "%PDF-1.4 probe\n");

    // Here the probe asks for other.pdf while the chooser answers chosen.pdf. The delivery is
    // refused, and the loop below checks that neither of the two was made.
    EXPECT_EQ(probe("print", outside + "other.pdf", outside + "chosen.pdf").result, "refused");
    // Asks for a delivery with no chooser before it, so no place has been granted.
    EXPECT_EQ(probe("deliver", outside + "unasked.pdf").result, "refused");
    EXPECT_EQ(probe("print", outside + "cancelled.pdf").result, "cancelled");
    EXPECT_EQ(probe("print", outside + "relative.pdf", "relative.pdf").result, "no chooser");
    for (const char* name : {"other.pdf", "chosen.pdf", "unasked.pdf", "cancelled.pdf"})
        EXPECT_FALSE(QFile::exists(outside + name)) << name;
}

// A chooser left open by a program that has gone (killed, crashed) goes with it.
TEST_F(ConfinedProgram, TheChooserGoesWhenTheProgramDoes) {
    const QString pid_file = root.path() + QStringLiteral("/chooser.pid");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLON_PROBE_CHOOSER_PID"), pid_file);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_CONFINEMENT_PROBE), {folder, "print", outside + "x.pdf"});
    // Waits for content, not for the file to exist, since the file is there for a moment before
    // the number is written to it.
    ASSERT_TRUE(testing::wait_until([&] { return QFileInfo(pid_file).size() > 0; }, 30000))
        << "no chooser";
    QFile file(pid_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 chooser = file.readAll().toLongLong();
    // Text that is no number reads as 0, and a kill with process number 0 would signal the test's
    // own process group.
    ASSERT_GT(chooser, 0);
    // This is SIGKILL, so the program has no chance to close the chooser itself.
    process.kill();
    process.waitForFinished();
    const auto chooser_gone = [chooser] {
        // In this file the state letter follows the command name in parentheses, so a zombie shows
        // as ") Z ".
        QFile stat(QStringLiteral("/proc/%1/stat").arg(chooser));
        // Gone, or a zombie that nobody has reaped yet.
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(testing::wait_until(chooser_gone, 10000)) << "the chooser stays after the program";
    // When the check has failed, the leftover chooser is ended here so that it does not outlive
    // the test.
    if (!chooser_gone())
        ::kill(pid_t(chooser), SIGKILL);
}

// The program itself starts through the launcher only to play its own tutorial folder: never
// in another mode (the chooser of print files), whatever the confined side asks.
TEST(JudgeLaunch, TheProgramItselfStartsOnlyOnItsTutorialFolder) {
    QTemporaryDir root(testing::test_temp_template(QStringLiteral("judge")));
    ASSERT_TRUE(root.isValid());
    const QString base = root.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(base + "tutorial") && QDir().mkpath(base + "other"));
    ASSERT_TRUE(testing::write_file(base + "quillon-video", "program"));
    const LaunchRules rules{base + "tutorial/", base + "quillon-video", base + "private"};
    // The parameters come as one string, and "--" ends the options before the folder. A print file
    // is refused even inside the tutorial folder, so it is the mode that decides and not the path.
    const std::pair<QString, bool> cases[] = {
        {"-- " + base + "tutorial/", true},
        {"-- " + base + "other/", false},
        {"--choose-print-file " + base + "other/x.pdf", false},
        {"--choose-print-file " + base + "tutorial/x.pdf", false},
        {"", false},
    };
    // judge_launch answers with something empty when it refuses.
    for (const auto& [parameters, allowed] : cases)
        EXPECT_EQ(!judge_launch(rules, base + "quillon-video", parameters).isEmpty(), allowed)
            << parameters.toStdString();
}

TEST(PrintFileSuggestion, IsAPdfNameInTheFolderWhateverTheProgramSuggests) {
    // Slashes become underscores, a name that begins with a dot gets "notes" before it, and .pdf
    // is added unless it is there in either case: ../../etc/passwd turns into .._.._etc_passwd and
    // then notes.._.._etc_passwd.pdf. Blank names become notes.pdf, and 300 letters are cut to 120
    // before the ending.
    const std::pair<QString, QString> cases[] = {
        {"Spreadsheets, part 1.pdf", "/docs/Spreadsheets, part 1.pdf"},
        {"Spreadsheets", "/docs/Spreadsheets.pdf"},
        {"../../etc/passwd", "/docs/notes.._.._etc_passwd.pdf"},
        {"two\nlines", "/docs/two lines.pdf"},
        {"/abs/name.PDF", "/docs/_abs_name.PDF"},
        {"", "/docs/notes.pdf"},
        {" \n ", "/docs/notes.pdf"},
        {".hidden", "/docs/notes.hidden.pdf"},
        {QString(300, u'x'), "/docs/" + QString(120, u'x') + ".pdf"},
    };
    for (const auto& [suggested, expected] : cases)
        EXPECT_EQ(print_file_suggestion("/docs", suggested), expected) << suggested.toStdString();
}

// The launcher's rules for print files, without the kernel.
TEST(DeliverPrintFile, WritesOnlyAPrintFileOfThePrivateFolderAndNeverThroughALink) {
    QTemporaryDir root(testing::test_temp_template(QStringLiteral("print")));
    ASSERT_TRUE(root.isValid());
    const QString base = root.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(base + "private") && QDir().mkpath(base + "chosen"));
    const LaunchRules rules{base + "tutorial/", base + "program", base + "private"};
    ASSERT_TRUE(testing::write_file(base + "chosen/target.txt", "keep"));
    ASSERT_TRUE(QFile::link(base + "chosen/target.txt", base + "chosen/link.pdf"));
    struct Case {
        QString made;
        QByteArray content;
        QString destination;
        bool delivered;
    };
    // The refused ones each break one rule: c.pdf does not begin as PDF or PostScript, d.pdf lies
    // outside the private folder, the destination of e.pdf is a link, that of f.pdf is relative,
    // and that of g.pdf is in a folder that does not exist.
    const Case cases[] = {
        {base + "private/a.pdf", "%PDF-1.7 a", base + "chosen/a.pdf", true},
        {base + "private/b.ps", "%!PS-Adobe b", base + "chosen/b.ps", true},
        {base + "private/c.pdf", "#!/bin/sh c", base + "chosen/c.pdf", false},
        {base + "d.pdf", "%PDF-1.7 d", base + "chosen/d.pdf", false},
        {base + "private/e.pdf", "%PDF-1.7 e", base + "chosen/link.pdf", false},
        {base + "private/f.pdf", "%PDF-1.7 f", "chosen/f.pdf", false},
        {base + "private/g.pdf", "%PDF-1.7 g", base + "missing/g.pdf", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testing::write_file(c.made, c.content));
        EXPECT_EQ(deliver_print_file(rules, c.made, c.destination), c.delivered)
            << c.destination.toStdString();
        QFile delivered(c.destination);
        // Compares content because a destination may exist without a delivery: link.pdf opens
        // through the link and reads "keep", which is not what was printed.
        EXPECT_EQ(delivered.open(QIODevice::ReadOnly) && delivered.readAll() == c.content,
                  c.delivered)
            << c.destination.toStdString();
        if (c.delivered) {
            EXPECT_FALSE(QFile::exists(c.made)) << "a delivered file stays in the private folder";
        }
    }
    EXPECT_TRUE(QFile::exists(base + "d.pdf")) << "a file outside the private folder was removed";
    // The file behind the link must be as it was, since writing through link.pdf would have
    // changed it.
    QFile target(base + "chosen/target.txt");
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep");
}

// libmpv without any rule of the program's own: an EDL or playlist in the folder that names a
// file outside it, or a network address, gets nothing from the confined program.
TEST_F(ConfinedProgram, AVideoNamingAFileOutsideOrAnAddressShowsNothing) {
    const QString video = QStringLiteral(QUILLON_TEST_VIDEO_DIR "/short.avi");
    // Both copies are of the same video, so the place is the one thing that can make the
    // difference between playing and not playing.
    ASSERT_TRUE(QFile::copy(video, outside + "outside.avi"));
    ASSERT_TRUE(QFile::copy(video, folder + "inside.avi"));
    const auto edl = [](const QString& path) {
        return "# mpv EDL v0\n" + path.toUtf8() + "\n";
    };
    const auto playlist = [](const QString& entry) {
        return "#EXTM3U\n" + entry.toUtf8() + "\n";
    };

    // Named inside, they play: libmpv does follow them.
    ASSERT_TRUE(testing::write_file(folder + "edl-in.avi", edl(folder + "inside.avi")));
    EXPECT_TRUE(probe("play", folder + "edl-in.avi").result.startsWith("video "));
    ASSERT_TRUE(testing::write_file(folder + "list-in.avi", playlist(folder + "inside.avi")));
    EXPECT_TRUE(probe("play", folder + "list-in.avi").result.startsWith("video "));

    ASSERT_TRUE(testing::write_file(folder + "edl-out.avi", edl(outside + "outside.avi")));
    EXPECT_EQ(probe("play", folder + "edl-out.avi").result, "no video");
    ASSERT_TRUE(testing::write_file(folder + "list-out.avi", playlist(outside + "outside.avi")));
    EXPECT_EQ(probe("play", folder + "list-out.avi").result, "no video");

    // Returns instead of skipping, so that the checks of files above still count on a kernel
    // without rules for connections.
    if (landlock_abi_version() < 4)
        return;
    LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    ASSERT_TRUE(testing::write_file(
        folder + "list-net.avi",
        playlist(QStringLiteral("http://127.0.0.1:%1/x").arg(listener.port()))));
    EXPECT_EQ(probe("play", folder + "list-net.avi").result, "no video");
    // "No video" alone would also be the answer if libmpv had connected and received nothing
    // playable; the count shows that it never got through.
    EXPECT_FALSE(listener.connections() > 0);
}

} // namespace
} // namespace quillon
