// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/key_map.h"
#include "recording_key_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillon;
using quillon::testing::RecordingKeyCommands;
using Log = std::vector<std::string>;

namespace {

// Drives a KeyMap directly with key, wheel and mouse-button calls and checks what it asked for, in
// which order, and whether it took the input. One recorder stands behind all three of the map's
// command parameters, so every command lands in a single log. The state and settings are shared
// with the map: the tests switch space_toggles_play after the map is built and read space_held
// back from the fixture. The map is declared last because members are built in declaration order
// and its constructor is given the others. Tables that need independent rows build their own
// recorder and map.
struct KeyMapTest : ::testing::Test {
    RecordingKeyCommands commands;
    PlayerState state;
    PlayerSettings settings;
    KeyMap map{commands, commands, commands, state, settings};

    // The map takes the key by reference and sets it to 0 to mark it consumed. The wrapper's
    // parameter is a local copy, so callers can pass constants and get the consumed flag back as
    // the result.
    bool key_down(int key, Modifiers modifiers = {}) {
        map.form_key_down(key, modifiers);
        return key == 0;
    }
    bool key_up(int key, Modifiers modifiers = {}) {
        map.form_key_up(key, modifiers);
        return key == 0;
    }
};

const Modifiers none;
const Modifiers shift = Modifier::shift;
const Modifiers ctrl = Modifier::ctrl;
const Modifiers alt = Modifier::alt;

} // namespace

// A row with a command must log that command and then park_focus, and have its key zeroed. A row
// with null must log park_focus alone and keep its key, so parking does not depend on a match.
TEST_F(KeyMapTest, KeyTableActsThenParksTheFocus) {
    struct Case {
        int key;
        Modifiers modifiers;
        const char* command; // null: not in the table
    };
    // Scroll offset 100, scroll step 4.
    const Case cases[] = {
        {vk::space, none, "toggle_play_pause"},
        {vk::p, shift, "toggle_play_pause"},
        {vk::f1, none, "show_help_page"},
        {vk::h, alt, "show_help_page"},
        {vk::help, none, "show_help_page"},
        {vk::f2, ctrl, "show_options_menu"},
        {vk::o, alt, "show_options_menu"},
        {vk::left, none, "step_back_one_frame"},
        {vk::right, ctrl, "step_forward_one_frame"},
        {vk::up, none, "scroll to 96"},
        {vk::down, shift, "scroll to 104"},
        {vk::page_up, none, "step_back_twenty_frames"},
        {vk::page_down, none, "step_forward_twenty_frames"},
        {vk::home, none, "go_to_first_frame"},
        {vk::end, none, "go_to_last_frame"},
        {vk::insert, none, "jump_to_next_note"},
        {vk::backspace, none, "jump_to_previous_note"},
        {vk::keypad_plus, none, "toggle_notes_window"},
        {vk::n, alt, "toggle_notes_window"},
        {vk::n, shift, "toggle_notes_window"},
        {vk::a, ctrl, "select_all_notes"},
        {vk::c, ctrl, "copy_selection"},
        // A and C only with Ctrl alone.
        {vk::a, none, nullptr},
        {vk::a, ctrl | shift, nullptr},
        {vk::c, alt, nullptr},
        {vk::c, ctrl | alt, nullptr},
        {vk::c, shift, nullptr},
        // Keys outside the table.
        {81, none, nullptr},  // Q
        {114, none, nullptr}, // F3
    };
    // Each row starts from a fresh recorder and state because commands leave traces. With a shared
    // recorder the Up row would move the offset from 100 to 96, and the Down row would then end at
    // 100 instead of 104; a Space row would also leave space_held set.
    for (const Case& c : cases) {
        RecordingKeyCommands fresh;
        PlayerState fresh_state;
        KeyMap fresh_map{fresh, fresh, fresh, fresh_state, settings};
        int key = c.key;
        fresh_map.form_key_down(key, c.modifiers);
        const Log expected = c.command ? Log{c.command, "park_focus"} : Log{"park_focus"};
        EXPECT_EQ(fresh.log, expected) << "key " << c.key;
        EXPECT_EQ(key == 0, c.command != nullptr) << "consumed, key " << c.key;
    }
}

