// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the windows and the note index in step with the video: the handlers of the video
// component's open-state, play-state and position events. The windows are reached through
// PlayerView and NotesView, so the rules run without a display.

#include "player/notes_pane.h"
#include "player/playback_controller.h"

#include <string>

namespace quillon {

class PlayerView {
public:
    virtual ~PlayerView() = default;
    virtual void set_player_caption(const std::string& caption) = 0;
    virtual void set_frame_counter(const std::string& text) = 0;
    // Yellow while playing, the button-face colour otherwise.
    virtual void set_status_playing_colour(bool playing) = 0;
    virtual void set_transport_enabled(bool enabled) = 0;
    virtual void set_position_slider(int position) = 0;
};

class EventSync {
public:
    EventSync(PlaybackController& controller, PlayerView& view, NotesView& notes);
    EventSync(const EventSync&) = delete;
    EventSync& operator=(const EventSync&) = delete;

    void open_state_change(OpenState new_state);
    void play_state_change(PlayState new_state);
    void position_change();
    // A note became the current one without the video moving (a note command reached
    // another note of the frame shown): the notes scroll to it, as auto scroll says.
    void current_note_reached(int note_index);

private:
    void write_captions(bool playing, std::int64_t frame);
    void track_current_note(std::int64_t frame);

    PlaybackController& controller_;
    PlayerView& view_;
    NotesView& notes_;
};

} // namespace quillon
