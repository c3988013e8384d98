// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/transport_button.h"
#include "platform/messages.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quillon {

// Handles the mouse without QPushButton's own handlers, so a mouse click emits no clicked signal:
// a press sets pressed_, and the next release clears it and calls on_mouse_up.
TransportButton::TransportButton(const QString& caption, const QString& hint, int font_pixels,
                                 QWidget* parent)
    : QPushButton(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(hint);
    setAutoDefault(false);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    bold.setPixelSize(font_pixels);
    setFont(bold);
}

void TransportButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    setDown(true);
    event->accept();
}

void TransportButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    setDown(false);
    // With two buttons held, the first release acts and the second stops here.
    if (!pressed_)
        return;
    pressed_ = false;
    if (on_mouse_up)
        report_errors([&] { on_mouse_up(event->button()); });
}

// An ignored key event goes on to the parent widget.
void TransportButton::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

void TransportButton::keyReleaseEvent(QKeyEvent* event) {
    event->ignore();
}

} // namespace quillon
