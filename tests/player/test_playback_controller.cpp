// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/playback_controller.h"
#include "support/scripted_video.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quillon;
using quillon::testing::ScriptedVideo;

namespace {

// What the commands ask of the player window.
struct RecordingSeam {
    // Each count is raised by one hook: resets by the one that puts the focus slider back, parks
    // by the one that parks the focus. Tests can thus tell steps, which reset, from note jumps,
    // which only park.
    int resets = 0;
    int parks = 0;
    // Both lambdas hold a pointer to this object, so the seam must stay at its address for as long
    // as a controller uses the hooks. The order in the braces matters: swapped lambdas would still
    // compile but count the wrong thing.
    PlaybackHooks hooks() {
        return {[this] { ++resets; },
                [this] {
                    ++parks;
                }};
    }
};

class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        // What the position-change handling tells the controller: the seek has settled, and
        // where the video is now.
        VideoEvents events;
        // Without position_reported, seek_pending would stay set after a seek and later steps
        // would be ignored. The note index is followed from the same event, so both change only
        // when a test calls tick.
        events.position_change = [this](double, double, std::uint32_t, std::uint32_t) {
            controller.position_reported();
            controller.follow_current_note(controller.current_frame());
        };
        video.set_events(events);
    }

    // The opening and the position each get their own tick, so the frame is set on a video that is
    // already open. Clearing seeks last means a test sees only the seeks of its own commands, also
    // when it opens more than once.
    void open(std::uint32_t frames, std::uint32_t at_frame = 0) {
        video.script_open(frames);
        video.tick();
        video.script_position(at_frame);
        video.tick();
        video.seeks.clear();
    }

    void play() {
        video.script_play_state(PlayState::playing);
        video.tick();
    }

    ScriptedVideo video;
    NoteIndex notes;
    PlayerState state;
    PlayerSettings settings;
    RecordingSeam seam;
    // Members are built in the order of declaration, and the controller is built from all those
    // above it, so it has to stay last. It is then also destroyed first.
    PlaybackController controller{video, notes, state, settings, seam.hooks()};
};

using Command = void (PlaybackController::*)();

// One row of the step table: a command, the length of the video, the frame it starts on and the
// frame it should seek to. An empty target means that no seek may be made.
struct StepCase {
    const char* name;
    Command command;
    std::uint32_t frames, from;
    std::optional<std::uint32_t> to;
};

} // namespace

// Targets are cut to the range from 0 to the last frame. With 1000 frames, 20 forward from 979 is
// exactly 999, while from 980 it would be 1000 and is cut to 999. Back 5 from 3 would be -2 and
// becomes 0. If the target is the current frame, no seek is made and nothing is left pending.
TEST_F(Controller, StepTargetsWhilePaused) {
    const StepCase cases[] = {
        {"back 1 at 5", &PlaybackController::step_back_one_frame, 10, 5, 4},
        {"back 1 at 0", &PlaybackController::step_back_one_frame, 10, 0, {}},
        {"fwd 1 at 8", &PlaybackController::step_forward_one_frame, 10, 8, 9},
        {"fwd 1 at 9", &PlaybackController::step_forward_one_frame, 10, 9, {}},
        {"fwd 20 at 3", &PlaybackController::step_forward_twenty_frames, 10, 3, 9},
        {"fwd 20 at 9", &PlaybackController::step_forward_twenty_frames, 10, 9, {}},
        {"back 20 at 9", &PlaybackController::step_back_twenty_frames, 10, 9, 0},
        {"back 20 at 0", &PlaybackController::step_back_twenty_frames, 10, 0, {}},
        {"fwd 5 at 3", &PlaybackController::step_forward_five_frames, 10, 3, 8},
        {"fwd 5 at 5", &PlaybackController::step_forward_five_frames, 10, 5, 9},
        {"back 5 at 3", &PlaybackController::step_back_five_frames, 10, 3, 0},
        {"back 5 at 7", &PlaybackController::step_back_five_frames, 10, 7, 2},
        {"fwd 20 at 979", &PlaybackController::step_forward_twenty_frames, 1000, 979, 999},
        {"fwd 20 at 980", &PlaybackController::step_forward_twenty_frames, 1000, 980, 999},
        {"back 20 at 500", &PlaybackController::step_back_twenty_frames, 1000, 500, 480},
        {"first at 7", &PlaybackController::go_to_first_frame, 10, 7, 0},
        {"first at 0", &PlaybackController::go_to_first_frame, 10, 0, {}},
        {"last at 0", &PlaybackController::go_to_last_frame, 10, 0, 9},
        {"last at 9", &PlaybackController::go_to_last_frame, 10, 9, {}},
        {"fwd 5 in a 3-frame video", &PlaybackController::step_forward_five_frames, 3, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.frames, c.from);
        // The seam is shared by all rows, so the count starts again for each of them.
        seam.resets = 0;
        (controller.*c.command)();
        if (c.to) {
            ASSERT_EQ(video.seeks.size(), 1u);
            EXPECT_EQ(video.seeks[0], *c.to);
            EXPECT_TRUE(state.seek_pending);
        } else {
            EXPECT_TRUE(video.seeks.empty());
            EXPECT_FALSE(state.seek_pending);
        }
        EXPECT_EQ(seam.resets, 1); // the focus slider goes back to 5 whether or not it seeks
        // Lets the seek settle, so that seek_pending is clear before the next row begins.
        video.tick();
    }
}

