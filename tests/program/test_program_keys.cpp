// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard and mouse of the real program, driven from outside under Xvfb: every
// navigation key lands on the frame that the step and jump rules give and the picture then
// shows that frame; the space bar plays to the next note; Shift with the wheel steps five
// frames; the options menu opens from the keyboard and the right button; keys do nothing
// before a video is open; and a random burst of input leaves the program consistent.

#include "support/program_driver.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace quillon::testing {
namespace {

// Notes of the 300-frame test video (last frame 299).
const std::vector<QString> notes = {"00000_0", "00040_0", "00100_0", "00150_0", "00250_0"};
constexpr int last_frame = 299;

// How long a key that must change nothing is given to show that it did nothing.
constexpr auto settle_time = 400ms;

class ProgramKeys : public ProgramTest {
protected:
    void SetUp() override {
        folder_ = make_tutorial(intra_video.name, notes);
        program_ = start_open(*folder_);
        ASSERT_TRUE(program_);
        layout_ = std::make_unique<PlayerLayout>(program_->window_size());
    }

    // The caption and then the picture reach frame.
    void expect_at(int frame) const {
        const std::optional<int> paused = program_->wait_for_paused_frame(frame, 5s);
        ASSERT_EQ(paused, frame) << "caption \"" << program_->caption().toStdString() << "\"";
        EXPECT_EQ(program_->wait_for_shown_frame(frame), frame);
    }

    // The caption still names frame after a while.
    void expect_still_at(int frame) const {
        QThread::msleep(static_cast<unsigned long>(settle_time.count()));
        EXPECT_EQ(paused_frame_in_caption(program_->caption()), frame)
            << "caption \"" << program_->caption().toStdString() << "\"";
    }

    void go_to(const QString& key, int frame) const {
        program_->key(key);
        expect_at(frame);
    }

    // Plays from the frame shown and expects the pause at the note on frame stop, or a
    // little after it (position changes come every 50 ms); then stands on the note itself.
    void play_to_note(int stop) const {
        const std::optional<int> from = paused_frame_in_caption(program_->caption());
        ASSERT_TRUE(from);
        program_->key(QStringLiteral("space"));
        const std::optional<int> paused =
            program_->wait_for_paused_frame([&](int f) { return f > *from; }, 20s);
        ASSERT_TRUE(paused) << "caption \"" << program_->caption().toStdString() << "\"";
        EXPECT_GE(*paused, stop);
        EXPECT_LE(*paused, stop + 5);
        EXPECT_EQ(program_->wait_for_shown_frame(*paused), paused);
        if (*paused != stop)
            go_to(QStringLiteral("BackSpace"), stop); // back to the start of the current note
    }

    // Brings the program to rest: pauses it if it plays, then waits until the caption names
    // the same frame twice in a row; that frame.
    std::optional<int> come_to_rest() const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (program_->caption() == playing_caption)
                program_->key(QStringLiteral("Left")); // a step key while playing only pauses
            QThread::msleep(static_cast<unsigned long>(settle_time.count()));
            const std::optional<int> first = paused_frame_in_caption(program_->caption());
            QThread::msleep(static_cast<unsigned long>(settle_time.count()));
            const std::optional<int> second = paused_frame_in_caption(program_->caption());
            if (first && first == second)
                return first;
        }
        return std::nullopt;
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<RunningProgram> program_;
    std::unique_ptr<PlayerLayout> layout_;
};

// Each row is pressed in turn from frame 0; the frame after it follows the step table
// (1, 20), the first/last-frame keys, and the note jumps over the notes above, with their
// wraps at both ends. A row whose frame equals the one before is a key that must do nothing.
TEST_F(ProgramKeys, NavigationKeysLandOnTheirFramesAndThePictureFollows) {
    struct Row {
        const char* key;
        int frame;
    };
    const Row rows[] = {
        {"Right", 1},       {"ctrl+Right", 2},  {"Left", 1},     {"Next", 21},      {"Next", 41},
        {"Prior", 21},      {"Prior", 1},       {"Prior", 0},    {"Left", 0},       {"End", 299},
        {"Right", 299},     {"Next", 299},      {"Prior", 279},  {"Home", 0},       {"Insert", 40},
        {"Insert", 100},    {"BackSpace", 40},  {"Right", 41},   {"BackSpace", 40}, {"Next", 60},
        {"Insert", 100},    {"Insert", 150},    {"Insert", 250}, {"Insert", 299},   {"Insert", 0},
        {"BackSpace", 299}, {"BackSpace", 250},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.key << " at frame " << frame);
        program_->key(QString::fromLatin1(row.key));
        if (row.frame == frame)
            expect_still_at(frame);
        else
            expect_at(row.frame);
        if (HasFatalFailure())
            return;
        frame = row.frame;
    }
}

