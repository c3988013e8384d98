// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window: the video in its scroll box, the transport controls, the status bar,
// and the notes window inside it. Its buttons and slider command playback and the notes
// window; its mouse presses go to the key map. The video component's events reach the
// synchronisation rules, and the window's own handlers below, as whoever builds it binds them.

#include "platform/tutorial_folder.h"
#include "player/anchored_layout.h"
#include "player/event_sync.h"
#include "player/key_map.h"
#include "player/notes_pane.h"
#include "player/playback_controller.h"
#include "player/player_window_commands.h"
#include "player/position_slider.h"
#include "player/window_placement.h"

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <exception>
#include <functional>

class QAccessibleInterface;
class QLabel;
class QScrollArea;
class QSlider;

namespace quillon {

class TransportButton;

// Where the player window's mouse presses go (the key map, built after the window): presses
// on the window's own surfaces (the status bar, the background) and on the video's picture.
struct MouseInput {
    std::function<void(MouseButton button)> form_mouse_down;
    std::function<void(MouseButton button)> picture_pressed;
};

class PlayerWindow : public QWidget, public PlayerView, public PlayerWindowCommands {
public:
    // The video component and the widget that shows its picture (the same object for the
    // real component); the widget becomes the window's child. The controller and the state
    // belong to whoever builds the window. make_notes_pane makes the notes window inside it,
    // once its own controls are there; mouse_input takes the presses on the picture, the
    // status bar and the window's background.
    PlayerWindow(VideoComponent& video, QWidget* video_widget, PlaybackController& controller,
                 PlayerState& state, const TutorialFolder& folder,
                 const NotesPaneMaker& make_notes_pane, MouseInput mouse_input);
    ~PlayerWindow() override;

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

    // The activation sequence: the no-codec page, then the video is opened. Runs once the
    // window is first shown, activated or not. A no-codec page that cannot be shown is
    // reported (thrown) after the video has been asked to open.
    void FormActivate();

    // The window's part of the video component's events (the synchronisation rules have
    // theirs first). The picture panel takes the size of a picture larger than it, so that
    // the scroll box's scroll bars reach all of it.
    void active_moviePictureSizeChange(int width, int height);
    // A video that could not be opened (the open state went to closed) is reported.
    void report_open_failure();
    // What the window shows of the frame is up to date (after the synchronisation rules
    // followed a new position or the video's opening).
    void position_shown();

    // Slider and buttons.
    void position_trackbarEnter();
    void position_trackbarExit();
    void position_trackbarChange();

    // PlayerWindowCommands; and the focus slider's reset after a step command.
    void park_focus() override;
    void reset_focus_slider();
    void minimise_application() override;
    int scrollbox_client_height() const override;

    // Called by position_shown (author mode shows the frame's anchor name).
    std::function<void()> on_position_shown;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool filter_child_event(QObject* watched, QEvent& event);

private:
    void create_controls(QWidget* video_widget);
    void create_buttons();
    void place_on_screen();
    void follow_screen_changes();
    void place_on_new_screen();
    ScrollBars shown_scroll_bars() const;
    // Loads the no-codec page and shows the notes window; the failure to load it, if any.
    std::exception_ptr show_no_codec_page();
    // False when the program was closed while waiting.
    QMargins window_frame() const;
    void follow_window_frame();
    void FormResize();
    void FormMouseDown(Qt::MouseButton button);
    void active_moviePicturePressed(Qt::MouseButton button);

    // PlayerView
    void set_player_caption(const std::string& caption) override;
    void set_frame_counter(const std::string& text) override;
    void set_status_playing_colour(bool playing) override;
    void set_transport_enabled(bool enabled) override;
    void set_position_slider(int position) override;

    VideoComponent& video_;
    PlaybackController& controller_;
    PlayerState& state_;
    const TutorialFolder folder_;
    const MouseInput mouse_input_;
    AnchoredLayout layout_;

    QSlider* dummy_trackbar_ = nullptr;
    TransportButton* play_button_ = nullptr;
    PositionSlider* position_trackbar_ = nullptr;
    TransportButton* jump_button_ = nullptr;
    TransportButton* reset_button_ = nullptr;
    TransportButton* options_button_ = nullptr;
    TransportButton* notes_button_ = nullptr;
    TransportButton* help_button_ = nullptr;
    QScrollArea* movie_scrollbox_ = nullptr;
    QWidget* active_movie_ = nullptr;
    QLabel* status_bar_ = nullptr;
    // Made in the constructor, after the controls: the notes window, the window's child.
    NotesPane* notes_ = nullptr;

    QSize picture_size_;
    QMargins placed_frame_;
    bool screen_followed_ = false;
    bool frame_followed_ = false;
    bool opening_asked_ = false;
    bool activating_ = false;
};

// A factory for QAccessible::installFactory: assistive tools see the player window as a
// window (a plain top-level widget would pass for a filler); nothing for other objects.
QAccessibleInterface* accessible_player_window(const QString& class_name, QObject* object);

} // namespace quillon
