// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of an open file's frames: outside AVI the timeline of its pictures numbers them;
// in AVI the header's count spread evenly over the duration gives slot numbers, which keep
// their numbers where a recorder dropped pictures. The count follows the frames really
// reached when the header's claim proves wrong.

#include "platform/frame_timeline.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

class FrameNumbering {
public:
    // Numbers the frames of a file from mpv's duration and frame rate and the scan of its
    // pictures (none when the scan failed). False when the file is no video with frames.
    bool number(std::optional<ScannedVideo> scanned, double duration, double fps);
    // Nothing open.
    void clear();

    // The count reported (in AVI the last picture's slot + 1).
    std::uint32_t frame_count() const { return frame_count_; }
    // The frame shown at a position; past the last picture that picture stays shown.
    std::uint32_t frame_at(double seconds) const;
    // The time an exact seek to frame asks for.
    double seek_time(std::uint32_t frame) const;
    std::uint32_t picture_at_or_before(std::uint32_t frame) const;
    // The header's count is only a claim: a frame at or past it proves more frames, the end
    // of the video reached on an earlier frame proves fewer. True when the count changed.
    bool count_reached(std::uint32_t frame, bool at_end);

private:
    std::optional<FrameTimeline> timeline_;
    // In AVI: the slots that hold a picture (empty when unknown).
    std::vector<std::uint32_t> picture_slots_;
    double duration_ = 0.0;
    double fps_ = 0.0;
    std::uint32_t frame_count_ = 0;
    // The duration's count of slots, which with the duration gives the frame at a position.
    std::uint32_t timing_frames_ = 0;
};

} // namespace quillon
