// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The outside launches: their order of steps and messages over recorded seams, then the
// same launches through the real desktop with recording programs and a fake handler.

#include "notes/outside_launches.h"
#include "platform/fake_desktop.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "support/event_loop.h"

#include <QDir>
#include <QSet>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FakeDesktop;
using testing::wait_until;
using testing::write_file;

// The folder ends in a slash, so file names are appended to it directly. The constants below are
// built from it and from the executable path; within a file they are initialised from top to
// bottom, so these two must stay first.
const QString folder = "/tutorial folder/";
const QString own_executable = "/opt/quillon/quillon-video";
// Written in the recorder's format: the target, a bar, then the parameter string with its quotes
// still in place.
const QString camplayer_call =
    "shell /tutorial folder/camplayer.exe | /M /S /open \"/tutorial folder/video_video.avi\"";
const QString notes_page = folder + "video_notes.htm";
const QString restart_call = "shell " + own_executable + " | -- \"/tutorial folder/\"";
// Shared by the notes launch and the swap, which must report a missing notes page in the same
// words. The message uses "\r" for its line breaks.
const QString page_message =
    "message ERROR\r\r/tutorial folder/video_notes.htm\r\rThe page is not available.";

// Records every call in order as one line of text.
class RecordingSeams : public LaunchSeams {
public:
    // A target in the set opens successfully and any other fails, so a test describes what is
    // present simply by listing it. The second argument is the reply to the confirmation question.
    RecordingSeams(QSet<QString> openable, bool answer) : openable_(openable), answer_(answer) {}
    QStringList calls;
    QString confirmation;
    // Public, so that a test can make the folder vanish after construction; the other tests leave
    // it present.
    bool folder_present = true;

    // The desktop's answer comes at once here; the real one comes from the event loop.
    void shell_open(const QString& target, const QString& parameters,
                    LaunchAnswer answer) override {
        // The bar appears only when there are parameters, so a bare launch reads "shell" and its
        // target.
        calls << "shell " + target + (parameters.isEmpty() ? QString() : " | " + parameters);
        // Since the answer is given within the call, whatever the launch does next is recorded
        // before this returns. A launch is therefore complete when its function returns, and the
        // tests over this recorder need no waiting.
        answer(openable_.contains(target));
    }
    void open_document(const QString& target, LaunchAnswer answer) override {
        calls << "open " + target;
        answer(openable_.contains(target));
    }
    void show_plain_message(const QString& text) override { calls << "message " + text; }
    // The log notes only that the question was asked. Its long text is kept apart for the test
    // that checks the wording.
    bool confirm(const QString& text) override {
        calls << "confirm";
        confirmation = text;
        return answer_;
    }
    QString tutorial_folder() const override { return folder; }
    QString own_executable_path() const override { return own_executable; }
    bool tutorial_folder_present() const override { return folder_present; }
    // No expected list contains a load line, so a launch that loaded a page inside the notes
    // window would fail its comparison.
    void load_notes_page(const QString& file_name) override { calls << "load " + file_name; }
    void close_notes_window() override { calls << "close notes"; }
    void close_player_window() override { calls << "close player"; }
    void minimise_application() override { calls << "minimise"; }

private:
    QSet<QString> openable_;
    bool answer_;
};

// One row: the launch to run, the targets that will open, the reply to a confirmation, and the
// exact calls that must follow.
struct LaunchCase {
    const char* name;
    std::function<void(LaunchSeams&)> launch;
    QSet<QString> openable;
    bool answer;
    QStringList calls;
};

