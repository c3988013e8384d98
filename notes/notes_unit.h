#pragma once
// The notes window: a small tool window inside the player window that shows the notes
// pages, carries the options menu, and sizes, copies and prints the notes.

#include "notes/link_commands.h"
#include "notes/options_menu.h"
#include "notes/outside_launches.h"
#include "notes/tool_window_frame.h"

#include <QPrinter>
#include <QStringList>
#include <memory>

class QLabel;

namespace quillon {

class HtmlViewer;
class NotesHost;
class PlaybackController;

class Tnotes_form : public ToolWindowFrame,
                    private LinkTargets,
                    private DesktopLaunchSeams,
                    private OptionsMenuActions {
public:
    // program_folder ends with the path separator.
    Tnotes_form(QWidget* player_window, NotesHost& host, PlaybackController& controller,
                const QString& program_folder);
    ~Tnotes_form() override;

    HtmlViewer& html_view() const { return *html_view_; }
    QLabel& bottom_statusbar() const { return *bottom_statusbar_; }
    OptionsMenu& help_popup_menu() const { return *help_popup_menu_; }

    QString program_folder() const override { return program_folder_; }
    const QString& current_page_path() const { return current_page_path_; }
    int text_size() const { return text_size_; }

    // Loads program_folder + file_name (which may end in "#anchor"); a missing file throws
    // UserError after current_page_path has taken the new path.
    void load_notes_page(const QString& file_name) override;
    void show_help_page() override;
    void increase_text_size() override;
    void reduce_text_size() override;
    void apply_text_size();
    void show_notes_window() override;
    void hide_notes_window() override;
    void popup_options_menu(QPoint global_position);

    void html_viewEnter();
    bool html_viewHotSpotClick(const QString& src);
    void html_viewHotSpotCovered(const QString& src);

private:
    void build_viewer();
    void load_current_page();
    void place_in_player_window();

    // Link targets
    void seek_to_frame(std::int64_t frame) override;
    void run_codec_installer() override;
    void restart_program() override;
    void play() override;
    void pause() override;
    void open_notes_in_browser() override;
    bool shell_open(const QString& target) override;
    bool shell_open(const QString& target, const QString& parameters) override;
    void show_plain_message(const QString& text) override;

    // Launch seams
    void close_notes_window() override;
    void close_player_window() override;
    void minimise_application() override;

    // Options menu actions
    void pause_video() override;
    void reload_notes() override;
    void print_notes() override;
    void printer_setup() override;
    void copy_selected_text() override;
    void copy_all_text() override;
    void set_scroll_step(int pixels) override;
    void swap_to_camplayer() override;
    void show_about_text(const QString& text) override;
    void set_playback_rate(double rate) override;

    NotesHost& host_;
    PlaybackController& controller_;
    QString program_folder_;
    QString current_page_path_;
    int text_size_;
    HtmlViewer* html_view_ = nullptr;
    QLabel* bottom_statusbar_ = nullptr;
    std::unique_ptr<OptionsMenu> help_popup_menu_;
    std::unique_ptr<QPrinter> printer_;
    int print_page_count_ = 1;
    QStringList header_lines_;
};

} // namespace quillon
