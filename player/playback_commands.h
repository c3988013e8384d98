// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playback commands as the rest of the program sees them: the notes' links and options
// menu reach playback only through PlaybackCommands, the keys through TransportCommands.
// The playback controller implements both.

#include <cstdint>
#include <string_view>

namespace quillon {

class PlaybackCommands {
public:
    virtual ~PlaybackCommands() = default;

    virtual void seek_to_frame(std::int64_t frame) = 0;
    virtual void play() = 0;
    // Pauses a playing video, otherwise nothing.
    virtual void pause() = 0;
    virtual void set_playback_rate(double rate) = 0;
    // Replaces the note index with a new anchor-name list (the notes document was loaded
    // anew) and works out the current note, and the next stop while playing, from it.
    virtual void rebuild_note_index(std::string_view anchor_list) = 0;
};

// What the keys, the wheel and the transport buttons ask of playback.
class TransportCommands : public PlaybackCommands {
public:
    virtual bool video_open() const = 0;
    virtual void toggle_play_pause() = 0;

    virtual void step_back_one_frame() = 0;
    virtual void step_forward_one_frame() = 0;
    virtual void step_back_five_frames() = 0;
    virtual void step_forward_five_frames() = 0;
    virtual void step_back_twenty_frames() = 0;
    virtual void step_forward_twenty_frames() = 0;
    virtual void go_to_first_frame() = 0;
    virtual void go_to_last_frame() = 0;

    virtual void jump_to_next_note() = 0;
    virtual void jump_to_previous_note() = 0;
};

} // namespace quillon
