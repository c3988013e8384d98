// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on damaged and odd videos (made by scripts/make-broken-videos.sh): it
// never crashes or hangs on one. A video that cannot be played is reported in a box and
// leaves the bare caption and disabled transport; one that opens stands at frame 0 and its
// ends and notes can be reached. Either way the notes window and the options menu still
// answer, and the program closes cleanly when its window is closed.

#include "support/program_driver.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

enum class Outcome { opens, stays_closed };

struct BrokenVideo {
    const char* file;
    Outcome outcome;
    bool numbered; // the picture carries the frame number
};

void PrintTo(const BrokenVideo& video, std::ostream* os) {
    *os << video.file;
}

const BrokenVideo broken_videos[] = {
    {"empty.avi", Outcome::stays_closed, false}, {"header-only.avi", Outcome::stays_closed, false},
    {"cut-10.avi", Outcome::opens, true},        {"cut-50.avi", Outcome::opens, true},
    {"cut-90.avi", Outcome::opens, true},        {"jpeg.avi", Outcome::stays_closed, false},
    {"text.avi", Outcome::stays_closed, false},  {"matroska.avi", Outcome::opens, true},
    {"mp4.avi", Outcome::opens, true},           {"audio-only.avi", Outcome::stays_closed, false},
    {"one-frame.avi", Outcome::opens, true},     {"zero-frames.avi", Outcome::stays_closed, false},
    {"variable-rate.avi", Outcome::opens, true}, {"huge-size.avi", Outcome::opens, false},
    {"4k.avi", Outcome::opens, false},
};

const std::vector<QString> notes = {"00000_0", "00005_0", "00020_0"};

class BrokenMedia : public ProgramTest, public ::testing::WithParamInterface<BrokenVideo> {
protected:
    std::unique_ptr<RunningProgram> start_on(const BrokenVideo& video) {
        folder_ = make_tutorial(nullptr, notes);
        QFile source(QStringLiteral(QUILLON_BINARY_DIR "/broken-videos/") +
                     QString::fromLatin1(video.file));
        if (!source.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no " << source.fileName().toStdString()
                          << " (made by the broken_videos fixture)";
            return nullptr;
        }
        folder_->write_file(QStringLiteral("video_video.avi"), source.readAll());
        return start(*folder_);
    }

    std::unique_ptr<ProgramFolder> folder_;
};

std::string context(const RunningProgram& program) {
    return "caption \"" + program.caption().toStdString() + "\"; program output:\n" +
           program.log().toStdString();
}

// The ends of an opened video and its notes: End (nothing to do on a single frame), Home,
// and the next note when the video reaches it.
void expect_navigation(const RunningProgram& program, const BrokenVideo& video) {
    program.key(QStringLiteral("End"));
    const int last =
        program.wait_for_paused_frame([](int frame) { return frame > 0; }, 10s).value_or(0);
    if (last > 0) {
        program.key(QStringLiteral("Home"));
        ASSERT_EQ(program.wait_for_paused_frame(0, 10s), 0) << context(program);
    }
    if (video.numbered) {
        EXPECT_EQ(program.wait_for_shown_frame(0, 5s), 0);
    }
    if (last >= 5) {
        program.key(QStringLiteral("Insert"));
        EXPECT_EQ(program.wait_for_paused_frame(5, 10s), 5) << context(program);
    }
}

// N hides the notes window and shows it again: the picture of the window changes and
// comes back.
void expect_notes_toggle(const RunningProgram& program) {
    const QImage before = program.screenshot();
    ASSERT_FALSE(before.isNull());
    program.key(QStringLiteral("n"));
    EXPECT_TRUE(wait_until([&] { return program.screenshot() != before; }, 5s))
        << "N did not change the notes window";
    program.key(QStringLiteral("n"));
    EXPECT_TRUE(wait_until([&] { return program.screenshot() == before; }, 5s))
        << "a second N did not bring the notes window back";
}

