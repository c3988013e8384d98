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
    // A destructor is noexcept by default, so an exception leaving park_focus would end the
    // program.
    ~ParkFocusAtEnd() { window_.park_focus(); }
    ParkFocusAtEnd(const ParkFocusAtEnd&) = delete;
    ParkFocusAtEnd& operator=(const ParkFocusAtEnd&) = delete;

private:
    PlayerWindowCommands& window_;
};

int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

// Each key names the command it gives: a command of playback, of the notes window, or one of
// the map's own (those that look at the space bar's state or at the notes' scroll step).
struct KeyMap::KeyBinding {
    int key;
    bool exactly_ctrl; // false: any modifiers
    // Each row sets one of these three pointers. form_key_down tests the first two and calls own
    // without a test, so a row with none set would call through null.
    void (TransportCommands::*playback)() = nullptr;
    void (NotesCommands::*notes)() = nullptr;
    void (KeyMap::*own)() = nullptr;
};

const KeyMap::KeyBinding* KeyMap::find_binding(int key, Modifiers modifiers) {
    using T = TransportCommands;
    using N = NotesCommands;
    // Static, so that the pointer returned to a row stays valid after the call.
    static constexpr std::array key_table{
        KeyBinding{vk::space, false, nullptr, nullptr, &KeyMap::space_bar_down},
        KeyBinding{vk::p, false, nullptr, nullptr, &KeyMap::play_or_pause_open_video},
        KeyBinding{vk::f1, false, nullptr, &N::show_help_page},
        KeyBinding{vk::h, false, nullptr, &N::show_help_page},
        KeyBinding{vk::help, false, nullptr, &N::show_help_page},
        KeyBinding{vk::f2, false, nullptr, &N::show_options_menu},
        KeyBinding{vk::o, false, nullptr, &N::show_options_menu},
        KeyBinding{vk::left, false, &T::step_back_one_frame},
        KeyBinding{vk::right, false, &T::step_forward_one_frame},
        KeyBinding{vk::up, false, nullptr, nullptr, &KeyMap::scroll_notes_up},
        KeyBinding{vk::down, false, nullptr, nullptr, &KeyMap::scroll_notes_down},
        KeyBinding{vk::page_up, false, &T::step_back_twenty_frames},
        KeyBinding{vk::page_down, false, &T::step_forward_twenty_frames},
        KeyBinding{vk::home, false, &T::go_to_first_frame},
        KeyBinding{vk::end, false, &T::go_to_last_frame},
        KeyBinding{vk::insert, false, &T::jump_to_next_note},
        KeyBinding{vk::backspace, false, &T::jump_to_previous_note},
        KeyBinding{vk::keypad_plus, false, nullptr, &N::toggle_notes_window},
        KeyBinding{vk::n, false, nullptr, &N::toggle_notes_window},
        KeyBinding{vk::a, true, nullptr, &N::select_all_notes},
        KeyBinding{vk::c, true, nullptr, &N::copy_selection},
    };
    for (const KeyBinding& binding : key_table) {
        // Rows marked false match under any modifiers, so Alt+O works as O does. The A and C rows
        // need Ctrl alone: plain C and Ctrl+Shift+C find nothing and stay unconsumed.
        if (binding.key == key && (!binding.exactly_ctrl || modifiers.exactly(Modifier::ctrl)))
            return &binding;
    }
    return nullptr;
}

KeyMap::KeyMap(TransportCommands& playback, NotesCommands& notes, PlayerWindowCommands& window,
               PlayerState& state, const PlayerSettings& settings)
    : playback_(playback), notes_(notes), window_(window), state_(state), settings_(settings) {}

bool KeyMap::consumes_key_down(int key, Modifiers modifiers) {
    // Pause has no row in the table, so it is named here as well; this answer must stay in step
    // with form_key_down.
    return key == vk::pause || find_binding(key, modifiers) != nullptr;
}

// The bound command is called from here, with no step between.
void KeyMap::form_key_down(int& key, Modifiers modifiers) {
    // Handled before the guard below exists, so minimising does not park the focus.
    if (key == vk::pause) {
        key = 0;
        window_.minimise_application();
        return;
    }
    // Made before the lookup, so a key without a binding parks the focus too.
    ParkFocusAtEnd park(window_);
    const KeyBinding* binding = find_binding(key, modifiers);
    if (!binding)
        return;
    // Cleared before the command runs, so the key counts as consumed even if the command throws.
    key = 0;
    if (binding->playback)
        (playback_.*binding->playback)();
    else if (binding->notes)
        (notes_.*binding->notes)();
    else
        (this->*binding->own)();
}

