// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Clicked links turned into commands, and the status-line text of the link under the
// pointer.

#include "notes/link_commands.h"
#include "platform/errors.h"
#include "support/log_capture.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace quillon {
namespace {

const QString page_missing = "The page is not available.";
const QString internet = " Please check your internet connection.";

QString error_text(const QString& target, const QString& extra = QString()) {
    return "ERROR\r\r" + target + "\r\r" + page_missing + extra;
}

// Records every call in order as one line of text.
class RecordingTargets : public LaunchSeams, public PlaybackCommands {
public:
    RecordingTargets(const QString& folder, bool shell_succeeds)
        : folder_(folder), shell_succeeds_(shell_succeeds) {}
    QStringList calls;

    void seek_to_frame(std::int64_t frame) override { calls << "seek " + QString::number(frame); }
    void load_notes_page(const QString& file_name) override { calls << "load " + file_name; }
    void play() override { calls << "play"; }
    void pause() override { calls << "pause"; }
    void set_playback_rate(double) override { calls << "rate"; }
    void rebuild_note_index(std::string_view) override { calls << "rebuild"; }
    // The desktop's answer comes at once here; the real one comes from the event loop.
    void shell_open(const QString& target, const QString& parameters,
                    LaunchAnswer answer) override {
        calls << "shell " + target + (parameters.isEmpty() ? QString() : " | " + parameters);
        answer(shell_succeeds_);
    }
    void open_document(const QString& target, LaunchAnswer answer) override {
        calls << "document " + target;
        answer(shell_succeeds_);
    }
    void show_plain_message(const QString& text) override { calls << "message " + text; }
    bool confirm(const QString&) override {
        calls << "confirm";
        return true;
    }
    QString tutorial_folder() const override { return folder_; }
    QString own_executable_path() const override { return "/usr/bin/quillon-video"; }
    bool tutorial_folder_present() const override { return true; }
    void close_notes_window() override { calls << "close notes"; }
    void close_player_window() override { calls << "close player"; }
    void minimise_application() override { calls << "minimise"; }

private:
    QString folder_;
    bool shell_succeeds_;
};

struct ClickCase {
    QString src;
    bool shell_succeeds;
    bool handled;
    QStringList calls;
};

// A tutorial folder (with blanks, "#" and "%" in its name) holding a few files, beside a
// folder with a program and a secret that no link of the tutorial may reach.
class HotSpotClick : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        folder = root_.filePath("C# tutorial 100%/");
        ASSERT_TRUE(QDir().mkpath(folder + "sub"));
        ASSERT_TRUE(QDir().mkpath(root_.filePath("outside")));
        for (const char* name :
             {"Play", "PLAY", " play", "mailto:x", "video_help.htm", "it's \"odd\" #1 %20 été.htm"})
            touch(folder + name);
        touch(root_.filePath("outside/probe"));
        ASSERT_TRUE(QFile::setPermissions(root_.filePath("outside/probe"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QFile::link(root_.filePath("outside/probe"), folder + "linked"));
        real = QFileInfo(folder).canonicalFilePath() + "/";
    }
    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    QTemporaryDir root_{testing::test_temp_template("links")};
    QString folder; // as the program knows it, ending in "/"
    QString real;   // where it really lies, ending in "/"
};

TEST_F(HotSpotClick, DispatchesEachLinkForm) {
    const ClickCase cases[] = {
        // "#": characters 2 to 6 are the frame; the viewer then scrolls to the anchor.
        {"#00123_0", true, false, {"seek 123"}},
        {"#123", true, false, {"seek 123"}},
        {"#123_0", true, false, {}},
        {"#", true, false, {}},
        {"#abcde", true, false, {}},
        {"#12345678", true, false, {"seek 12345"}},
        {"#$1F", true, false, {"seek 31"}},
        {"#0x1f", true, false, {"seek 31"}},
        {"#  42", true, false, {"seek 42"}},
        {"#-0012", true, false, {"seek -12"}},
        {"#12 ", true, false, {}},
        // "_": another page in the notes window.
        {"_", true, true, {"load "}},
        {"_page two.htm#Note", true, true, {"load page two.htm#Note"}},
        // The five command words, exactly as written: the launches open the companion files
        // as documents and start the program again on the folder.
        {"install_codec", true, true, {"document " + folder + "video_tscc.exe"}},
        {"restart_video",
         true,
         true,
         {"shell /usr/bin/quillon-video | -- \"" + folder + "\"", "close notes", "close player"}},
        {"play", true, true, {"play"}},
        {"pause", true, true, {"pause"}},
        {"notes_in_browser", true, true, {"document " + folder + "video_notes.htm"}},
        {"Play", false, true, {"shell " + real + "Play", "message " + error_text(folder + "Play")}},
        {"PLAY", true, true, {"shell " + real + "PLAY"}},
        {" play", true, true, {"shell " + real + " play"}},
        // Web addresses go out unchanged; every other text is a file of the folder.
        {"https://x",
         false,
         true,
         {"shell https://x", "message " + error_text("https://x", internet)}},
        {"HTTP://X", true, true, {"shell HTTP://X"}},
        {"httpfoo", true, true, {"shell httpfoo"}},
        {"Http://x", true, true, {"message " + error_text(folder + "Http://x")}},
        {"mailto:x", true, true, {"shell " + real + "mailto:x"}},
        {"video_help.htm", true, true, {"shell " + real + "video_help.htm"}},
        {"it's \"odd\" #1 %20 été.htm",
         true,
         true,
         {"shell " + real + "it's \"odd\" #1 %20 été.htm"}},
        {"sub//./../Play", true, true, {"shell " + real + "Play"}},
        {"", true, true, {"shell " + real.chopped(1)}},
        // A missing file and anything that leads out of the folder fail alike, unopened.
        {"no such words", true, true, {"message " + error_text(folder + "no such words")}},
        {"../outside/probe", true, true, {"message " + error_text(folder + "../outside/probe")}},
        {"sub/../../outside/probe",
         true,
         true,
         {"message " + error_text(folder + "sub/../../outside/probe")}},
        {"linked", true, true, {"message " + error_text(folder + "linked")}},
        {"..", true, true, {"message " + error_text(folder + "..")}},
    };
    for (const auto& c : cases) {
        RecordingTargets targets(folder, c.shell_succeeds);
        EXPECT_EQ(follow_link(targets, targets, c.src), c.handled) << c.src.toStdString();
        EXPECT_EQ(targets.calls, c.calls) << c.src.toStdString();
    }
}

// The message box shows the same text for a missing file and one outside the folder; the
// log says which folder the link was looked for in.
TEST_F(HotSpotClick, LogsAFileLinkItCannotFollow) {
    const testing::ScopedLogRules rules(QStringLiteral("quillon.notes=true"));
    {
        const testing::LogCapture log;
        RecordingTargets targets(folder, true);
        follow_link(targets, targets, "../outside/probe");
        ASSERT_EQ(log.lines().size(), 1) << log.all();
        EXPECT_EQ(log.lines().front(), "quillon.notes: link to " + folder +
                                           "../outside/probe: no such file inside the "
                                           "tutorial folder " +
                                           folder);
    }
    const testing::LogCapture log;
    RecordingTargets targets(folder, true);
    follow_link(targets, targets, "video_help.htm");
    EXPECT_TRUE(log.lines().isEmpty()) << log.all();
}

TEST(HotSpotClickPages, LetAMissingPageReachTheErrorReport) {
    static const QString folder = "/tutorial folder/";
    struct MissingPages : RecordingTargets {
        MissingPages() : RecordingTargets(folder, true) {}
        void load_notes_page(const QString& file_name) override {
            throw UserError("Can't locate file: " + folder + file_name);
        }
    } targets;
    try {
        follow_link(targets, targets, "_gone.htm");
        FAIL() << "the missing page was swallowed";
    } catch (const UserError& error) {
        EXPECT_EQ(error.text(), "Can't locate file: " + folder + "gone.htm");
    }
    EXPECT_TRUE(targets.calls.isEmpty());
}

TEST(HotSpotCovered, ShowsTheLinkWithOnlyLettersAToZUpperCased) {
    const QString notice = "Quillon video - owner notice";
    const std::pair<QString, QString> cases[] = {
        {"video_help.htm", " VIDEO_HELP.HTM"},
        {"#00123_0", " #00123_0"},
        {"https://Example.org/a?b=c", " HTTPS://EXAMPLE.ORG/A?B=C"},
        {"café_ßä ÿ.htm", " CAFé_ßä ÿ.HTM"},
        {" ", "  "},
        {"", notice},
    };
    for (const auto& [src, text] : cases)
        EXPECT_EQ(hot_spot_status_text(src, notice), text) << src.toStdString();
    // A link of a megabyte shows its start, as much as the widest line can hold.
    EXPECT_EQ(hot_spot_status_text(QString(1 << 20, u'a'), notice),
              u' ' + QString(longest_status_link, u'A'));
}

} // namespace
} // namespace quillon
