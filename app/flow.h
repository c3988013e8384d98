// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the player's parts are built and connected, each after the parts it
// needs: the note index, state and settings; the playback controller; the player window,
// which makes the notes window inside it (with its options menu); the synchronisation rules,
// the key map and the key preview. Every part gets what it needs when it is built; what
// reaches a part built later (a step command resetting the window's focus slider, a press on
// the picture reaching the key map, the video's events) goes through the callbacks bound
// here. The program body builds one Flow; tests that need the whole player build the same.

#include "notes/notes_window.h"
#include "notes/options_menu.h"
#include "platform/tutorial_folder.h"
#include "player/event_sync.h"
#include "player/key_map.h"
#include "player/key_preview.h"
#include "player/note_index.h"
#include "player/playback_controller.h"
#include "player/player_state.h"
#include "player/player_window.h"

#include <QString>
#include <memory>

class QWidget;

namespace quillon {

class Launcher;
class VideoComponent;

class Flow {
public:
    // The video component and the widget that shows its picture (the same object for the
    // real component); the player window takes the widget as its child. The launcher is the
    // program's way out of its confinement (null: not confined), for the parts that reach
    // outside.
    Flow(VideoComponent& video, QWidget* video_widget, const QString& tutorial_folder,
         Launcher* launcher);
    ~Flow();
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    PlayerWindow& player_window() { return *windows_.player; }
    NotesWindow& notes_window() { return windows_.notes; }
    OptionsMenu& options_menu() { return windows_.notes.options_menu(); }
    PlaybackController& controller() { return controller_; }
    PlayerState& state() { return state_; }
    PlayerSettings& settings() { return settings_; }
    NoteIndex& note_index() { return note_index_; }
    KeyMap& key_map() { return key_map_; }

private:
    // The player window, a top-level window that owns its children, and the notes window it
    // made as one of them (its options menu inside it).
    struct Windows {
        std::unique_ptr<PlayerWindow> player;
        NotesWindow& notes;
    };

    PlaybackHooks playback_hooks();
    Windows make_windows(VideoComponent& video, QWidget* video_widget);
    void bind_video_events();
    // The handlers of the video component's events: the synchronisation rules, then what the
    // player window itself does with the event.
    void active_movieOpenStateChange(OpenState new_state);
    void active_moviePlayStateChange(PlayState new_state);
    void active_moviePositionChange();

    VideoComponent& video_;
    const TutorialFolder folder_;
    Launcher* const launcher_;
    NoteIndex note_index_;
    PlayerState state_;
    PlayerSettings settings_;
    PlaybackController controller_;
    const Windows windows_;
    EventSync event_sync_;
    KeyMap key_map_;
    KeyPreview key_preview_;
};

} // namespace quillon
