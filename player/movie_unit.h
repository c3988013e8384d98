#pragma once
// The player window: the video in its scroll box, the transport controls, the status bar,
// and the notes window inside it. It wires the video component's events to the
// synchronisation rules and the keys, wheel and mouse to the playback commands.

#include "notes/notes_host.h"
#include "player/anchored_layout.h"
#include "player/event_sync.h"
#include "player/key_map.h"
#include "player/playback_controller.h"

#include <QMargins>
#include <QWidget>
#include <exception>
#include <memory>

class QAccessibleInterface;
class QLabel;
class QScrollArea;
class QSlider;

namespace quillon {

class KeyPreview;
class TransportButton;
class Tnotes_form;

class Tmovie_form : public QWidget,
                    public PlayerView,
                    public PlayerWindowSeam,
                    public KeyCommands,
                    public NotesHost {
public:
    // The video component and the widget that shows its picture (the same object for the
    // real component); the widget becomes the window's child.
    Tmovie_form(VideoComponent& video, QWidget* video_widget);
    ~Tmovie_form() override;

    // The notes window, created after this window as its child.
    void attach_notes_form(Tnotes_form& notes_form);

    PlaybackController& controller() { return controller_; }
    const PlayerState& state() const { return state_; }
    PlayerSettings& settings() { return settings_; }
    NoteIndex& note_index() { return note_anchors_; }
    KeyMap& key_map() { return key_map_; }

    QSlider& dummy_trackbar() const { return *dummy_trackbar_; }
    QSlider& position_trackbar() const { return *position_trackbar_; }
    TransportButton& play_button() const { return *play_button_; }
    TransportButton& jump_button() const { return *jump_button_; }
    TransportButton& reset_button() const { return *reset_button_; }
    TransportButton& options_button() const { return *options_button_; }
    TransportButton& notes_button() const { return *notes_button_; }
    TransportButton& help_button() const { return *help_button_; }
    QScrollArea& movie_scrollbox() const { return *movie_scrollbox_; }
    QWidget& active_movie() const { return *active_movie_; }
    QLabel& status_bar() const { return *status_bar_; }

    // The activation sequence: the no-codec page, the wait for the video component, then
    // the video is opened. Runs at the window's first activation. A no-codec page that
    // cannot be shown is reported (thrown) after the video has been asked to open.
    void FormActivate();
    void toggle_notes_window() override;
    void show_options_menu() override;
    void park_focus() override;

    // Event handlers of the video component.
    void active_movieOpenStateChange(OpenState old_state, OpenState new_state);
    void active_moviePlayStateChange(PlayState old_state, PlayState new_state);
    void active_moviePositionChange();
    // The picture panel takes the size of a picture larger than it, so that the scroll box's
    // scroll bars reach all of it.
    void active_moviePictureSizeChange(int width, int height);

    // Slider and buttons.
    void position_trackbarEnter();
    void position_trackbarExit();
    void position_trackbarChange();

    // Where show_options_menu opens the menu (screen coordinates).
    QPoint options_menu_position() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool filter_child_event(QObject* watched, QEvent& event);

private:
    void create_controls(QWidget* video_widget);
    void create_buttons();
    void place_on_screen();
    // Loads the no-codec page and shows the notes window; the failure to load it, if any.
    std::exception_ptr show_no_codec_page();
    // False when the program was closed while waiting.
    bool wait_for_video_component();
    QMargins window_frame() const;
    void follow_window_frame();
    void bind_video_events();
    void FormResize();
    void FormMouseDown(Qt::MouseButton button);

    // PlayerView
    void set_player_caption(const std::string& caption) override;
    void set_notes_caption(const std::string& caption) override;
    void set_frame_counter(const std::string& text) override;
    void set_status_playing_colour(bool playing) override;
    void set_transport_enabled(bool enabled) override;
    void set_position_slider(int position) override;
    void set_notes_window_visible(bool visible) override;
    std::string load_notes_document() override;
    void scroll_notes_to_anchor(const std::string& name) override;

    // PlayerWindowSeam
    void reset_focus_slider() override;

    // KeyCommands
    bool video_open() const override;
    void toggle_play_pause() override { controller_.toggle_play_pause(); }
    void play() override { controller_.play(); }
    void pause() override { controller_.pause(); }
    void step_back_one_frame() override { controller_.step_back_one_frame(); }
    void step_forward_one_frame() override { controller_.step_forward_one_frame(); }
    void step_back_five_frames() override { controller_.step_back_five_frames(); }
    void step_forward_five_frames() override { controller_.step_forward_five_frames(); }
    void step_back_twenty_frames() override { controller_.step_back_twenty_frames(); }
    void step_forward_twenty_frames() override { controller_.step_forward_twenty_frames(); }
    void go_to_first_frame() override { controller_.go_to_first_frame(); }
    void go_to_last_frame() override { controller_.go_to_last_frame(); }
    void jump_to_next_note() override { controller_.jump_to_next_note(); }
    void jump_to_previous_note() override { controller_.jump_to_previous_note(); }
    void show_help_page() override;
    int notes_scroll_offset() const override;
    void set_notes_scroll_offset(int offset) override;
    int notes_scroll_step() const override;
    void select_all_notes() override;
    void copy_notes_selection() override;
    void reduce_text_size() override;
    void increase_text_size() override;
    void minimise_application() override;

    // NotesHost
    void close_player_window() override;
    int scrollbox_client_height() const override;
    int player_client_width() const override;

    VideoComponent& video_;
    NoteIndex note_anchors_;
    PlayerState state_;
    PlayerSettings settings_;
    PlaybackController controller_;
    EventSync event_sync_;
    KeyMap key_map_;
    std::unique_ptr<KeyPreview> key_preview_;
    AnchoredLayout layout_;

    QSlider* dummy_trackbar_ = nullptr;
    TransportButton* play_button_ = nullptr;
    QSlider* position_trackbar_ = nullptr;
    TransportButton* jump_button_ = nullptr;
    TransportButton* reset_button_ = nullptr;
    TransportButton* options_button_ = nullptr;
    TransportButton* notes_button_ = nullptr;
    TransportButton* help_button_ = nullptr;
    QScrollArea* movie_scrollbox_ = nullptr;
    QWidget* active_movie_ = nullptr;
    QLabel* status_bar_ = nullptr;
    Tnotes_form* notes_form_ = nullptr;

    QMargins placed_frame_;
    bool frame_followed_ = false;
    bool activated_ = false;
    bool activating_ = false;
    bool closing_ = false;
};

// A factory for QAccessible::installFactory: assistive tools see the player window as a
// window (a plain top-level widget would pass for a filler); nothing for other objects.
QAccessibleInterface* accessible_player_window(const QString& class_name, QObject* object);

} // namespace quillon
