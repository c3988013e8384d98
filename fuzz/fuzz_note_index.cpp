// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// An anchor list, as a notes page can make it, through the note index and its lookups, and
// the note jumps of the playback controller on a video of a chosen length. Checked: the
// index is empty or begins with the first note; the current note is the first of the notes
// on the last noted frame at or before the frame; the next stop lies more than 5 frames
// after the frame; the next- and previous-note targets are a list entry's frame or an end
// of the video; and the seeks the note jumps ask of the video stay inside the video.

#include "fuzz_support.h"

#include "platform/video_component.h"
#include "player/note_index.h"
#include "player/playback_controller.h"
#include "player/player_state.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

using namespace quillon;
using namespace quillon::fuzzing;

namespace {

// An open, paused video that records the seeks asked of it.
class RecordingVideo : public VideoComponent {
public:
    RecordingVideo(std::uint32_t frames, std::uint32_t frame) : frames_(frames), frame_(frame) {}
    OpenState open_state() const override { return OpenState::open; }
    PlayState play_state() const override { return PlayState::paused; }
    void set_file_name(const std::string&) override {}
    std::string file_name() const override { return {}; }
    void open() override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void seek_to_frame(std::uint32_t frame) override { seeks.push_back(frame); }
    std::uint32_t frame_count() const override { return frames_; }
    std::uint32_t current_frame() const override { return frame_; }
    double rate() const override { return 1.0; }
    void set_rate(double) override {}

    std::vector<std::uint32_t> seeks;

private:
    std::uint32_t frames_;
    std::uint32_t frame_;
};

std::uint32_t take_number(const std::uint8_t*& data, size_t& size) {
    std::uint32_t value = 0;
    const size_t n = std::min<size_t>(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

void check_index(const NoteIndex& index) {
    if (index.empty())
        return;
    check(index.note_anchors().front() == "00000_0", "a filled index begins with 00000_0");
    check(index.note_frame(0) == 0, "the first note is frame 0");
    for (const std::string& entry : index.note_anchors())
        check(!entry.empty() && entry.find('\n') == std::string::npos, "entries are lines",
              text(entry));
}

void check_current_note(const NoteIndex& index, std::int64_t frame) {
    const std::optional<CurrentNote> current = index.find_current_note(frame);
    check(current.has_value() == !index.empty(), "a filled index always has a current note");
    if (!current)
        return;
    const auto value = index.note_frame(current->index);
    check(value && *value <= frame, "the current note is at or before the frame");
    check(current->exact == (*value == frame), "exact means at the note's frame");
    // Of several notes on that frame, the first in page order.
    for (int i = current->index + 1; i < index.size(); ++i) {
        const auto later = index.note_frame(i);
        check(!later || *later > frame || *later == *value,
              "no later note at or before the frame, but on the current note's frame");
    }
    for (int i = current->index - 1; i >= 0; --i) {
        if (const auto earlier = index.note_frame(i)) {
            check(*earlier != *value, "the current note is the first of its frame's notes");
            break;
        }
    }
}

void check_next_stop(const NoteIndex& index, std::int64_t frame) {
    const std::int64_t stop = index.find_next_stop(frame);
    check(stop == 0 || stop > frame + 5, "the next stop is more than 5 frames ahead");
}

bool is_entry_frame(const NoteIndex& index, int entry, std::int64_t target) {
    const auto value = index.note_frame(entry);
    return value && *value == target;
}

bool is_note_frame(const NoteIndex& index, std::int64_t target) {
    for (int i = 0; i < index.size(); ++i)
        if (is_entry_frame(index, i, target))
            return true;
    return false;
}

bool has_note_without_frame_after(const NoteIndex& index, int entry) {
    for (int i = entry + 1; i < index.size(); ++i)
        if (!index.note_frame(i))
            return true;
    return false;
}

void check_targets(const NoteIndex& index, std::int64_t frame, std::int64_t frames) {
    const std::optional<CurrentNote> current = index.find_current_note(frame);
    const int c = current ? current->index : 0;
    const bool exact = current && current->exact;
    const std::int64_t last = frames - 1;

    // Several notes may share a frame: the jumps pass over the notes of the frame shown, so
    // a target is an end of the video or the frame of some note in the jump's direction.
    const auto next = index.next_note_target(frame, frames, c);
    if (next)
        check(*next == 0 || *next == last || (*next > frame && is_note_frame(index, *next)),
              "next-note target is an end or the frame of a later note");
    else
        check(has_note_without_frame_after(index, c), "no next target only for a non-note");

    const auto previous = index.previous_note_target(frame, frames, c, exact);
    if (previous)
        check(*previous == 0 || *previous == last ||
                  (*previous < frame && is_note_frame(index, *previous)),
              "previous-note target is an end or the frame of an earlier note");
}

// The note jumps through the controller: every seek asked of the video is a frame of it.
void check_jumps(NoteIndex& index, std::uint32_t frame, std::uint32_t frames) {
    RecordingVideo video(frames, frame);
    PlayerState state;
    PlayerSettings settings;
    PlaybackController controller(video, index, state, settings);
    // What the position change of the frame shown tells the controller, before each jump.
    controller.position_reported();
    controller.follow_current_note(frame);
    controller.jump_to_next_note();
    controller.position_reported();
    controller.follow_current_note(frame);
    controller.jump_to_previous_note();
    for (const std::uint32_t seek : video.seeks) {
        check(seek < frames, "a note jump seeks inside the video");
        check(seek != frame, "a note jump never seeks the frame shown");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Frame count 1 to 200,000 and a frame inside it, then the anchor list.
    const std::uint32_t frames = 1 + take_number(data, size) % 200000;
    const std::uint32_t frame = take_number(data, size) % frames;
    NoteIndex index;
    index.build_note_index(std::string_view(reinterpret_cast<const char*>(data), size));
    check_index(index);
    check_current_note(index, frame);
    check_next_stop(index, frame);
    check_targets(index, frame, frames);
    check_jumps(index, frame, frames);
    return 0;
}
