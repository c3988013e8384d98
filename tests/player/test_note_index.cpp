// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/note_index.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quillon::NoteIndex;
using quillon::parse_integer;

namespace {

NoteIndex index_of(const char* list) {
    NoteIndex index;
    index.build_note_index(list);
    return index;
}

const char* const four_notes = "00000_0\n00150_A\n00150_B\n00400_X";
const char* const four_notes_and_top = "00000_0\n00150_A\n00150_B\n00400_X\nTOP";

} // namespace

TEST(NoteIndex, BuildKeepsAListThatStartsWithTheFirstNoteOnly) {
    struct Case {
        const char* list;
        int size;
    };
    const Case cases[] = {
        {four_notes, 4},          {"00000_0\r\n00010_a\r\n", 2}, {"", 0},
        {"00000_1\n00010_a", 0},  // starts at another note
        {"00000_0X\n00010_a", 0}, // the first entry must be exactly 00000_0
        {"00000_o\n00010_a", 0},  // case matters for that comparison
        {"0\n00000_0", 0},        // a name sorting before it
    };
    for (const auto& c : cases)
        EXPECT_EQ(index_of(c.list).size(), c.size) << c.list;
}

TEST(NoteIndex, NoteFrameReadsTheFirstFiveCharacters) {
    const NoteIndex index = index_of("00000_0\n00125_a\n7\n0012a_b\nTOP\n123456x\n  12\n-0003\n");
    EXPECT_EQ(index.note_frame(1), 125);
    EXPECT_EQ(index.note_frame(2), 7);
    EXPECT_EQ(index.note_frame(3), std::nullopt);
    EXPECT_EQ(index.note_frame(4), std::nullopt);
    EXPECT_EQ(index.note_frame(5), 12345);
    EXPECT_EQ(index.note_frame(6), 12);
    EXPECT_EQ(index.note_frame(7), -3);
    EXPECT_EQ(index.note_frame(8), std::nullopt); // past the end
}

TEST(NoteIndex, FramesPast99999ReadEveryDigitBeforeTheUnderscoreAndGoInFrameOrder) {
    // The viewer's order: as text, so the six-digit names come before 99999.
    const NoteIndex index =
        index_of("00000_0\n00010_a\n100200_a\n100200_b\nTOP_OF_100200\n120000_x\n99999_a\nTOP");
    ASSERT_EQ(index.size(), 8);
    const std::vector<std::string> in_frame_order = {"00000_0",       "00010_a",  "99999_a",
                                                     "TOP",           "100200_a", "100200_b",
                                                     "TOP_OF_100200", "120000_x"};
    EXPECT_EQ(index.note_anchors(), in_frame_order);
    EXPECT_EQ(index.note_frame(4), 100200);
    EXPECT_EQ(index.note_frame(7), 120000);
    const auto note = index.find_current_note(100210);
    ASSERT_TRUE(note);
    EXPECT_EQ(index.note_frame(note->index), 100200);
    EXPECT_EQ(index.find_next_stop(10), 99999);
    EXPECT_EQ(index.find_next_stop(99999), 100200);
    EXPECT_EQ(index.next_note_target(100300, 200000, 6), 120000);
    // Five characters before the "_" or fewer: the first five, as always.
    EXPECT_EQ(index_of("00000_0\n0012_x").note_frame(1), std::nullopt);
    EXPECT_EQ(index_of("00000_0\n1002003_4_a").note_frame(1), 1002003);
    EXPECT_EQ(index_of("00000_0\n99999999999_a").note_frame(1), std::nullopt); // too large
}

TEST(NoteIndex, CurrentNoteAndNextStop) {
    const NoteIndex index = index_of(four_notes_and_top);
    struct Case {
        int frame, index;
        bool exact;
    };
    // Of the two notes on frame 150 the first (in page order) is the frame's note.
    for (const Case c : {Case{150, 1, true}, Case{160, 1, false}, Case{149, 0, false},
                         Case{999, 3, false}, Case{0, 0, true}, Case{400, 3, true}}) {
        const auto note = index.find_current_note(c.frame);
        ASSERT_TRUE(note) << c.frame;
        EXPECT_EQ(note->index, c.index) << c.frame;
        EXPECT_EQ(note->exact, c.exact) << c.frame;
    }
    EXPECT_EQ(index.find_next_stop(144), 150);
    EXPECT_EQ(index.find_next_stop(145), 400);
    EXPECT_EQ(index.find_next_stop(395), 0);
    // Three notes on one frame, and two on frame 0.
    const NoteIndex crowded = index_of("00000_0\n00000_1\n00120_a\n00120_b\n00120_c\n00300_x");
    EXPECT_EQ(crowded.find_current_note(0)->index, 0);
    EXPECT_EQ(crowded.find_current_note(120)->index, 2);
    EXPECT_EQ(crowded.find_current_note(299)->index, 2);
    EXPECT_FALSE(index_of("").find_current_note(10));
    EXPECT_EQ(index_of("").find_next_stop(0), 0);
}

TEST(NoteIndex, NextAndPreviousTargets) {
    const NoteIndex notes = index_of(four_notes);
    const NoteIndex with_top = index_of(four_notes_and_top);
    const NoteIndex empty = index_of("");
    const int n = 1000;
    EXPECT_EQ(notes.next_note_target(200, n, 2), 400);
    EXPECT_EQ(notes.next_note_target(500, n, 3), 999);
    EXPECT_EQ(notes.next_note_target(999, n, 3), 0);
    EXPECT_EQ(with_top.next_note_target(500, n, 3), std::nullopt); // TOP: no target
    EXPECT_EQ(empty.next_note_target(10, n, 0), 999);

    EXPECT_EQ(notes.previous_note_target(150, n, 2, true), 0); // 00150_A shares the frame
    EXPECT_EQ(notes.previous_note_target(200, n, 2, false), 150);
    EXPECT_EQ(notes.previous_note_target(0, n, 0, true), 999);
    EXPECT_EQ(notes.previous_note_target(999, n, 3, false), 400);
    EXPECT_EQ(notes.previous_note_target(5, n, 0, true), 0); // before the first note
    EXPECT_EQ(empty.previous_note_target(10, n, 0, false), 0);
    EXPECT_EQ(with_top.previous_note_target(999, n, 3, false), std::nullopt);
}

