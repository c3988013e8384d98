// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/seek_tracker.h"

namespace quillon {

std::uint64_t SeekTracker::start(std::optional<std::uint32_t> target, bool first_frame_pending) {
    state_ = State::sent;
    target_ = target;
    frames_to_skip_ = first_frame_pending ? 1 : 0;
    ticks_ = 0;
    ticks_at_restart_ = 0;
    unmoved_ticks_ = 0;
    return ++seeks_;
}

void SeekTracker::reset() {
    state_ = State::idle;
    target_.reset();
    restart_settle_ticks_.reset();
}

void SeekTracker::command_replied(std::uint64_t seek, bool accepted) {
    if (seek != seeks_ || state_ != State::sent)
        return;
    state_ = accepted ? State::accepted : State::released;
}

void SeekTracker::playback_restarted() {
    if (state_ == State::accepted) {
        state_ = State::finished;
        ticks_at_restart_ = ticks_;
    } else if (state_ == State::accepted_drawn) {
        // The seek's frame was drawn just before mpv said it was done.
        state_ = State::arrived;
    }
}

void SeekTracker::frame_drawn() {
    // The file's first frame, drawn only after a seek was asked for, is not the seek's frame
    // (should mpv have dropped it for the seek's, the seek is let go a little later).
    if (frames_to_skip_ > 0) {
        --frames_to_skip_;
        return;
    }
    switch (state_) {
    case State::accepted:
        state_ = State::accepted_drawn;
        break;
    case State::finished:
        state_ = State::arrived;
        break;
    case State::finished_placed:
        state_ = State::position_known;
        break;
    default:
        break;
    }
}

// Before mpv says a seek is done, its positions are the target's; after, the frame's.
void SeekTracker::position_changed(bool known) {
    switch (state_) {
    case State::finished:
    case State::finished_placed:
        state_ = known ? State::finished_placed : State::finished;
        break;
    case State::arrived:
    case State::position_asked:
        if (known)
            state_ = State::position_known;
        break;
    default:
        break;
    }
}

bool SeekTracker::position_read(std::uint64_t seek, bool known) {
    if (seek != seeks_ || state_ != State::position_asked)
        return false;
    // Without an answer the position is reported once mpv reports one.
    state_ = known ? State::position_known : State::released_done;
    return known;
}

SeekTracker::Next SeekTracker::next_step() {
    switch (state_) {
    case State::arrived:
        state_ = State::position_asked;
        return Next::ask_position;
    case State::position_known:
        // Reported now; should the report not go out, a later tick reports it.
        state_ = State::released_done;
        return Next::report;
    default:
        return Next::nothing;
    }
}

void SeekTracker::tick() {
    if (!in_flight())
        return;
    ++ticks_;
    // The grace counts from mpv's word that the seek is done: a slow seek (far into a long
    // group of pictures) must still wait for its frame.
    const bool done = state_ == State::finished || state_ == State::finished_placed;
    if ((done && ticks_ - ticks_at_restart_ > restart_grace_ticks) || ticks_ > seek_timeout_ticks)
        release();
}

void SeekTracker::release() {
    const bool done = state_ == State::finished || state_ == State::finished_placed;
    state_ = done ? State::released_done : State::released;
}

void SeekTracker::reported() {
    state_ = State::idle;
    target_.reset();
    restart_settle_ticks_.reset();
}

bool SeekTracker::holds_position() const {
    switch (state_) {
    case State::sent:
    case State::accepted:
    case State::accepted_drawn:
    case State::finished:
    case State::finished_placed:
    case State::position_asked:
        return true;
    default:
        return false;
    }
}

bool SeekTracker::in_flight() const {
    return holds_position() && state_ != State::position_asked;
}

bool SeekTracker::landed_in_place() {
    return state_ == State::released_done && ++unmoved_ticks_ > landed_in_place_ticks;
}

bool SeekTracker::holds_play_state() {
    if (!restart_settle_ticks_)
        return false;
    if (in_flight())
        return true; // bounded by tick()
    // The seek is done; its position comes at this tick or soon after. A restart that does
    // not move the position (a video of one frame) lets the change go after a grace time.
    if (++*restart_settle_ticks_ <= restart_grace_ticks)
        return true;
    restart_settle_ticks_.reset();
    return false;
}

} // namespace quillon