TEST(OutsideLaunches, TakeTheirStepsAndShowTheirMessages) {
    const QString codec = folder + "video_tscc.exe";
    const QString help = folder + "video_help.htm";
    const QString camplayer = folder + "camplayer.exe";
    // The swap rows stop at successive points. With only the player openable, the question and the
    // player succeed, the notes page fails, its message is shown and nothing is minimised. Only
    // the last row gets as far as minimising. The two restart rows expect identical calls, because
    // both windows close whether or not the new copy started and no message is shown.
    const LaunchCase cases[] = {
        {"codec installed", run_codec_installer, {codec}, true, {"open " + codec}},
        {"codec missing",
         run_codec_installer,
         {},
         true,
         {"open " + codec, "message ERROR\r\rCodec installation file is not available."}},
        {"notes opened", open_notes_in_browser, {notes_page}, true, {"open " + notes_page}},
        {"notes missing", open_notes_in_browser, {}, true, {"open " + notes_page, page_message}},
        {"help opened", show_help_page, {help}, true, {"open " + help}},
        {"help missing",
         show_help_page,
         {},
         true,
         {"open " + help,
          "message ERROR\r\r/tutorial folder/video_help.htm\r\rThe Help page is not available."}},
        {"restart started",
         restart_program,
         {own_executable},
         true,
         {restart_call, "close notes", "close player"}},
        {"restart failed",
         restart_program,
         {},
         true,
         {restart_call, "close notes", "close player"}},
        {"swap cancelled", swap_to_camplayer, {camplayer, notes_page}, false, {"confirm"}},
        {"swap without player",
         swap_to_camplayer,
         {notes_page},
         true,
         {"confirm", camplayer_call,
          "message ERROR\r\rThe stand-alone Camtasia player is not available."}},
        {"swap without notes",
         swap_to_camplayer,
         {camplayer},
         true,
         {"confirm", camplayer_call, "open " + notes_page, page_message}},
        {"swap done",
         swap_to_camplayer,
         {camplayer, notes_page},
         true,
         {"confirm", camplayer_call, "open " + notes_page, "minimise"}},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each row keeps calls and replies from leaking into the next.
        RecordingSeams seams(c.openable, c.answer);
        c.launch(seams);
        EXPECT_EQ(seams.calls, c.calls) << c.name;
    }
}

TEST(OutsideLaunches, RestartOfAFolderThatIsNoLongerThereSaysSoAndStartsNothing) {
    // The executable is openable, so the missing shell line in the result comes from the absent
    // folder and not from a program that could not start.
    RecordingSeams seams({own_executable}, true);
    seams.folder_present = false;
    restart_program(seams);
    EXPECT_EQ(seams.calls,
              (QStringList{"message ERROR\r\r/tutorial folder/\r\rThe tutorial folder is not "
                           "there any more: it has been moved, renamed or removed. Start the "
                           "tutorial again from where it is now.",
                           "close notes", "close player"}));
}

TEST(OutsideLaunches, AskBeforeTheSwapWithTheFourParagraphs) {
    // Declining ends the swap right after the question, which is all this test needs: the text as
    // it was shown.
    RecordingSeams seams({}, false);
    swap_to_camplayer(seams);
    EXPECT_EQ(seams.confirmation, camplayer_confirmation_text());

    const QString text = camplayer_confirmation_text();
    // The length counts the "\r" separators as well, so any edit to the wording has to update this
    // number.
    EXPECT_EQ(text.size(), 471);
    const QStringList paragraphs = text.split("\r\r");
    // The paragraphs are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_TRUE(paragraphs[0].startsWith("If the video image is not sharply defined, you may"));
    EXPECT_EQ(paragraphs[1], "The Quillon video player can be restored from the Windows taskbar.");
    EXPECT_TRUE(paragraphs[2].startsWith("(As an alternative to changing video players,"));
    EXPECT_EQ(paragraphs[3], "Swap to the Camtasia player?");
    EXPECT_FALSE(text.contains(u'\n'));
}

// The folder is expected to end in a slash, since the file name is joined to it directly: "/a b/"
// gives "/a b/video_video.avi" inside one pair of quotes.
TEST(OutsideLaunches, QuoteTheVideoPathAsOneArgument) {
    EXPECT_EQ(camplayer_parameters("/a b/"), "/M /S /open \"/a b/video_video.avi\"");
    // A double quote in a folder name would otherwise end the quoted path early.
    const QString odd = R"(/say "hi" \ folder/)";
    // The line is split back into arguments instead of being compared as text, so the test does
    // not depend on how the quotes are escaped. What matters is that four arguments come out and
    // that the last is the path exactly as it was, with its quotes, backslash and blanks.
    EXPECT_EQ(split_command_line(camplayer_parameters(odd)),
              (QStringList{"/M", "/S", "/open", odd + "video_video.avi"}));
}

