// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The player window with its notes window, driven through a scripted video component.

#include "app/flow.h"
#include "notes/notes_window.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "player/player_window.h"
#include "player/position_slider.h"
#include "player/slider_mapping.h"
#include "player/transport_button.h"
#include "support/event_loop.h"
#include "support/scripted_video.h"
#include "support/tutorial_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace quillon;
using quillon::testing::ScriptedVideo;
using quillon::testing::TemporaryTutorial;

namespace {

const QStringList four_notes = {"00000_0", "00150_a", "00150_b", "00400_x"};

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("video_no_codec.htm", "<html><body><p>Opening the video...</p></body></html>");
        folder.write("video_notes.htm", TemporaryTutorial::notes_page(four_notes));
        video.will_open(1000);
        set_message_hooks({[this](const QString& text) { messages << text; },
                           [](const QString&) { return false; },
                           [this](const QString& text) {
                               errors << text;
                           }});
    }

    void TearDown() override {
        flow.reset();
        set_default_message_hooks_for_tests();
    }

    void create() {
        // The form takes the picture widget as its child.
        auto picture = std::make_unique<QWidget>();
        flow = std::make_unique<Flow>(video, picture.release(), folder.path(), nullptr);
        form = &flow->player_window();
        notes = &flow->notes_window();
        form->show();
        QApplication::processEvents();
    }

    // The activation sequence, whether or not the platform activated the window already.
    void activate() {
        create();
        if (!flow->state().windows_ready && errors.isEmpty())
            form->FormActivate();
    }

    void open() {
        activate();
        video.tick();
    }

    QString caption() const { return form->windowTitle(); }

    TemporaryTutorial folder;
    ScriptedVideo video;
    std::unique_ptr<Flow> flow;
    PlayerWindow* form = nullptr;
    NotesWindow* notes = nullptr;
    QStringList messages;
    QStringList errors;
};

void release_on(QWidget& widget, Qt::MouseButton button) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    const QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// Lets the first paints after showing or playing arrive before anything is counted.
void settle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts one kind of event that reaches the objects it watches; of paints, the region too.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != type_)
            return false;
        ++count;
        if (type_ == QEvent::Paint)
            painted = static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    int count = 0;
    QRegion painted;

private:
    QEvent::Type type_;
};

// Keeps one kind of event from the objects it watches.
class EventSwallower : public QObject {
public:
    explicit EventSwallower(QEvent::Type type) : type_(type) {}
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == type_; }

private:
    QEvent::Type type_;
};

} // namespace

// Some compositors (weston without a seat, kiosks) never activate a new window: being shown
// is enough for the tutorial to open, its notes to load and the controls to come alive.
TEST_F(PlayerWindowTest, ShowingOpensTheTutorialWithoutAnActivation) {
    auto picture = std::make_unique<QWidget>();
    flow = std::make_unique<Flow>(video, picture.release(), folder.path(), nullptr);
    form = &flow->player_window();
    notes = &flow->notes_window();
    EventSwallower never_activated(QEvent::WindowActivate);
    form->installEventFilter(&never_activated);
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(video.opened_files.size(), 1u);
    video.tick();
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");
    EXPECT_TRUE(form->play_button().isEnabled());
    EXPECT_EQ(caption(), "    Quillon  video  -  paused  at  frame  0");
    // Showing it again (after minimising) opens nothing more.
    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(video.opened_files.size(), 1u);
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PlayerWindowTest, ActivationShowsTheNoCodecPageAndOpensTheVideo) {
    video.will_open(std::nullopt); // nothing arrives yet: look at the state while opening
    activate();
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_no_codec.htm");
    ASSERT_EQ(video.opened_files.size(), 1u);
    EXPECT_EQ(QString::fromStdString(video.opened_files[0]), folder.path() + "video_video.avi");
    EXPECT_TRUE(flow->state().windows_ready);
    EXPECT_FALSE(form->play_button().isEnabled());
    EXPECT_TRUE(form->options_button().isEnabled());
    EXPECT_TRUE(form->dummy_trackbar().hasFocus());
    EXPECT_TRUE(errors.isEmpty());
    // A missing or unplayable video: no message of our own, the page stays.
    video.tick();
    EXPECT_FALSE(form->position_trackbar().isEnabled());
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_no_codec.htm");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlayerWindowTest, OpenLoadsTheNotesAndWritesTheTexts) {
    open();
    EXPECT_TRUE(form->play_button().isEnabled());
    EXPECT_TRUE(form->jump_button().isEnabled());
    EXPECT_TRUE(form->reset_button().isEnabled());
    EXPECT_TRUE(form->position_trackbar().isEnabled());
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");
    EXPECT_EQ(flow->note_index().size(), 4);
    EXPECT_EQ(caption(), "    Quillon  video  -  paused  at  frame  0");
    EXPECT_EQ(notes->caption(), " notes          video paused at frame 0");
    EXPECT_EQ(form->status_bar().text(),
              "frame 0    of 999  Quillon video  (c) 2026 Quillon Software  ");
    // A later activation changes nothing.
    form->FormActivate();
    EXPECT_EQ(video.opened_files.size(), 1u);
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");
}

