// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program on Wayland: a headless weston of the test's own and the program started
// there with Qt's Wayland platform. The compositor has no seat (no keyboard, no pointer), so it
// activates no window, as some compositors never do; it decides where windows go. What it
// shows is read from its own output: its debug protocol lets weston-screenshooter take a
// picture of the whole screen, as the user would see it. Every process started here ends when
// its owner goes out of scope (and, should the test program die, by the parent-death signal).

#include "support/program_driver.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace quillon::testing {

class WestonSession {
public:
    // Starts weston --backend=headless-backend.so on a 1280x1024 output, drawn by its pixman
    // renderer, its socket in a runtime folder of its own (mode 0700); throws
    // std::runtime_error when it cannot be started or does not answer.
    WestonSession();
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    bool running() const;
    // The absolute path of the compositor's socket (a valid WAYLAND_DISPLAY whatever
    // XDG_RUNTIME_DIR says).
    QString socket_path() const;
    // The test program's environment for clients of this compositor: Qt on Wayland, no X
    // display to fall back to.
    QProcessEnvironment environment() const;
    // The whole output as the compositor drew it last; a null image when it could not be taken.
    QImage screenshot() const;
    // What weston logged.
    QString log() const;

private:
    QTemporaryDir runtime_;
    QTemporaryDir shots_;
    std::unique_ptr<QProcess> server_;
};

// One run of the program in a tutorial folder, as a client of the compositor, with a private
// desktop (tests/support/private_desktop.h) and its output kept.
class WaylandProgram {
public:
    WaylandProgram(const WestonSession& session, const ProgramFolder& folder,
                   const QStringList& arguments = {});
    ~WaylandProgram(); // ends the program
    WaylandProgram(const WaylandProgram&) = delete;
    WaylandProgram& operator=(const WaylandProgram&) = delete;

    bool running() const;
    // What the program wrote to its standard output and error so far.
    QString log() const;

private:
    std::unique_ptr<QProcess> process_;
    QString log_path_;
};

// Where the picture of a frame-numbered test video stands in a screenshot, found by its
// marker row anywhere in the image, and the frame it shows; nullopt when there is none.
struct FoundPicture {
    QPoint origin;
    int frame;
};
std::optional<FoundPicture> find_numbered_picture(const QImage& screenshot);

// How many pixels of screenshot have exactly colour.
int count_pixels(const QImage& screenshot, QRgb colour);

} // namespace quillon::testing
