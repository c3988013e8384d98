#include "player/event_sync.h"

#include "player/logging.h"
#include "player/player_texts.h"
#include "player/slider_mapping.h"

namespace quillon {

EventSync::EventSync(PlaybackController& controller, PlayerView& view, NotesView& notes)
    : controller_(controller), view_(view), notes_(notes) {}

void EventSync::open_state_change(int new_state) {
    if (new_state != open_state_open) {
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
        qCWarning(player_log) << "the notes have no note 00000_0, or a note whose name sorts "
                                 "before it: the video plays without notes";
    // The first position change came before the index: work out the current note now, so
    // that the note commands start from the right note before the video has moved.
    track_current_note(controller_.current_frame());
}

void EventSync::play_state_change(int new_state) {
    PlayerState& state = controller_.state();
    const int mode = controller_.settings().notes_visibility_mode;
    if (new_state == play_state_playing) {
        view_.set_status_playing_colour(true);
        write_captions(true, 0);
        notes_.set_notes_window_visible(mode == 1);
        state.next_stop_frame = controller_.notes().find_next_stop(controller_.current_frame());
        return;
    }
    state.next_stop_frame = 0;
    view_.set_status_playing_colour(false);
    write_captions(false, controller_.current_frame());
    notes_.set_notes_window_visible(mode != 3);
}

void EventSync::position_change() {
    PlayerState& state = controller_.state();
    state.seek_pending = false;
    state.exactly_at_note = false;
    const std::int64_t frame = controller_.current_frame();
    const std::int64_t frame_count = controller_.frame_count();
    if (!state.slider_in_use)
        view_.set_position_slider(slider_position_for_frame(frame, frame_count));
    view_.set_frame_counter(frame_counter_text(frame, frame_count));
    if (controller_.playing()) {
        write_captions(true, frame);
        if (state.next_stop_frame > 0 && frame >= state.next_stop_frame &&
            controller_.settings().pause_at_each_note) {
            state.next_stop_frame = 0;
            controller_.pause();
        }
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
    PlayerState& state = controller_.state();
    const NoteIndex& notes = controller_.notes();
    const auto note = notes.find_current_note(frame);
    if (!note)
        return;
    state.exactly_at_note = note->exact;
    if (note->index == state.current_note_index)
        return;
    state.current_note_index = note->index;
    if (controller_.settings().auto_scroll_notes)
        notes_.scroll_notes_to_anchor(notes.note_anchors()[static_cast<std::size_t>(note->index)]);
}

} // namespace quillon