// Pause is the exception to the parking rule: the log must hold the minimise command and nothing
// after it. Ctrl and Shift do not stop the match, and consumes_key_down gives its answer without a
// map instance.
TEST_F(KeyMapTest, PauseMinimisesWithoutParkingTheFocus) {
    EXPECT_TRUE(key_down(vk::pause, ctrl | shift));
    EXPECT_EQ(commands.log, Log{"minimise_application"});
    EXPECT_TRUE(KeyMap::consumes_key_down(vk::pause, none));
}

TEST_F(KeyMapTest, KeyIsConsumedBeforeItsActionAndFocusParkedWhenTheActionThrows) {
    // Starts at a value that is neither 0 nor a key, so the check below fails if the action never
    // runs.
    int key_seen_by_action = -1;
    int key = vk::f1;
    // The lambda captures the caller's own key variable, the one the map holds by reference, so it
    // sees whether the key was zeroed before the command ran.
    commands.on_command = [&](const std::string&) {
        key_seen_by_action = key;
        throw std::runtime_error("help page missing");
    };
    EXPECT_THROW(map.form_key_down(key, none), std::runtime_error);
    EXPECT_EQ(key_seen_by_action, 0);
    // Parking has to happen on the exception's way out as well, after the command that threw.
    EXPECT_EQ(commands.log, (Log{"show_help_page", "park_focus"}));
}

// Up from offset 2 with a step of 4 would give -2 and must stop at 0; Down at the maximum must
// stay there.
TEST_F(KeyMapTest, ArrowKeysScrollWithinTheViewersRange) {
    commands.scroll_offset = 2;
    key_down(vk::up);
    EXPECT_EQ(commands.scroll_offset, 0);
    commands.scroll_offset = commands.scroll_maximum;
    key_down(vk::down);
    EXPECT_EQ(commands.scroll_offset, commands.scroll_maximum);
}

// The first press sets space_held, and while it is set further presses are consumed without
// toggling. The release only clears the flag in this mode, so playback goes on and the fourth
// press counts as new: two toggles for four presses, and no pause.
TEST_F(KeyMapTest, ToggleModeSpaceTogglesOnceAndIgnoresRepeats) {
    EXPECT_TRUE(key_down(vk::space));
    EXPECT_TRUE(key_down(vk::space)); // automatic repeats
    EXPECT_TRUE(key_down(vk::space));
    EXPECT_TRUE(commands.playing);
    EXPECT_TRUE(state.space_held);
    EXPECT_TRUE(key_up(vk::space));
    EXPECT_TRUE(commands.playing);
    EXPECT_FALSE(state.space_held);
    key_down(vk::space);
    EXPECT_FALSE(commands.playing);
    EXPECT_EQ(commands.count("toggle_play_pause"), 2);
    EXPECT_EQ(commands.count("pause"), 0);
}

// Here the press plays and the release pauses. The second press is a repeat, which is why play is
// counted once.
TEST_F(KeyMapTest, HoldModePlaysWhileSpaceIsHeld) {
    settings.space_toggles_play = false;
    key_down(vk::space);
    key_down(vk::space);
    EXPECT_TRUE(commands.playing);
    EXPECT_EQ(commands.count("play"), 1);
    key_up(vk::space);
    EXPECT_FALSE(commands.playing);

    // Started with P, the space bar keeps it playing and its release pauses.
    key_down(vk::p);
    EXPECT_TRUE(commands.playing);
    key_down(vk::space);
    EXPECT_TRUE(commands.playing);
    key_up(vk::space);
    EXPECT_FALSE(commands.playing);
    // The one toggle comes from P; the space bar must not add another in this mode, or it would
    // stop the playing video.
    EXPECT_EQ(commands.count("toggle_play_pause"), 1);
}

