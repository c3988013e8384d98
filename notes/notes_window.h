// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes window: a small tool window inside the player window that shows the notes
// pages, carries the options menu, and sizes, copies and prints the notes. The player sees
// it as its NotesPane; it reaches playback through PlaybackCommands.

#include "notes/notes_launches.h"
#include "notes/options_menu.h"
#include "notes/tool_window_frame.h"
#include "platform/tutorial_folder.h"
#include "player/playback_commands.h"
#include "player/player_window_commands.h"

#include <QStringList>
#include <memory>

class QLabel;
class QPrinter;

namespace quillon {

class HtmlViewer;

class NotesWindow : public ToolWindowFrame, public OptionsMenuActions {
public:
    // Created inside player_window, and shown there. It builds its options menu
    // `help_popup_menu` on its own actions and the settings the menu changes. What it hands
    // to the desktop or prints to a file goes out through the launcher when the program is
    // confined with one (null: directly).
    NotesWindow(QWidget* player_window, PlayerWindowCommands& host, PlaybackCommands& playback,
                PlayerSettings& settings, const TutorialFolder& folder, Launcher* launcher);
    ~NotesWindow() override;

    HtmlViewer& html_view() const { return *html_view_; }
    QLabel& bottom_statusbar() const { return *bottom_statusbar_; }
    // The options menu: the window opens it, and writes its text-size caption when the size
    // changes.
    OptionsMenu& options_menu() const { return *help_popup_menu_; }

    QString tutorial_folder() const { return folder_.path(); }
    const QString& current_page_path() const { return current_page_path_; }
    int text_size() const { return text_size_; }
    // The printer that printing and printer setup share, built when first asked for: building
    // it loads the print system and asks the print server for its printers, which playback
    // never needs. What printer setup chose stays with it for the prints that follow.
    QPrinter& printer();

    // Loads the tutorial folder's file_name (which may end in "#anchor"); a missing file throws
    // UserError after current_page_path has taken the new path.
    void load_notes_page(const QString& file_name);
    void apply_text_size();
    // Reads the page shown from the disk again and shows it at the same place (the notes
    // index stays as it is); nothing when no file is shown. May throw UserError.
    void reload_shown_page();
    void popup_options_menu(QPoint global_position);
    // Where show_options_menu opens the menu (screen coordinates).
    QPoint options_menu_position() const;

    // NotesPane
    QWidget& pane_widget() override { return *this; }
    void set_notes_caption(const std::string& caption) override;
    void set_notes_window_visible(bool visible) override;
    void load_no_codec_page() override;
    std::string load_notes_document() override;
    void scroll_notes_to_anchor(const std::string& name) override;

    // NotesCommands
    void show_help_page() override;
    void show_options_menu() override;
    void toggle_notes_window() override;
    int notes_scroll_offset() const override;
    void set_notes_scroll_offset(int offset) override;
    int notes_scroll_step() const override;
    void select_all_notes() override;
    void copy_selection() override;
    void increase_text_size() override;
    void reduce_text_size() override;

    // OptionsMenuActions
    void open_notes_in_browser() override;
    void reload_notes() override;
    void print_notes() override;
    void printer_setup() override;
    void copy_all_text() override;
    void set_scroll_step(int pixels) override;
    void swap_to_camplayer() override;
    void show_about_text(const QString& text) override;

    void html_viewEnter();
    bool html_viewHotSpotClick(const QString& src);
    void html_viewHotSpotCovered(const QString& src);

private:
    void build_viewer();
    void load_current_page();
    void place_in_player_window();

    PlayerWindowCommands& host_;
    PlaybackCommands& playback_;
    const TutorialFolder folder_;
    Launcher* const launcher_;
    NotesLaunches launches_;
    QString current_page_path_;
    int text_size_;
    HtmlViewer* html_view_ = nullptr;
    QLabel* bottom_statusbar_ = nullptr;
    OptionsMenu* help_popup_menu_ = nullptr; // a child: made in the constructor, never null
    std::unique_ptr<QPrinter> printer_;
    int print_page_count_ = 1;
    QStringList header_lines_;
};

} // namespace quillon