// The plain message box: a visible window captioned with the application title alone.
QString message_box(const XvfbDisplay& display) {
    const ToolResult found = display.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Quillon  video$")});
    return QString::fromLatin1(found.output.split('\n').first().trimmed());
}

// The box that says the video cannot be played comes, and Return closes it.
void expect_and_close_message_box(const XvfbDisplay& display) {
    QString box;
    ASSERT_TRUE(wait_until([&] { return !(box = message_box(display)).isEmpty(); }, 20s))
        << "no box says that the video cannot be played";
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(wait_until([&] { return message_box(display).isEmpty(); }, 5s))
        << "the box stayed open";
}

void expect_options_menu(const RunningProgram& program) {
    const qsizetype before = program.popup_windows().size();
    program.key(QStringLiteral("o"));
    EXPECT_TRUE(wait_until([&] { return program.popup_windows().size() > before; }, 5s))
        << "O opened no menu";
    program.key(QStringLiteral("Escape"));
    EXPECT_TRUE(wait_until([&] { return program.popup_windows().size() == before; }, 5s))
        << "Escape left the menu open";
}

TEST_P(BrokenMedia, NoCrashSensibleCaptionNotesAndMenuWorkAndItClosesCleanly) {
    const BrokenVideo& video = GetParam();
    auto program = start_on(video);
    ASSERT_TRUE(program);

    if (video.outcome == Outcome::opens) {
        ASSERT_EQ(program->wait_for_paused_frame(0, 60s), 0) << context(*program);
        program->focus();
        expect_navigation(*program, video);
    } else {
        expect_and_close_message_box(display());
        // Given the time an openable video takes to open, the caption stays the bare title.
        const auto [caption, changed] = program->wait_for_caption(
            [](const QString& text) { return text != player_caption; }, 3s);
        EXPECT_FALSE(changed) << context(*program);
        program->focus();
        program->key(QStringLiteral("space"));
        program->key(QStringLiteral("End"));
        QThread::msleep(500);
        EXPECT_EQ(program->caption(), player_caption);
    }
    ASSERT_TRUE(program->running()) << program->log().toStdString();

    expect_notes_toggle(*program);
    expect_options_menu(*program);
    ASSERT_TRUE(program->running()) << program->log().toStdString();

    ASSERT_TRUE(program->close_window());
    const std::optional<int> exit_code = program->wait_for_exit(30s);
    EXPECT_EQ(exit_code, 0) << "the program did not end cleanly; output:\n"
                            << program->log().toStdString();
}

using VideoCutWhileOpen = ProgramTest;

// A video file cut short while it plays: the player does not stay "playing" on the last
// picture before the cut, nor stands at frames the file no longer holds; a box says what
// happened, and the program goes on and closes cleanly.
TEST_F(VideoCutWhileOpen, IsReportedInABoxAndNothingStaysPlaying) {
    const auto folder = make_tutorial(intra_video.name, notes);
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);
    program->key(QStringLiteral("space"));
    ASSERT_TRUE(
        program->wait_for_caption([](const QString& text) { return text == playing_caption; }, 10s)
            .second);
    ASSERT_TRUE(QFile::resize(folder->path() + QStringLiteral("video_video.avi"), 150000));
    expect_and_close_message_box(display());
    const auto [caption, settled] =
        program->wait_for_caption([](const QString& text) { return text == player_caption; }, 10s);
    EXPECT_TRUE(settled) << context(*program);
    program->focus();
    program->key(QStringLiteral("End"));
    QThread::msleep(500);
    EXPECT_EQ(program->caption(), player_caption);
    ASSERT_TRUE(program->running()) << program->log().toStdString();
    ASSERT_TRUE(program->close_window());
    EXPECT_EQ(program->wait_for_exit(30s), 0) << program->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Videos, BrokenMedia, ::testing::ValuesIn(broken_videos),
                         [](const ::testing::TestParamInfo<BrokenVideo>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace quillon::testing
