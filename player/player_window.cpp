// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/player_window.h"
#include "platform/wait_cursor.h"

#include "platform/messages.h"
#include "platform/native_paths.h"
#include "platform/picture_panel.h"
#include "player/key_map.h"
#include "player/player_texts.h"
#include "player/position_slider.h"
#include "player/slider_mapping.h"
#include "player/status_line.h"
#include "player/transport_button.h"
#include "player/window_placement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <exception>

namespace quillon {

namespace {

constexpr QSize design_client_size(612, 371);
const QColor gray(128, 128, 128);
const QColor yellow(255, 255, 0);

// "•" is U+2022 BULLET.
const QString jump_caption = QString::fromUtf8("\u2022\u2022|\u2022\u2022");
const QString reset_caption = QString::fromUtf8("|\u2022\u2022\u2022|");

// The name and description that screen readers give a control.
void describe_for_assistive_tools(QWidget& control, const QString& name,
                                  const QString& description) {
    control.setAccessibleName(name);
    control.setAccessibleDescription(description);
}

class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

MouseButton map_button(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return MouseButton::right;
    case Qt::MiddleButton:
        return MouseButton::middle;
    default:
        return MouseButton::left;
    }
}

// A background the program fixes comes with the text colour that stands out on it, so that no
// desktop palette puts its own text colour on it.
void set_colours(QWidget& widget, const QColor& background, const QColor& text) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// The status line: black on yellow while the video plays; otherwise the desktop's button
// face with its own button text (black on light grey on a light desktop).
void set_status_colours(QWidget& status_line, bool playing) {
    const QPalette desktop = QApplication::palette();
    if (playing)
        set_colours(status_line, yellow, Qt::black);
    else
        set_colours(status_line, desktop.color(QPalette::Button),
                    desktop.color(QPalette::ButtonText));
}

} // namespace

PlayerWindow::PlayerWindow(VideoComponent& video, QWidget* video_widget,
                           PlaybackController& controller, PlayerState& state,
                           const TutorialFolder& folder, const NotesPaneMaker& make_notes_pane,
                           MouseInput mouse_input)
    : video_(video), controller_(controller), state_(state), folder_(folder),
      mouse_input_(std::move(mouse_input)), layout_(design_client_size) {
    setWindowTitle(QString::fromLatin1(player_caption_initial));
    set_colours(*this, gray, Qt::black);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);
    resize(design_client_size);
    create_controls(video_widget);
    place_on_screen();
    notes_ = &make_notes_pane(*this);
    notes_->pane_widget().raise();
}

PlayerWindow::~PlayerWindow() = default;

