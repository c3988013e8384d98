// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_probe.h"

#include "platform/mpv_video.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quillon {

// Runs a local event loop until the component reports open or closed, or the time runs out. The
// event handler fills the result through references to this function's locals. On a timeout both
// fields stay empty, so an empty failure text does not mean success; frame_count tells.
VideoProbe probe_video(const QByteArray& path, std::chrono::milliseconds timeout) {
    MpvVideo video;
    QEventLoop loop;
    VideoProbe probe;
    bool finished = false;
    VideoEvents events;
    events.open_state_change = [&](OpenState, OpenState new_state) {
        if (new_state == OpenState::open)
            probe.frame_count = video.frame_count();
        if (new_state == OpenState::closed)
            probe.failure = QString::fromStdString(video.open_failure());
        if (new_state == OpenState::open || new_state == OpenState::closed) {
            finished = true;
            loop.quit();
        }
    };
    video.set_events(std::move(events));
    video.leave_sound_out();
    video.set_file_name(path.toStdString());
    video.open();
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // A quit() before exec() has no effect, so an outcome already reported must skip the loop.
    if (!finished)
        loop.exec();
    return probe;
}

} // namespace quillon
