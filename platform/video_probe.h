#pragma once
// The frame count of a video file, found by opening it with the player's own video
// component (so the count is the one the player works with).

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quillon {

// Opens the video without its sound, waits (processing events) until it stands open, and returns its frame
// count; nothing when it cannot be opened within the time. Needs a QApplication. Throws
// VideoUnavailable when libmpv cannot be brought up.
std::optional<std::uint32_t> read_video_frame_count(const QString& path,
                                                    std::chrono::milliseconds timeout);

} // namespace quillon
