// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window's key preview: an application-wide event filter that hands every key
// and wheel event meant for the player window (or the notes window inside it) to the key
// map before any control sees it. Events of other top-level windows (dialogs, menus,
// message boxes) pass untouched.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QWheelEvent;

namespace quillon {

class KeyMap;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removed again when destroyed.
    KeyPreview(QWidget& player_window, KeyMap& key_map, QObject* parent = nullptr);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool preview(QObject* watched, QEvent* event);

private:
    bool is_first_key_receiver(QObject* watched) const;
    bool in_player_window(QObject* watched) const;
    bool key_press(QKeyEvent& event);
    bool key_release(QKeyEvent& event);
    bool shortcut_override(QKeyEvent& event);
    bool wheel(QWheelEvent& event);

    QPointer<QWidget> player_window_;
    KeyMap& key_map_;
};

} // namespace quillon
