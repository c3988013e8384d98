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
    return report_errors_or(true, [&] { return preview(watched, event); });
}

bool KeyPreview::preview(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        break;
    case QEvent::Wheel:
        return in_player_window(watched) && wheel(static_cast<QWheelEvent&>(*event));
    case QEvent::WindowDeactivate:
        // The space bar's release now goes to another window.
        if (watched == player_window_)
            key_map_.forget_held_space_bar();
        return false;
    default:
        return false;
    }
    // A key event travels from the focus widget up through its parents; the map sees it
    // once, at the first of them.
    if (!in_player_window(watched) || !is_first_key_receiver(watched))
        return false;
    auto& key_event = static_cast<QKeyEvent&>(*event);
    bool consumed = false;
    if (event->type() == QEvent::KeyPress)
        consumed = key_press(key_event);
    else if (event->type() == QEvent::KeyRelease)
        consumed = key_release(key_event);
    else
        consumed = shortcut_override(key_event);
    if (consumed)
        event->accept();
    return consumed;
}

bool KeyPreview::in_player_window(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && player_window_ && widget->window() == player_window_;
}

bool KeyPreview::is_first_key_receiver(QObject* watched) const {
    QWidget* focus = QApplication::focusWidget();
    return watched == (focus ? focus : player_window_.data());
}

bool KeyPreview::key_press(QKeyEvent& event) {
    const int code = virtual_key_code(event.key(), event.modifiers());
    // A fresh press of a space bar still held down: its release went to another window.
    if (code == vk::space && !event.isAutoRepeat())
        key_map_.forget_held_space_bar();
    int key = code;
    key_map_.form_key_down(key, key_modifiers(event.modifiers()));
    return code != 0 && key == 0;
}

bool KeyPreview::key_release(QKeyEvent& event) {
    // X11 repeats a held key as release and press pairs; only the presses are repeats here.
    if (event.isAutoRepeat())
        return true;
    const int code = virtual_key_code(event.key(), event.modifiers());
    int key = code;
    key_map_.form_key_up(key, key_modifiers(event.modifiers()));
    return code != 0 && key == 0;
}

bool KeyPreview::shortcut_override(QKeyEvent& event) {
    // Claiming the key keeps the buttons' mnemonics (Alt+O, Alt+N, Alt+H) from taking it:
    // the key press then comes to the map.
    const int code = virtual_key_code(event.key(), event.modifiers());
    return KeyMap::consumes_key_down(code, key_modifiers(event.modifiers()));
}

bool KeyPreview::wheel(QWheelEvent& event) {
    // Alt turns the wheel horizontal on X11; the notch counts all the same.
    const QPoint angle = event.angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    key_map_.mouse_wheel(pointer_modifiers(event.modifiers(), event.buttons()), delta);
    // The player window takes every wheel message: one that no handler takes changes nothing.
    event.accept();
    return true;
}

} // namespace quillon