// Playback stops at the first note more than 5 frames ahead: from 0 at the note on 40, from
// the note on 40 at 100, and from 147 (3 frames before the note on 150) only at 250.
TEST_F(ProgramKeys, SpacePlaysToTheNextNoteMoreThanFiveFramesAhead) {
    play_to_note(40);
    ASSERT_FALSE(HasFatalFailure());
    play_to_note(100);
    ASSERT_FALSE(HasFatalFailure());
    go_to(QStringLiteral("Insert"), 150);
    for (int frame = 149; frame >= 147; --frame)
        go_to(QStringLiteral("Left"), frame);
    ASSERT_FALSE(HasFatalFailure());
    play_to_note(250);
}

// At the last frame the first Space, P or play button plays the video again from frame 0,
// and the replay stops at the first note as any playback does.
TEST_F(ProgramKeys, FirstPlayAtTheLastFrameReplaysToTheFirstNote) {
    const std::vector<std::pair<const char*, std::function<void()>>> plays = {
        {"space",
         [&] {
             program_->key(QStringLiteral("space"));
         }},
        {"p",
         [&] {
             program_->key(QStringLiteral("p"));
         }},
        {"play button",
         [&] {
             program_->click(layout_->play_button());
         }},
    };
    for (const auto& [name, play] : plays) {
        SCOPED_TRACE(name);
        program_->focus();
        go_to(QStringLiteral("End"), last_frame);
        ASSERT_FALSE(HasFatalFailure());
        play();
        const std::optional<int> paused =
            program_->wait_for_paused_frame([](int f) { return f < last_frame; }, 20s);
        ASSERT_TRUE(paused) << "caption \"" << program_->caption().toStdString() << "\"";
        EXPECT_GE(*paused, 40);
        EXPECT_LE(*paused, 45);
        EXPECT_EQ(program_->wait_for_shown_frame(*paused), paused);
    }
}

TEST_F(ProgramKeys, ShiftWheelStepsFiveFramesAndThePlainWheelDoesNot) {
    const QPoint picture = layout_->picture();
    program_->wheel(picture, 1, QStringLiteral("shift"));
    expect_at(5);
    program_->wheel(picture, 1, QStringLiteral("shift"));
    expect_at(10);
    program_->wheel(picture, -1, QStringLiteral("shift"));
    expect_at(5);
    program_->wheel(picture, 1);
    expect_still_at(5);
}

TEST_F(ProgramKeys, OptionsMenuOpensOnOAndOnARightClickAndPausesPlayback) {
    const int before = program_->popup_windows().size();
    const auto menu_opens = [&] {
        return wait_until([&] { return program_->popup_windows().size() > before; }, 3s);
    };
    const auto menu_closes = [&] {
        program_->key(QStringLiteral("Escape"));
        return wait_until([&] { return program_->popup_windows().size() == before; }, 3s);
    };

    program_->key(QStringLiteral("o"));
    EXPECT_TRUE(menu_opens()) << "O opened no menu";
    ASSERT_TRUE(menu_closes());

    program_->click(layout_->picture(), 3);
    EXPECT_TRUE(menu_opens()) << "a right click on the picture opened no menu";
    ASSERT_TRUE(menu_closes());

    // A right click while the video plays opens the menu and pauses before the first note.
    program_->focus();
    program_->key(QStringLiteral("space"));
    ASSERT_TRUE(
        program_->wait_for_caption([](const QString& t) { return t == playing_caption; }).second);
    // The caption says playing from the first position change of playback on; the
    // play-state change comes up to a tick later. Click once playback is under way.
    QThread::msleep(300);
    program_->click(layout_->picture(), 3);
    EXPECT_TRUE(menu_opens());
    const std::optional<int> paused =
        program_->wait_for_paused_frame([](int f) { return f < 40; }, 3s);
    EXPECT_TRUE(paused) << "caption \"" << program_->caption().toStdString() << "\"";
    ASSERT_TRUE(menu_closes());
    if (paused) {
        EXPECT_EQ(program_->wait_for_shown_frame(*paused), paused);
    }
}

