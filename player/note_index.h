// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The note index: the anchor names of the notes document, in frame order. A note is an
// anchor whose name begins with its frame number in five digits ("00125_a" is frame 125), or
// in all the digits before its "_" when there are more ("100200_a" is frame 100200); the
// viewer's list must begin with "00000_0" or the index is empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct CurrentNote {
    int index = 0;
    bool exact = false;
};

class NoteIndex {
public:
    // Replaces the index with the lines of the viewer's anchor-name list.
    void build_note_index(std::string_view anchor_list);

    const std::vector<std::string>& note_anchors() const { return anchors_; }
    bool empty() const { return anchors_.empty(); }
    int size() const { return static_cast<int>(anchors_.size()); }

    std::optional<std::int32_t> note_frame(int index) const;
    // The note of the frame: the first (in page order) of the notes on the last noted frame
    // at or before it, so that a frame with several notes shows them from the top.
    std::optional<CurrentNote> find_current_note(std::int64_t frame) const;
    // The first note more than 5 frames after the frame, or 0 when there is none.
    std::int64_t find_next_stop(std::int64_t frame) const;
    // The further note that the next-note (previous-note) command reaches without moving the
    // video: the note after (before) the current one when both are on one frame, a frame
    // already reached (for the previous note, the very frame shown); the commands ask this
    // first. Nothing otherwise.
    std::optional<int> next_note_on_frame(std::int64_t current_frame, int current_note_index) const;
    std::optional<int> previous_note_on_frame(std::int64_t current_frame,
                                              int current_note_index) const;
    // The frames that the next-note and previous-note commands go to, or none. Both leave
    // the current frame whenever a note on another frame lies in their direction, also when
    // several notes share the current frame; past the last note the next one is the last
    // frame, and they wrap at the last frame and at frame 0.
    std::optional<std::int64_t> next_note_target(std::int64_t current_frame,
                                                 std::int64_t frame_count,
                                                 int current_note_index) const;
    std::optional<std::int64_t> previous_note_target(std::int64_t current_frame,
                                                     std::int64_t frame_count,
                                                     int current_note_index,
                                                     bool exactly_at_note) const;

    // Whether two entries are notes on one frame.
    bool same_note_frame(int a, int b) const;

private:
    void sort_by_frame();
    // The first of the notes on the frame of entry last (which is a note on that frame).
    int first_note_on_frame(int last) const;
    // Whether the entry is a note on the frame or before (after) it; false without a frame.
    bool note_at_or_before(int index, std::int64_t frame) const;
    bool note_at_or_after(int index, std::int64_t frame) const;

    std::vector<std::string> anchors_;
};

// The standard integer conversion of the notes' formats: optional leading blanks, an
// optional sign, then decimal digits (or, when allow_hex is set, hexadecimal digits after
// "$", "x", "X", "0x" or "0X"). Every character must belong to the number; the value must
// fit in 32 signed bits.
std::optional<std::int32_t> parse_integer(std::string_view text, bool allow_hex);

} // namespace quillon
