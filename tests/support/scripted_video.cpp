// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_video.h"

namespace quillon::testing {

// Plays the part of a video component for tests: commands and script calls change the stored state
// at once, while the matching events wait for tick(). State changes pass through two helpers that
// ignore a repeated state and keep one pending old/new pair each. The position has two copies:
// position_frame_ moves at once, and current_frame_ follows at a tick while the video is open.
void ScriptedVideo::change_play_state(PlayState state) {
    if (state == play_state_)
        return;
    // Changes between two ticks merge into one event that keeps the first old state: stopped to
    // playing to paused is raised as stopped to paused.
    const PlayState old_state = pending_play_change_ ? pending_play_change_->first : play_state_;
    play_state_ = state;
    pending_play_change_ = std::make_pair(old_state, state);
}

void ScriptedVideo::change_open_state(OpenState state) {
    if (state == open_state_)
        return;
    const OpenState old_state = pending_open_change_ ? pending_open_change_->first : open_state_;
    open_state_ = state;
    pending_open_change_ = std::make_pair(old_state, state);
}

void ScriptedVideo::script_open(std::uint32_t frame_count) {
    frame_count_ = frame_count;
    position_frame_ = 0;
    // Forgetting the last report makes the next tick report the position even when it is the same
    // frame as before.
    last_reported_frame_.reset();
    change_open_state(OpenState::open);
    change_play_state(PlayState::stopped);
}

void ScriptedVideo::script_position(std::uint32_t frame) {
    position_frame_ = frame;
}

void ScriptedVideo::script_play_state(PlayState state) {
    change_play_state(state);
}

void ScriptedVideo::script_open_state(OpenState state) {
    change_open_state(state);
    if (state != OpenState::open) {
        frame_count_ = 0;
        change_play_state(PlayState::stopped);
    }
}

void ScriptedVideo::tick() {
    if (open_state_ == OpenState::open &&
        (!last_reported_frame_ || *last_reported_frame_ != position_frame_)) {
        const std::uint32_t old_frame = current_frame_;
        current_frame_ = position_frame_;
        last_reported_frame_ = position_frame_;
        if (events().position_change)
            events().position_change(old_frame / 10.0, current_frame_ / 10.0, old_frame,
                                     current_frame_);
    }
    // The pending pair is copied and cleared before the handler runs, so a state change made
    // inside the handler is kept. If this handler calls play(), the play change is still raised in
    // this tick, as that pair is read later.
    if (auto change = pending_open_change_) {
        pending_open_change_.reset();
        current_frame_ = 0;
        if (events().open_state_change)
            events().open_state_change(change->first, change->second);
    }
    if (auto change = pending_play_change_) {
        pending_play_change_.reset();
        if (events().play_state_change)
            events().play_state_change(change->first, change->second);
    }
    if (auto size = pending_picture_size_) {
        pending_picture_size_.reset();
        if (events().picture_size_change)
            events().picture_size_change(size->first, size->second);
    }
}

void ScriptedVideo::open() {
    if (file_name_.empty())
        return;
    opened_files.push_back(file_name_);
    if (play_state_ == PlayState::playing)
        change_play_state(PlayState::stopped);
    // Without a scripted outcome opening fails, and if the state was already closed no open-state
    // event follows.
    if (open_outcome_)
        script_open(*open_outcome_);
    else
        change_open_state(OpenState::closed);
}

void ScriptedVideo::play() {
    // Counted before the state check, so requests made with nothing open are recorded too.
    ++plays;
    if (open_state_ != OpenState::open)
        return;
    // From the last frame the real component starts again at frame 0.
    if (frame_count_ > 0 && position_frame_ + 1 >= frame_count_)
        position_frame_ = 0;
    change_play_state(PlayState::playing);
}

void ScriptedVideo::pause() {
    ++pauses;
    if (open_state_ == OpenState::open && play_state_ == PlayState::playing)
        change_play_state(PlayState::paused);
}

void ScriptedVideo::stop() {
    ++stops;
    if (open_state_ != OpenState::open)
        return;
    change_play_state(PlayState::stopped);
    position_frame_ = 0;
}

void ScriptedVideo::seek_to_frame(std::uint32_t frame) {
    if (frame_count_ == 0 || frame > frame_count_)
        return;
    seeks.push_back(frame);
    position_frame_ = frame;
}

void ScriptedVideo::set_rate(double rate) {
    rate_ = rate;
    rates.push_back(rate);
}

} // namespace quillon::testing