TEST_F(PlayerWindowTest, PlayingColoursAndNotesVisibility) {
    open();
    const QColor face = QApplication::palette().color(QPalette::Button);
    flow->controller().play();
    video.tick();
    EXPECT_EQ(caption(), "    Quillon  video  -  playing");
    EXPECT_EQ(notes->caption(), " notes");
    EXPECT_EQ(form->status_bar().palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_FALSE(notes->isVisible()); // shown only while paused
    video.script_position(152);
    video.tick(); // passes the note at 150: pause
    video.tick();
    EXPECT_EQ(caption(), "    Quillon  video  -  paused  at  frame  152");
    EXPECT_EQ(form->status_bar().palette().color(QPalette::Window), face);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_GT(notes->html_view().scroll_offset(), 0); // scrolled to note 00150_b
}

TEST_F(PlayerWindowTest, ControlsAsDesigned) {
    create();
    struct Case {
        TransportButton& button;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {form->play_button(), "| >", " stop / go "},
        {form->jump_button(), "\u2022\u2022|\u2022\u2022", " jump to next note "},
        {form->reset_button(), "|\u2022\u2022\u2022|", " jump to first or final frame "},
        {form->options_button(), "&options ....", " show options menu "},
        {form->notes_button(), "&notes", " show or hide video notes "},
        {form->help_button(), "? &help F1", " show help information "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.button.text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.button.toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(c.button.focusPolicy(), Qt::NoFocus);
    }
    // Anchors: buttons keep their distance to the bottom right, the slider stretches.
    const int w = form->width(), h = form->height();
    EXPECT_EQ(form->help_button().geometry(), QRect(w - 612 + 536, h - 371 + 324, 72, 23));
    EXPECT_EQ(form->play_button().geometry(), QRect(4, h - 371 + 324, 34, 23));
    EXPECT_EQ(form->position_trackbar().geometry(), QRect(40, h - 371 + 319, w - 612 + 296, 30));
    EXPECT_EQ(form->status_bar().geometry(), QRect(0, h - 17, w, 17));
    EXPECT_EQ(form->movie_scrollbox().geometry(), QRect(0, 0, w, h - 371 + 317));
    EXPECT_EQ(form->active_movie().size(), QSize(1008, 620));
    EXPECT_EQ(form->dummy_trackbar().width(), 0);
    EXPECT_EQ(form->position_trackbar().maximum(), 1000);
}

TEST_F(PlayerWindowTest, SliderSeeksOnlyWhileTheUserHoldsIt) {
    video.will_open(1001);
    open();
    form->position_trackbar().setValue(500); // the system moving it: no seek
    EXPECT_TRUE(video.seeks.empty());
    form->position_trackbarEnter();
    form->position_trackbar().setValue(250);
    EXPECT_EQ(video.seeks, std::vector<std::uint32_t>{250});
    video.tick();
    form->position_trackbar().setValue(1000);
    EXPECT_EQ(video.seeks.back(), 1000u);
    video.tick();
    EXPECT_EQ(form->position_trackbar().value(), 1000); // held: not moved by the video
    video.script_position(700);
    video.tick();
    EXPECT_EQ(form->position_trackbar().value(), 1000);
    // The counter follows all the same.
    EXPECT_TRUE(form->status_bar().text().startsWith("frame 700    of 1000"));
    form->position_trackbarExit();
    EXPECT_FALSE(flow->state().slider_in_use);
    video.script_position(300);
    video.tick();
    EXPECT_EQ(form->position_trackbar().value(), 300); // let go: it follows again
}

TEST_F(PlayerWindowTest, ButtonsActOnTheReleaseOfAnyMouseButton) {
    open();
    release_on(form->play_button(), Qt::RightButton);
    EXPECT_EQ(video.play_state(), PlayState::playing);
    release_on(form->play_button(), Qt::LeftButton);
    EXPECT_NE(video.play_state(), PlayState::playing);
    release_on(form->notes_button(), Qt::MiddleButton);
    EXPECT_FALSE(notes->isVisible());
    release_on(form->notes_button(), Qt::LeftButton);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_TRUE(form->dummy_trackbar().hasFocus());
}

TEST_F(PlayerWindowTest, MissingNoCodecPageIsReportedAndTheVideoOpensAllTheSame) {
    folder.remove("video_no_codec.htm");
    open();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Can't locate file: " + folder.path() + "video_no_codec.htm");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(video.opened_files.size(), 1u);
    EXPECT_TRUE(flow->state().windows_ready);
    EXPECT_TRUE(form->play_button().isEnabled());
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");

    // The resize rule acts: a smaller window keeps the notes window off the buttons.
    form->resize(700, 420);
    QApplication::processEvents();
    const QRect notes_area = notes->geometry();
    for (const TransportButton* button :
         {&form->options_button(), &form->notes_button(), &form->help_button()})
        EXPECT_FALSE(notes_area.intersects(button->geometry()))
            << button->text().toStdString() << " is covered";
    EXPECT_EQ(notes->height(), form->movie_scrollbox().viewport()->height() - 16);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PlayerWindowTest, MissingNotesAreReportedAndThePlayerWorksWithoutThem) {
    folder.remove("video_notes.htm");
    open();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Can't locate file: " + folder.path() + "video_notes.htm");
    EXPECT_TRUE(form->play_button().isEnabled());
    EXPECT_TRUE(flow->note_index().empty());
    EXPECT_EQ(notes->current_page_path(), folder.path() + "video_notes.htm");
    flow->controller().play();
    video.tick();
    video.script_position(700);
    video.tick();
    EXPECT_EQ(video.play_state(), PlayState::playing); // no note stops
}

// A command that fails inside the key and wheel preview (a text-size change that reloads a
// page deleted meanwhile) ends there, in the error report, and the player goes on.
TEST_F(PlayerWindowTest, FailingCommandsReachTheErrorReportAndThePlayerGoesOn) {
    open();
    ASSERT_TRUE(errors.isEmpty());
    folder.remove("video_notes.htm");
    QWidget& receiver = form->dummy_trackbar();
    const QPointF inside(2, 2);
    QWheelEvent wheel(inside, receiver.mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&receiver, &wheel);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Can't locate file: " + folder.path() + "video_notes.htm");
    EXPECT_GT(notes->text_size(), 108);

    const bool shown = notes->isVisible();
    release_on(form->notes_button(), Qt::LeftButton);
    EXPECT_NE(notes->isVisible(), shown);
    flow->controller().play();
    video.tick();
    EXPECT_EQ(video.play_state(), PlayState::playing);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PlayerWindowTest, NotesWithoutTheFirstNoteGiveAnEmptyIndex) {
    folder.write("video_notes.htm", TemporaryTutorial::notes_page({"00010_a", "00100_b"}));
    open();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(flow->note_index().empty());
}

TEST_F(PlayerWindowTest, NotesWindowPlacementAndTheResizeRule) {
    open();
    const int box = form->movie_scrollbox().viewport()->height();
    EXPECT_EQ(notes->height(), box - 16);
    EXPECT_EQ(notes->y(), 8);
    const int gap = box >= 620 ? 4 : 24;
    EXPECT_EQ(notes->x() + notes->width(), form->width() - gap);
    EXPECT_EQ(notes->client_size().width(), 300);

    form->resize(900, 500); // the video box is now short: keep 24 pixels from the right
    QApplication::processEvents();
    const int short_box = form->movie_scrollbox().viewport()->height();
    ASSERT_LT(short_box, 620);
    EXPECT_EQ(notes->height(), short_box - 16);
    EXPECT_LE(notes->x() + notes->width(), 900 - 24);
}

TEST_F(PlayerWindowTest, OptionsMenuOpensAtAThirdOfTheWidth) {
    create();
    form->move(4, 4);
    const QRect outer = form->frameGeometry();
    EXPECT_EQ(notes->options_menu_position(),
              QPoint(outer.left() + outer.width() / 3, outer.top() + 120));
}

TEST_F(PlayerWindowTest, RightPressOnThePictureOpensTheMenuAlsoAsASecondQuickPress) {
    open();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        const int pauses = video.pauses;
        bool menu_seen = false;
        QTimer::singleShot(100, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menu_seen = true;
                menu->close();
            }
        });
        const QPointF at(20, 20);
        QMouseEvent press(type, at, form->active_movie().mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&form->active_movie(), &press);
        QApplication::processEvents(); // the menu opens from a queued call and is closed above
        EXPECT_TRUE(menu_seen) << type;
        EXPECT_EQ(video.pauses, pauses + 1) << type; // opening the menu pauses
        EXPECT_TRUE(form->dummy_trackbar().hasFocus());
    }
}

