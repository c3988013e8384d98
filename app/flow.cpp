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
      windows_(make_windows(video, video_widget)),
      event_sync_(controller_, *windows_.player, windows_.notes),
      key_map_(controller_, windows_.notes, *windows_.player, state_, settings_),
      key_preview_(*windows_.player, key_map_) {
    bind_video_events();
}

// The video's events stop before the parts they reach go.
Flow::~Flow() {
    video_.set_events({});
}

PlaybackHooks Flow::playback_hooks() {
    return {[this] { windows_.player->reset_focus_slider(); },
            [this] { windows_.player->park_focus(); },
            [this](int note_index) {
                event_sync_.current_note_reached(note_index);
            }};
}

// The player window makes the notes window as its child once its own controls are there;
// the notes window is kept as what it is, for the parts that need more of it than its pane.
Flow::Windows Flow::make_windows(VideoComponent& video, QWidget* video_widget) {
    NotesWindow* notes = nullptr;
    auto make_notes = [&](PlayerWindow& player_window) -> NotesPane& {
        notes = new NotesWindow(&player_window, player_window, controller_, settings_, folder_,
                                launcher_);
        return *notes;
    };
    auto player = std::make_unique<PlayerWindow>(
        video, video_widget, controller_, state_, folder_, make_notes,
        MouseInput{[this](MouseButton button) { key_map_.form_mouse_down(button); },
                   [this](MouseButton button) {
                       key_map_.picture_pressed(button);
                   }});
    return {std::move(player), *notes};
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
        report_errors([&] { windows_.player->active_moviePictureSizeChange(width, height); });
    };
    video_.set_events(std::move(events));
}

void Flow::active_movieOpenStateChange(OpenState new_state) {
    event_sync_.open_state_change(new_state);
    windows_.player->position_shown();
    if (new_state == OpenState::closed)
        windows_.player->report_open_failure();
}

void Flow::active_moviePlayStateChange(PlayState new_state) {
    event_sync_.play_state_change(new_state);
}

void Flow::active_moviePositionChange() {
    event_sync_.position_change();
    windows_.player->position_shown();
}

} // namespace quillon