void PlayerWindow::create_controls(QWidget* video_widget) {
    movie_scrollbox_ = new QScrollArea(this);
    movie_scrollbox_->setFrameShape(QFrame::NoFrame);
    movie_scrollbox_->setWidgetResizable(false);
    movie_scrollbox_->setFocusPolicy(Qt::ClickFocus);
    movie_scrollbox_->setCursor(Qt::ArrowCursor);
    set_colours(*movie_scrollbox_->viewport(), gray, Qt::black);
    describe_for_assistive_tools(*movie_scrollbox_, QStringLiteral("video"),
                                 QStringLiteral("The video picture; scroll it when the window "
                                                "is smaller than the picture"));
    describe_for_assistive_tools(*movie_scrollbox_->viewport(), QStringLiteral("video"),
                                 QStringLiteral("The part of the video picture in view"));
    describe_for_assistive_tools(*movie_scrollbox_->horizontalScrollBar(),
                                 QStringLiteral("video across"),
                                 QStringLiteral("Scrolls the video picture left and right"));
    describe_for_assistive_tools(*movie_scrollbox_->verticalScrollBar(),
                                 QStringLiteral("video up and down"),
                                 QStringLiteral("Scrolls the video picture up and down"));
    layout_.add(movie_scrollbox_, QRect(0, 0, 612, 317),
                anchor_left | anchor_top | anchor_right | anchor_bottom);

    active_movie_ = video_widget;
    active_movie_->setFixedSize(designed_panel_size.width, designed_panel_size.height);
    active_movie_->setCursor(Qt::ArrowCursor);
    active_movie_->setFocusPolicy(Qt::ClickFocus);
    describe_for_assistive_tools(
        *active_movie_, QStringLiteral("video picture"),
        QStringLiteral("A click plays or pauses the video; a right click opens the options menu"));
    movie_scrollbox_->setWidget(active_movie_);
    // The real video's panel says when the picture itself was pressed.
    if (auto* panel = qobject_cast<PicturePanel*>(active_movie_))
        connect(panel, &PicturePanel::picture_pressed, this,
                [this](Qt::MouseButton button) { active_moviePicturePressed(button); });

    dummy_trackbar_ = new QSlider(Qt::Horizontal, this);
    dummy_trackbar_->setRange(0, 10);
    dummy_trackbar_->setValue(5);
    dummy_trackbar_->setTickInterval(1);
    dummy_trackbar_->setTickPosition(QSlider::TicksBelow);
    dummy_trackbar_->setFocusPolicy(Qt::StrongFocus);
    // It holds the keyboard focus for the player's keys: a screen reader names it so.
    describe_for_assistive_tools(
        *dummy_trackbar_, QStringLiteral("player keys"),
        QStringLiteral("Space or P play and pause; Left and Right step one frame, Page Up and "
                       "Page Down 20; Home and End go to the first and last frame; Insert and "
                       "Backspace go to the next and previous note; N shows or hides the notes; "
                       "O opens the options menu; F1 the help"));
    layout_.add(dummy_trackbar_, QRect(4, 327, 0, 13), anchor_left | anchor_bottom);

    position_trackbar_ = new PositionSlider(this);
    position_trackbar_->setRange(0, slider_max);
    position_trackbar_->setPageStep(10);
    position_trackbar_->setSingleStep(1);
    position_trackbar_->setTickInterval(20);
    position_trackbar_->setTickPosition(QSlider::TicksAbove);
    position_trackbar_->setFocusPolicy(Qt::ClickFocus);
    position_trackbar_->setEnabled(false);
    describe_for_assistive_tools(*position_trackbar_, QStringLiteral("position"),
                                 QStringLiteral("no video open"));
    layout_.add(position_trackbar_, QRect(40, 319, 296, 30),
                anchor_left | anchor_right | anchor_bottom);
    connect(position_trackbar_, &QSlider::valueChanged, this,
            [this] { report_errors([this] { position_trackbarChange(); }); });

    create_buttons();

    status_bar_ = new StatusLine(this);
    QFont status_font(QStringLiteral("Arial"));
    status_font.setBold(true);
    status_font.setPixelSize(12);
    status_bar_->setFont(status_font);
    // No name of its own: it is its text, so that every change of it is announced.
    status_bar_->setAccessibleDescription(QStringLiteral("frame counter and status"));
    set_status_colours(*status_bar_, false);
    // Its size comes from the window alone; a new text only repaints it.
    status_bar_->setFixedSize(612, 17);
    layout_.add(status_bar_, QRect(0, 354, 612, 17), anchor_left | anchor_right | anchor_bottom);

    for (QObject* watched :
         {static_cast<QObject*>(position_trackbar_), static_cast<QObject*>(active_movie_),
          static_cast<QObject*>(movie_scrollbox_),
          static_cast<QObject*>(movie_scrollbox_->viewport()), static_cast<QObject*>(status_bar_)})
        watched->installEventFilter(this);
}

