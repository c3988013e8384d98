// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the user's transport and navigation commands into operations on the video
// component. All navigation is in frames; a command that does not apply at the moment
// (nothing open, a seek still pending, already at the first or last frame) does nothing.

#include "platform/video_component.h"
#include "player/note_index.h"
#include "player/playback_commands.h"
#include "player/player_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace quillon {

// What the commands tell the parts around playback, bound by whoever builds them (the player
// window and the synchronisation rules are built after the controller); a hook left out does
// nothing.
struct PlaybackHooks {
    static void nothing() {}
    static void no_note(int) {}

    // Puts the player window's hidden focus slider back to the middle of its range.
    std::function<void()> reset_focus_slider = nothing;
    // Gives the hidden focus slider the keyboard focus if it is showing.
    std::function<void()> park_focus = nothing;
    // A note command made another note on the frame shown the current one (no position
    // change follows, since the video does not move).
    std::function<void(int note_index)> current_note_reached = no_note;
};

class PlaybackController : public TransportCommands {
public:
    PlaybackController(VideoComponent& video, NoteIndex& notes, PlayerState& state,
                       PlayerSettings& settings, PlaybackHooks hooks = {});

    bool video_open() const override;
    bool playing() const;
    std::int64_t current_frame() const { return video_.current_frame(); }
    std::int64_t frame_count() const { return video_.frame_count(); }

    void seek_to_frame(std::int64_t frame) override;
    void play() override { video_.play(); }
    void pause() override { video_.pause(); }
    void toggle_play_pause() override;
    void stop_and_rewind() { video_.stop(); }
    void reset_position();

    void step_back_one_frame() override;
    void step_forward_one_frame() override;
    void step_back_five_frames() override;
    void step_forward_five_frames() override;
    void step_back_twenty_frames() override;
    void step_forward_twenty_frames() override;
    void go_to_first_frame() override;
    void go_to_last_frame() override;

    void jump_to_next_note() override;
    void jump_to_previous_note() override;

    void set_playback_rate(double rate) override;

    void rebuild_note_index(std::string_view anchor_list) override;

    // What the video's events tell the controller, in the order a position change needs.
    // A position change reports where the video is: a pending seek has settled, and the
    // frame is not known to be a note's until follow_current_note has looked.
    void position_reported();
    // Makes the note of the frame (the first of the last noted frame at or before it) the
    // current one, unless another note of that frame already is (nothing changes when the
    // index has none); the new note's index when the current note changed.
    std::optional<int> follow_current_note(std::int64_t frame);
    // Playing started: the stop ahead is the first note more than 5 frames on. Playing
    // ended: no stop ahead.
    void plan_next_stop();
    void clear_next_stop();
    // Pauses once playback reaches the stop ahead, if pausing at each note is on.
    void pause_at_next_stop(std::int64_t frame);

    VideoComponent& video() { return video_; }
    NoteIndex& notes() { return notes_; }
    const PlayerState& state() const { return state_; }
    PlayerSettings& settings() { return settings_; }

private:
    enum class StepKind { frame_step, first_or_last };
    template <typename Target> void step(StepKind kind, Target target);
    template <typename NoteOnFrame, typename Target>
    void jump(NoteOnFrame note_on_frame, Target target);
    void reach_note_on_frame(int note_index);
    std::int64_t step_back_target(std::int64_t frames) const;
    std::int64_t step_forward_target(std::int64_t frames) const;

    VideoComponent& video_;
    NoteIndex& notes_;
    PlayerState& state_;
    PlayerSettings& settings_;
    const PlaybackHooks hooks_;
};

// No seek is made for this target.
constexpr std::int64_t no_target = -1;

} // namespace quillon
