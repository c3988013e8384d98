// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The opening of a file, from its load to the moment it counts as open: mpv names each load
// by a playlist entry, and only the entry of the latest load may open or fail, whatever order
// the reply to the load and the file's events come in. Once mpv has loaded it, its duration
// and frame rate are read; the component adds what the scan of its pictures found; and it
// counts as open once the picture of its first frame has been drawn as well, so that no
// report names a frame that is not on the screen (a file that never draws one opens after a
// time all the same). A load can start ahead of its open (a preload), which then takes it over
// as it stands. Knows nothing of libmpv or widgets: the component feeds it what mpv says.

#include <cstdint>
#include <optional>

namespace quillon {

class OpenTracker {
public:
    enum class Stage {
        idle,            // nothing loaded yet
        preloading,      // loading ahead of its open, followed once opened
        preload_refused, // mpv refused the preload: its open fails
        loading,         // loading for an open: waiting for mpv's entry and the loaded file
        reading_facts,   // the duration and the frame rate asked of mpv
        counting,        // the facts are in; the component counts the frames
        awaiting_frame,  // counted; waiting for the first frame's picture
        open,
        failed, // the latest open ended closed
    };
    // What the component does next.
    enum class Step { nothing, read_facts, count_frames, open, fail };
    enum class Fact { duration, frame_rate };
    struct Facts {
        std::optional<double> duration;
        std::optional<double> frame_rate;
    };

    // Ticks that an open waits for its first frame before it opens without it.
    static constexpr int first_frame_wait_ticks = 60;

    // Only the first load of a component can be a preload, and only before any open.
    bool may_preload() const { return stage_ == Stage::idle && loads_ == 0; }
    // A load starts, ahead of its open or for one; returns its number for the replies.
    std::uint64_t begin_preload();
    std::uint64_t begin_open();
    // The open of the preloaded file takes its load over; resume() then follows it from
    // where it stands, as a reply would be.
    void take_over_preload();
    Step resume();
    // The open ends closed (refused before loading, not a video, cut short).
    void fail() { stage_ = Stage::failed; }

    // What mpv says about loads.
    Step load_replied(std::uint64_t load, std::optional<std::int64_t> entry);
    void file_started(std::int64_t entry) { started_entry_ = entry; }
    Step file_loaded();
    Step file_ended(std::int64_t entry);
    Step fact_read(std::uint64_t load, Fact fact, std::optional<double> value);

    // The frames have been counted: the file opens once its first frame has been drawn.
    Step frames_counted();
    // A frame's picture has been drawn.
    Step frame_drawn();
    // One tick of the component's timer: bounds the wait for the first frame.
    Step tick();

    Stage stage() const { return stage_; }
    bool preloading() const { return stage_ == Stage::preloading; }
    bool opening() const;
    // No frame of the latest load has been drawn yet.
    bool first_frame_pending() const { return frames_drawn_ == 0; }
    std::uint64_t current_load() const { return loads_; }
    const Facts& facts() const { return facts_; }

private:
    Step follow();

    Stage stage_ = Stage::idle;
    std::uint64_t loads_ = 0;
    // The playlist entries of mpv: the latest load's, the last started, loaded and ended.
    std::optional<std::int64_t> load_entry_;
    std::optional<std::int64_t> started_entry_;
    std::optional<std::int64_t> loaded_entry_;
    std::optional<std::int64_t> failed_entry_;
    Facts facts_;
    int facts_missing_ = 0;
    std::uint32_t frames_drawn_ = 0;
    int frame_wait_ticks_ = 0;
};

} // namespace quillon
