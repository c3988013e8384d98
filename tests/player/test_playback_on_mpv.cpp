// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The player's logic (controller, event synchronisation, note index) on the real libmpv
// component and the numbered test videos: playing again from the last frame, whatever the
// timing of the restart against the component's ticks, and videos whose header is wrong
// about their length.

#include "platform/mpv_video.h"
#include "player/event_sync.h"
#include "player/player_texts.h"
#include "support/event_loop.h"
#include "support/frame_code.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace quillon {
namespace {

using testing::run_for;
using testing::test_video;
using testing::wait_until;

using testing::read_frame_number;

// Keeps every text the player wrote.
struct RecordingView : PlayerView, NotesView {
    std::string anchors = "00000_0";
    std::vector<std::string> player_captions;
    std::vector<std::string> counters;

    void set_player_caption(const std::string& caption) override {
        player_captions.push_back(caption);
    }
    void set_notes_caption(const std::string&) override {}
    void set_frame_counter(const std::string& text) override { counters.push_back(text); }
    void set_status_playing_colour(bool) override {}
    void set_transport_enabled(bool) override {}
    void set_position_slider(int) override {}
    void set_notes_window_visible(bool) override {}
    void load_no_codec_page() override {}
    std::string load_notes_document() override { return anchors; }
    void scroll_notes_to_anchor(const std::string& name) override { scrolled_to.push_back(name); }

    std::vector<std::string> scrolled_to;
};

class PlaybackOnMpv : public ::testing::Test {
protected:
    void SetUp() override {
        VideoEvents events;
        events.open_state_change = [this](OpenState, OpenState state) {
            sync.open_state_change(state);
        };
        events.play_state_change = [this](PlayState, PlayState state) {
            sync.play_state_change(state);
            play_states.push_back(state);
        };
        events.position_change = [this](double, double, std::uint32_t, std::uint32_t) {
            sync.position_change();
            if (within_position_change)
                within_position_change();
        };
        video.set_events(events);
    }

    void open(const char* name, const std::string& anchors) {
        view.anchors = anchors;
        video.set_file_name(test_video(name));
        video.open();
        ASSERT_TRUE(wait_until([&] { return controller.video_open() && !notes.empty(); }))
            << "never opened " << name;
        ASSERT_TRUE(wait_until([&] { return !view.counters.empty(); }));
    }

    // Waits until the video stands still: no new counter text for a while.
    void settle() {
        std::size_t seen = view.counters.size();
        for (int i = 0; i < 200; ++i) {
            run_for(250);
            if (view.counters.size() == seen && !controller.playing())
                return;
            seen = view.counters.size();
        }
        FAIL() << "the video never came to rest";
    }

    void go_to_last_frame() {
        controller.go_to_last_frame();
        ASSERT_TRUE(wait_until([&] {
            return !state.seek_pending &&
                   controller.current_frame() == controller.frame_count() - 1;
        })) << "never reached the last frame";
        settle();
    }

    // Plays and waits for playback to start and stop again; the frame where it stopped.
    std::optional<std::int64_t> play_until_paused(const std::function<void()>& start) {
        const std::size_t before = play_states.size();
        start();
        const auto played_and_paused = [&] {
            bool played = false;
            for (std::size_t i = before; i < play_states.size(); ++i) {
                if (play_states[i] == PlayState::playing)
                    played = true;
                else if (played)
                    return true;
            }
            return false;
        };
        if (!wait_until(played_and_paused, 20000))
            return std::nullopt;
        settle();
        return controller.current_frame();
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
    RecordingView view;
    EventSync sync{controller, view, view};
    std::vector<PlayState> play_states;
    std::function<void()> within_position_change;
};

// short.avi has 25 frames; its one note after frame 0 is on frame 10. A replay from the last
// frame stops there (or up to a tick later), never at the end.
const char* const short_notes = "00000_0\n00010_a";
constexpr std::int64_t note_frame = 10;

void expect_stop_at_the_note(std::optional<std::int64_t> stopped) {
    ASSERT_TRUE(stopped) << "playback did not start and stop";
    EXPECT_GE(*stopped, note_frame);
    EXPECT_LE(*stopped, note_frame + 3) << "the replay ran past the note";
}

TEST_F(PlaybackOnMpv, FirstPlayAtTheLastFrameReplaysAndStopsAtTheFirstNote) {
    open("short.avi", short_notes);
    go_to_last_frame();
    expect_stop_at_the_note(play_until_paused([&] { controller.toggle_play_pause(); }));
    EXPECT_EQ(read_frame_number(video.picture()), controller.current_frame());

    // Played to the end rather than sought there.
    controller.seek_to_frame(20);
    ASSERT_TRUE(wait_until([&] { return controller.current_frame() == 20; }));
    const auto at_end = play_until_paused([&] { controller.toggle_play_pause(); });
    ASSERT_EQ(at_end, 24);
    expect_stop_at_the_note(play_until_paused([&] { controller.toggle_play_pause(); }));
}

// The worst timing: play is asked for within a tick, right before the component raises its
// play-state change, long before the restart's seek can land.
TEST_F(PlaybackOnMpv, ReplayAskedForRightBeforeATickStillStopsAtTheFirstNote) {
    open("short.avi", short_notes);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        controller.go_to_last_frame();
        const auto stopped = play_until_paused([&] {
            within_position_change = [&] {
                if (controller.current_frame() != controller.frame_count() - 1)
                    return;
                within_position_change = nullptr;
                controller.toggle_play_pause();
            };
        });
        expect_stop_at_the_note(stopped);
    }
}

// Replays at random moments between ticks.
TEST_F(PlaybackOnMpv, ReplaysAtAnyMomentStopAtTheFirstNote) {
    open("short.avi", short_notes);
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delay(0, 60);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        go_to_last_frame();
        run_for(delay(random));
        expect_stop_at_the_note(play_until_paused([&] { controller.toggle_play_pause(); }));
    }
}

