// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options menu `help_popup_menu` of the notes window: the one place where the user changes
// the player settings (the playback rate through the playback commands, which apply it to the
// video and keep it in the settings). Its check marks and the settings are kept in agreement by the
// click handlers; no entry checks itself. Opening the menu first pauses the video.

#include "player/notes_pane.h"
#include "player/playback_commands.h"
#include "player/player_state.h"

#include <QMenu>
#include <QPoint>
#include <QString>

class QAction;

namespace quillon {

// What the entries do to the notes window and outside the program: what the player asks of
// the notes window (showing and hiding it, and the commands the keys give it: help page,
// copying, text size), and what only the menu asks; the notes window implements it. The
// entries that change playback reach it through PlaybackCommands.
class OptionsMenuActions : public NotesPane {
public:
    virtual void open_notes_in_browser() = 0;
    virtual void reload_notes() = 0;
    virtual void print_notes() = 0;
    virtual void printer_setup() = 0;
    // Selects the whole text, then copies the selection.
    virtual void copy_all_text() = 0;
    virtual void set_scroll_step(int pixels) = 0;
    virtual void swap_to_camplayer() = 0;
    // Shows the text in the plain message box.
    virtual void show_about_text(const QString& text) = 0;
};

// The fixed about text, lines broken by single carriage returns.
QString about_text();

class OptionsMenu : public QMenu {
    Q_OBJECT
public:
    OptionsMenu(OptionsMenuActions& actions, PlaybackCommands& playback, PlayerSettings& settings,
                QWidget* parent = nullptr);

    // Opens the menu with its top-left corner at a screen point; returns when it closes.
    void popup_at(QPoint global_position);

    // The entry of that name, in the menu or one of its submenus; null for an unknown name.
    QAction* entry(const QString& name) const;

    // The caption of the disabled text-size label.
    void set_text_size_caption(const QString& caption);

    // Runs before the menu shows.
    void help_popup_menuPopup();

    // Click handlers, one per entry.
    void help_popup_entryClick();
    void show_notes_popup_entryClick();
    void hide_notes_popup_entryClick();
    void print_popup_entryClick();
    void printer_setup_popup_entryClick();
    void copy_selected_popup_entryClick();
    void copy_all_popup_entryClick();
    void increase_text_size_popup_entryClick();
    void reduce_text_size_popup_entryClick();
    void scroll_slow_popup_entryClick();
    void scroll_gentle_popup_entryClick();
    void scroll_fast_popup_entryClick();
    void use_camplayer_menu_entryClick();
    void about_popup_entryClick();
    void stay_showing_while_playing_popup_entryClick();
    void show_only_while_paused_popup_entryClick();
    void stay_hidden_while_paused_popup_entryClick();
    void show_notes_in_browser_popup_entryClick();
    void reload_notes_popup_entryClick();
    void auto_scroll_popup_entryClick();
    void pause_video_on_notes_popup_entryClick();
    void space_toggle_play_popup_entryClick();
    void space_hold_play_popup_entryClick();
    void very_slow_popup_entryClick();
    void slow_popup_entryClick();
    void normal_speed_popup_entryClick();
    void fast_popup_entryClick();
    void very_fast_popup_entryClick();
    void ultra_fast_popup_entryClick();

private:
    void build_entries();
    void show_settings();
    void check(const char* name);
    void choose_scroll_step(const char* name, int pixels);
    void choose_visibility_mode(const char* name, NotesVisibilityMode mode);
    void choose_playback_rate(const char* name, double rate);

    OptionsMenuActions& actions_;
    PlaybackCommands& playback_;
    PlayerSettings& settings_;
};

} // namespace quillon
