// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video component as the player sees it: open, play, pause, stop, seek to a frame,
// frame count, current frame, rate, the size of the picture, and the events raised from a
// 50 ms tick on the user-interface thread (position change, then open-state change, then
// play-state change, then picture-size change).

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace quillon {

// The states of the video component, numbered as the hosted player control numbers them.

// Open states; only "open" matters to the player.
enum class OpenState { closed = 0, opening = 5, open = 6 };

// Play states; only "playing" matters to the player.
enum class PlayState { stopped = 0, paused = 1, playing = 2 };

// The state's name and number, e.g. "open (6)", for logs and test messages.
std::ostream& operator<<(std::ostream& out, OpenState state);
std::ostream& operator<<(std::ostream& out, PlayState state);

struct VideoEvents {
    std::function<void(OpenState old_state, OpenState new_state)> open_state_change;
    std::function<void(PlayState old_state, PlayState new_state)> play_state_change;
    std::function<void(double old_seconds, double new_seconds, std::uint32_t old_frame,
                       std::uint32_t new_frame)>
        position_change;
    // The open video's picture has a new size in pixels; 0 by 0 when no picture is known
    // (nothing open).
    std::function<void(int width, int height)> picture_size_change;
};

class VideoComponent {
public:
    virtual ~VideoComponent() = default;

    virtual OpenState open_state() const = 0;
    virtual PlayState play_state() const = 0;

    virtual void set_file_name(const std::string& path) = 0;
    virtual std::string file_name() const = 0;
    // Starts opening file_name() and returns at once; the outcome arrives as open-state changes.
    virtual void open() = 0;
    // Why the latest open ended closed, as a sentence for the user (UTF-8); empty when it
    // did not, or when there is nothing to say (a missing video).
    virtual std::string open_failure() const { return {}; }

    // Only while open. From the last frame (or the end) it starts again at frame 0, and the
    // play-state change comes no earlier than the position change of frame 0.
    virtual void play() = 0;
    virtual void pause() = 0; // only while open and playing
    virtual void stop() = 0;  // only while open: not playing, position 0
    // Does nothing when the frame count is 0 or the frame is past the frame count.
    virtual void seek_to_frame(std::uint32_t frame) = 0;

    // The count in the video's header, until playing or seeking proves it wrong: then the
    // frames really reached (one past a frame reported beyond it, or the frame at which the
    // video ended). Never below current_frame() + 1 while open.
    virtual std::uint32_t frame_count() const = 0;
    // The frame computed at the last position change (halves to even); 0 after an open-state
    // change.
    virtual std::uint32_t current_frame() const = 0;
    // The last frame at or before frame that holds a picture: a recorder that dropped
    // pictures leaves numbers without one (AVI keeps its slot numbers). frame itself when it
    // holds one, or when no picture lies before it.
    virtual std::uint32_t picture_at_or_before(std::uint32_t frame) const { return frame; }

    virtual double rate() const = 0;
    virtual void set_rate(double rate) = 0;

    void set_events(VideoEvents events) { events_ = std::move(events); }

protected:
    const VideoEvents& events() const { return events_; }

private:
    VideoEvents events_;
};

// Frame shown at a position: frame_count x position / duration, rounded half to even.
std::uint32_t frame_at_position(std::uint32_t frame_count, double position_seconds,
                                double duration_seconds);

} // namespace quillon