// The real desktop: the shell, the message boxes answered through their hooks, and a
// window side that records closing and minimising.
class DesktopLaunchTest : public ::testing::TestWithParam<const char*> {
protected:
    // Starting and opening still go through the real base class, while window steps are only
    // noted. They go into the fixture's list, the same one the message hook writes to, so their
    // order relative to messages can be checked.
    class Seams : public DesktopLaunchSeams {
    public:
        Seams(QString folder, QStringList& calls)
            : DesktopLaunchSeams(nullptr), folder_(std::move(folder)), calls_(calls) {}
        // While this is empty the real path is used. The restart tests point it at a recording
        // program, so that a restart does not launch another copy of the test program.
        QString own_executable;
        QString tutorial_folder() const override { return folder_; }
        QString own_executable_path() const override {
            return own_executable.isEmpty() ? DesktopLaunchSeams::own_executable_path()
                                            : own_executable;
        }
        void load_notes_page(const QString& file_name) override { calls_ << "load " + file_name; }
        void close_notes_window() override { calls_ << "close notes"; }
        void close_player_window() override { calls_ << "close player"; }
        void minimise_application() override { calls_ << "minimise"; }
        // The real desktop, counting the answers still to come: a launch is over when none
        // is (an answer that asks again counts the new one before its own ends).
        void shell_open(const QString& target, const QString& parameters,
                        LaunchAnswer answer) override {
            DesktopLaunchSeams::shell_open(target, parameters, counted(std::move(answer)));
        }
        void open_document(const QString& target, LaunchAnswer answer) override {
            DesktopLaunchSeams::open_document(target, counted(std::move(answer)));
        }
        bool answered() const { return awaited_ == 0; }

    private:
        // The count goes up before the request is passed on and down only after the wrapped answer
        // has run. In a full swap it goes to 1 for the player, to 2 when that answer asks for the
        // notes, back to 1, and to 0 once the notes have answered. The returned function uses this
        // object, so the object must outlive pending answers.
        LaunchAnswer counted(LaunchAnswer answer) {
            ++awaited_;
            return [this, answer = std::move(answer)](bool opened) {
                answer(opened);
                --awaited_;
            };
        }
        QString folder_;
        QStringList& calls_;
        int awaited_ = 0;
    };

    DesktopLaunchTest() : desktop(GetParam()), seams(desktop.folder(), calls) {}
    void SetUp() override {
        // Checked here and not in the constructor, because an ASSERT cannot be used in a
        // constructor.
        ASSERT_TRUE(desktop.valid());
        // The first hook records messages and the second answers questions. The reply is read when
        // the question is asked, so a test can change it between launches.
        set_message_hooks({[this](const QString& text) { calls << "message " + text; },
                           [this](const QString&) { return answer; },
                           {}});
    }
    // The hooks refer to this fixture, so they must be gone before it is destroyed.
    void TearDown() override { set_default_message_hooks_for_tests(); }

    // Launches, and waits for the desktop's answers to it.
    void launch(void (*start)(LaunchSeams&)) {
        start(seams);
        // A swap that is declined requests nothing from the desktop, so the count is still zero
        // and the condition already holds.
        ASSERT_TRUE(wait_until([this] { return seams.answered(); }, 60000));
    }

    void add_camplayer() { desktop.write_recording_program(desktop.folder() + "camplayer.exe"); }
    void add_notes() {
        ASSERT_TRUE(write_file(desktop.folder() + "video_notes.htm", "<html><body></body></html>"));
    }
    // These are the arguments as the started program should receive them: the path is one item,
    // without added quotes or escapes, even when the folder name itself contains quotes.
    QStringList camplayer_arguments() const {
        return {"/M", "/S", "/open", desktop.folder() + "video_video.avi"};
    }

    // The order of these members is needed: the seams are constructed from the folder of the first
    // and keep a reference to the list.
    FakeDesktop desktop;
    QStringList calls;
    Seams seams;
    bool answer = true;
};

