// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player asks of the notes window that lives inside the player window. The player
// side knows that window only as a NotesPane: a widget, and these two interfaces; the notes
// window implements them.

#include <functional>
#include <string>

class QWidget;

namespace quillon {

// What the synchronisation rules and the player window's activation write into the notes
// window.
class NotesView {
public:
    virtual ~NotesView() = default;

    virtual void set_notes_caption(const std::string& caption) = 0;
    virtual void set_notes_window_visible(bool visible) = 0;
    // Loads the page shown while the video opens; throws UserError when it is missing.
    virtual void load_no_codec_page() = 0;
    // Loads the notes document into the notes viewer (may throw UserError) and returns the
    // viewer's anchor-name list.
    virtual std::string load_notes_document() = 0;
    virtual void scroll_notes_to_anchor(const std::string& name) = 0;
};

// What the keys, the wheel and the player window's buttons ask of the notes window.
class NotesCommands {
public:
    virtual ~NotesCommands() = default;

    virtual void show_help_page() = 0;
    // Opens the options menu below the top of the player window and returns when it has
    // closed.
    virtual void show_options_menu() = 0;
    virtual void toggle_notes_window() = 0;

    // The notes viewer's vertical scroll offset in pixels; setting it keeps it in range.
    virtual int notes_scroll_offset() const = 0;
    virtual void set_notes_scroll_offset(int offset) = 0;
    virtual int notes_scroll_step() const = 0;
    virtual void select_all_notes() = 0;
    virtual void copy_selection() = 0;
    // One step of the text size, as the options menu's entries make it.
    virtual void reduce_text_size() = 0;
    virtual void increase_text_size() = 0;
};

// The notes window as the player window holds it: the player window makes it as its child
// (see NotesPaneMaker), places it and passes its buttons to it. The options menu's actions,
// which the notes window implements, extend it.
class NotesPane : public NotesView, public NotesCommands {
public:
    virtual QWidget& pane_widget() = 0;
};

class PlayerWindow;

// Makes the notes pane inside the player window being built, with that window as its
// parent; the pane lives as long as the window.
using NotesPaneMaker = std::function<NotesPane&(PlayerWindow& player_window)>;

} // namespace quillon
