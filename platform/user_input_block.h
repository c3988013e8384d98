// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For as long as it lives, the program's windows take no input from the user: presses, keys,
// the wheel and touches are dropped, not kept for later, as under a dialog of the program's
// own. For waits on another process's window (the launcher's chooser of where a print goes),
// while the program's own windows keep painting and its timers keep running.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace quillon {

class UserInputBlock : public QObject {
public:
    UserInputBlock() { QCoreApplication::instance()->installEventFilter(this); }
    ~UserInputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }
    UserInputBlock(const UserInputBlock&) = delete;
    UserInputBlock& operator=(const UserInputBlock&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return is_user_input(event->type()); }

private:
    static bool is_user_input(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace quillon
