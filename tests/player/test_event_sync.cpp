// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors.h"
#include "player/event_sync.h"
#include "player/player_texts.h"
#include "support/log_capture.h"
#include "support/scripted_video.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quillon;
using quillon::testing::ScriptedVideo;

namespace {

// Both windows as the rules see them.
struct RecordingView : PlayerView, NotesView {
    std::string player_caption = player_caption_initial;
    std::string notes_caption = notes_caption_initial;
    std::string counter;
    std::optional<bool> yellow;
    bool transport_enabled = false;
    int slider = -1;
    bool notes_visible = true;
    std::string anchors;
    bool notes_missing = false;
    int notes_loads = 0;
    std::vector<std::string> scrolled_to;

    void set_player_caption(const std::string& c) override { player_caption = c; }
    void set_notes_caption(const std::string& c) override { notes_caption = c; }
    void set_frame_counter(const std::string& t) override { counter = t; }
    void set_status_playing_colour(bool playing) override { yellow = playing; }
    void set_transport_enabled(bool enabled) override { transport_enabled = enabled; }
    void set_position_slider(int position) override { slider = position; }
    void set_notes_window_visible(bool visible) override { notes_visible = visible; }
    std::string load_notes_document() override {
        ++notes_loads;
        if (notes_missing)
            throw UserError("Can't locate file: /t/video_notes.htm");
        return anchors;
    }
    void load_no_codec_page() override {}
    void scroll_notes_to_anchor(const std::string& name) override { scrolled_to.push_back(name); }
};

class Sync : public ::testing::Test {
protected:
    void SetUp() override {
        VideoEvents events;
        events.open_state_change = [this](OpenState, OpenState s) {
            sync.open_state_change(s);
        };
        events.play_state_change = [this](PlayState, PlayState s) {
            sync.play_state_change(s);
        };
        events.position_change = [this](double, double, std::uint32_t, std::uint32_t) {
            sync.position_change();
        };
        video.set_events(events);
        view.anchors = "00000_0\n00150_A\n00150_B\n00400_X";
    }

    void open(std::uint32_t frames) {
        video.will_open(frames);
        video.set_file_name("/t/video_video.avi");
        video.open();
        video.tick();
    }

    void move_to(std::uint32_t frame) {
        video.script_position(frame);
        video.tick();
    }

    ScriptedVideo video;
    NoteIndex notes;
    PlayerState state;
    PlayerSettings settings;
    // As the program binds them: a note reached without a move reaches the rules.
    PlaybackController controller{
        video, notes, state, settings, {.current_note_reached = [this](int note) {
            sync.current_note_reached(note);
        }}};
    RecordingView view;
    EventSync sync{controller, view, view};
};

} // namespace

TEST_F(Sync, OpeningEnablesLoadsNotesAndShowsFrameZero) {
    const quillon::testing::ScopedLogRules rules(QStringLiteral("quillon.player=true"));
    const quillon::testing::LogCapture log;
    open(1000);
    EXPECT_TRUE(log.lines().isEmpty()) << log.all();
    EXPECT_TRUE(view.transport_enabled);
    EXPECT_EQ(view.notes_loads, 1);
    EXPECT_EQ(notes.size(), 4);
    EXPECT_EQ(video.stops, 1);
    // The first position change ran before the index existed, in the same tick.
    EXPECT_EQ(view.counter, "frame 0    of 999  Quillon video  (c) 2026 Quillon Software  ");
    EXPECT_EQ(view.player_caption, "    Quillon  video  -  paused  at  frame  0");
    EXPECT_EQ(view.notes_caption, " notes          video paused at frame 0");
    EXPECT_EQ(state.current_note_index, 0);
    EXPECT_TRUE(view.scrolled_to.empty());
    video.script_open_state(OpenState::closed);
    video.tick();
    EXPECT_FALSE(view.transport_enabled);
}

TEST_F(Sync, MissingNotesLeaveControlsEnabledAndTheIndexAsItWas) {
    view.notes_missing = true;
    EXPECT_THROW(open(1000), UserError);
    EXPECT_TRUE(view.transport_enabled);
    EXPECT_TRUE(notes.empty());
    // Playing without notes never stops by itself.
    video.tick();
    video.play();
    video.tick();
    EXPECT_EQ(state.next_stop_frame, 0);
    move_to(600);
    EXPECT_EQ(video.play_state(), PlayState::playing);
}