void PlayerWindow::create_buttons() {
    struct ButtonDesign {
        TransportButton*& button;
        QString caption;
        const char* hint;
        const char* accessible_name;
        const char* accessible_description;
        int font_pixels;
        QRect rect;
        unsigned anchors;
        bool enabled;
        std::function<void()> action;
    };
    const unsigned right_bottom = anchor_right | anchor_bottom;
    ButtonDesign designs[] = {
        {play_button_, QStringLiteral("| >"), " stop / go ", "play or pause",
         "Plays the video or pauses it (Space or P)", 15, QRect(4, 324, 34, 23),
         anchor_left | anchor_bottom, false,
         [this] {
             controller_.toggle_play_pause();
         }},
        {jump_button_, jump_caption, " jump to next note ", "jump to next note",
         "Goes to the frame of the next note (Insert; Backspace goes back)", 15,
         QRect(338, 324, 34, 23), right_bottom, false,
         [this] {
             controller_.jump_to_next_note();
         }},
        {reset_button_, reset_caption, " jump to first or final frame ", "first or final frame",
         "Goes to the first frame, or from the first frame to the final one (Home, End)", 15,
         QRect(374, 324, 34, 23), right_bottom, false,
         [this] {
             controller_.reset_position();
         }},
        {options_button_, QStringLiteral("&options ...."), " show options menu ", "options",
         "Shows the options menu (O or F2)", 13, QRect(410, 324, 74, 23), right_bottom, true,
         [this] {
             notes_->show_options_menu();
         }},
        {notes_button_, QStringLiteral("&notes"), " show or hide video notes ", "notes",
         "Shows or hides the notes window (N)", 13, QRect(486, 324, 48, 23), right_bottom, true,
         [this] {
             notes_->toggle_notes_window();
         }},
        {help_button_, QStringLiteral("? &help F1"), " show help information ", "help",
         "Opens the help page in the web browser (F1 or H)", 13, QRect(536, 324, 72, 23),
         right_bottom, true,
         [this] {
             notes_->show_help_page();
         }},
    };
    for (ButtonDesign& design : designs) {
        design.button = new TransportButton(design.caption, QString::fromLatin1(design.hint),
                                            design.font_pixels, this);
        design.button->setEnabled(design.enabled);
        describe_for_assistive_tools(*design.button, QString::fromLatin1(design.accessible_name),
                                     QString::fromLatin1(design.accessible_description));
        layout_.add(design.button, design.rect, design.anchors);
        design.button->on_mouse_up = [this, action = design.action](Qt::MouseButton) {
            action();
            park_focus();
        };
    }
}

void PlayerWindow::FormActivate() {
    if (video_.open_state() == OpenState::open || activating_)
        return;
    std::exception_ptr page_failure;
    {
        FlagGuard activating(activating_);
        WaitCursor wait_cursor;
        page_failure = show_no_codec_page();
        video_.set_file_name(native_path(folder_.video_path()).toStdString());
        video_.open();
        park_focus();
        state_.windows_ready = true;
    }
    // The page only keeps the user company while the video opens: without it the video opens
    // all the same, and the failure is reported once the cursor is back.
    if (page_failure)
        std::rethrow_exception(page_failure);
}

std::exception_ptr PlayerWindow::show_no_codec_page() {
    std::exception_ptr failure;
    try {
        notes_->load_no_codec_page();
    } catch (...) {
        failure = std::current_exception();
    }
    notes_->set_notes_window_visible(true);
    return failure;
}

// A video that could not be opened is reported once the event is over, so that the box's
// own event loop runs outside the video component's event.
void PlayerWindow::report_open_failure() {
    const std::string failure = video_.open_failure();
    if (failure.empty())
        return;
    const QChar carriage_return(u'\r');
    const QString text = QStringLiteral("ERROR") + carriage_return + carriage_return +
                         shown_path(folder_.video_path()) + carriage_return + carriage_return +
                         QString::fromStdString(failure);
    QMetaObject::invokeMethod(
        this, [text] { report_errors([&] { show_plain_message(text); }); }, Qt::QueuedConnection);
}

void PlayerWindow::position_shown() {
    if (on_position_shown)
        on_position_shown();
}

void PlayerWindow::position_trackbarEnter() {
    state_.slider_in_use = true;
}

void PlayerWindow::position_trackbarExit() {
    state_.slider_in_use = false;
}

void PlayerWindow::position_trackbarChange() {
    if (!state_.slider_in_use)
        return;
    controller_.seek_to_frame(
        frame_for_slider_position(position_trackbar_->value(), controller_.frame_count()));
}

void PlayerWindow::park_focus() {
    if (dummy_trackbar_->isVisible())
        dummy_trackbar_->setFocus(Qt::OtherFocusReason);
}

bool PlayerWindow::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show)
        follow_screen_changes();
    if (!frame_followed_ && (type == QEvent::Move || type == QEvent::Resize ||
                             type == QEvent::WindowActivate || type == QEvent::Show))
        QMetaObject::invokeMethod(
            this, [this] { follow_window_frame(); }, Qt::QueuedConnection);
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && !opening_asked_) {
        // The tutorial opens once the window is shown, whether or not it is ever activated:
        // some compositors (weston without a seat, kiosks) never activate a new window. The
        // call waits until the showing is done. Only the first showing opens it: later ones,
        // and activations, come from switching between programs or closing a box, and must
        // not reload the no-codec page.
        opening_asked_ = true;
        QMetaObject::invokeMethod(
            this, [this] { report_errors([this] { FormActivate(); }); }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    report_errors([&] {
        const QSize old_size = event->oldSize();
        layout_.apply(size());
        QWidget& notes_window = notes_->pane_widget();
        if (old_size.isValid())
            notes_window.move(notes_window.x() + width() - old_size.width(), notes_window.y());
        FormResize();
    });
}

void PlayerWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Presses that a child passed up (the picture, the scroll box, the status bar) were
    // handled where they happened; only the window's own background is left.
    if (childAt(event->position().toPoint()))
        return;
    report_errors([&] { FormMouseDown(event->button()); });
}