// Two notes on frame 10: the stop reached by playing (at the note's frame or a tick after
// it) shows the first; Insert then reaches the second without moving the video, and the next
// Insert goes on to the note of frame 20.
TEST_F(PlaybackOnMpv, AStopAtTwoNotesShowsTheFirstAndInsertReachesTheSecond) {
    open("short.avi", "00000_0\n00010_a\n00010_b\n00020_x");
    const auto stopped = play_until_paused([&] { controller.toggle_play_pause(); });
    expect_stop_at_the_note(stopped);
    ASSERT_FALSE(view.scrolled_to.empty());
    EXPECT_EQ(view.scrolled_to.back(), "00010_a");
    const std::size_t scrolls = view.scrolled_to.size();
    controller.jump_to_next_note();
    EXPECT_FALSE(state.seek_pending);
    settle();
    EXPECT_EQ(controller.current_frame(), stopped);
    EXPECT_EQ(view.scrolled_to.size(), scrolls + 1);
    EXPECT_EQ(view.scrolled_to.back(), "00010_b");
    controller.jump_to_next_note();
    ASSERT_TRUE(wait_until([&] { return !state.seek_pending; }));
    settle();
    EXPECT_EQ(controller.current_frame(), 20);
    EXPECT_EQ(view.scrolled_to.back(), "00020_x");
}

// "frame F    of L": F and L.
std::optional<std::pair<int, int>> counter_numbers(const std::string& text) {
    static const std::regex pattern("^frame (\\d+)    of (\\d+)  ");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return std::nullopt;
    return std::make_pair(std::stoi(match[1]), std::stoi(match[2]));
}

std::optional<int> caption_frame(const std::string& caption) {
    static const std::string paused = "    Quillon  video  -  paused  at  frame  ";
    if (caption.rfind(paused, 0) != 0)
        return std::nullopt;
    return std::stoi(caption.substr(paused.size()));
}

struct DamagedVideo {
    const char* name;
    std::uint32_t opened;            // the count at opening: the pictures the file holds
    std::optional<std::int64_t> end; // the last frame really there, when it can be read
};

class DamagedVideoOnMpv : public PlaybackOnMpv, public ::testing::WithParamInterface<DamagedVideo> {
protected:
    // No caption or counter written so far shows a frame past the count it shows.
    void expect_no_frame_past_the_count() {
        for (const std::string& text : view.counters) {
            const auto numbers = counter_numbers(text);
            ASSERT_TRUE(numbers) << text;
            EXPECT_LE(numbers->first, numbers->second) << text;
        }
        for (const std::string& caption : view.player_captions) {
            const auto frame = caption_frame(caption);
            if (frame) {
                EXPECT_LT(*frame, std::int64_t(video.frame_count())) << caption;
            }
        }
    }

    // At the end: the count is the frames reached, the last frame is the one on the screen.
    void expect_count_follows_the_end() {
        const std::int64_t last = controller.current_frame();
        EXPECT_EQ(controller.frame_count(), last + 1);
        if (GetParam().end) {
            EXPECT_EQ(last, *GetParam().end);
            EXPECT_EQ(read_frame_number(video.picture()), last);
        }
        ASSERT_FALSE(view.counters.empty());
        EXPECT_EQ(counter_numbers(view.counters.back()), std::make_pair(int(last), int(last)));
    }
};

TEST_P(DamagedVideoOnMpv, PlayingToTheEndCountsTheFramesReached) {
    open(GetParam().name, "00000_0");
    EXPECT_EQ(video.frame_count(), GetParam().opened);
    controller.set_playback_rate(2.0);
    ASSERT_TRUE(play_until_paused([&] { controller.toggle_play_pause(); }));
    expect_no_frame_past_the_count();
    expect_count_follows_the_end();
    // The commands work with the count found: the first frame, then the last again.
    const std::int64_t last = controller.current_frame();
    controller.go_to_first_frame();
    ASSERT_TRUE(wait_until([&] { return !state.seek_pending && controller.current_frame() == 0; }));
    controller.go_to_last_frame();
    ASSERT_TRUE(
        wait_until([&] { return !state.seek_pending && controller.current_frame() == last; }));
    settle();
    expect_count_follows_the_end();
    expect_no_frame_past_the_count();
}

TEST_P(DamagedVideoOnMpv, StepsAndSeeksPastTheEndNeverShowAFramePastTheCount) {
    open(GetParam().name, "00000_0");
    // Toward the declared end by seeks and steps, then the last frame as declared.
    controller.seek_to_frame(15);
    ASSERT_TRUE(wait_until([&] { return !state.seek_pending; }));
    for (int step = 0; step < 12; ++step) {
        controller.step_forward_one_frame();
        ASSERT_TRUE(wait_until([&] { return !state.seek_pending; }));
        run_for(60);
    }
    controller.go_to_last_frame();
    ASSERT_TRUE(wait_until([&] { return !state.seek_pending; }));
    settle();
    expect_no_frame_past_the_count();
}

INSTANTIATE_TEST_SUITE_P(TestVideos, DamagedVideoOnMpv,
                         ::testing::Values(DamagedVideo{"declares-fewer.avi", 25, 24},
                                           DamagedVideo{"declares-more.avi", 25, 24},
                                           DamagedVideo{"cut.avi", 19, std::nullopt}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace quillon
