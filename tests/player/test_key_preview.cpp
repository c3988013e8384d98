// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"
#include "player/key_map.h"
#include "player/key_preview.h"
#include "recording_key_commands.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillon;
using quillon::testing::RecordingKeyCommands;
using Log = std::vector<std::string>;

namespace {

void activate(QWidget& window, QWidget& focus) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focus.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &focus);
}

// A player window in small: a focus holder, a button with a mnemonic and a notes frame
// with a viewer inside it.
struct KeyPreviewTest : ::testing::Test {
    RecordingKeyCommands commands;
    PlayerState state;
    PlayerSettings settings;
    KeyMap map{commands, commands, commands, state, settings};

    QWidget window;
    QSlider* focus_holder = new QSlider(&window);
    QPushButton* options_button = new QPushButton(QStringLiteral("&options ...."), &window);
    QFrame* notes = new QFrame(&window, Qt::SubWindow);
    QTextBrowser* notes_view = new QTextBrowser(notes);

    void SetUp() override {
        window.resize(400, 300);
        notes->setGeometry(200, 0, 200, 200);
        notes_view->setGeometry(0, 0, 200, 200);
        notes_view->setPlainText(QString(QStringLiteral("line\n")).repeated(200));
        options_button->move(0, 250);
        activate(window, *focus_holder);
    }

    static void send_key(QWidget* receiver, QEvent::Type type, Qt::Key key, bool repeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(receiver, &event);
    }
    static void send_wheel(QWidget* receiver, QPoint angle, Qt::KeyboardModifiers modifiers) {
        const QPointF inside(10, 10);
        QWheelEvent event(inside, receiver->mapToGlobal(inside), QPoint(), angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &event);
    }
};

} // namespace

TEST_F(KeyPreviewTest, AltOReachesTheMapInsteadOfTheButtonMnemonic) {
    int clicks = 0;
    QObject::connect(options_button, &QPushButton::clicked, [&] { ++clicks; });
    // Without the preview the mnemonic takes Alt+O: the fixture shows the fault.
    QTest::keyClick(focus_holder, Qt::Key_O, Qt::AltModifier);
    QTest::qWait(300);
    ASSERT_EQ(clicks, 1);

    KeyPreview preview(window, map);
    QTest::keyClick(focus_holder, Qt::Key_O, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(commands.count("show_options_menu"), 1);
}

TEST_F(KeyPreviewTest, AutoRepeatReleasesAreDropped) {
    settings.space_toggles_play = false;
    KeyPreview preview(window, map);
    // X11 repeats a held key as release and press pairs.
    send_key(focus_holder, QEvent::KeyPress, Qt::Key_Space);
    for (int repeat = 0; repeat < 3; ++repeat) {
        send_key(focus_holder, QEvent::KeyRelease, Qt::Key_Space, true);
        send_key(focus_holder, QEvent::KeyPress, Qt::Key_Space, true);
    }
    EXPECT_TRUE(commands.playing);
    EXPECT_EQ(commands.count("pause"), 0);
    send_key(focus_holder, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(commands.playing);
    EXPECT_EQ(commands.count("play"), 1);
    EXPECT_EQ(commands.count("pause"), 1);
}

TEST_F(KeyPreviewTest, SpaceBarReleaseLostToAnotherWindow) {
    KeyPreview preview(window, map);
    // Toggle mode: the release went elsewhere; the next fresh press still toggles.
    send_key(focus_holder, QEvent::KeyPress, Qt::Key_Space);
    send_key(focus_holder, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(commands.count("toggle_play_pause"), 2);
    EXPECT_FALSE(commands.playing);

    // Hold mode: the player window loses the keyboard while the space bar is down.
    settings.space_toggles_play = false;
    send_key(focus_holder, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(commands.playing);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(commands.playing);
    EXPECT_FALSE(state.space_held);
}

TEST_F(KeyPreviewTest, KeysInTheNotesFrameReachTheMapOncePerEvent) {
    KeyPreview preview(window, map);
    activate(window, *notes_view);
    // Q is not in the table: the event travels on to the parents, the map sees it once.
    QTest::keyClick(notes_view, Qt::Key_Q);
    EXPECT_EQ(commands.log, (Log{"park_focus", "park_focus"}));
    commands.log.clear();
    QTest::keyClick(notes_view, Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(commands.count("toggle_notes_window"), 1);
}

TEST_F(KeyPreviewTest, KeypadPlusAndCtrlAReachTheMap) {
    KeyPreview preview(window, map);
    QTest::keyClick(focus_holder, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(focus_holder, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focus_holder, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commands.count("toggle_notes_window"), 1);
    EXPECT_EQ(commands.count("select_all_notes"), 1);
}

TEST_F(KeyPreviewTest, WheelGoesToTheMapAndNeverToTheViewer) {
    KeyPreview preview(window, map);
    const qreal font_size = notes_view->font().pointSizeF();
    QWidget* viewport = notes_view->viewport();

    send_wheel(viewport, {0, -120}, Qt::NoModifier);
    EXPECT_EQ(commands.scroll_offset, 140);
    send_wheel(viewport, {0, -120}, Qt::ControlModifier);
    EXPECT_EQ(commands.count("increase_text_size"), 1);
    send_wheel(viewport, {0, 30}, Qt::ControlModifier); // no full notch: taken all the same
    send_wheel(viewport, {60, 0}, Qt::AltModifier);     // Alt turns the wheel sideways on X11
    EXPECT_EQ(map.wheel_remainder(), 90);

    EXPECT_EQ(notes_view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(notes_view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(notes_view->font().pointSizeF(), font_size);
}

// A command that fails is shown in the error report, and its key or wheel message is used up
// as though it had worked: the control under it never sees it, and no failure escapes into
// Qt's event delivery.
TEST_F(KeyPreviewTest, AFailingCommandIsReportedAndItsEventUsedUp) {
    KeyPreview preview(window, map);
    focus_holder->setRange(0, 100);
    focus_holder->setValue(50);
    commands.on_command = [](const std::string& command) {
        if (command != "park_focus")
            throw std::runtime_error("failed " + command);
    };
    QStringList reports;
    set_message_hooks({{}, {}, [&](const QString& text) {
                           reports << text;
                       }});
    QTest::keyClick(focus_holder, Qt::Key_Left);
    send_wheel(focus_holder, {0, -120}, Qt::ShiftModifier);
    set_default_message_hooks_for_tests();
    EXPECT_EQ(reports,
              QStringList({"failed step_back_one_frame", "failed step_forward_five_frames"}));
    EXPECT_EQ(focus_holder->value(), 50);
}

TEST_F(KeyPreviewTest, OtherTopLevelWindowsAreUntouched) {
    KeyPreview preview(window, map);
    QWidget dialog;
    auto* edit = new QLineEdit(&dialog);
    activate(dialog, *edit);
    QTest::keyClicks(edit, QStringLiteral("o n"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    // The edit got every key, the Left arrow and Alt+O included.
    EXPECT_EQ(edit->text(), QStringLiteral("o on"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_TRUE(commands.log.empty());
}