// A picture larger than the panel: the panel takes its size, the scroll box's bars reach its
// last pixel, the notes window keeps clear of the bars, and the keys still act.
TEST_F(PlayerWindowTest, LargePictureGrowsThePanelAndItsScrollBarsReachEveryPixel) {
    open();
    QScrollArea& box = form->movie_scrollbox();
    const QRect notes_before = notes->geometry();
    video.script_picture_size(640, 400);
    video.tick();
    EXPECT_EQ(form->active_movie().size(), QSize(1008, 620)); // a small picture changes nothing
    EXPECT_EQ(notes->geometry(), notes_before);

    form->resize(1272, 674); // the designed panel fits: no scroll bars
    QApplication::processEvents();
    ASSERT_FALSE(box.horizontalScrollBar()->isVisible());
    ASSERT_FALSE(box.verticalScrollBar()->isVisible());

    // Larger than the screen has room for: the window grows as far as it can, and the scroll
    // bars show the rest.
    const QRect work_area = form->screen()->availableGeometry();
    const QSize picture = work_area.size() + QSize(400, 300);
    video.script_picture_size(picture.width(), picture.height());
    video.tick();
    QApplication::processEvents();
    EXPECT_EQ(form->active_movie().size(), picture);
    EXPECT_EQ(form->frameGeometry().height(), work_area.height() - 8);
    QScrollBar& across = *box.horizontalScrollBar();
    QScrollBar& down = *box.verticalScrollBar();
    ASSERT_TRUE(across.isVisible());
    ASSERT_TRUE(down.isVisible());
    across.setValue(across.maximum());
    down.setValue(down.maximum());
    QApplication::processEvents();
    QWidget& viewport = *box.viewport();
    const QPoint last_pixel =
        form->active_movie().mapTo(&viewport, QPoint(picture.width() - 1, picture.height() - 1));
    EXPECT_EQ(last_pixel, QPoint(viewport.width() - 1, viewport.height() - 1));

    // The notes window follows the shorter box and stays clear of both scroll bars.
    EXPECT_EQ(notes->height(), viewport.height() - 16);
    const QRect notes_area = notes->geometry();
    for (const QScrollBar* bar : {&across, &down}) {
        const QRect bar_area(bar->mapTo(form, QPoint(0, 0)), bar->size());
        EXPECT_FALSE(notes_area.intersects(bar_area)) << "a scroll bar is covered";
    }

    // Keys still reach the player: the focus stays on the hidden slider.
    EXPECT_TRUE(form->dummy_trackbar().hasFocus());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &right);
    EXPECT_EQ(video.seeks.back(), 1u);
}