TEST_P(DesktopLaunchTest, SwapsToTheCamtasiaPlayerWithTheVideoAsOneArgument) {
    add_camplayer();
    add_notes();

    launch(swap_to_camplayer);

    // A single entry also shows that no message appeared on the way.
    EXPECT_EQ(calls, QStringList{"minimise"});
    const auto started = desktop.calls(2);
    ASSERT_EQ(started.size(), 2);
    // The player and the notes handler are separate processes and may record in either order, so
    // the test looks for each call without fixing its position.
    EXPECT_TRUE(started.contains(camplayer_arguments()));
    EXPECT_TRUE(started.contains(QStringList{desktop.folder() + "video_notes.htm"}));
}

// Three swaps in one desktop: declined, without the player, and without the notes. The first two
// must start nothing, so the last can expect exactly one recorded call without clearing earlier
// ones.
TEST_P(DesktopLaunchTest, StopsTheSwapAtTheFirstMissingPiece) {
    answer = false;
    add_camplayer();
    add_notes();
    launch(swap_to_camplayer);
    EXPECT_TRUE(calls.isEmpty());
    // Something that must not happen cannot be waited for directly, so the recorded calls are read
    // only after a settling period.
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());

    answer = true;
    QFile::remove(desktop.folder() + "camplayer.exe");
    launch(swap_to_camplayer);
    EXPECT_EQ(calls,
              QStringList{"message ERROR\r\rThe stand-alone Camtasia player is not available."});
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());

    calls.clear();
    add_camplayer();
    // With the player back and the notes gone, the player has already started when the failure is
    // found. The message appears and the windows are not minimised.
    QFile::remove(desktop.folder() + "video_notes.htm");
    launch(swap_to_camplayer);
    EXPECT_EQ(calls, QStringList{"message ERROR\r\r" + desktop.folder() +
                                 "video_notes.htm\r\rThe page is not available."});
    EXPECT_EQ(desktop.calls(1), QList<QStringList>{camplayer_arguments()});
}

