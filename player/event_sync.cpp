// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/event_sync.h"

#include "platform/tutorial_folder.h"
#include "player/logging.h"
#include "player/player_texts.h"
#include "player/slider_mapping.h"

namespace quillon {

EventSync::EventSync(PlaybackController& controller, PlayerView& view, NotesView& notes)
    : controller_(controller), view_(view), notes_(notes) {}

void EventSync::open_state_change(OpenState new_state) {
    if (new_state != OpenState::open) {
        view_.set_transport_enabled(false);
        return;
    }
    controller_.stop_and_rewind();
    view_.set_transport_enabled(true);
    // A notes document that cannot be loaded ends the handling here: the index keeps what
    // it had and the player runs without notes.
    const std::string anchors = notes_.load_notes_document();
    controller_.notes().build_note_index(anchors);
    if (controller_.notes().empty() && !anchors.empty())
        qCWarning(player_log).noquote()
            << QStringLiteral("the notes have no note %1, or a note whose name sorts before it: "
                              "the video plays without notes")
                   .arg(QLatin1StringView(start_anchor));
    // The first position change came before the index: work out the current note now, so
    // that the note commands start from the right note before the video has moved.
    track_current_note(controller_.current_frame());
}

void EventSync::play_state_change(PlayState new_state) {
    const NotesVisibilityMode mode = controller_.settings().notes_visibility_mode;
    if (new_state == PlayState::playing) {
        view_.set_status_playing_colour(true);
        write_captions(true, 0);
        notes_.set_notes_window_visible(mode == NotesVisibilityMode::stay_showing);
        controller_.plan_next_stop();
        return;
    }
    controller_.clear_next_stop();
    view_.set_status_playing_colour(false);
    // A video closed while it played (its file was cut short) stands at no frame.
    if (controller_.video_open()) {
        write_captions(false, controller_.current_frame());
    } else {
        view_.set_player_caption(player_caption_initial);
        notes_.set_notes_caption(notes_caption_initial);
    }
    notes_.set_notes_window_visible(mode != NotesVisibilityMode::stay_hidden);
}

void EventSync::position_change() {
    controller_.position_reported();
    const std::int64_t frame = controller_.current_frame();
    const std::int64_t frame_count = controller_.frame_count();
    if (!controller_.state().slider_in_use)
        view_.set_position_slider(slider_position_for_frame(frame, frame_count));
    view_.set_frame_counter(frame_counter_text(frame, frame_count));
    if (controller_.playing()) {
        write_captions(true, frame);
        controller_.pause_at_next_stop(frame);
    } else {
        write_captions(false, frame);
    }
    track_current_note(frame);
}

void EventSync::write_captions(bool playing, std::int64_t frame) {
    if (playing) {
        view_.set_player_caption(player_caption_playing());
        notes_.set_notes_caption(notes_caption_playing());
    } else {
        view_.set_player_caption(player_caption_paused(frame));
        notes_.set_notes_caption(notes_caption_paused(frame));
    }
}

void EventSync::track_current_note(std::int64_t frame) {
    if (const std::optional<int> new_note = controller_.follow_current_note(frame))
        current_note_reached(*new_note);
}

void EventSync::current_note_reached(int note_index) {
    if (controller_.settings().auto_scroll_notes)
        notes_.scroll_notes_to_anchor(
            controller_.notes().note_anchors()[static_cast<std::size_t>(note_index)]);
}

} // namespace quillon
