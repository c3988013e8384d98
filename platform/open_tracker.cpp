// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/open_tracker.h"

namespace quillon {

// Raising loads_ gives the load its number; replies carrying an earlier number are then ignored.
std::uint64_t OpenTracker::begin_preload() {
    stage_ = Stage::preloading;
    frames_drawn_ = 0;
    return ++loads_;
}

// Clearing load_entry_ makes follow() hold back until the new load has its entry. The started,
// loaded and ended entries stay, since events may come before the reply and are matched against it
// afterwards.
std::uint64_t OpenTracker::begin_open() {
    stage_ = Stage::loading;
    load_entry_.reset();
    facts_missing_ = 0;
    frames_drawn_ = 0;
    return ++loads_;
}

// What mpv reported about the preloaded file meanwhile (its entry, its load) stays.
void OpenTracker::take_over_preload() {
    if (stage_ == Stage::preloading)
        stage_ = Stage::loading;
}

OpenTracker::Step OpenTracker::resume() {
    if (stage_ == Stage::preload_refused)
        return Step::fail;
    return stage_ == Stage::loading ? follow() : Step::nothing;
}

bool OpenTracker::opening() const {
    switch (stage_) {
    case Stage::loading:
    case Stage::reading_facts:
    case Stage::counting:
    case Stage::awaiting_frame:
        return true;
    default:
        return false;
    }
}

OpenTracker::Step OpenTracker::load_replied(std::uint64_t load, std::optional<std::int64_t> entry) {
    if (load != loads_)
        return Step::nothing;
    if (entry)
        load_entry_ = entry;
    if (!load_entry_) {
        // A refused preload is reported when it is opened.
        if (stage_ == Stage::preloading) {
            stage_ = Stage::preload_refused;
            return Step::nothing;
        }
        return Step::fail;
    }
    return follow();
}

OpenTracker::Step OpenTracker::file_loaded() {
    // The event names no entry, so it is taken to concern the one started last.
    loaded_entry_ = started_entry_;
    return follow();
}

OpenTracker::Step OpenTracker::file_ended(std::int64_t entry) {
    failed_entry_ = entry;
    return follow();
}

// Only the entry of the latest load may open or fail; a preloaded file waits for its open,
// whatever mpv says of it meanwhile.
OpenTracker::Step OpenTracker::follow() {
    if (!load_entry_ || stage_ == Stage::preloading || stage_ == Stage::preload_refused)
        return Step::nothing;
    // load_entry_ is set by now, so an empty failed_entry_ cannot match. This goes before the
    // stage check: a file that ends while its facts are read or its frames counted fails too. The
    // stage changes only through fail().
    if (failed_entry_ == load_entry_)
        return Step::fail;
    // Leaving the loading stage below means the facts are asked for once per load, however many
    // events follow.
    if (loaded_entry_ != load_entry_ || stage_ != Stage::loading)
        return Step::nothing;
    stage_ = Stage::reading_facts;
    facts_ = {};
    facts_missing_ = 2;
    return Step::read_facts;
}

OpenTracker::Step OpenTracker::fact_read(std::uint64_t load, Fact fact,
                                         std::optional<double> value) {
    if (load != loads_ || stage_ != Stage::reading_facts || facts_missing_ == 0)
        return Step::nothing;
    (fact == Fact::duration ? facts_.duration : facts_.frame_rate) = value;
    // An empty value counts as an answer too: 2 falls to 1, then to 0, and the counting starts.
    if (--facts_missing_ > 0)
        return Step::nothing;
    stage_ = Stage::counting;
    return Step::count_frames;
}

OpenTracker::Step OpenTracker::frames_counted() {
    if (stage_ != Stage::counting)
        return Step::nothing;
    // The first frame may have been drawn before the count ended, so there is nothing left to wait
    // for.
    if (frames_drawn_ > 0) {
        stage_ = Stage::open;
        return Step::open;
    }
    stage_ = Stage::awaiting_frame;
    frame_wait_ticks_ = 0;
    return Step::nothing;
}

OpenTracker::Step OpenTracker::frame_drawn() {
    // Stops at the maximum: wrapping to 0 would make first_frame_pending() true again.
    if (frames_drawn_ < UINT32_MAX)
        ++frames_drawn_;
    if (stage_ != Stage::awaiting_frame)
        return Step::nothing;
    stage_ = Stage::open;
    return Step::open;
}

OpenTracker::Step OpenTracker::tick() {
    // Ticks count only in this stage; with a limit of 60, the 61st opens the file.
    if (stage_ != Stage::awaiting_frame || ++frame_wait_ticks_ <= first_frame_wait_ticks)
        return Step::nothing;
    stage_ = Stage::open;
    return Step::open;
}

} // namespace quillon
