// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A light window manager (openbox) on a test display, so that black-box tests meet the
// program as a desktop user does: frames with title bars, click-to-focus, and windows
// placed and reparented by someone else. It ends with its owner.

#include "support/program_driver.h"

#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <memory>

namespace quillon::testing {

class WindowManager {
public:
    // Starts openbox on the display and waits until it manages the screen; throws
    // std::runtime_error when it cannot be started.
    explicit WindowManager(const XvfbDisplay& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const;

private:
    const XvfbDisplay& display_;
    QTemporaryDir home_;
    std::unique_ptr<QProcess> process_;
};

// A desktop panel along the top of the screen, height pixels high: a dock window that
// reserves its strip (_NET_WM_STRUT_PARTIAL), as the panels of GNOME, KDE or Xfce do. The
// window manager takes the strip out of the work area it announces. Gone with its owner.
class TopPanel {
public:
    // Throws std::runtime_error when the display cannot be reached.
    TopPanel(const XvfbDisplay& display, int screen_width, int height);
    ~TopPanel();
    TopPanel(const TopPanel&) = delete;
    TopPanel& operator=(const TopPanel&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

// The work area the window manager announces (_NET_WORKAREA of the first desktop).
std::optional<QRect> announced_work_area(const XvfbDisplay& display);

// The outer rectangle of a managed window in screen coordinates: its client area grown by
// the frame the window manager announces in _NET_FRAME_EXTENTS (no frame: the client area).
struct FramedGeometry {
    QRect client;   // screen coordinates
    QMargins frame; // left, top, right, bottom
    QRect outer() const { return client.marginsAdded(frame); }
};
std::optional<FramedGeometry> framed_geometry(const XvfbDisplay& display, const QString& window);

} // namespace quillon::testing
