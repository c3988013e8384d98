// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop opener runs beside the picture: while a stand-in opener takes 3 s to answer,
// the real video component on libmpv keeps showing new frames, and the launch's outcome (the
// page opened, or its message) comes when the opener answers.

#include "notes/outside_launches.h"
#include "platform/fake_desktop.h"
#include "platform/messages.h"
#include "platform/mpv_video.h"
#include "support/event_loop.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FakeDesktop;
using testing::ScopedEnvironment;
using testing::test_video;
using testing::wait_until;
using testing::write_file;

// The real desktop seams on the test's folder, telling when the desktop has answered.
class AnsweredSeams : public DesktopLaunchSeams {
public:
    explicit AnsweredSeams(QString folder)
        : DesktopLaunchSeams(nullptr), folder_(std::move(folder)) {}
    QString tutorial_folder() const override { return folder_; }
    void open_document(const QString& target, LaunchAnswer answer) override {
        DesktopLaunchSeams::open_document(target, [this, answer](bool opened) {
            answer(opened);
            answered = true;
        });
    }
    void load_notes_page(const QString&) override {}
    void close_notes_window() override {}
    void close_player_window() override {}
    void minimise_application() override {}
    bool answered = false;

private:
    QString folder_;
};

struct SlowOpenerCase {
    const char* name;
    int exit_status; // what the stand-in gio answers after its 3 s
    bool refused;    // the help page's message shows once it has answered, never before
};

class SlowOpener : public ::testing::TestWithParam<SlowOpenerCase> {};

TEST_P(SlowOpener, ThePictureKeepsPlayingWhileTheOpenerTakesItsTime) {
    const SlowOpenerCase& c = GetParam();
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.valid());
    // The stand-in gio comes first on the search path: it takes 3 s, records the call and
    // answers with the case's exit status; the stand-in xdg-open after it refuses at once.
    const QString bin = desktop.root() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = desktop.root() + "/gio-answered";
    ASSERT_TRUE(write_file(bin + "/gio",
                           "#!/bin/sh\nsleep 3\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() +
                               "'\nexit " + QByteArray::number(c.exit_status) + "\n",
                           true));
    ASSERT_TRUE(write_file(bin + "/xdg-open", "#!/bin/sh\nexit 2\n", true));
    ScopedEnvironment path;
    path.set("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
    const QString help = desktop.folder() + "video_help.htm";
    ASSERT_TRUE(write_file(help, "<html><body>help</body></html>"));

    QStringList messages;
    set_message_hooks({[&](const QString& text) { messages << text; }, {}, {}});

    MpvVideo video;
    int frames_shown = 0;
    bool opened = false;
    video.set_events({[&](OpenState, OpenState state) { opened |= state == OpenState::open; },
                      {},
                      [&](double, double, std::uint32_t, std::uint32_t) { ++frames_shown; },
                      {}});
    video.set_file_name(test_video("intra.avi"));
    video.open();
    video.show();
    ASSERT_TRUE(wait_until([&] { return opened; }));
    video.play();
    ASSERT_TRUE(wait_until([&] { return frames_shown >= 3; }));

    AnsweredSeams seams(desktop.folder());
    show_help_page(seams);
    const int frames_before = frames_shown;
    const std::uint32_t frame_before = video.current_frame();
    bool message_before_answer = false;
    ASSERT_TRUE(wait_until(
        [&] {
            message_before_answer |= !seams.answered && !messages.isEmpty();
            return seams.answered;
        },
        30000));
    const int frames_while_opening = frames_shown - frames_before;
    video.pause();
    set_default_message_hooks_for_tests();

    // 3 s at 10 frames a second: 30 frames; a third of them on a busy machine is plenty, and
    // a player that waits for the opener shows none.
    EXPECT_GE(frames_while_opening, 10) << c.name;
    EXPECT_GT(video.current_frame(), frame_before) << c.name;
    EXPECT_TRUE(QFile::exists(record)) << c.name << ": the stand-in opener never answered";
    EXPECT_FALSE(message_before_answer) << c.name;
    EXPECT_EQ(messages,
              c.refused ? QStringList{"ERROR\r\r" + help + "\r\rThe Help page is not available."}
                        : QStringList{})
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, SlowOpener,
                         ::testing::Values(SlowOpenerCase{"opens", 0, false},
                                           SlowOpenerCase{"refuses", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillon
