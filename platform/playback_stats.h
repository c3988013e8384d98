// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playback figures for measuring the player from outside (bench/compare-with-mpv.py): when
// the environment variable QUILLON_PLAYBACK_STATS is set, the program writes to its standard
// error "quillon-stats first-frame" once the first picture has been painted on the panel, then, at
// most twice a second while pictures keep coming, libmpv's frame counters: "quillon-stats frames
// dropped=N decoder-dropped=N delayed=N". Nothing runs while no picture is rendered, so a paused
// player stays idle.

#include <QElapsedTimer>
#include <QObject>

namespace quillon {

class MpvVideo;

class PlaybackStats : public QObject {
    Q_OBJECT

public:
    explicit PlaybackStats(MpvVideo& video);

    // Whether the environment asks for the figures.
    static bool requested();

private:
    void first_picture_shown();
    void picture_rendered();

    MpvVideo& video_;
    QElapsedTimer since_report_;
    bool first_reported_ = false;
};

} // namespace quillon
