// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/key_preview.h"

#include "platform/messages.h"
#include "player/key_map.h"
#include "player/key_translation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace quillon {

namespace {

// Alt turns the wheel horizontal on X11; the notch counts all the same.
int wheel_delta(const QWheelEvent& event) {
    const QPoint angle = event.angleDelta();
    return angle.y() != 0 ? angle.y() : angle.x();
}

} // namespace

KeyPreview::KeyPreview(QWidget& player_window, KeyMap& key_map, QObject* parent)
    : QObject(parent), player_window_(&player_window), key_map_(key_map) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (auto* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// An event whose command failed is used up, as it would have been had the command worked.
bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    const Route to = route(watched, event->type());
    if (to == Route::none)
        return false;
    try {
        if (to == Route::deactivation) {
            // The space bar's release now goes to another window.
            key_map_.forget_held_space_bar();
            return false;
        }
        if (to == Route::wheel) {
            const auto& wheel = static_cast<const QWheelEvent&>(*event);
            key_map_.mouse_wheel(pointer_modifiers(wheel.modifiers(), wheel.buttons()),
                                 wheel_delta(wheel));
            // The player window takes every wheel message: one that no handler takes changes
            // nothing.
            event->accept();
            return true;
        }
        const auto& key_event = static_cast<const QKeyEvent&>(*event);
        const int code = virtual_key_code(key_event.key(), key_event.modifiers());
        const Modifiers modifiers = key_modifiers(key_event.modifiers());
        bool consumed = true;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claiming the key keeps the buttons' mnemonics (Alt+O, Alt+N, Alt+H) from taking
            // it: the key press then comes to the map.
            consumed = KeyMap::consumes_key_down(code, modifiers);
        } else if (event->type() == QEvent::KeyPress) {
            // A fresh press of a space bar still held down: its release went to another window.
            if (code == vk::space && !key_event.isAutoRepeat())
                key_map_.forget_held_space_bar();
            int key = code;
            key_map_.form_key_down(key, modifiers);
            consumed = code != 0 && key == 0;
        } else if (!key_event.isAutoRepeat()) {
            // X11 repeats a held key as release and press pairs; only the presses are repeats
            // here, and a repeated release is used up unseen.
            int key = code;
            key_map_.form_key_up(key, modifiers);
            consumed = code != 0 && key == 0;
        }
        if (consumed)
            event->accept();
        return consumed;
    } catch (...) {
        report_current_failure();
        return true;
    }
}

// A key event travels from the focus widget up through its parents; the map sees it once,
// at the first of them. Events of other top-level windows pass.
KeyPreview::Route KeyPreview::route(QObject* watched, QEvent::Type type) const {
    switch (type) {
    case QEvent::WindowDeactivate:
        return watched == player_window_ ? Route::deactivation : Route::none;
    case QEvent::Wheel:
        return in_player_window(watched) ? Route::wheel : Route::none;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return in_player_window(watched) && is_first_key_receiver(watched) ? Route::key
                                                                           : Route::none;
    default:
        return Route::none;
    }
}

bool KeyPreview::in_player_window(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && player_window_ && widget->window() == player_window_;
}

bool KeyPreview::is_first_key_receiver(QObject* watched) const {
    QWidget* focus = QApplication::focusWidget();
    return watched == (focus ? focus : player_window_.data());
}

} // namespace quillon
