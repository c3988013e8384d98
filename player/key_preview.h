// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window's key preview: an application-wide event filter that hands every key
// and wheel event meant for the player window (or the notes window inside it) to the key
// map before any control sees it. Events of other top-level windows (dialogs, menus,
// message boxes) pass untouched.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quillon {

class KeyMap;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removed again when destroyed.
    KeyPreview(QWidget& player_window, KeyMap& key_map, QObject* parent = nullptr);
    ~KeyPreview() override;

protected:
    // The one step between Qt's event delivery and the key map: it picks the events meant for
    // the map, translates them and hands them on itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What an event is to the map.
    enum class Route { none, deactivation, wheel, key };
    Route route(QObject* watched, QEvent::Type type) const;
    bool is_first_key_receiver(QObject* watched) const;
    bool in_player_window(QObject* watched) const;

    QPointer<QWidget> player_window_;
    KeyMap& key_map_;
};

} // namespace quillon