TEST_F(Controller, FirstPressWhilePlayingOnlyPauses) {
    open(100, 40);
    play();
    controller.step_forward_one_frame();
    EXPECT_TRUE(video.seeks.empty());
    EXPECT_EQ(video.pauses, 1);
    // The pause takes effect with this tick. The second press then finds a video at rest on frame
    // 40 and steps to 41.
    video.tick();
    controller.step_forward_one_frame();
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{41});
}

// While the video plays, even go_to_last_frame ends on frame 0: both commands stop playback
// instead of seeking, so the seek list stays empty.
TEST_F(Controller, FirstAndLastWhilePlayingStopAtFrameZero) {
    for (Command command :
         {&PlaybackController::go_to_first_frame, &PlaybackController::go_to_last_frame}) {
        // Opening again puts the second command on frame 40 too, instead of where the first one
        // left the video.
        open(100, 40);
        play();
        (controller.*command)();
        video.tick();
        EXPECT_TRUE(video.seeks.empty());
        EXPECT_NE(video.play_state(), PlayState::playing);
        EXPECT_EQ(video.current_frame(), 0u);
    }
}

TEST_F(Controller, PendingSeekHoldsStepsAndJumpsButNotSeeks) {
    open(100, 10);
    controller.step_forward_one_frame();
    controller.step_forward_one_frame(); // same tick: ignored
    controller.jump_to_next_note();      // ignored too, but parks the focus
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{11});
    EXPECT_EQ(seam.parks, 1);
    controller.seek_to_frame(50); // the slider and links are not held back
    EXPECT_EQ(video.seeks.back(), 50u);
    video.tick();
    EXPECT_FALSE(state.seek_pending);
    // The seek to 50 has settled, so the step is accepted again and counts from 50, not from the
    // earlier target 11.
    controller.step_forward_one_frame();
    EXPECT_EQ(video.seeks.back(), 51u);
}

TEST_F(Controller, SeekToFrameEdges) {
    open(100, 30);
    controller.seek_to_frame(30); // the current frame
    controller.seek_to_frame(-4); // refused
    EXPECT_TRUE(video.seeks.empty());
    EXPECT_FALSE(state.seek_pending);
    // With 100 frames the last is 99, so 5000 becomes 99.
    controller.seek_to_frame(5000); // beyond the end: the last frame
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{99});
    EXPECT_TRUE(state.seek_pending);
    video.tick();
    // Already on the last frame: a far target clamps onto it and seeks nothing, so the
    // pending flag cannot stay set for ever.
    controller.seek_to_frame(5000);
    EXPECT_FALSE(state.seek_pending);
    EXPECT_EQ(video.seeks.size(), 1u);
}

TEST_F(Controller, NothingOpenOrNoFramesMeansNoCommandActs) {
    const Command commands[] = {&PlaybackController::step_back_one_frame,
                                &PlaybackController::step_forward_one_frame,
                                &PlaybackController::step_back_five_frames,
                                &PlaybackController::step_forward_five_frames,
                                &PlaybackController::step_back_twenty_frames,
                                &PlaybackController::step_forward_twenty_frames,
                                &PlaybackController::go_to_first_frame,
                                &PlaybackController::go_to_last_frame,
                                &PlaybackController::jump_to_next_note,
                                &PlaybackController::jump_to_previous_note,
                                &PlaybackController::reset_position,
                                &PlaybackController::toggle_play_pause};
    // The value only picks the case: with 0 the video is opened without frames, with 1 it is not
    // opened at all.
    for (std::uint32_t frames : {0u, 1u}) {
        ScriptedVideo fresh;
        // No hooks are passed, so the commands also run with the default ones. The state is the
        // fixture's, which is why the pending flag is checked there.
        PlaybackController idle(fresh, notes, state, settings);
        if (frames == 0)
            fresh.script_open(0); // open, but without frame positions
        for (Command command : commands)
            (idle.*command)();
        idle.seek_to_frame(3);
        EXPECT_TRUE(fresh.seeks.empty());
        EXPECT_FALSE(state.seek_pending);
        // Playing needs an open video but no frame positions: toggle_play_pause, last in the list,
        // starts the frameless video and leaves the unopened one alone.
        EXPECT_EQ(fresh.play_state() == PlayState::playing, frames == 0);
    }
}

