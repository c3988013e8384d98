// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window's keyboard, wheel and mouse-button map. It sees every key of both
// windows before any control does (key preview) and turns keys, wheel notches and right
// clicks into playback commands and commands of the notes window. Keys are Windows
// virtual-key codes; the modifier set holds Shift, Ctrl and Alt, and for wheel and mouse
// events also the mouse buttons held down. A left click on the video's picture plays or
// pauses.

#include "player/notes_pane.h"
#include "player/playback_commands.h"
#include "player/player_state.h"
#include "player/player_window_commands.h"

#include <cstdint>

namespace quillon {

// Windows virtual-key codes of the keys the map knows.
namespace vk {
constexpr int backspace = 8;
constexpr int pause = 19;
constexpr int space = 32;
constexpr int page_up = 33;
constexpr int page_down = 34;
constexpr int end = 35;
constexpr int home = 36;
constexpr int left = 37;
constexpr int up = 38;
constexpr int right = 39;
constexpr int down = 40;
constexpr int insert = 45;
constexpr int help = 47;
constexpr int a = 65;
constexpr int c = 67;
constexpr int h = 72;
constexpr int n = 78;
constexpr int o = 79;
constexpr int p = 80;
constexpr int keypad_plus = 107;
constexpr int f1 = 112;
constexpr int f2 = 113;
} // namespace vk

enum class Modifier : std::uint8_t {
    shift = 1,
    ctrl = 2,
    alt = 4,
    left_button = 8,
    right_button = 16,
    middle_button = 32,
};

class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier modifier) : bits_(static_cast<std::uint8_t>(modifier)) {}

    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool has(Modifier modifier) const {
        return (bits_ & static_cast<std::uint8_t>(modifier)) != 0;
    }
    // True when the set holds this modifier and nothing else.
    constexpr bool exactly(Modifier modifier) const {
        return bits_ == static_cast<std::uint8_t>(modifier);
    }
    constexpr Modifiers operator|(Modifiers other) const { return from_bits(bits_ | other.bits_); }
    constexpr Modifiers& operator|=(Modifiers other) { return *this = *this | other; }
    constexpr bool operator==(const Modifiers&) const = default;

private:
    static constexpr Modifiers from_bits(unsigned bits) {
        Modifiers result;
        result.bits_ = static_cast<std::uint8_t>(bits);
        return result;
    }
    std::uint8_t bits_ = 0;
};

constexpr Modifiers operator|(Modifier a, Modifier b) {
    return Modifiers(a) | Modifiers(b);
}

enum class MouseButton { left, right, middle };

class KeyMap {
public:
    // One wheel notch, in wheel-delta units.
    static constexpr int wheel_notch = 120;
    // What the plain wheel scrolls the notes by, per wheel message.
    static constexpr int wheel_scroll_pixels = 40;

    // Keys reach playback, the notes window and the player window directly.
    KeyMap(TransportCommands& playback, NotesCommands& notes, PlayerWindowCommands& window,
           PlayerState& state, const PlayerSettings& settings);

    // Key down and key up: setting key to 0 consumes it, so that no control handles it.
    void form_key_down(int& key, Modifiers modifiers);
    void form_key_up(int& key, Modifiers modifiers);
    // The space bar's release will not come (the keyboard went to another window): acts as
    // that release would have, so the video does not play on in hold mode and the next
    // press is not taken for an automatic repeat.
    void forget_held_space_bar();
    // Whether form_key_down consumes this key; answers without acting.
    static bool consumes_key_down(int key, Modifiers modifiers);

    // One wheel message: the plain wheel first, then the notch accumulation. True when a
    // handler took the message.
    bool mouse_wheel(Modifiers modifiers, int delta);
    void form_mouse_wheel(Modifiers modifiers, int delta, bool& handled);
    void form_mouse_wheel_up(Modifiers modifiers, bool& handled);
    void form_mouse_wheel_down(Modifiers modifiers, bool& handled);

    // A press on the picture, the window's background, the status bar or the scroll box.
    void form_mouse_down(MouseButton button);
    // A press on the video's picture itself (not the black around it), before form_mouse_down:
    // a left click plays or pauses.
    void picture_pressed(MouseButton button);

    // The part of the wheel delta that has not yet made a full notch.
    int wheel_remainder() const { return wheel_total_; }

private:
    struct KeyBinding;
    static const KeyBinding* find_binding(int key, Modifiers modifiers);

    // The keys' commands that are the map's own.
    void space_bar_down();
    void play_or_pause_open_video();
    void scroll_notes_up();
    void scroll_notes_down();
    void release_space_bar();
    void scroll_notes_by(int pixels);

    TransportCommands& playback_;
    NotesCommands& notes_;
    PlayerWindowCommands& window_;
    PlayerState& state_;
    const PlayerSettings& settings_;
    int wheel_total_ = 0;
};

} // namespace quillon
