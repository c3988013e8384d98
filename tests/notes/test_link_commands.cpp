// Clicked links turned into commands, and the status-line text of the link under the
// pointer.

#include "notes/link_commands.h"
#include "platform/errors.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <utility>

namespace quillon {
namespace {

const QString folder = "/tutorial folder/";
const QString page_missing = "The page is not available.";
const QString internet = " Please check your internet connection.";

QString error_text(const QString& target, const QString& extra = QString()) {
    return "ERROR\r\r" + target + "\r\r" + page_missing + extra;
}

// Records every call in order as one line of text.
class RecordingTargets : public LinkTargets {
public:
    explicit RecordingTargets(bool shell_succeeds) : shell_succeeds_(shell_succeeds) {}
    QStringList calls;

    void seek_to_frame(std::int64_t frame) override { calls << "seek " + QString::number(frame); }
    void load_notes_page(const QString& file_name) override { calls << "load " + file_name; }
    void run_codec_installer() override { calls << "codec"; }
    void restart_program() override { calls << "restart"; }
    void play() override { calls << "play"; }
    void pause() override { calls << "pause"; }
    void open_notes_in_browser() override { calls << "browser"; }
    bool shell_open(const QString& target) override {
        calls << "shell " + target;
        return shell_succeeds_;
    }
    void show_plain_message(const QString& text) override { calls << "message " + text; }
    QString program_folder() const override { return folder; }

private:
    bool shell_succeeds_;
};

struct ClickCase {
    QString src;
    bool shell_succeeds;
    bool handled;
    QStringList calls;
};

TEST(HotSpotClick, DispatchesEachLinkForm) {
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
        // The five command words, exactly as written.
        {"install_codec", true, true, {"codec"}},
        {"restart_video", true, true, {"restart"}},
        {"play", true, true, {"play"}},
        {"pause", true, true, {"pause"}},
        {"notes_in_browser", true, true, {"browser"}},
        {"Play",
         false,
         true,
         {"shell " + folder + "Play", "message " + error_text(folder + "Play")}},
        {"PLAY", true, true, {"shell " + folder + "PLAY"}},
        {" play", true, true, {"shell " + folder + " play"}},
        // Web addresses go out unchanged; every other text is a file of the folder.
        {"https://x",
         false,
         true,
         {"shell https://x", "message " + error_text("https://x", internet)}},
        {"HTTP://X", true, true, {"shell HTTP://X"}},
        {"httpfoo", true, true, {"shell httpfoo"}},
        {"Http://x",
         false,
         true,
         {"shell " + folder + "Http://x", "message " + error_text(folder + "Http://x")}},
        {"mailto:x", true, true, {"shell " + folder + "mailto:x"}},
        {"video_help.htm", true, true, {"shell " + folder + "video_help.htm"}},
        {"no such words",
         false,
         true,
         {"shell " + folder + "no such words", "message " + error_text(folder + "no such words")}},
        {"", true, true, {"shell " + folder}},
        // A file of the folder, never one outside it: nothing is opened or started.
        {"../../usr/bin/xterm",
         true,
         true,
         {"message " + error_text(folder + "../../usr/bin/xterm")}},
        {"notes/../../x.htm", true, true, {"message " + error_text(folder + "notes/../../x.htm")}},
        {"notes/../video_help.htm", true, true, {"shell " + folder + "notes/../video_help.htm"}},
        {"..", true, true, {"message " + error_text(folder + "..")}},
    };
    for (const auto& c : cases) {
        RecordingTargets targets(c.shell_succeeds);
        EXPECT_EQ(html_viewHotSpotClick(targets, c.src), c.handled) << c.src.toStdString();
        EXPECT_EQ(targets.calls, c.calls) << c.src.toStdString();
    }
}

TEST(HotSpotClick, LetsAMissingPageReachTheErrorReport) {
    struct MissingPages : RecordingTargets {
        MissingPages() : RecordingTargets(true) {}
        void load_notes_page(const QString& file_name) override {
            throw UserError("Can't locate file: " + folder + file_name);
        }
    } targets;
    try {
        html_viewHotSpotClick(targets, "_gone.htm");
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
}

} // namespace
} // namespace quillon