// At rest on frame 0 the command goes to the last frame, 99, and from there back to 0. While
// playing it stops the video, which returns to frame 0 without a seek.
TEST_F(Controller, ResetPosition) {
    open(100, 0);
    controller.reset_position();
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{99});
    // The video has to arrive at 99 first, since the next reset chooses its direction from the
    // current frame.
    video.tick();
    controller.reset_position();
    EXPECT_EQ(video.seeks.back(), 0u);
    video.tick();
    video.script_position(50);
    play();
    controller.reset_position();
    video.tick();
    EXPECT_EQ(video.stops, 1);
    EXPECT_EQ(video.current_frame(), 0u);
}

TEST_F(Controller, JumpsFollowTheNoteIndexAndParkTheFocus) {
    // The entries get the indices 0 to 3 in this order: frame 0, the two notes of frame 150, then
    // frame 400. At frame 200 the current note is 1, not 2, so the second note of frame 150 can
    // still be reached.
    notes.build_note_index("00000_0\n00150_A\n00150_B\n00400_X");
    open(1000, 200);
    ASSERT_EQ(state.current_note_index, 1); // the first of frame 150's notes
    play();
    // Pauses and reaches the second note of frame 150 in one press; the video has passed
    // that frame already and stays.
    controller.jump_to_next_note();
    EXPECT_EQ(video.pauses, 1);
    EXPECT_TRUE(video.seeks.empty());
    EXPECT_EQ(state.current_note_index, 2);
    EXPECT_EQ(seam.parks, 1);
    controller.jump_to_next_note();
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{400});
    EXPECT_EQ(seam.parks, 2);
    // Jumps park the focus but, unlike steps, leave the focus slider alone.
    EXPECT_EQ(seam.resets, 0);
    video.tick();
    ASSERT_EQ(state.current_note_index, 3);
    ASSERT_TRUE(state.exactly_at_note);
    controller.jump_to_previous_note();
    EXPECT_EQ(video.seeks.back(), 150u);
    EXPECT_EQ(seam.parks, 3);
}

TEST_F(Controller, RateIsPassedOnAndKept) {
    open(100);
    controller.set_playback_rate(0.25);
    // The rate must reach both the settings and the video. 0.25 is exact in binary, so comparing
    // for equality is sound.
    EXPECT_EQ(settings.playback_rate, 0.25);
    EXPECT_EQ(video.rate(), 0.25);
    controller.toggle_play_pause();
    EXPECT_EQ(video.play_state(), PlayState::playing);
    controller.toggle_play_pause();
    EXPECT_NE(video.play_state(), PlayState::playing);
}

// A notes document loaded anew (reload notes) replaces the index; the current note and, while
// playing, the next stop come from the new one at once, not at the next position change.
TEST_F(Controller, RebuiltNoteIndexGivesTheCurrentNoteAndTheNextStopAtOnce) {
    notes.build_note_index("00000_0\n00100_A\n00200_A");
    open(300, 150);
    ASSERT_EQ(state.current_note_index, 1);
    play();
    // The fixture handles position changes only, so nothing plans the stop when play begins. From
    // frame 150 the next note is at 200.
    controller.plan_next_stop();
    ASSERT_EQ(state.next_stop_frame, 200);

    // The video stays at 150 and no tick follows. In the new index that frame has its own note,
    // number 3, and the next stop must lie after it, at 180.
    controller.rebuild_note_index("00000_0\n00050_A\n00100_A\n00150_A\n00180_A\n00200_A");
    EXPECT_EQ(state.current_note_index, 3);
    EXPECT_TRUE(state.exactly_at_note);
    EXPECT_EQ(state.next_stop_frame, 180);

    video.script_play_state(PlayState::paused);
    video.tick();
    // Frame 150 is now past the last note, so note 1 at frame 20 is current but not exactly
    // reached.
    controller.rebuild_note_index("00000_0\n00020_A");
    EXPECT_EQ(state.current_note_index, 1);
    EXPECT_FALSE(state.exactly_at_note);
}
