// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/flow.h"

#include "platform/messages.h"
#include "platform/video_component.h"

namespace quillon {

// The parts are built in the order of the members; the callbacks bound here reach parts built
// after the one that calls them, and run only once the Flow is whole (from the event loop).
Flow::Flow(VideoComponent& video, QWidget* video_widget, const QString& tutorial_folder,
           Launcher* launcher)
    : video_(video), folder_(tutorial_folder), launcher_(launcher),
      controller_(video, note_index_, state_, settings_, playback_hooks()),
      player_window_(std::make_unique<PlayerWindow>(
          video, video_widget, controller_, state_, folder_, notes_pane_maker(),
          MouseInput{[this](MouseButton button) { key_map_.form_mouse_down(button); },
                     [this](MouseButton button) {
                         key_map_.picture_pressed(button);
                     }})),
      notes_window_(static_cast<NotesWindow&>(player_window_->notes_pane())),
      event_sync_(controller_, *player_window_, notes_window_),
      key_map_(controller_, notes_window_, *player_window_, state_, settings_),
      key_preview_(*player_window_, key_map_) {
    bind_video_events();
}

// The video's events stop before the parts they reach go.
Flow::~Flow() {
    video_.set_events({});
}

PlaybackHooks Flow::playback_hooks() {
    return {[this] { player_window_->reset_focus_slider(); },
            [this] { player_window_->park_focus(); },
            [this](int note_index) {
                event_sync_.current_note_reached(note_index);
            }};
}

// The player window makes the notes window as its child once its own controls are there.
NotesPaneMaker Flow::notes_pane_maker() {
    return [this](PlayerWindow& player_window) -> NotesPane& {
        return *new NotesWindow(&player_window, player_window, controller_, settings_, folder_,
                                launcher_);
    };
}

void Flow::bind_video_events() {
    VideoEvents events;
    events.open_state_change = [this](OpenState, OpenState new_state) {
        report_errors([&] { active_movieOpenStateChange(new_state); });
    };
    events.play_state_change = [this](PlayState, PlayState new_state) {
        report_errors([&] { active_moviePlayStateChange(new_state); });
    };
    events.position_change = [this](double, double, std::uint32_t, std::uint32_t) {
        report_errors([&] { active_moviePositionChange(); });
    };
    events.picture_size_change = [this](int width, int height) {
        report_errors([&] { player_window_->active_moviePictureSizeChange(width, height); });
    };
    video_.set_events(std::move(events));
}

void Flow::active_movieOpenStateChange(OpenState new_state) {
    event_sync_.open_state_change(new_state);
    player_window_->position_shown();
    if (new_state == OpenState::closed)
        player_window_->report_open_failure();
}

void Flow::active_moviePlayStateChange(PlayState new_state) {
    event_sync_.play_state_change(new_state);
}

void Flow::active_moviePositionChange() {
    event_sync_.position_change();
    player_window_->position_shown();
}

} // namespace quillon
