// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window_manager.h"
#include "support/private_desktop.h"
#include "support/test_temp.h"

#include <QRegularExpression>
#include <QThread>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quillon::testing {

namespace {

// Runs a window manager on a test display, puts a strut-reserving panel there, and reads back what
// the window manager announces. Queries go through xprop and xwininfo on the given display and are
// parsed from their text, while the panel talks to the X server over its own Xlib connection. The
// window manager constructor polls the root window until a manager shows up there, so later
// queries find one. Both owners undo their work in their destructors, and the display must outlive
// them.
bool window_manager_present(const XvfbDisplay& display) {
    const ToolResult check =
        display.run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // The text is tested as well as the exit code, because xprop can exit with 0 when the property
    // is missing.
    return check.exit_code == 0 && check.output.contains("window id #");
}

} // namespace

WindowManager::WindowManager(const XvfbDisplay& display)
    : display_(display), home_(test_temp_template(QStringLiteral("openbox"))),
      process_(std::make_unique<QProcess>()) {
    if (!home_.isValid())
        throw std::runtime_error("cannot make a folder for the window manager");
    QProcessEnvironment environment = display.environment();
    // Its own settings and cache folders and a private desktop: nothing of the user's desktop
    // is read or written, and its theme and settings are those the distribution installs.
    apply_to(environment,
             private_desktop_environment(home_.path(), SystemFolders::distribution_defaults));
    process_->setProcessEnvironment(environment);
    // Runs in the child between fork and exec. The setting survives exec, so openbox dies even if
    // the test process crashes and no destructor runs.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_->waitForStarted(5000))
        throw std::runtime_error("openbox cannot be started (is it installed?)");
    // An early exit also ends the wait, so a failed start does not cost the full 15 seconds; the
    // second running() check then tells that case from success.
    if (!wait_until([&] { return !running() || window_manager_present(display_); }, 15s) ||
        !running())
        throw std::runtime_error("openbox did not take the screen");
}

WindowManager::~WindowManager() {
    if (process_->state() == QProcess::NotRunning)
        return;
    // Asks politely first, then kills: at most about 3 seconds for each step. home_ is declared
    // before process_, so the folder is removed only after the process object is gone.
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

bool WindowManager::running() const {
    return process_->state() == QProcess::Running;
}

struct TopPanel::Connection {
    ::Display* display = nullptr;
    Window window = 0;
};

TopPanel::TopPanel(const XvfbDisplay& display, int screen_width, int height)
    : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(display.name().toLocal8Bit().constData());
    if (!connection_->display)
        throw std::runtime_error("cannot reach the display for a panel");
    ::Display* x = connection_->display;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
    connection_->window =
        XCreateWindow(x, DefaultRootWindow(x), 0, 0, unsigned(screen_width), unsigned(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    const Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // The type and struts are set before the window is mapped, so they are already there when the
    // window manager first looks at it.
    XChangeProperty(x, connection_->window, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each strip along its edge.
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, screen_width - 1, 0, 0};
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits. With a
    // width of 1280 and a height of 30, top is 30 and its strip runs from 0 to 1279.
    XChangeProperty(x, connection_->window, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    12);
    // The older property holds just the first four values, so the same array serves.
    XChangeProperty(x, connection_->window, XInternAtom(x, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(x, connection_->window);
    // Waits until the server has handled the requests, not until the window manager has reacted;
    // the new work area may appear later.
    XSync(x, False);
}

TopPanel::~TopPanel() {
    XDestroyWindow(connection_->display, connection_->window);
    XSync(connection_->display, False);
    XCloseDisplay(connection_->display);
}

std::optional<QRect> announced_work_area(const XvfbDisplay& display) {
    const ToolResult area = display.run(QStringLiteral("xprop"),
                                        {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    static const QRegularExpression numbers(
        QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    // The property lists four numbers per desktop; the match stops after the first four: x, y,
    // width, height.
    const QRegularExpressionMatch match = numbers.match(QString::fromUtf8(area.output));
    if (area.exit_code != 0 || !match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

std::optional<FramedGeometry> framed_geometry(const XvfbDisplay& display, const QString& window) {
    const ToolResult info =
        display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    static const QRegularExpression field(
        QStringLiteral("Absolute upper-left X:\\s+(-?\\d+).*Absolute upper-left Y:\\s+(-?\\d+).*"
                       "Width:\\s+(\\d+).*Height:\\s+(\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch client = field.match(QString::fromUtf8(info.output));
    if (info.exit_code != 0 || !client.hasMatch())
        return std::nullopt;
    FramedGeometry geometry;
    geometry.client = QRect(client.captured(1).toInt(), client.captured(2).toInt(),
                            client.captured(3).toInt(), client.captured(4).toInt());
    const ToolResult extents =
        display.run(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    static const QRegularExpression numbers(
        QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch frame = numbers.match(QString::fromUtf8(extents.output));
    // The property's order is left, right, top, bottom, but QMargins takes left, top, right,
    // bottom. So "1, 1, 20, 5" becomes QMargins(1, 20, 1, 5). Without a match the margins stay
    // zero.
    if (frame.hasMatch())
        geometry.frame = QMargins(frame.captured(1).toInt(), frame.captured(3).toInt(),
                                  frame.captured(2).toInt(), frame.captured(4).toInt());
    return geometry;
}

} // namespace quillon::testing