void PlayerWindow::FormMouseDown(Qt::MouseButton button) {
    mouse_input_.form_mouse_down(map_button(button));
}

void PlayerWindow::active_moviePicturePressed(Qt::MouseButton button) {
    mouse_input_.picture_pressed(map_button(button));
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    return report_errors_or(false, [&] { return filter_child_event(watched, *event); });
}

// Focus and mouse presses of the slider, the picture, the scroll box and the status bar.
bool PlayerWindow::filter_child_event(QObject* watched, QEvent& event_ref) {
    QEvent* event = &event_ref;
    const QEvent::Type type = event->type();
    if (watched == position_trackbar_) {
        if (type == QEvent::FocusIn)
            position_trackbarEnter();
        else if (type == QEvent::FocusOut)
            position_trackbarExit();
        return false;
    }
    if (type == QEvent::FocusIn && (watched == active_movie_ || watched == movie_scrollbox_)) {
        // active_movieEnter, movie_scrollboxEnter: the focus goes straight back.
        QMetaObject::invokeMethod(
            this, [this] { report_errors([this] { park_focus(); }); }, Qt::QueuedConnection);
        return false;
    }
    // The second press of a quick pair arrives as a double click: it is a press all the same.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == movie_scrollbox_->viewport() &&
        active_movie_->geometry().contains(mouse->position().toPoint()))
        return false; // passed up from the picture, which has had it already
    if (watched == active_movie_ || watched == movie_scrollbox_->viewport() ||
        watched == status_bar_) {
        const Qt::MouseButton button = mouse->button();
        // A press on the picture itself also reaches the key map as such (play or pause).
        QMetaObject::invokeMethod(
            this, [this, button] { report_errors([&] { FormMouseDown(button); }); },
            Qt::QueuedConnection);
        return watched == status_bar_;
    }
    return false;
}

void PlayerWindow::set_player_caption(const std::string& caption) {
    const QString title = QString::fromStdString(caption);
    if (title == windowTitle())
        return;
    setWindowTitle(title);
    // The window's name is its caption; Qt does not announce a new caption by itself.
    QAccessibleEvent name_changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name_changed);
}

// The video reports its position several times a second: a text that did not change is
// left alone, so that nothing is laid out, repainted or announced for it.
void PlayerWindow::set_frame_counter(const std::string& text) {
    const QString counter = QString::fromStdString(text);
    if (counter != status_bar_->text())
        status_bar_->setText(counter);
    // The slider's own value is in slider steps; assistive tools hear the frame, counted
    // as the frame counter counts it (up to the last frame).
    const std::int64_t last_frame = std::max<std::int64_t>(controller_.frame_count() - 1, 0);
    const QString description =
        QStringLiteral("frame %1 of %2").arg(controller_.current_frame()).arg(last_frame);
    if (description != position_trackbar_->accessibleDescription())
        position_trackbar_->setAccessibleDescription(description);
}

void PlayerWindow::set_status_playing_colour(bool playing) {
    const QColor colour = playing ? yellow : QApplication::palette().color(QPalette::Button);
    if (status_bar_->palette().color(QPalette::Window) != colour)
        set_status_colours(*status_bar_, playing);
}

void PlayerWindow::set_transport_enabled(bool enabled) {
    play_button_->setEnabled(enabled);
    jump_button_->setEnabled(enabled);
    reset_button_->setEnabled(enabled);
    position_trackbar_->setEnabled(enabled);
}

void PlayerWindow::set_position_slider(int position) {
    position_trackbar_->setValue(position);
}

void PlayerWindow::reset_focus_slider() {
    dummy_trackbar_->setValue(5);
}

void PlayerWindow::minimise_application() {
    showMinimized();
}

QAccessibleInterface* accessible_player_window(const QString&, QObject* object) {
    auto* form = dynamic_cast<PlayerWindow*>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace quillon
