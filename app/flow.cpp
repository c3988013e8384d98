// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/flow.h"

#include "platform/video_component.h"

namespace quillon {

Flow::Flow(VideoComponent& video, QWidget* video_widget, const QString& program_folder)
    : video_(video), controller_(video, note_index_, state_, settings_),
      movie_form_(video, video_widget, controller_, state_, program_folder),
      notes_form_(&movie_form_, movie_form_, controller_, program_folder),
      options_menu_(notes_form_, controller_, settings_, &notes_form_),
      event_sync_(controller_, movie_form_, notes_form_),
      key_map_(controller_, notes_form_, movie_form_, state_, settings_),
      key_preview_(movie_form_, key_map_) {
    controller_.set_window_seam(&movie_form_);
    notes_form_.attach_options_menu(options_menu_);
    movie_form_.attach_parts(notes_form_, notes_form_, notes_form_, event_sync_, key_map_);
}

// The video's events stop before the parts they reach go.
Flow::~Flow() {
    video_.set_events({});
}

} // namespace quillon
