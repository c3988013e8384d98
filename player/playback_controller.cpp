// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/playback_controller.h"

#include <optional>
#include <utility>

namespace quillon {

// Frame steps and note jumps are worked out here as target frames and then go through
// seek_to_frame, which clamps them and raises the pending flag in the shared PlayerState. While
// that flag is up, further steps and jumps are dropped, because the current frame they would count
// from is about to change. position_reported lowers it again, and follow_current_note then brings
// the current note into line with the frame. The stop planned for playback is kept in the same
// state and checked against the frames handed to pause_at_next_stop.
PlaybackController::PlaybackController(VideoComponent& video, NoteIndex& notes, PlayerState& state,
                                       PlayerSettings& settings, PlaybackHooks hooks)
    : video_(video), notes_(notes), state_(state), settings_(settings), hooks_(std::move(hooks)) {}

bool PlaybackController::video_open() const {
    return video_.open_state() == OpenState::open;
}

bool PlaybackController::playing() const {
    return video_.play_state() == PlayState::playing;
}

// Does not look at seek_pending itself, so a direct call can replace a seek still under way; step
// and jump do their own check.
void PlaybackController::seek_to_frame(std::int64_t frame) {
    const std::int64_t n = frame_count();
    // Negative frames (a link may carry one) and videos without frame positions: no seek.
    if (frame < 0 || n <= 0)
        return;
    const std::int64_t current = current_frame();
    if (frame == current)
        return;
    // With 100 frames, a request for 250 becomes 99.
    if (frame > n - 1)
        frame = n - 1;
    // Clamped onto the frame already shown: a seek would never report back, and the
    // pending flag would hold every step command until something else moved the video.
    if (frame == current)
        return;
    // Raised before the video is asked, so that a position report arriving during the call would
    // clear it and not be overwritten afterwards.
    state_.seek_pending = true;
    video_.seek_to_frame(static_cast<std::uint32_t>(frame));
}

void PlaybackController::toggle_play_pause() {
    if (playing())
        video_.pause();
    else
        video_.play();
}

// While playing, the command only stops and rewinds. Otherwise it alternates between the ends:
// from frame 40 it goes to 0, from 0 to the last frame. With no frames the target is -1, which
// seek_to_frame ignores.
void PlaybackController::reset_position() {
    if (playing())
        stop_and_rewind();
    else if (current_frame() != 0)
        seek_to_frame(0);
    else
        seek_to_frame(frame_count() - 1);
}

// The target is a callable, so it is worked out only after the checks have passed.
template <typename Target> void PlaybackController::step(StepKind kind, Target target) {
    if (!video_open() || frame_count() <= 0)
        return;
    // During playback the command is used up by pausing or rewinding; no step follows until it is
    // given again.
    if (playing()) {
        if (kind == StepKind::first_or_last)
            stop_and_rewind();
        else
            video_.pause();
        return;
    }
    if (state_.seek_pending)
        return;
    hooks_.reset_focus_slider();
    const std::int64_t frame = target();
    if (frame != no_target)
        seek_to_frame(frame);
}

// From frame 12, five back asks for the picture at or before 7; from frame 3 the subtraction would
// go below zero, so it asks for 0.
std::int64_t PlaybackController::step_back_target(std::int64_t frames) const {
    const std::int64_t f = current_frame();
    if (f <= 0)
        return no_target;
    // Numbers without a picture (slots of dropped frames) would show the picture already
    // shown: the step goes on to the picture before them.
    return video_.picture_at_or_before(static_cast<std::uint32_t>(f >= frames ? f - frames : 0));
}

std::int64_t PlaybackController::step_forward_target(std::int64_t frames) const {
    const std::int64_t f = current_frame();
    const std::int64_t last = frame_count() - 1;
    if (f >= last)
        return no_target;
    // A step that would overshoot is shortened: at frame 97 of 100, five forward gives 99.
    return f + frames <= last ? f + frames : last;
}

void PlaybackController::step_back_one_frame() {
    step(StepKind::frame_step, [this] { return step_back_target(1); });
}

void PlaybackController::step_forward_one_frame() {
    step(StepKind::frame_step, [this] { return step_forward_target(1); });
}

void PlaybackController::step_back_five_frames() {
    step(StepKind::frame_step, [this] { return step_back_target(5); });
}

void PlaybackController::step_forward_five_frames() {
    step(StepKind::frame_step, [this] { return step_forward_target(5); });
}

void PlaybackController::step_back_twenty_frames() {
    step(StepKind::frame_step, [this] { return step_back_target(20); });
}

void PlaybackController::step_forward_twenty_frames() {
    step(StepKind::frame_step, [this] { return step_forward_target(20); });
}

void PlaybackController::go_to_first_frame() {
    step(StepKind::first_or_last,
         [this] { return current_frame() > 0 ? std::int64_t(0) : no_target; });
}

void PlaybackController::go_to_last_frame() {
    step(StepKind::first_or_last, [this] {
        const std::int64_t last = frame_count() - 1;
        return current_frame() < last ? last : no_target;
    });
}

// Another note on the frame reached is a step of its own: the notes go to it, the video
// stays where it is.
template <typename NoteOnFrame, typename Target>
void PlaybackController::jump(NoteOnFrame note_on_frame, Target target) {
    if (!video_open())
        return;
    // Unlike step, a jump pauses and still carries on to the note.
    if (playing())
        video_.pause();
    if (!state_.seek_pending && frame_count() > 0) {
        // Notes sharing the frame come first; without this a seek to the same frame would be
        // dropped and they could not be reached.
        if (const std::optional<int> note = note_on_frame()) {
            reach_note_on_frame(*note);
        } else if (const std::optional<std::int64_t> frame = target()) {
            seek_to_frame(*frame);
        }
    }
    // Runs even when there was no note to go to or a seek was pending.
    hooks_.park_focus();
}

void PlaybackController::reach_note_on_frame(int note_index) {
    state_.current_note_index = note_index;
    hooks_.current_note_reached(note_index);
}

void PlaybackController::jump_to_next_note() {
    jump([this] { return notes_.next_note_on_frame(current_frame(), state_.current_note_index); },
         [this] {
             return notes_.next_note_target(current_frame(), frame_count(),
                                            state_.current_note_index);
         });
}

void PlaybackController::jump_to_previous_note() {
    jump(
        [this] {
            return notes_.previous_note_on_frame(current_frame(), state_.current_note_index);
        },
        [this] {
            return notes_.previous_note_target(current_frame(), frame_count(),
                                               state_.current_note_index, state_.exactly_at_note);
        });
}

void PlaybackController::rebuild_note_index(std::string_view anchor_list) {
    notes_.build_note_index(anchor_list);
    const std::int64_t frame = current_frame();
    const auto note = notes_.find_current_note(frame);
    // Without a note at or before the frame, index 0 stands in and exactly_at_note is false.
    state_.current_note_index = note ? note->index : 0;
    state_.exactly_at_note = note && note->exact;
    // The old stop was taken from the replaced list, so it must be found again.
    if (playing())
        state_.next_stop_frame = notes_.find_next_stop(frame);
}

// Must run before follow_current_note for the same report, or it would wipe the exactly_at_note
// just set.
void PlaybackController::position_reported() {
    state_.seek_pending = false;
    state_.exactly_at_note = false;
}

std::optional<int> PlaybackController::follow_current_note(std::int64_t frame) {
    const auto note = notes_.find_current_note(frame);
    if (!note)
        return std::nullopt;
    state_.exactly_at_note = note->exact;
    // If notes 3 and 4 share a frame and a jump made 4 current, the lookup still finds 3; 4 is
    // kept, so the jump is not undone by the next report.
    if (note->index == state_.current_note_index ||
        notes_.same_note_frame(note->index, state_.current_note_index))
        return std::nullopt;
    state_.current_note_index = note->index;
    return note->index;
}

void PlaybackController::plan_next_stop() {
    state_.next_stop_frame = notes_.find_next_stop(current_frame());
}

void PlaybackController::clear_next_stop() {
    state_.next_stop_frame = 0;
}

void PlaybackController::pause_at_next_stop(std::int64_t frame) {
    // Compares with >= because reports can skip frames: with the stop at 120 and reports at 118
    // and 123, it pauses at 123. Zero means no stop.
    if (state_.next_stop_frame > 0 && frame >= state_.next_stop_frame &&
        settings_.pause_at_each_note) {
        // Cleared first, so that further reports past this frame do not pause again.
        state_.next_stop_frame = 0;
        pause();
    }
}

void PlaybackController::set_playback_rate(double rate) {
    // Kept in the settings as well as passed on, so both hold the same rate; the value is not
    // range-checked here.
    settings_.playback_rate = rate;
    video_.set_rate(rate);
}

} // namespace quillon