// A space-bar press, also each automatic repeat: acted on once until the release.
void KeyMap::space_bar_down() {
    // Without an open video the press is not marked as held.
    if (!playback_.video_open() || state_.space_held)
        return;
    // Set before the command, so automatic repeats stay without effect even if it throws. In hold
    // mode release_space_bar later pauses what play starts here.
    state_.space_held = true;
    if (settings_.space_toggles_play)
        playback_.toggle_play_pause();
    else
        playback_.play();
}

void KeyMap::play_or_pause_open_video() {
    if (playback_.video_open())
        playback_.toggle_play_pause();
}

void KeyMap::scroll_notes_up() {
    notes_.set_notes_scroll_offset(notes_.notes_scroll_offset() - notes_.notes_scroll_step());
}

void KeyMap::scroll_notes_down() {
    notes_.set_notes_scroll_offset(notes_.notes_scroll_offset() + notes_.notes_scroll_step());
}

void KeyMap::form_key_up(int& key, Modifiers) {
    ParkFocusAtEnd park(window_);
    // Only the space bar acts on release; other keys stay unconsumed, though the focus is still
    // parked.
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
    // Makes a second call harmless, and keeps a release without a counted press from pausing a
    // video started with P.
    if (!state_.space_held)
        return;
    state_.space_held = false;
    if (!settings_.space_toggles_play)
        playback_.pause();
}

bool KeyMap::mouse_wheel(Modifiers modifiers, int delta) {
    bool handled = false;
    form_mouse_wheel(modifiers, delta, handled);
    // A plain wheel message ends here and leaves the running total as it was.
    if (handled)
        return true;
    // Whole notches come off the running total, which keeps its sign; the rest waits for
    // the next message.
    wheel_total_ += delta;
    // From a total of 0, two messages of 80 give nothing at 80, then one step up at 160 with 40
    // left over. A single -300 gives two steps down and leaves -60.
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
    // A message that completes no notch returns false, even with Ctrl or Shift held.
    return handled;
}

void KeyMap::form_mouse_wheel(Modifiers modifiers, int delta, bool& handled) {
    if (!modifiers.empty())
        return;
    handled = true;
    // Only the direction of delta counts: 15 and 120 both scroll by 40 pixels. Turning up is
    // positive and lowers the offset, hence the minus sign.
    scroll_notes_by(-sign(delta) * wheel_scroll_pixels);
}

void KeyMap::form_mouse_wheel_up(Modifiers modifiers, bool& handled) {
    // Ctrl and Shift together, or either with a mouse button held, match neither branch; the notch
    // has been taken off the total all the same.
    if (modifiers.exactly(Modifier::ctrl)) {
        handled = true;
        notes_.reduce_text_size();
    } else if (modifiers.exactly(Modifier::shift)) {
        handled = true;
        playback_.step_back_five_frames();
    }
}

void KeyMap::form_mouse_wheel_down(Modifiers modifiers, bool& handled) {
    // Turning down enlarges the text and turning up reduces it.
    if (modifiers.exactly(Modifier::ctrl)) {
        handled = true;
        notes_.increase_text_size();
    } else if (modifiers.exactly(Modifier::shift)) {
        handled = true;
        playback_.step_forward_five_frames();
    }
}

void KeyMap::form_mouse_down(MouseButton button) {
    // Any button parks the focus; for the right one this comes after show_options_menu returns.
    ParkFocusAtEnd park(window_);
    if (button == MouseButton::right)
        notes_.show_options_menu();
}

void KeyMap::picture_pressed(MouseButton button) {
    // Does not park the focus itself; form_mouse_down, which follows for the same press, does.
    if (button == MouseButton::left)
        play_or_pause_open_video();
}

void KeyMap::scroll_notes_by(int pixels) {
    // The sum is passed on without limiting it: at offset 10, one wheel message up asks for -30.
    notes_.set_notes_scroll_offset(notes_.notes_scroll_offset() + pixels);
}

} // namespace quillon