TEST_F(Sync, PlayingTextsColoursAndTheNoteStop) {
    open(1000);
    move_to(144);
    video.play();
    video.tick();
    EXPECT_EQ(view.player_caption, "    Quillon  video  -  playing");
    EXPECT_EQ(view.notes_caption, " notes");
    EXPECT_EQ(view.yellow, true);
    EXPECT_EQ(state.next_stop_frame, 150);
    move_to(149);
    EXPECT_EQ(video.play_state(), PlayState::playing);
    move_to(152); // at or past the stop: pause
    EXPECT_EQ(state.next_stop_frame, 0);
    EXPECT_EQ(video.pauses, 1);
    video.tick();
    EXPECT_EQ(view.yellow, false);
    EXPECT_EQ(view.player_caption, "    Quillon  video  -  paused  at  frame  152");
    // Starting within 5 frames of a note passes it: the next stop is 400.
    move_to(145);
    video.play();
    video.tick();
    EXPECT_EQ(state.next_stop_frame, 400);
}

TEST_F(Sync, PauseAtNotesOffRunsThrough) {
    settings.pause_at_each_note = false;
    open(1000);
    video.play();
    video.tick();
    move_to(160);
    move_to(420);
    EXPECT_EQ(video.play_state(), PlayState::playing);
    EXPECT_EQ(state.current_note_index, 3);
    EXPECT_EQ(view.scrolled_to, (std::vector<std::string>{"00150_A", "00400_X"}));
}

TEST_F(Sync, VisibilityModesAtPlayStateChanges) {
    using Mode = NotesVisibilityMode;
    struct Case {
        Mode mode;
        bool while_playing, while_paused;
    };
    for (const Case c :
         {Case{Mode::stay_showing, true, true}, Case{Mode::only_while_paused, false, true},
          Case{Mode::stay_hidden, false, false}}) {
        settings.notes_visibility_mode = c.mode;
        open(100);
        video.play();
        video.tick();
        EXPECT_EQ(view.notes_visible, c.while_playing) << c.mode;
        video.pause();
        video.tick();
        EXPECT_EQ(view.notes_visible, c.while_paused) << c.mode;
    }
}

TEST_F(Sync, ScrollsOnlyWhenTheNoteChanges) {
    open(1000);
    move_to(150);
    EXPECT_EQ(view.scrolled_to, std::vector<std::string>{"00150_A"});
    EXPECT_TRUE(state.exactly_at_note);
    move_to(160); // same note: no scroll, no longer exact
    EXPECT_EQ(view.scrolled_to.size(), 1u);
    EXPECT_FALSE(state.exactly_at_note);
    settings.auto_scroll_notes = false;
    move_to(400); // tracked, not scrolled
    EXPECT_EQ(state.current_note_index, 3);
    EXPECT_EQ(view.scrolled_to.size(), 1u);
    settings.auto_scroll_notes = true;
    move_to(10);
    EXPECT_EQ(view.scrolled_to.back(), "00000_0");
}

// The slider held by the user is the player window's:
// PlayerWindowTest.SliderSeeksOnlyWhileTheUserHoldsIt.
TEST_F(Sync, SliderAndCounterFollowThePosition) {
    open(1001);
    move_to(500);
    EXPECT_EQ(view.slider, 500);
    move_to(700);
    EXPECT_EQ(view.slider, 700);
    EXPECT_EQ(view.counter.substr(0, 19), "frame 700    of 100");
    EXPECT_EQ(view.player_caption, "    Quillon  video  -  paused  at  frame  700");
}

TEST_F(Sync, OneFrameVideo) {
    open(1);
    EXPECT_EQ(view.slider, 0);
    EXPECT_EQ(view.counter.substr(0, 15), "frame 0    of 0");
}

TEST_F(Sync, SeekWhilePausedClearsThePendingFlagAtTheNextTick) {
    open(1000);
    controller.seek_to_frame(300);
    EXPECT_TRUE(state.seek_pending);
    video.tick();
    EXPECT_FALSE(state.seek_pending);
    EXPECT_EQ(view.player_caption, "    Quillon  video  -  paused  at  frame  300");
    EXPECT_EQ(view.scrolled_to.back(), "00150_A");
}

TEST_F(Sync, DocumentWithoutTheFirstNoteGivesNoStops) {
    view.anchors = "00000_1\n00100_a";
    const quillon::testing::ScopedLogRules rules(QStringLiteral("quillon.player=true"));
    const quillon::testing::LogCapture log;
    open(1000);
    EXPECT_TRUE(notes.empty());
    // Nothing on the screen says why; the log does.
    ASSERT_EQ(log.lines().size(), 1) << log.all();
    EXPECT_TRUE(log.lines().front().startsWith("quillon.player: the notes have no note 00000_0"));
    video.play();
    video.tick();
    move_to(300);
    EXPECT_EQ(video.play_state(), PlayState::playing);
    EXPECT_TRUE(view.scrolled_to.empty());
}

