// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/x11_close.h"

#include <X11/Xlib.h>
#include <memory>

namespace quillon::testing {

// Sends a close request over a short-lived connection of its own; true means the event was sent,
// not that the window has closed.
bool request_window_close(const QString& display, const QString& window) {
    bool ok = false;
    // Base 0 accepts decimal and 0x-prefixed ids alike.
    const unsigned long id = window.toULong(&ok, 0);
    if (!ok || id == 0)
        return false;
    const std::unique_ptr<Display, int (*)(Display*)> connection(
        XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
    if (!connection)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(connection.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(connection.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    const Status sent = XSendEvent(connection.get(), id, False, NoEventMask, &event);
    XSync(connection.get(), False);
    return sent != 0;
}

} // namespace quillon::testing
