// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/note_index.h"

#include "platform/tutorial_folder.h"

#include <algorithm>
#include <limits>

namespace quillon {

namespace {

// Keeps the list of note anchors and answers which note belongs to a frame and where the note
// commands go. build_note_index splits the viewer's list, checks its first entry and has
// sort_by_frame order it; the searches rely on that order. Only the names are stored, and
// note_frame reads the number out of a name on each call. Entries without a frame stay in the
// list, so the searches have to allow for them.
constexpr std::string_view first_note_name = start_anchor;
constexpr std::size_t frame_digits = 5;

// The part of a name that holds its frame: every digit before the "_" when there are more
// than five (frame 100200 is "100200_a"), else the first five characters.
std::string_view frame_part(std::string_view name) {
    // "100200_a" has its underscore at 6 after digits only, so all six count. "00125_a" has it at
    // 5 and takes the first five characters. "chapter_1" fails the digit test and yields "chapt",
    // which parse_integer then refuses.
    const std::size_t underscore = name.find('_');
    if (underscore != std::string_view::npos && underscore > frame_digits &&
        std::all_of(name.begin(), name.begin() + std::ptrdiff_t(underscore),
                    [](char c) { return c >= '0' && c <= '9'; }))
        return name.substr(0, underscore);
    return name.substr(0, frame_digits);
}

// Letters are read as hexadecimal digits whatever the base, and the last comparison turns away
// those too large for it: 'b' is 11, which base 10 refuses.
int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Strips a hexadecimal prefix, if any, and says which base the rest is in.
int take_base_prefix(std::string_view& text, bool allow_hex) {
    if (!allow_hex || text.empty())
        return 10;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        text.remove_prefix(1);
        return 16;
    }
    // Both characters are needed, so a plain "0" stays a decimal number.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        return 16;
    }
    return 10;
}

} // namespace

// Blanks, sign and prefix are taken in that order: with allow_hex, "-$10" is -16, while "$-10" is
// refused because the sign is no digit.
std::optional<std::int32_t> parse_integer(std::string_view text, bool allow_hex) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const int base = take_base_prefix(text, allow_hex);
    // A bare sign or prefix is not taken for zero.
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = digit_value(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // One above the maximum may pass here, because 2147483648 is valid once negated; the check
        // after the sign refuses it when positive. Testing at each digit also keeps a long text
        // from overflowing the 64-bit value.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void NoteIndex::build_note_index(std::string_view anchor_list) {
    anchors_.clear();
    while (!anchor_list.empty()) {
        const std::size_t end = anchor_list.find('\n');
        std::string_view line = anchor_list.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            anchors_.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        anchor_list.remove_prefix(end + 1);
    }
    // The test comes before sorting, so it is the viewer's own first line that counts. With an
    // empty index the note commands go only to the first and last frames.
    if (anchors_.empty() || anchors_.front() != first_note_name) {
        anchors_.clear();
        return;
    }
    sort_by_frame();
}

// The viewer sorts names as text, which puts "100200_a" before "99999_a". The notes go in
// frame order, each entry without a frame staying behind the note before it; names of five
// digits are already in that order and keep it.
void NoteIndex::sort_by_frame() {
    if (std::none_of(anchors_.begin(), anchors_.end(), [](const std::string& name) {
            return frame_part(name).size() > frame_digits;
        }))
        return;
    std::vector<std::pair<std::int64_t, std::string>> keyed;
    keyed.reserve(anchors_.size());
    std::int64_t key = 0;
    for (std::string& name : anchors_) {
        const auto frame = parse_integer(frame_part(name), false);
        // An entry without a frame keeps the key of the note before it and so moves with it:
        // "100200_a", "intro", "99999_a" get the keys 100200, 100200, 99999 and end up as
        // "99999_a", "100200_a", "intro".
        if (frame && *frame >= 0)
            key = *frame;
        keyed.emplace_back(key, std::move(name));
    }
    // The sort must be stable: entries with equal keys have to keep their page order, which
    // first_note_on_frame depends on.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        anchors_[i] = std::move(keyed[i].second);
}

// An index outside the list gives nothing, so callers can ask about the entry before the first or
// after the last without a check of their own.
std::optional<std::int32_t> NoteIndex::note_frame(int index) const {
    if (index < 0 || index >= size())
        return std::nullopt;
    const std::string& entry = anchors_[static_cast<std::size_t>(index)];
    return parse_integer(frame_part(entry), false);
}

