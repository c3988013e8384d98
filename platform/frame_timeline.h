// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of a video file in presentation order, read from its packets' time stamps
// (the container only: nothing is decoded), and the frame numbers they give.
//
// Outside AVI, frame N is the N-th picture in presentation order, counted from 0: the rule
// of `ffprobe -select_streams v -show_entries frame=pts_time`, whose N-th line (from 0) is
// picture N. It holds for constant and variable rates, with and without a declared rate,
// and whatever time the first picture has. AVI files keep their slot numbers (the picture's
// time multiplied by the header's rate), which are not this timeline's business.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class FrameTimeline {
public:
    FrameTimeline() = default;
    // Times in seconds of the pictures, in any order; sorted here, equal times kept once.
    explicit FrameTimeline(std::vector<double> picture_times);

    bool empty() const { return times_.empty(); }
    // The number of pictures: the last picture's number + 1.
    std::uint32_t frame_count() const { return std::uint32_t(times_.size()); }
    // The number of the picture shown at a playback time: the last picture whose time is not
    // after it; 0 before the first picture (and for an empty timeline).
    std::uint32_t frame_at(double seconds) const;
    // The time of a picture (the last one for a number past it); 0 for an empty timeline.
    double picture_time(std::uint32_t frame) const;
    // A time to which an exact seek shows picture frame: a quarter of the gap to the picture
    // before it ahead of the picture's own time, clear of that picture and of rounding.
    double seek_time(std::uint32_t frame) const;
    // The slot numbers of the pictures at a constant rate (AVI's numbering), ascending.
    std::vector<std::uint32_t> slots_at_rate(double rate) const;

private:
    std::vector<double> times_;
};

// What a scan of a file's packets found.
struct ScannedVideo {
    // The container keeps the picture numbers of its own (AVI's slot numbers).
    bool slot_numbered = false;
    FrameTimeline timeline;
    // How far (seconds) a picture's presentation may come after its decoding time: the
    // reordering of B-frames. A seek by decoding times must start this much earlier.
    double reorder_delay = 0.0;
};

// No more pictures than this are indexed (more than 77 hours at 60 a second); a file with
// more is scanned no further and treated as unreadable.
inline constexpr std::size_t max_indexed_pictures = std::size_t(1) << 24;

// Reads the time stamps of the pictures of path's first video stream, without decoding.
// The file is opened once, read only as a regular file, and nothing else it names is
// opened. Returns nothing when the file cannot be read as a video with time stamps, and
// stops early (with nothing) once cancel becomes true. Safe on any thread.
std::optional<ScannedVideo> scan_video_pictures(const std::string& path,
                                                const std::atomic<bool>& cancel);

} // namespace quillon