// Two notes on frame 0: the current note is the first as soon as the index is built, so the
// next-note command reaches the second before the video has ever moved. Each note of a
// frame with several is reached in turn; the previous-note command walks back through them
// on their frame and, from another frame, arrives at a frame's first note.
TEST_F(Sync, NoteCommandsWalkThroughTheNotesOfOneFrame) {
    view.anchors = "00000_0\n00000_1\n00120_a\n00120_b\n00300_x";
    open(1000);
    EXPECT_EQ(state.current_note_index, 0);
    EXPECT_TRUE(state.exactly_at_note);
    struct Step {
        bool next;
        std::optional<std::uint32_t> seek; // none: the video stays
        const char* scrolled;
    };
    const Step steps[] = {
        {true, std::nullopt, "00000_1"}, {true, 120, "00120_a"},  {true, std::nullopt, "00120_b"},
        {true, 300, "00300_x"},          {false, 120, "00120_a"}, {false, 0, "00000_0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << (step.next ? "next" : "previous") << " to " << step.scrolled);
        const std::size_t seeks = video.seeks.size();
        if (step.next)
            controller.jump_to_next_note();
        else
            controller.jump_to_previous_note();
        if (step.seek) {
            ASSERT_EQ(video.seeks.size(), seeks + 1);
            EXPECT_EQ(video.seeks.back(), *step.seek);
            video.tick();
        } else {
            EXPECT_EQ(video.seeks.size(), seeks);
            EXPECT_FALSE(state.seek_pending);
        }
        ASSERT_FALSE(view.scrolled_to.empty());
        EXPECT_EQ(view.scrolled_to.back(), step.scrolled);
        EXPECT_EQ(notes.note_anchors()[std::size_t(state.current_note_index)], step.scrolled);
    }
    // Back on frame 0's second note, previous reaches its first without a seek.
    controller.jump_to_next_note();
    controller.jump_to_previous_note();
    EXPECT_EQ(view.scrolled_to.back(), "00000_0");
    EXPECT_EQ(video.seeks.size(), 4u);
}

// The stop at a frame with two notes shows the first of them, also when the pause comes a
// little after the note's frame; the next-note command then reaches the second without
// moving, and the video's later reports from that frame keep it. Without automatic
// scrolling the note is still tracked.
TEST_F(Sync, AStopAtTwoNotesShowsTheFirstAndNextNoteReachesTheSecond) {
    open(1000);
    video.play();
    video.tick();
    EXPECT_EQ(state.next_stop_frame, 150);
    move_to(152);
    video.tick();
    EXPECT_EQ(video.play_state(), PlayState::paused);
    EXPECT_EQ(view.scrolled_to, std::vector<std::string>{"00150_A"});
    controller.jump_to_next_note();
    EXPECT_TRUE(video.seeks.empty());
    EXPECT_EQ(view.scrolled_to, (std::vector<std::string>{"00150_A", "00150_B"}));
    move_to(153);
    EXPECT_EQ(view.scrolled_to.size(), 2u);
    EXPECT_EQ(state.current_note_index, 2);
    // Previous first goes back to the start of the note, which keeps it, then reaches the
    // first note of the frame.
    controller.jump_to_previous_note();
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{150});
    video.tick();
    EXPECT_EQ(view.scrolled_to.size(), 2u);
    controller.jump_to_previous_note();
    EXPECT_EQ(video.seeks.size(), 1u);
    EXPECT_EQ(view.scrolled_to.back(), "00150_A");
    settings.auto_scroll_notes = false;
    controller.jump_to_next_note();
    EXPECT_EQ(state.current_note_index, 2);
    EXPECT_EQ(view.scrolled_to.size(), 3u);
    controller.jump_to_next_note();
    EXPECT_EQ(video.seeks, (std::vector<std::uint32_t>{150, 400}));
}

// Play at the last frame starts again at frame 0; the stop ahead is the first note from there.
TEST_F(Sync, PlayAtTheLastFrameStopsAtTheFirstNoteOfTheReplay) {
    open(1000);
    move_to(999);
    controller.toggle_play_pause();
    video.tick();
    EXPECT_EQ(controller.current_frame(), 0);
    EXPECT_EQ(state.next_stop_frame, 150);
}
