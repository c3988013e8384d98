// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the player's parts are built and connected: the playback controller
// with its note index, state and settings, the player window, the notes window inside it,
// the options menu, the synchronisation rules, the key map and the key preview. The program
// body builds one Flow; tests that need the whole player build the same.

#include "notes/notes_unit.h"
#include "notes/options_menu.h"
#include "player/event_sync.h"
#include "player/key_map.h"
#include "player/key_preview.h"
#include "player/movie_unit.h"
#include "player/note_index.h"
#include "player/playback_controller.h"
#include "player/player_state.h"

#include <QString>

class QWidget;

namespace quillon {

class VideoComponent;

class Flow {
public:
    // The video component and the widget that shows its picture (the same object for the
    // real component); the player window takes the widget as its child. program_folder
    // ends with the path separator.
    Flow(VideoComponent& video, QWidget* video_widget, const QString& program_folder);
    ~Flow();
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    Tmovie_form& movie_form() { return movie_form_; }
    Tnotes_form& notes_form() { return notes_form_; }
    OptionsMenu& options_menu() { return options_menu_; }
    PlaybackController& controller() { return controller_; }
    PlayerState& state() { return state_; }
    PlayerSettings& settings() { return settings_; }
    NoteIndex& note_index() { return note_index_; }
    KeyMap& key_map() { return key_map_; }

private:
    VideoComponent& video_;
    NoteIndex note_index_;
    PlayerState state_;
    PlayerSettings settings_;
    PlaybackController controller_;
    Tmovie_form movie_form_;
    Tnotes_form notes_form_;
    OptionsMenu options_menu_;
    EventSync event_sync_;
    KeyMap key_map_;
    KeyPreview key_preview_;
};

} // namespace quillon
