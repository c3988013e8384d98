// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The shared player state: every field has one writer, and the typed states print with the
// numbers that the player's rules and texts use.

#include "platform/video_component.h"
#include "player/player_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace quillon;

namespace {

// Whether code outside the owners can assign to a field (it must not).
template <typename State>
concept outsider_writes_seek_pending = requires(State& s) {
    // The assignment is never run, only checked for whether it would compile. Since s depends on
    // the template parameter, a refused assignment makes the concept false instead of stopping the
    // build.
    s.seek_pending = true;
};
// Each field needs its own concept, because a member name cannot be a template argument. A new
// field takes a concept, a member in PlainFields and one assertion of each kind.
template <typename State>
concept outsider_writes_slider_in_use = requires(State& s) {
    s.slider_in_use = true;
};
template <typename State>
concept outsider_writes_space_held = requires(State& s) {
    s.space_held = true;
};
template <typename State>
concept outsider_writes_windows_ready = requires(State& s) {
    s.windows_ready = true;
};
template <typename State>
concept outsider_writes_current_note_index = requires(State& s) {
    s.current_note_index = 1;
};
template <typename State>
concept outsider_writes_exactly_at_note = requires(State& s) {
    s.exactly_at_note = true;
};
template <typename State>
concept outsider_writes_next_stop_frame = requires(State& s) {
    s.next_stop_frame = 1;
};

// The checks can tell: plain fields of the same names are writable.
struct PlainFields {
    // The names must match those in the concepts, and the types must accept the values assigned
    // there.
    bool seek_pending, slider_in_use, space_held, windows_ready;
    int current_note_index;
    bool exactly_at_note;
    std::int64_t next_stop_frame;
};
// A concept is also false when the name does not exist, so this shows that each one can be true at
// all. Keep the names in step with PlayerState when a field is renamed.
static_assert(outsider_writes_seek_pending<PlainFields> &&
              outsider_writes_slider_in_use<PlainFields> &&
              outsider_writes_space_held<PlainFields> &&
              outsider_writes_windows_ready<PlainFields> &&
              outsider_writes_current_note_index<PlainFields> &&
              outsider_writes_exactly_at_note<PlainFields> &&
              outsider_writes_next_stop_frame<PlainFields>);

// These hold at compile time: a field that becomes writable from outside breaks the build, before
// any test runs. Reading the fields stays possible, as other tests do.
static_assert(!outsider_writes_seek_pending<PlayerState>);
static_assert(!outsider_writes_slider_in_use<PlayerState>);
static_assert(!outsider_writes_space_held<PlayerState>);
static_assert(!outsider_writes_windows_ready<PlayerState>);
static_assert(!outsider_writes_current_note_index<PlayerState>);
static_assert(!outsider_writes_exactly_at_note<PlayerState>);
static_assert(!outsider_writes_next_stop_frame<PlayerState>);

} // namespace

// The numbers are part of the expected text, so renumbering an enumerator fails here even if its
// name stays. PlayState(3) has no name and must still print, with the type's general name and the
// number.
TEST(PlayerState, StatesPrintTheirNamesAndNumbers) {
    struct Case {
        std::string printed, expected;
    };
    const Case cases[] = {
        {::testing::PrintToString(OpenState::closed), "closed (0)"},
        {::testing::PrintToString(OpenState::opening), "opening (5)"},
        {::testing::PrintToString(OpenState::open), "open (6)"},
        {::testing::PrintToString(PlayState::stopped), "stopped (0)"},
        {::testing::PrintToString(PlayState::paused), "paused (1)"},
        {::testing::PrintToString(PlayState::playing), "playing (2)"},
        {::testing::PrintToString(PlayState(3)), "play state (3)"},
        {::testing::PrintToString(NotesVisibilityMode::stay_showing), "stay showing (1)"},
        {::testing::PrintToString(NotesVisibilityMode::only_while_paused), "only while paused (2)"},
        {::testing::PrintToString(NotesVisibilityMode::stay_hidden), "stay hidden (3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}