// Several notes on one frame: the note commands walk through them one by one without
// moving the video (next from any frame at or after theirs, previous on their very frame);
// the first and the last of them is where the walk goes on to another frame.
TEST(NoteIndex, NotesOnOneFrameAreReachedOneByOne) {
    const NoteIndex index = index_of("00000_0\n00000_1\n00120_a\n00120_b\n00120_c\n00300_x\n"
                                     "00999_a\n00999_b\nTOP");
    struct Case {
        bool next;
        std::int64_t frame;
        int current;
        std::optional<int> reached;
    };
    const Case cases[] = {
        {true, 0, 0, 1},
        {true, 0, 1, std::nullopt},
        {true, 120, 2, 3},
        {true, 120, 3, 4},
        {true, 120, 4, std::nullopt},
        {true, 123, 2, 3}, // after a stop
        {true, 999, 6, 7},
        {true, 999, 7, std::nullopt}, // then TOP
        {true, 119, 2, std::nullopt}, // the note's frame not reached yet
        {true, 120, 99, std::nullopt},
        {true, 120, -1, std::nullopt},
        {false, 0, 1, 0},
        {false, 0, 0, std::nullopt},
        {false, 120, 4, 3},
        {false, 120, 3, 2},
        {false, 120, 2, std::nullopt},
        {false, 123, 3, std::nullopt}, // off the note's frame: its start is meant
        {false, 300, 5, std::nullopt},
        {false, 120, 99, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto reached = c.next ? index.next_note_on_frame(c.frame, c.current)
                                    : index.previous_note_on_frame(c.frame, c.current);
        EXPECT_EQ(reached, c.reached) << (c.next ? "next" : "previous") << " from frame " << c.frame
                                      << ", note " << c.current;
    }
}

// Past the notes of the frame, the note commands leave the current frame when a note on
// another frame lies in their direction, and wrap as before at both ends.
TEST(NoteIndex, NoteCommandsLeaveAFrameThatHoldsSeveralNotes) {
    const NoteIndex index = index_of("00000_0\n00000_1\n00120_a\n00120_b\n00120_c\n00300_x\n"
                                     "00999_a\n00999_b");
    const NoteIndex with_top = index_of("00000_0\n00120_a\n00120_b\nTOP");
    const int n = 1000;
    struct Case {
        const NoteIndex* notes;
        bool next;
        std::int64_t frame;
        int current;
        bool exact;
        std::optional<std::int64_t> target;
    };
    const Case cases[] = {
        // next: from either note of frame 0 (also the index not yet tracked), and from each
        // note of frame 120
        {&index, true, 0, 0, true, 120},
        {&index, true, 0, 1, true, 120},
        {&index, true, 120, 2, true, 300},
        {&index, true, 120, 4, true, 300},
        {&index, true, 121, 4, false, 300},
        {&index, true, 300, 5, true, 999},
        {&index, true, 999, 7, true, 0},               // wraps at the last frame
        {&with_top, true, 120, 1, true, std::nullopt}, // past the notes of 120 stands TOP
        // previous: from any note of frame 120 to frame 0, never onto 120 itself
        {&index, false, 120, 4, true, 0},
        {&index, false, 120, 3, true, 0},
        {&index, false, 120, 2, true, 0},
        {&index, false, 150, 4, false, 120},
        {&index, false, 300, 5, true, 120},
        {&index, false, 999, 7, true, 300}, // the last frame holds two notes
        {&index, false, 998, 5, false, 300},
        {&index, false, 0, 1, true, 999}, // wraps at frame 0
    };
    for (const Case& c : cases) {
        const auto target = c.next ? c.notes->next_note_target(c.frame, n, c.current)
                                   : c.notes->previous_note_target(c.frame, n, c.current, c.exact);
        EXPECT_EQ(target, c.target) << (c.next ? "next" : "previous") << " from frame " << c.frame
                                    << ", note " << c.current;
    }
}

TEST(NoteIndex, PreviousTargetNeverReadsPastAShorterRebuiltIndex) {
    // The index tracked note 3 of a longer document; the document now has two entries.
    const NoteIndex shorter = index_of("00000_0\n00050_a");
    EXPECT_EQ(shorter.previous_note_target(300, 1000, 3, false), 50);
    EXPECT_EQ(shorter.previous_note_target(300, 1000, 7, true), 50);
}

TEST(NoteIndex, ParseIntegerFollowsTheStandardConversion) {
    struct Case {
        const char* text;
        bool hex;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"00125", false, 125},     {"  12", false, 12},
        {"+7", false, 7},          {"-0012", false, -12},
        {"", false, {}},           {"-", false, {}},
        {"12 ", false, {}},        {"1a", false, {}},
        {"$1F", false, {}},        {"$1F", true, 31},
        {"x10", true, 16},         {"0X1f", true, 31},
        {"-$10", true, -16},       {"$", true, {}},
        {"0x", true, {}},          {"2147483647", false, 2147483647},
        {"2147483648", false, {}}, {"-2147483648", false, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_integer(c.text, c.hex), c.value) << '"' << c.text << '"';
}