// Each launch is waited for before the next begins, which is what fixes the order of the three
// messages.
TEST_P(DesktopLaunchTest, ReportsMissingCompanionFiles) {
    launch(run_codec_installer);
    launch(open_notes_in_browser);
    launch(show_help_page);
    EXPECT_EQ(calls, (QStringList{
                         "message ERROR\r\rCodec installation file is not available.",
                         "message ERROR\r\r" + desktop.folder() +
                             "video_notes.htm\r\rThe page is not available.",
                         "message ERROR\r\r" + desktop.folder() +
                             "video_help.htm\r\rThe Help page is not available.",
                     }));
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

TEST_P(DesktopLaunchTest, OpensTheCompanionFilesThatArePresent) {
    // The installer is expected to reach the handler just as the pages do, with its path as the
    // only argument.
    ASSERT_TRUE(write_file(desktop.folder() + "video_tscc.exe", "MZ a Windows program"));
    add_notes();
    ASSERT_TRUE(write_file(desktop.folder() + "video_help.htm", "<html><body></body></html>"));

    launch(run_codec_installer);
    launch(open_notes_in_browser);
    launch(show_help_page);

    EXPECT_TRUE(calls.isEmpty());
    const auto opened = desktop.calls(3);
    ASSERT_EQ(opened.size(), 3);
    for (const char* name : {"video_tscc.exe", "video_notes.htm", "video_help.htm"})
        EXPECT_TRUE(opened.contains(QStringList{desktop.folder() + name})) << name;
}

// The companion files are documents whatever a tutorial folder makes of them: with the
// executable bit and a "#!" line they still go to the desktop's handler, and never run.
TEST_P(DesktopLaunchTest, OpensExecutableCompanionFilesAsDocumentsWithoutRunningThem) {
    // The name contains a blank, so the script has to put it in single quotes.
    const QString marker = desktop.root() + "/companion file ran";
    // Running any one of the three files would create the marker, so a single check at the end
    // covers them all.
    const QByteArray script =
        "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n<html><body>help</body></html>\n";
    const char* names[] = {"video_help.htm", "video_tscc.exe", "video_notes.htm"};
    for (const char* name : names)
        ASSERT_TRUE(write_file(desktop.folder() + name, script, true)) << name;

    launch(show_help_page);
    launch(run_codec_installer);
    launch(open_notes_in_browser);

    EXPECT_TRUE(calls.isEmpty()) << calls.join(" | ").toStdString();
    const auto opened = desktop.calls(3);
    EXPECT_EQ(opened.size(), 3);
    for (const char* name : names)
        EXPECT_TRUE(opened.contains(QStringList{desktop.folder() + name})) << name;
    // Checked after the handler's calls have been collected, so the launches have had time to do
    // their work.
    EXPECT_FALSE(QFile::exists(marker));
}

// A bare window manager registers no application; the user's $BROWSER still shows the pages.
TEST_P(DesktopLaunchTest, ShowsThePagesInTheBrowserOfTheEnvironmentWithoutRegisteredHandlers) {
    // With the handlers removed, a recorded call can come only from the browser set on the next
    // line, so the test cannot pass through the normal route.
    desktop.remove_handlers();
    desktop.use_recording_browser();
    add_notes();
    ASSERT_TRUE(write_file(desktop.folder() + "video_help.htm", "<html><body></body></html>"));

    launch(open_notes_in_browser);
    launch(show_help_page);

    EXPECT_TRUE(calls.isEmpty()) << calls.join(" | ").toStdString();
    const auto started = desktop.calls(2, 30000); // xdg-open is slow on a busy machine
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(started.contains(QStringList{desktop.folder() + "video_notes.htm"}));
    EXPECT_TRUE(started.contains(QStringList{desktop.folder() + "video_help.htm"}));
}

TEST_P(DesktopLaunchTest, RestartStartsANewCopyOnTheSameFolderAndClosesBothWindowsEvenOnFailure) {
    // The program name contains a blank, so the restart also has to keep the executable path in
    // one piece.
    seams.own_executable = desktop.folder() + "quillon video";
    desktop.write_recording_program(seams.own_executable);
    launch(restart_program);
    EXPECT_EQ(calls, (QStringList{"close notes", "close player"}));
    EXPECT_EQ(desktop.calls(1), QList<QStringList>{(QStringList{"--", desktop.folder()})});

    calls.clear();
    // The first restart's record is cleared; otherwise the last check, which expects no started
    // program, would find it.
    desktop.forget_calls();
    // Removing the program makes the start fail. The windows close all the same, and no message is
    // expected, unlike when the folder itself is missing.
    QFile::remove(seams.own_executable);
    launch(restart_program);
    EXPECT_EQ(calls, (QStringList{"close notes", "close player"}));
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

TEST_P(DesktopLaunchTest, RestartAfterTheFolderWasRenamedSaysSoInABoxAndStartsNothing) {
    seams.own_executable = desktop.folder() + "quillon video";
    desktop.write_recording_program(seams.own_executable);
    const QString folder = desktop.folder();
    // The trailing slash is cut off before the suffix is added. Otherwise the new name would lie
    // inside the folder being renamed.
    const QString renamed = folder.chopped(1) + " (renamed)";
    ASSERT_TRUE(QDir().rename(folder, renamed));
    // Called directly, without the waiting helper: nothing should be started, so the message and
    // both closings must be in the list as soon as this returns.
    restart_program(seams);
    // The folder is put back before the results are checked, because a failing ASSERT would end
    // the test and leave it renamed.
    ASSERT_TRUE(QDir().rename(renamed, folder));
    ASSERT_EQ(calls.size(), 3) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls[0].startsWith("message ERROR\r\r" + folder +
                                    "\r\rThe tutorial folder is "
                                    "not there any more"))
        << calls[0].toStdString();
    EXPECT_EQ(calls.mid(1), (QStringList{"close notes", "close player"}));
    EXPECT_TRUE(desktop.calls_after_settling().isEmpty());
}

// Runs each parameterised test twice, once per folder name. The quoted name repeats the launches
// with a path that is hard to pass as one argument. Test names may not contain blanks or quotes,
// so the index picks a plain word. A third folder would need its own word, since it would
// otherwise repeat "quotes" and test names must be unique.
INSTANTIATE_TEST_SUITE_P(Folders, DesktopLaunchTest,
                         ::testing::Values("tutorial folder", R"(say "hi" folder)"),
                         [](const auto& info) { return info.index == 0 ? "blanks" : "quotes"; });

} // namespace
} // namespace quillon
