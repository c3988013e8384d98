// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame count of a video file, found by opening it with the player's own video
// component (so the count is the one the player works with, and the file is judged by the
// player's own rule).

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quillon {

struct VideoProbe {
    std::optional<std::uint32_t> frame_count; // nothing when it could not be opened
    QString failure;                          // why not, as the player would tell the user
};

// Opens the video without its sound (path: the bytes the system names it by), waits (processing events) until
// it stands open, and returns its frame count; nothing when it cannot be opened within the
// time. Needs a QApplication. Throws VideoUnavailable when libmpv cannot be brought up.
VideoProbe probe_video(const QByteArray& path, std::chrono::milliseconds timeout);

} // namespace quillon
