// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The player's logic on the real libmpv component and recordings shaped like today's
// recorders' output (scripts/make-test-recordings.sh), one per container and rate mode:
// each opens at its first picture, every step moves to the picture its number names, the
// count holds from opening to the end, and a stop reached by playing shows the same picture
// as a seek to its number.

#include "platform/mpv_video.h"
#include "player/event_sync.h"
#include "support/event_loop.h"
#include "support/frame_code.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillon {
namespace {

using testing::read_frame_number;
using testing::run_for;
using testing::wait_until;

struct SilentView : PlayerView, NotesView {
    std::string anchors = "00000_0";
    void set_player_caption(const std::string&) override {}
    void set_notes_caption(const std::string&) override {}
    void set_frame_counter(const std::string&) override {}
    void set_status_playing_colour(bool) override {}
    void set_transport_enabled(bool) override {}
    void set_position_slider(int) override {}
    void set_notes_window_visible(bool) override {}
    void load_no_codec_page() override {}
    std::string load_notes_document() override { return anchors; }
    void scroll_notes_to_anchor(const std::string&) override {}
};

struct Recording {
    const char* name;
    // AVI numbers its slots; these hold no picture. Elsewhere every number is a picture.
    std::set<int> empty_slots;
};

// Every recording has 40 frames: 0 to 39.
constexpr int frames = 40;

std::string recording(const char* name) {
    return std::string(QUILLON_BINARY_DIR) + "/test-recordings/" + name;
}

class RecordingOnMpv : public ::testing::TestWithParam<Recording> {
protected:
    void SetUp() override {
        VideoEvents events;
        events.open_state_change = [this](OpenState, OpenState state) {
            sync.open_state_change(state);
        };
        events.play_state_change = [this](PlayState, PlayState state) {
            sync.play_state_change(state);
        };
        events.position_change = [this](double, double, std::uint32_t, std::uint32_t) {
            sync.position_change();
        };
        video.set_events(events);
    }

    void open(const std::string& anchors = "00000_0") {
        view.anchors = anchors;
        video.set_file_name(recording(GetParam().name));
        video.open();
        ASSERT_TRUE(wait_until([&] { return controller.video_open() && !notes.empty(); }))
            << "never opened " << GetParam().name;
        // The first picture may come well after the open under load.
        ASSERT_TRUE(wait_until([&] { return !video.picture().isNull(); }));
        settle();
    }

    // Waits for the seek under way and for the picture of its frame.
    void settle() {
        ASSERT_TRUE(wait_until([&] { return !state.seek_pending && !controller.playing(); }));
        run_for(150);
    }

    std::optional<int> shown() const { return read_frame_number(video.picture()); }

    bool holds_picture(int frame) const { return !GetParam().empty_slots.count(frame); }

    // The frame stood on shows the picture of its number.
    void expect_picture_of_current_frame(const char* how) {
        const std::int64_t frame = controller.current_frame();
        EXPECT_TRUE(holds_picture(int(frame))) << how << " stopped on empty slot " << frame;
        EXPECT_EQ(shown(), frame) << how;
        EXPECT_EQ(controller.frame_count(), frames) << how << " at frame " << frame;
    }

    MpvVideo video;
    NoteIndex notes;
    PlayerState state;
    PlayerSettings settings;
    // As the program binds them: a note reached without a move reaches the rules.
    PlaybackController controller{
        video, notes, state, settings, {.current_note_reached = [this](int note) {
            sync.current_note_reached(note);
        }}};
    SilentView view;
    EventSync sync{controller, view, view};
};

TEST_P(RecordingOnMpv, OpensAtItsFirstPictureAsFrameZero) {
    open();
    EXPECT_EQ(controller.current_frame(), 0);
    expect_picture_of_current_frame("opening");
}

TEST_P(RecordingOnMpv, EveryStepMovesToThePictureItsNumberNames) {
    open();
    std::int64_t frame = 0;
    // Right to the end, one step at a time, then Left back to the start.
    for (int step = 0; step < frames && frame < frames - 1; ++step) {
        controller.step_forward_one_frame();
        settle();
        ASSERT_GT(controller.current_frame(), frame) << "Right did not move from " << frame;
        frame = controller.current_frame();
        expect_picture_of_current_frame("Right");
    }
    ASSERT_EQ(frame, frames - 1);
    for (int step = 0; step < frames && frame > 0; ++step) {
        controller.step_back_one_frame();
        settle();
        ASSERT_LT(controller.current_frame(), frame) << "Left did not move from " << frame;
        frame = controller.current_frame();
        expect_picture_of_current_frame("Left");
    }
    EXPECT_EQ(frame, 0);
    // Page Up from the end (39, 19, 0) passes the dropped slots too.
    controller.go_to_last_frame();
    settle();
    expect_picture_of_current_frame("End");
    EXPECT_EQ(controller.current_frame(), frames - 1);
    for (int step = 0; step < 2; ++step) {
        const std::int64_t before = controller.current_frame();
        controller.step_back_twenty_frames();
        settle();
        EXPECT_LT(controller.current_frame(), before);
        expect_picture_of_current_frame("Page Up");
    }
}

TEST_P(RecordingOnMpv, AStopReachedByPlayingShowsWhatASeekToItsNumberShows) {
    open("00000_0\n00024_a");
    controller.toggle_play_pause();
    ASSERT_TRUE(wait_until([&] { return controller.playing(); }));
    ASSERT_TRUE(wait_until([&] { return !controller.playing(); }, 20000));
    settle();
    const std::int64_t stop = controller.current_frame();
    EXPECT_GE(stop, 24);
    expect_picture_of_current_frame("the stop at the note");
    controller.go_to_first_frame();
    settle();
    controller.seek_to_frame(stop);
    settle();
    EXPECT_EQ(controller.current_frame(), stop);
    expect_picture_of_current_frame("a seek to the stop's number");
}

TEST_P(RecordingOnMpv, PlayingToTheEndKeepsTheCount) {
    open();
    controller.set_playback_rate(4.0);
    controller.toggle_play_pause();
    ASSERT_TRUE(wait_until([&] { return controller.playing(); }));
    ASSERT_TRUE(wait_until([&] { return !controller.playing(); }, 30000));
    settle();
    EXPECT_EQ(controller.current_frame(), frames - 1);
    expect_picture_of_current_frame("the end");
}

INSTANTIATE_TEST_SUITE_P(Recorders, RecordingOnMpv,
                         ::testing::Values(Recording{"cfr.mkv", {}}, Recording{"vfr.mp4", {}},
                                           Recording{"no-rate.webm", {}}, Recording{"gaps.mkv", {}},
                                           Recording{"dropped.avi", {18, 19, 33}},
                                           Recording{"fragmented.mp4", {}},
                                           Recording{"late-video.mp4", {}},
                                           Recording{"long-audio.mkv", {}},
                                           Recording{"long-audio.avi", {}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-' || c == '.')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace quillon