// With nothing open the press must leave space_held false, otherwise the release in hold mode
// would send a pause. Both events are still consumed and still park the focus.
TEST_F(KeyMapTest, SpaceWhileNotOpenDoesNothingAndItsReleaseNeither) {
    for (bool toggles : {true, false}) {
        settings.space_toggles_play = toggles;
        commands.open = false;
        commands.log.clear();
        EXPECT_TRUE(key_down(vk::space));
        EXPECT_FALSE(state.space_held);
        EXPECT_TRUE(key_up(vk::space));
        EXPECT_EQ(commands.log, (Log{"park_focus", "park_focus"}));
    }
}

// P has no held flag, unlike the space bar: a second press with no release between them toggles
// again.
TEST_F(KeyMapTest, PTogglesInEitherModeOnlyWhileOpen) {
    for (bool toggles : {true, false}) {
        settings.space_toggles_play = toggles;
        commands.playing = false;
        key_down(vk::p);
        EXPECT_TRUE(commands.playing);
        key_down(vk::p);
        EXPECT_FALSE(commands.playing);
    }
    commands.open = false;
    commands.log.clear();
    EXPECT_TRUE(key_down(vk::p));
    EXPECT_EQ(commands.log, Log{"park_focus"});
}

// Space is consumed on release even though no press came before it. Pause parks on its release,
// although its press does not.
TEST_F(KeyMapTest, KeyUpConsumesOnlySpaceAndAlwaysParks) {
    EXPECT_FALSE(key_up(vk::o));
    EXPECT_FALSE(key_up(vk::pause));
    EXPECT_TRUE(key_up(vk::space));
    EXPECT_EQ(commands.log, (Log{"park_focus", "park_focus", "park_focus"}));
}

TEST_F(KeyMapTest, PlainWheelScrollsFortyPixelsPerMessageWhateverTheDelta) {
    commands.scroll_offset = 200;
    // The offsets build on each other: 200, 160, 120, 80, then back to 120. Only the sign of the
    // delta counts, so 30 and 360 both move by 40, and a delta of 0 is handled without moving.
    for (const auto& [delta, offset] :
         std::vector<std::pair<int, int>>{{30, 160}, {120, 120}, {360, 80}, {-30, 120}, {0, 120}}) {
        EXPECT_TRUE(map.mouse_wheel(none, delta));
        EXPECT_EQ(commands.scroll_offset, offset) << "delta " << delta;
    }
    // Plain wheel messages must not add to the total kept for Ctrl and Shift, or a later notch
    // would come too early.
    EXPECT_EQ(map.wheel_remainder(), 0);
}

// A notch is 120 units, so the first three messages only add up to 90 and report false; the fourth
// completes it and leaves nothing over.
TEST_F(KeyMapTest, FineWheelNeedsFourThirtyUnitMessagesForANotch) {
    EXPECT_FALSE(map.mouse_wheel(shift, 30));
    EXPECT_FALSE(map.mouse_wheel(shift, 30));
    EXPECT_FALSE(map.mouse_wheel(shift, 30));
    EXPECT_TRUE(commands.log.empty());
    EXPECT_TRUE(map.mouse_wheel(shift, 30));
    EXPECT_EQ(commands.log, Log{"step_back_five_frames"});
    EXPECT_EQ(map.wheel_remainder(), 0);
}

// Opposite movements cancel: 90 - 30 leaves 60, and 60 more makes one notch.
TEST_F(KeyMapTest, WheelTotalKeepsItsSignAndRemainder) {
    map.mouse_wheel(shift, 90);
    map.mouse_wheel(shift, -30);
    EXPECT_EQ(map.wheel_remainder(), 60);
    EXPECT_TRUE(map.mouse_wheel(shift, 60));
    EXPECT_EQ(commands.log, Log{"step_back_five_frames"});

    commands.log.clear();
    // The remainder keeps the sign of the movement: -150 gives one forward notch and leaves -30,
    // so -90 more is enough for the next.
    EXPECT_TRUE(map.mouse_wheel(shift, -150));
    EXPECT_EQ(map.wheel_remainder(), -30);
    EXPECT_TRUE(map.mouse_wheel(shift, -90));
    EXPECT_EQ(map.wheel_remainder(), 0);
    EXPECT_TRUE(map.mouse_wheel(shift, 240)); // two notches in one message
    EXPECT_EQ(commands.log, (Log{"step_forward_five_frames", "step_forward_five_frames",
                                 "step_back_five_frames", "step_back_five_frames"}));
}

