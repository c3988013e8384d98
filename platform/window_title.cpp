// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_title.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace quillon {
namespace {

// Empties a window's title on X11 by giving both title properties, the older WM_NAME and the UTF-8
// _NET_WM_NAME, a text of zero length. The second needs two atoms looked up by name, each a round
// trip to the server, and is skipped when either lookup fails.
xcb_atom_t atom_named(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // The caller owns an xcb reply, which is allocated with malloc.
    std::free(reply);
    return atom;
}

} // namespace

void clear_window_system_title(QWidget& window) {
    // winId() creates the native window if there is none yet, so the properties have a window to
    // go on.
    const WId id = window.winId();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto xid = xcb_window_t(id);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    const xcb_atom_t net_wm_name = atom_named(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8_string = atom_named(connection, "UTF8_STRING");
    if (net_wm_name != XCB_ATOM_NONE && utf8_string != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, net_wm_name, utf8_string, 8, 0,
                            nullptr);
    // xcb buffers requests; without this the change could wait for a later flush.
    xcb_flush(connection);
}

} // namespace quillon
