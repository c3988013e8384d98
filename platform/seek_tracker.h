// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exact seek from the request to the report of its frame. While mpv works on a seek it
// reports the target as the position, not the frame on the screen, so the position is held
// back until the seek's frame has been drawn after mpv said the seek was done; then it is
// reported with a position that mpv gave after that word, or one asked for. A seek that brings
// no frame is let go after a grace time, one that never ends after a longer one. Knows nothing
// of libmpv or widgets: the component feeds it what mpv says and asks it what to do.

#include <cstdint>
#include <optional>

namespace quillon {

class SeekTracker {
public:
    enum class State {
        idle,            // no seek waiting for its report
        sent,            // asked of mpv, no answer yet
        accepted,        // mpv took it on; no new frame since
        accepted_drawn,  // taken on, and a new frame drawn before mpv said it was done
        finished,        // mpv said it is done; its frame not drawn yet
        finished_placed, // done, a position reported since; its frame not drawn yet
        arrived,         // its frame drawn after mpv was done; no position since
        position_asked,  // its frame is here; the position has been asked of mpv
        position_known,  // its frame is here, and a position from after it: report it
        released,        // let go before mpv said it was done (refused, or too long)
        released_done,   // let go after mpv said it was done
    };
    enum class Next { nothing, ask_position, report };

    // A finished seek that brought no new frame is let go after this many ticks; any seek
    // after the longer limit, which leaves a loaded machine time to decode from a distant key
    // frame (hundreds of frames in a screen recording).
    static constexpr int restart_grace_ticks = 10;
    static constexpr int seek_timeout_ticks = 120;
    // Ticks after a seek let go once done before its position is reported although it did
    // not move.
    static constexpr int landed_in_place_ticks = 3;

    // A new seek to target (none: not a frame of the video's count); it replaces any seek
    // before it. first_frame_pending: no frame of the file has been drawn yet, so the next new
    // frame is the file's first, not the seek's. Returns the seek's number for its replies.
    std::uint64_t start(std::optional<std::uint32_t> target, bool first_frame_pending);
    // The seek goes back to the start for a play from the end: the play-state change waits
    // for its position (holds_play_state).
    void mark_restart_from_end() { restart_settle_ticks_ = 0; }
    // Forgets the seek (another file opens); seek numbers go on counting.
    void reset();

    // What mpv says.
    void command_replied(std::uint64_t seek, bool accepted);
    void playback_restarted();
    // A new frame drawn (not the last one drawn again).
    void frame_drawn();
    // A position reported by mpv; known: mpv has a position at all.
    void position_changed(bool known);
    // The answer to ask_position; true when it is this seek's and carries the position.
    bool position_read(std::uint64_t seek, bool known);

    // After mpv's events or a drawn frame: what the component does about the seek's frame.
    Next next_step();
    // One tick of the component's timer: lets go a seek that waited too long.
    void tick();
    // A position change has been raised: nothing is left to report.
    void reported();

    // Whether position changes wait for the seek.
    bool holds_position() const;
    // Whether mpv still works on the seek (ticks are needed), or its report is due.
    bool in_flight() const;
    bool unreported() const { return state_ != State::idle; }
    // Called when the position did not move: true once a seek let go after mpv was done has
    // stood in place long enough to be reported where it is.
    bool landed_in_place();
    // Whether a play from the end waits for the restart's position; bounded by ticks.
    bool holds_play_state();

    std::optional<std::uint32_t> target() const { return target_; }
    std::uint64_t current_seek() const { return seeks_; }
    State state() const { return state_; }

private:
    void release();

    State state_ = State::idle;
    std::uint64_t seeks_ = 0;
    std::optional<std::uint32_t> target_;
    // The file's first frame still to come, not the seek's (0 or 1).
    int frames_to_skip_ = 0;
    int ticks_ = 0;
    int ticks_at_restart_ = 0;
    int unmoved_ticks_ = 0;
    // Ticks since the restart's seek was done, while a play from the end waits for it.
    std::optional<int> restart_settle_ticks_;
};

} // namespace quillon
