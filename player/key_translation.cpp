// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/key_translation.h"

#include <array>

namespace quillon {

namespace {

// Turns Qt keys and modifier flags into the key map's terms, keeping no state between calls.
// virtual_key_code walks a constant table from the top and takes the first row whose key range,
// keypad rule and Ctrl rule all fit, so the order of the rows decides between overlapping ones.
// Its Ctrl test comes from key_modifiers, which pointer_modifiers also starts from before it adds
// the held mouse buttons.
enum class Keypad { either, only, never };

// A run of Qt keys (first to last) mapped to consecutive virtual-key codes.
struct KeyRange {
    // Both ends belong to the range. The Qt keys in it must run as evenly as the codes, since a
    // key's code is first_code plus its distance from first_qt.
    int first_qt;
    int last_qt;
    Keypad keypad;
    bool exactly_ctrl; // the row applies only with Ctrl alone
    int first_code;
};

// Both ends are the same key, so the distance is 0 and the code comes out as given.
constexpr KeyRange single(int qt_key, int code, Keypad keypad = Keypad::either) {
    return {qt_key, qt_key, keypad, false, code};
}

// Earlier rows win.
constexpr std::array key_ranges{
    KeyRange{Qt::Key_M, Qt::Key_M, Keypad::either, true, vk::pause}, // stand-in for Pause
    KeyRange{Qt::Key_A, Qt::Key_Z, Keypad::either, false, vk::a},
    KeyRange{Qt::Key_0, Qt::Key_9, Keypad::never, false, 48},
    KeyRange{Qt::Key_0, Qt::Key_9, Keypad::only, false, 96},
    KeyRange{Qt::Key_F1, Qt::Key_F24, Keypad::either, false, vk::f1},
    single(Qt::Key_Backspace, vk::backspace),
    single(Qt::Key_Tab, 9),
    single(Qt::Key_Backtab, 9),
    single(Qt::Key_Return, 13),
    single(Qt::Key_Enter, 13),
    single(Qt::Key_Shift, 16),
    single(Qt::Key_Control, 17),
    single(Qt::Key_Alt, 18),
    single(Qt::Key_Pause, vk::pause),
    single(Qt::Key_CapsLock, 20),
    single(Qt::Key_Escape, 27),
    single(Qt::Key_Space, vk::space),
    single(Qt::Key_PageUp, vk::page_up),
    single(Qt::Key_PageDown, vk::page_down),
    single(Qt::Key_End, vk::end),
    single(Qt::Key_Home, vk::home),
    single(Qt::Key_Left, vk::left),
    single(Qt::Key_Up, vk::up),
    single(Qt::Key_Right, vk::right),
    single(Qt::Key_Down, vk::down),
    single(Qt::Key_Print, 44),
    single(Qt::Key_Insert, vk::insert),
    single(Qt::Key_Delete, 46),
    single(Qt::Key_Help, vk::help),
    single(Qt::Key_Meta, 91),
    single(Qt::Key_Menu, 93),
    single(Qt::Key_Asterisk, 106, Keypad::only),
    single(Qt::Key_Plus, vk::keypad_plus), // the main keys' + stands in for the keypad's
    single(Qt::Key_Minus, 109, Keypad::only),
    single(Qt::Key_Period, 110, Keypad::only),
    single(Qt::Key_Slash, 111, Keypad::only),
    single(Qt::Key_NumLock, 144),
    single(Qt::Key_ScrollLock, 145),
    single(Qt::Key_Semicolon, 186, Keypad::never),
    single(Qt::Key_Equal, 187, Keypad::never),
    single(Qt::Key_Comma, 188, Keypad::never),
    single(Qt::Key_Minus, 189, Keypad::never),
    single(Qt::Key_Period, 190, Keypad::never),
    single(Qt::Key_Slash, 191, Keypad::never),
    single(Qt::Key_QuoteLeft, 192, Keypad::never),
    single(Qt::Key_BracketLeft, 219, Keypad::never),
    single(Qt::Key_Backslash, 220, Keypad::never),
    single(Qt::Key_BracketRight, 221, Keypad::never),
    single(Qt::Key_Apostrophe, 222, Keypad::never),
};

bool keypad_matches(Keypad keypad, bool on_keypad) {
    switch (keypad) {
    case Keypad::only:
        return on_keypad;
    case Keypad::never:
        return !on_keypad;
    case Keypad::either:
        break;
    }
    return true;
}

} // namespace

int virtual_key_code(int qt_key, Qt::KeyboardModifiers modifiers) {
    const bool on_keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Flags that key_modifiers drops, such as Meta, do not keep Ctrl+M from matching. With Shift
    // or Alt added, M falls through to the letter row.
    const bool exactly_ctrl = key_modifiers(modifiers).exactly(Modifier::ctrl);
    for (const KeyRange& range : key_ranges) {
        if (qt_key < range.first_qt || qt_key > range.last_qt)
            continue;
        // A row that fails here does not end the search, because a later one may cover the same
        // key: the main keys' Minus passes the row for 109 and reaches the one for 189.
        if (!keypad_matches(range.keypad, on_keypad) || (range.exactly_ctrl && !exactly_ctrl))
            continue;
        // Key_5 gives 48 + 5 = 53 on the main keys and 96 + 5 = 101 on the keypad.
        return range.first_code + (qt_key - range.first_qt);
    }
    // The main keys' asterisk ends here, as its one row wants the keypad.
    return 0;
}

Modifiers key_modifiers(Qt::KeyboardModifiers modifiers) {
    Modifiers result;
    if (modifiers.testFlag(Qt::ShiftModifier))
        result |= Modifier::shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        result |= Modifier::ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        result |= Modifier::alt;
    return result;
}

Modifiers pointer_modifiers(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    Modifiers result = key_modifiers(modifiers);
    if (buttons.testFlag(Qt::LeftButton))
        result |= Modifier::left_button;
    if (buttons.testFlag(Qt::RightButton))
        result |= Modifier::right_button;
    if (buttons.testFlag(Qt::MiddleButton))
        result |= Modifier::middle_button;
    return result;
}

} // namespace quillon