// The scan from the end stops at the last note at or before the frame, then moves to the top of
// that note's frame. With notes on 0, 125, 125 and 300, frame 200 stops at index 2 and returns
// index 1, not exact.
std::optional<CurrentNote> NoteIndex::find_current_note(std::int64_t frame) const {
    for (int i = size() - 1; i >= 0; --i) {
        const auto value = note_frame(i);
        if (value && *value <= frame)
            return CurrentNote{first_note_on_frame(i), *value == frame};
    }
    return std::nullopt;
}

int NoteIndex::first_note_on_frame(int last) const {
    int first = last;
    for (int i = last - 1; i >= 0; --i) {
        // An entry without a frame is stepped over and cannot become the result; a note on another
        // frame ends the search.
        if (!note_frame(i))
            continue;
        if (!same_note_frame(i, last))
            break;
        first = i;
    }
    return first;
}

bool NoteIndex::same_note_frame(int a, int b) const {
    const auto frame_a = note_frame(a);
    const auto frame_b = note_frame(b);
    // Two entries that both lack a frame do not count as sharing one.
    return frame_a && frame_b && *frame_a == *frame_b;
}

std::optional<int> NoteIndex::next_note_on_frame(std::int64_t current_frame,
                                                 int current_note_index) const {
    const int next = current_note_index + 1;
    // The current note may lie before the frame shown: with two notes on 125, the second is still
    // reached from the first at frame 130. Only the adjacent entry is considered.
    if (!note_at_or_before(current_note_index, current_frame) ||
        !same_note_frame(current_note_index, next))
        return std::nullopt;
    return next;
}

std::optional<int> NoteIndex::previous_note_on_frame(std::int64_t current_frame,
                                                     int current_note_index) const {
    const int previous = current_note_index - 1;
    // Here the frames must be equal. At frame 130 a note on 125 gives nothing, which leaves the
    // command to previous_note_target.
    if (note_frame(current_note_index) != current_frame ||
        !same_note_frame(current_note_index, previous))
        return std::nullopt;
    return previous;
}

std::int64_t NoteIndex::find_next_stop(std::int64_t frame) const {
    for (int i = 0; i < size(); ++i) {
        const auto value = note_frame(i);
        // The comparison is strict: from frame 120 a note on 125 is passed over, from 119 it is
        // the stop.
        if (value && *value > frame + 5)
            return *value;
    }
    return 0;
}

std::optional<std::int64_t> NoteIndex::next_note_target(std::int64_t current_frame,
                                                        std::int64_t frame_count,
                                                        int current_note_index) const {
    // The last frame is frame_count - 1; at or beyond it the command wraps to the start, whatever
    // notes there are.
    if (current_frame >= frame_count - 1)
        return 0;
    if (empty())
        return frame_count - 1;
    // Further notes on the current frame (or before it) are passed over: the command always
    // leaves the frame it stands on.
    int entry = current_note_index + 1;
    if (entry < 0)
        entry = 0;
    // An entry without a frame also ends this loop, and the command then has no target.
    while (entry < size() && note_at_or_before(entry, current_frame))
        ++entry;
    if (entry >= size())
        return frame_count - 1;
    const auto value = note_frame(entry);
    if (!value)
        return std::nullopt;
    return *value;
}

std::optional<std::int64_t> NoteIndex::previous_note_target(std::int64_t current_frame,
                                                            std::int64_t frame_count,
                                                            int current_note_index,
                                                            bool exactly_at_note) const {
    if (current_frame == 0)
        return frame_count - 1;
    if (empty())
        return 0;
    // Between notes the current note already lies behind the frame shown, so it is the target
    // itself. With notes on 0, 125 and 300, frame 200 goes back to 125, while standing exactly on
    // 125 goes to 0.
    int entry = exactly_at_note ? current_note_index - 1 : current_note_index;
    // At the end of the video the search starts from the last entry whatever note was tracked; the
    // loop below still drops notes on that very frame.
    if (current_frame >= frame_count - 1)
        entry = size() - 1;
    // An index rebuilt shorter than the note last tracked: take its last entry.
    if (entry >= size())
        entry = size() - 1;
    // Other notes on the current frame (or after it) are passed over: the command always
    // leaves the frame it stands on.
    while (entry >= 0 && note_at_or_after(entry, current_frame))
        --entry;
    if (entry < 0)
        return 0;
    const auto value = note_frame(entry);
    if (!value)
        return std::nullopt;
    return *value;
}

// An entry without a frame, or an index outside the list, is neither before nor after a frame,
// which is why the loops of the target functions stop at it.
bool NoteIndex::note_at_or_before(int index, std::int64_t frame) const {
    const auto value = note_frame(index);
    return value && *value <= frame;
}

bool NoteIndex::note_at_or_after(int index, std::int64_t frame) const {
    const auto value = note_frame(index);
    return value && *value >= frame;
}

} // namespace quillon