// Before a video is open (here: none in the folder) keys, the wheel and the play button
// change nothing.
using ProgramKeysWithoutVideo = ProgramTest;
TEST_F(ProgramKeysWithoutVideo, KeysBeforeTheVideoIsOpenDoNothing) {
    const auto folder = make_tutorial(nullptr, notes);
    const auto program = start(*folder);
    ASSERT_TRUE(program);
    program->focus();

    const PlayerLayout layout(program->window_size());
    for (const char* key : {"space", "p", "Right", "Next", "End", "Insert", "BackSpace"})
        program->key(QString::fromLatin1(key));
    program->wheel(layout.picture(), 1, QStringLiteral("shift"));
    program->click(layout.play_button());

    const auto [caption, changed] =
        program->wait_for_caption([](const QString& text) { return text != player_caption; }, 2s);
    EXPECT_FALSE(changed) << "caption became \"" << caption.toStdString() << "\"";
    EXPECT_TRUE(program->running()) << program->log().toStdString();
}

// A bounded burst of random keys, wheel turns and clicks (never Pause, never a key or button
// that opens another program or the modal options menu) leaves the program running, and once
// it stands paused its caption names the frame that the picture shows, and it still steps.
TEST_F(ProgramKeys, RandomInputBurstLeavesCaptionAndPictureConsistent) {
    const QStringList keys = {"Right",  "Left",        "Prior",  "Next",    "Home", "End",
                              "Insert", "BackSpace",   "space",  "p",       "Up",   "Down",
                              "n",      "KP_Add",      "ctrl+a", "ctrl+c",  "a",    "x",
                              "F5",     "shift+Right", "alt+n",  "ctrl+End"};
    const QPoint places[] = {layout_->picture(),      layout_->play_button(),
                             layout_->jump_button(),  layout_->reset_button(),
                             layout_->notes_button(), layout_->slider_at(0.3)};
    std::mt19937 random(20261216);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };

    for (int action = 0; action < 80; ++action) {
        switch (pick(4)) {
        case 0:
        case 1:
            program_->key(keys[pick(keys.size())]);
            break;
        case 2: {
            const QString modifiers[] = {{}, QStringLiteral("shift"), QStringLiteral("ctrl")};
            program_->wheel(layout_->picture(), pick(2) == 0 ? -1 : 1, modifiers[pick(3)]);
            break;
        }
        default:
            program_->click(places[pick(std::size(places))], 1);
            program_->focus();
            break;
        }
        QThread::msleep(static_cast<unsigned long>(20 + pick(120)));
        ASSERT_TRUE(program_->running()) << "ended after action " << action << ":\n"
                                         << program_->log().toStdString();
    }

    const std::optional<int> settled = come_to_rest();
    ASSERT_TRUE(settled) << "caption \"" << program_->caption().toStdString() << "\"";
    EXPECT_EQ(program_->wait_for_shown_frame(*settled), settled);

    // And it still obeys: one step from where it stands.
    program_->focus();
    const int next = *settled < last_frame ? *settled + 1 : *settled - 1;
    program_->key(*settled < last_frame ? QStringLiteral("Right") : QStringLiteral("Left"));
    expect_at(next);
    EXPECT_TRUE(program_->running());
}

} // namespace
} // namespace quillon::testing

namespace quillon::testing {
namespace {

// Two notes on frame 0 and two on frame 100: right after opening, before the video has
// moved, Insert reaches frame 0's second note and stays; on frame 100 it reaches the first
// note by moving and the second one without; Backspace walks back to a frame's first note.
using ProgramNotesOnOneFrame = ProgramTest;
TEST_F(ProgramNotesOnOneFrame, InsertReachesEachNoteOfAFrameAndBackspaceItsFirst) {
    const auto folder = make_tutorial(
        intra_video.name, {"00000_0", "00000_1", "00040_0", "00100_a", "00100_b", "00150_0"});
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);
    struct Row {
        const char* key;
        int frame;
        bool stays; // another note of the frame shown: the video does not move
    };
    const Row rows[] = {
        {"Insert", 0, true},       {"Insert", 40, false},    {"Insert", 100, false},
        {"Insert", 100, true},     {"Insert", 150, false},   {"BackSpace", 100, false},
        {"BackSpace", 40, false},  {"BackSpace", 0, false},  {"BackSpace", 299, false},
        {"BackSpace", 150, false}, {"BackSpace", 100, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.key << " to frame " << row.frame);
        program->key(QString::fromLatin1(row.key));
        if (row.stays) {
            // A seek would show in the caption well within this time.
            EXPECT_FALSE(wait_until(
                [&] { return paused_frame_in_caption(program->caption()) != row.frame; }, 1500ms))
                << "moved to \"" << program->caption().toStdString() << "\"";
            continue;
        }
        const std::optional<int> paused = program->wait_for_paused_frame(row.frame, 5s);
        ASSERT_EQ(paused, row.frame) << "caption \"" << program->caption().toStdString() << "\"";
    }
}

} // namespace
} // namespace quillon::testing