TEST_F(KeyMapTest, WheelNotchDirectionsAndModifiers) {
    struct Case {
        Modifiers modifiers;
        int delta;
        const char* command; // null: not handled
    };
    const Case cases[] = {
        {ctrl, 120, "reduce_text_size"},
        {ctrl, -120, "increase_text_size"},
        {shift, 120, "step_back_five_frames"},
        {shift, -120, "step_forward_five_frames"},
        {ctrl | shift, 120, nullptr},
        {alt, -120, nullptr},
        {shift | Modifier::left_button, 120, nullptr},
        {Modifier::right_button, -120, nullptr}, // a button alone is not the plain wheel
    };
    // A new map per row keeps one row's wheel total from reaching the next.
    for (const Case& c : cases) {
        RecordingKeyCommands fresh;
        KeyMap fresh_map{fresh, fresh, fresh, state, settings};
        EXPECT_EQ(fresh_map.mouse_wheel(c.modifiers, c.delta), c.command != nullptr);
        // No park_focus is expected here: the wheel, unlike the keys, leaves the focus alone.
        EXPECT_EQ(fresh.log, c.command ? Log{c.command} : Log{}) << "delta " << c.delta;
    }
}

// The return value reports that the notch was taken, not that a video was there to act on.
TEST_F(KeyMapTest, CtrlOrShiftNotchIsHandledWhileNothingIsOpen) {
    commands.open = false;
    EXPECT_TRUE(map.mouse_wheel(ctrl, 120));
    EXPECT_TRUE(map.mouse_wheel(shift, -120));
}

// The right button's menu command comes before the parking, the same order as for keys.
TEST_F(KeyMapTest, RightPressOpensTheMenuAndEveryPressParks) {
    map.form_mouse_down(MouseButton::left);
    map.form_mouse_down(MouseButton::middle);
    EXPECT_EQ(commands.log, (Log{"park_focus", "park_focus"}));
    commands.log.clear();
    map.form_mouse_down(MouseButton::right);
    EXPECT_EQ(commands.log, (Log{"show_options_menu", "park_focus"}));
}

// The picture reports its presses; a left one plays or pauses an open video, and parks
// nothing by itself (the press's form_mouse_down does).
TEST_F(KeyMapTest, ALeftPressOnThePictureTogglesPlayWhileAVideoIsOpen) {
    map.picture_pressed(MouseButton::right);
    map.picture_pressed(MouseButton::middle);
    EXPECT_EQ(commands.log, Log{});
    map.picture_pressed(MouseButton::left);
    EXPECT_EQ(commands.log, (Log{"toggle_play_pause"}));
    commands.log.clear();
    commands.open = false;
    map.picture_pressed(MouseButton::left);
    EXPECT_EQ(commands.log, Log{});
}

// In hold mode forgetting the key must pause, as its release would. The flag is cleared by the
// first call, so the second adds no pause.
TEST_F(KeyMapTest, ForgettingAHeldSpaceBarActsAsItsRelease) {
    settings.space_toggles_play = false;
    key_down(vk::space);
    map.forget_held_space_bar();
    EXPECT_FALSE(state.space_held);
    EXPECT_FALSE(commands.playing);
    map.forget_held_space_bar(); // nothing held: nothing happens
    EXPECT_EQ(commands.count("pause"), 1);

    // In toggle mode forgetting only clears the flag. Playback continues, and the next press is
    // taken as a new one rather than a repeat, so it stops the video.
    settings.space_toggles_play = true;
    key_down(vk::space);
    map.forget_held_space_bar();
    EXPECT_TRUE(commands.playing);
    key_down(vk::space);
    EXPECT_FALSE(commands.playing);
}