// A picture taller than the designed panel, for which the screen has room: the window grows
// to show all its rows, without a vertical scroll bar (the offscreen screen is narrower than
// the panel, which keeps its horizontal bar), and the notes window follows the taller box.
TEST_F(PlayerWindowTest, PictureTheScreenHasRoomForGrowsTheWindowInsteadOfScrollBars) {
    open();
    const QRect work_area = form->screen()->availableGeometry();
    const QSize picture(640, work_area.height() - 8 - 54 - 60);
    ASSERT_GT(picture.height(), 620) << "the offscreen screen is too small for this test";
    video.script_picture_size(picture.width(), picture.height());
    video.tick();
    QApplication::processEvents();
    QScrollArea& box = form->movie_scrollbox();
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());
    const int bar =
        box.horizontalScrollBar()->isVisible() ? box.horizontalScrollBar()->height() : 0;
    EXPECT_EQ(form->height(), picture.height() + 54 + bar);
    EXPECT_EQ(box.viewport()->height(), picture.height());
    EXPECT_EQ(notes->height(), picture.height() - 16);
    EXPECT_LE(notes->geometry().bottom(), box.viewport()->geometry().bottom());
}

// A window that goes to a screen of another size is placed and laid out again for it: 4
// pixels in from that screen's left, as wide as its work area less 8, the notes window
// keeping its distance from the right edge.
TEST_F(PlayerWindowTest, WindowMovedToAnotherScreenIsPlacedAgainForIt) {
    open();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test runs on two offscreen screens (screens.cmake)";
    QScreen* second = screens[1];
    ASSERT_NE(form->screen(), second);
    const QRect area = second->availableGeometry();
    ASSERT_NE(area.width(), form->screen()->availableGeometry().width());
    const int notes_gap = form->width() - (notes->x() + notes->width());
    form->windowHandle()->setScreen(second);
    EXPECT_TRUE(quillon::testing::wait_until(
        [&] { return form->frameGeometry().width() == area.width() - 8; }, 2000))
        << "outer width " << form->frameGeometry().width();
    EXPECT_EQ(form->frameGeometry().left(), area.left() + 4);
    EXPECT_EQ(form->height(), 674);
    EXPECT_EQ(form->movie_scrollbox().width(), form->width());
    EXPECT_EQ(notes->x() + notes->width(), form->width() - notes_gap);
}

