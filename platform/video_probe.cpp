#include "platform/video_probe.h"

#include "platform/mpv_video.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quillon {

std::optional<std::uint32_t> read_video_frame_count(const QString& path,
                                                    std::chrono::milliseconds timeout) {
    MpvVideo video;
    QEventLoop loop;
    std::optional<std::uint32_t> frame_count;
    bool finished = false;
    VideoEvents events;
    events.open_state_change = [&](OpenState, OpenState new_state) {
        if (new_state == OpenState::open)
            frame_count = video.frame_count();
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
    if (!finished)
        loop.exec();
    return frame_count;
}

} // namespace quillon
