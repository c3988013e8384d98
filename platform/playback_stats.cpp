// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/playback_stats.h"

#include "platform/mpv_video.h"

#include <cstdio>

namespace quillon {

namespace {

// Turns two signals of the video into lines on standard error. The first picture starts a clock,
// and a later one prints the counters once that clock has run for the interval. The object is a
// child of the video, so Qt deletes it along with the video it refers to.
constexpr qint64 report_interval_ms = 500;

} // namespace

PlaybackStats::PlaybackStats(MpvVideo& video) : QObject(&video), video_(video) {
    connect(&video_, &MpvVideo::first_picture_shown, this, &PlaybackStats::first_picture_shown);
    connect(&video_, &MpvVideo::picture_rendered, this, &PlaybackStats::picture_rendered);
}

bool PlaybackStats::requested() {
    return qEnvironmentVariableIsSet("QUILLON_PLAYBACK_STATS");
}

void PlaybackStats::first_picture_shown() {
    if (first_reported_)
        return;
    first_reported_ = true;
    std::fputs("quillon-stats first-frame\n", stderr);
    std::fflush(stderr);
    since_report_.start();
}

void PlaybackStats::picture_rendered() {
    // The flag is tested first because the clock is not started before the first report. Pictures
    // 200 and 499 ms after a report print nothing; one at 500 ms prints.
    if (!first_reported_ || since_report_.elapsed() < report_interval_ms)
        return;
    since_report_.restart();
    const MpvVideo::FrameCounters counters = video_.frame_counters();
    std::fprintf(stderr, "quillon-stats frames dropped=%lld decoder-dropped=%lld delayed=%lld\n",
                 static_cast<long long>(counters.dropped),
                 static_cast<long long>(counters.decoder_dropped),
                 static_cast<long long>(counters.delayed));
    std::fflush(stderr);
}

} // namespace quillon
