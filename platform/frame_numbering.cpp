// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_numbering.h"

#include "platform/video_component.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {

namespace {

// mpv shows the first frame whose time is at or after an exact seek's target. Container
// times are rounded, so the target for frame k lies a quarter frame before k / fps: clear
// of frame k - 1 (mpv tolerates a few milliseconds below a target) and of rounding in k.
constexpr double seek_lead_in_frames = 0.25;

} // namespace

bool FrameNumbering::number(std::optional<ScannedVideo> scanned, double duration, double fps) {
    clear();
    if (scanned && !scanned->slot_numbered)
        timeline_ = std::move(scanned->timeline);
    duration_ = duration;
    fps_ = fps;
    if (timeline_) {
        // Numbered by the timeline: neither a declared rate nor the duration (which an
        // audio track longer than the picture stretches) counts the frames.
        frame_count_ = timeline_->frame_count();
        timing_frames_ = frame_count_;
        return true;
    }
    if (!(duration > 0.0) || !(fps > 0.0) || !std::isfinite(duration * fps)) {
        clear();
        return false;
    }
    const double frames = std::round(duration * fps);
    timing_frames_ = frames >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(frames);
    if (scanned)
        picture_slots_ = scanned->timeline.slots_at_rate(fps);
    // The slots keep their numbers, but the count ends at the last picture: the duration
    // is the longest track's, and a sound track that runs on adds no frames.
    frame_count_ = picture_slots_.empty() ? timing_frames_ : picture_slots_.back() + 1;
    return true;
}

void FrameNumbering::clear() {
    timeline_.reset();
    picture_slots_.clear();
    duration_ = 0.0;
    fps_ = 0.0;
    frame_count_ = 0;
    timing_frames_ = 0;
}

std::uint32_t FrameNumbering::frame_at(double seconds) const {
    if (timeline_)
        return timeline_->frame_at(seconds);
    const std::uint32_t slot = frame_at_position(timing_frames_, seconds, duration_);
    return picture_slots_.empty() ? slot : std::min(slot, picture_slots_.back());
}

double FrameNumbering::seek_time(std::uint32_t frame) const {
    if (timeline_)
        return timeline_->seek_time(frame);
    return (double(frame) - (frame > 0 ? seek_lead_in_frames : 0.0)) / fps_;
}

std::uint32_t FrameNumbering::picture_at_or_before(std::uint32_t frame) const {
    const auto after = std::upper_bound(picture_slots_.begin(), picture_slots_.end(), frame);
    return after == picture_slots_.begin() ? frame : *(after - 1);
}

bool FrameNumbering::count_reached(std::uint32_t frame, bool at_end) {
    // The timeline counted the pictures themselves.
    if (timeline_)
        return false;
    std::uint32_t count = frame_count_;
    if (frame >= count && frame < std::numeric_limits<std::uint32_t>::max())
        count = frame + 1;
    else if (at_end && frame + 1 < count)
        count = frame + 1;
    if (count == frame_count_)
        return false;
    frame_count_ = count;
    return true;
}

} // namespace quillon