// The video reports its position several times a second while it plays: only what looks
// different is drawn again, and nothing is laid out again.
TEST_F(PlayerWindowTest, PositionReportsRedrawOnlyWhatLooksDifferent) {
    open();
    flow->controller().play();
    video.tick();
    settle();
    QSlider& slider = form->position_trackbar();
    QLabel* notes_caption = nullptr;
    for (QLabel* label : notes->findChildren<QLabel*>())
        if (label->text() == " notes")
            notes_caption = label;
    ASSERT_TRUE(notes_caption);
    EventCounter slider_paints(QEvent::Paint), status_paints(QEvent::Paint),
        caption_paints(QEvent::Paint), window_paints(QEvent::Paint),
        layout_requests(QEvent::LayoutRequest);
    slider.installEventFilter(&slider_paints);
    form->installEventFilter(&window_paints);
    form->status_bar().installEventFilter(&status_paints);
    notes_caption->installEventFilter(&caption_paints);
    form->installEventFilter(&layout_requests);

    // One frame on: the counter changes, the slider's handle stays on its pixels.
    video.script_position(1);
    video.tick();
    QApplication::processEvents();
    EXPECT_EQ(slider.value(), 1);
    EXPECT_EQ(slider.accessibleDescription(), "frame 1 of 999");
    EXPECT_TRUE(form->status_bar().text().startsWith("frame 1    of 999"));
    EXPECT_EQ(status_paints.count, 1);
    EXPECT_EQ(slider_paints.count, 0);

    // Further on (before the next note): the handle moves and is drawn where it went.
    video.script_position(100);
    video.tick();
    QApplication::processEvents();
    EXPECT_EQ(slider.value(), slider_position_for_frame(100, 1000));
    EXPECT_EQ(slider.accessibleDescription(), "frame 100 of 999");
    EXPECT_EQ(status_paints.count, 2);
    EXPECT_GE(slider_paints.count, 1);
    EXPECT_EQ(caption_paints.count, 0);
    EXPECT_EQ(layout_requests.count, 0);
    EXPECT_EQ(window_paints.count, 0); // the slider and the status line draw their background

    // Paused, the caption says the frame again and is drawn.
    flow->controller().pause();
    video.tick();
    QApplication::processEvents();
    EXPECT_TRUE(notes_caption->text().endsWith("video paused at frame 100"));
    EXPECT_GE(caption_paints.count, 1);
}

// A value whose handle stays on the same pixels draws nothing; every value is still set and
// signalled.
TEST(PositionSlider, RepaintsOnlyWhenTheHandleMoves) {
    PositionSlider slider;
    slider.setRange(0, 1000);
    slider.setGeometry(0, 0, 296, 30);
    slider.show();
    settle();
    EventCounter paints(QEvent::Paint);
    slider.installEventFilter(&paints);
    int signalled = 0;
    QObject::connect(&slider, &QSlider::valueChanged, [&] { ++signalled; });
    const QRect start = slider.handle_rect();
    int value = 0;
    while (slider.handle_rect() == start && value < 1000) {
        slider.setValue(++value);
        QApplication::processEvents();
        if (slider.handle_rect() == start) {
            EXPECT_EQ(paints.count, 0) << "value " << value;
        }
    }
    EXPECT_GT(value, 1); // several values share a pixel at this width
    EXPECT_EQ(paints.count, 1) << "value " << value;
    EXPECT_EQ(signalled, value);
    // Drawn between the old handle and the new one only.
    EXPECT_TRUE(paints.painted.contains(start));
    EXPECT_TRUE(paints.painted.contains(slider.handle_rect()));
    EXPECT_LT(paints.painted.boundingRect().width(), slider.width() / 2);

    slider.setValue(0); // back to the pixels last drawn before: the handle moves again
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 2);
    EXPECT_TRUE(paints.painted.contains(start));
    slider.resize(100, 30); // a new width draws anew, and so do the values after it
    QApplication::processEvents();
    const int after_resize = paints.count;
    EXPECT_GT(after_resize, 2);
    slider.setValue(1000);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, after_resize + 1);
    EXPECT_TRUE(paints.painted.contains(slider.handle_rect()));
}
