// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/key_map.h"

#include <array>

namespace quillon {

namespace {

// Calls park_focus when the handler ends, also when its action throws.
class ParkFocusAtEnd {
public:
    explicit ParkFocusAtEnd(PlayerWindowCommands& window) : window_(window) {}
    ~ParkFocusAtEnd() { window_.park_focus(); }
    ParkFocusAtEnd(const ParkFocusAtEnd&) = delete;
    ParkFocusAtEnd& operator=(const ParkFocusAtEnd&) = delete;

private:
    PlayerWindowCommands& window_;
};

struct KeyContext {
    TransportCommands& playback;
    NotesCommands& notes;
    bool& space_held;
    const PlayerSettings& settings;
};

// A space-bar press, also each automatic repeat: acted on once until the release.
void space_bar_down(KeyContext& c) {
    if (!c.playback.video_open() || c.space_held)
        return;
    c.space_held = true;
    if (c.settings.space_toggles_play)
        c.playback.toggle_play_pause();
    else
        c.playback.play();
}

void move_notes_scroll(NotesCommands& notes, int pixels) {
    notes.set_notes_scroll_offset(notes.notes_scroll_offset() + pixels);
}

struct KeyBinding {
    int key;
    bool exactly_ctrl; // false: any modifiers
    void (*action)(KeyContext&);
};

constexpr std::array key_table{
    KeyBinding{vk::space, false, space_bar_down},
    KeyBinding{vk::p, false,
               [](KeyContext& c) {
                   if (c.playback.video_open())
                       c.playback.toggle_play_pause();
               }},
    KeyBinding{vk::f1, false,
               [](KeyContext& c) {
                   c.notes.show_help_page();
               }},
    KeyBinding{vk::h, false,
               [](KeyContext& c) {
                   c.notes.show_help_page();
               }},
    KeyBinding{vk::help, false,
               [](KeyContext& c) {
                   c.notes.show_help_page();
               }},
    KeyBinding{vk::f2, false,
               [](KeyContext& c) {
                   c.notes.show_options_menu();
               }},
    KeyBinding{vk::o, false,
               [](KeyContext& c) {
                   c.notes.show_options_menu();
               }},
    KeyBinding{vk::left, false,
               [](KeyContext& c) {
                   c.playback.step_back_one_frame();
               }},
    KeyBinding{vk::right, false,
               [](KeyContext& c) {
                   c.playback.step_forward_one_frame();
               }},
    KeyBinding{vk::up, false,
               [](KeyContext& c) {
                   move_notes_scroll(c.notes, -c.notes.notes_scroll_step());
               }},
    KeyBinding{vk::down, false,
               [](KeyContext& c) {
                   move_notes_scroll(c.notes, c.notes.notes_scroll_step());
               }},
    KeyBinding{vk::page_up, false,
               [](KeyContext& c) {
                   c.playback.step_back_twenty_frames();
               }},
    KeyBinding{vk::page_down, false,
               [](KeyContext& c) {
                   c.playback.step_forward_twenty_frames();
               }},
    KeyBinding{vk::home, false,
               [](KeyContext& c) {
                   c.playback.go_to_first_frame();
               }},
    KeyBinding{vk::end, false,
               [](KeyContext& c) {
                   c.playback.go_to_last_frame();
               }},
    KeyBinding{vk::insert, false,
               [](KeyContext& c) {
                   c.playback.jump_to_next_note();
               }},
    KeyBinding{vk::backspace, false,
               [](KeyContext& c) {
                   c.playback.jump_to_previous_note();
               }},
    KeyBinding{vk::keypad_plus, false,
               [](KeyContext& c) {
                   c.notes.toggle_notes_window();
               }},
    KeyBinding{vk::n, false,
               [](KeyContext& c) {
                   c.notes.toggle_notes_window();
               }},
    KeyBinding{vk::a, true,
               [](KeyContext& c) {
                   c.notes.select_all_notes();
               }},
    KeyBinding{vk::c, true,
               [](KeyContext& c) {
                   c.notes.copy_selection();
               }},
};

const KeyBinding* find_binding(int key, Modifiers modifiers) {
    for (const KeyBinding& binding : key_table) {
        if (binding.key == key && (!binding.exactly_ctrl || modifiers.exactly(Modifier::ctrl)))
            return &binding;
    }
    return nullptr;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

KeyMap::KeyMap(TransportCommands& playback, NotesCommands& notes, PlayerWindowCommands& window,
               PlayerState& state, const PlayerSettings& settings)
    : playback_(playback), notes_(notes), window_(window), state_(state), settings_(settings) {}

bool KeyMap::consumes_key_down(int key, Modifiers modifiers) {
    return key == vk::pause || find_binding(key, modifiers) != nullptr;
}

void KeyMap::form_key_down(int& key, Modifiers modifiers) {
    if (key == vk::pause) {
        key = 0;
        window_.minimise_application();
        return;
    }
    ParkFocusAtEnd park(window_);
    const KeyBinding* binding = find_binding(key, modifiers);
    if (!binding)
        return;
    key = 0;
    KeyContext context{playback_, notes_, state_.space_held.writable(), settings_};
    binding->action(context);
}

void KeyMap::form_key_up(int& key, Modifiers) {
    ParkFocusAtEnd park(window_);
    if (key != vk::space)
        return;
    key = 0;
    if (playback_.video_open())
        release_space_bar();
}

void KeyMap::forget_held_space_bar() {
    release_space_bar();
}

void KeyMap::release_space_bar() {
    if (!state_.space_held)
        return;
    state_.space_held = false;
    if (!settings_.space_toggles_play)
        playback_.pause();
}

bool KeyMap::mouse_wheel(Modifiers modifiers, int delta) {
    bool handled = false;
    form_mouse_wheel(modifiers, delta, handled);
    if (handled)
        return true;
    // Whole notches come off the running total, which keeps its sign; the rest waits for
    // the next message.
    wheel_total_ += delta;
    while (wheel_total_ >= wheel_notch || wheel_total_ <= -wheel_notch) {
        handled = false;
        if (wheel_total_ > 0) {
            wheel_total_ -= wheel_notch;
            form_mouse_wheel_up(modifiers, handled);
        } else {
            wheel_total_ += wheel_notch;
            form_mouse_wheel_down(modifiers, handled);
        }
    }
    return handled;
}

void KeyMap::form_mouse_wheel(Modifiers modifiers, int delta, bool& handled) {
    if (!modifiers.empty())
        return;
    handled = true;
    scroll_notes_by(-sign(delta) * wheel_scroll_pixels);
}

void KeyMap::form_mouse_wheel_up(Modifiers modifiers, bool& handled) {
    if (modifiers.exactly(Modifier::ctrl)) {
        handled = true;
        notes_.reduce_text_size();
    } else if (modifiers.exactly(Modifier::shift)) {
        handled = true;
        playback_.step_back_five_frames();
    }
}

void KeyMap::form_mouse_wheel_down(Modifiers modifiers, bool& handled) {
    if (modifiers.exactly(Modifier::ctrl)) {
        handled = true;
        notes_.increase_text_size();
    } else if (modifiers.exactly(Modifier::shift)) {
        handled = true;
        playback_.step_forward_five_frames();
    }
}

void KeyMap::form_mouse_down(MouseButton button) {
    ParkFocusAtEnd park(window_);
    if (button == MouseButton::right)
        notes_.show_options_menu();
}

void KeyMap::picture_pressed(MouseButton button) {
    if (button == MouseButton::left && playback_.video_open())
        playback_.toggle_play_pause();
}

void KeyMap::scroll_notes_by(int pixels) {
    move_notes_scroll(notes_, pixels);
}

} // namespace quillon
