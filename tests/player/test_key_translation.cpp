// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/key_translation.h"

#include <gtest/gtest.h>

using namespace quillon;

// Checks the translation from Qt's keys, modifiers and mouse buttons to the codes and Modifiers
// that KeyMap works with. The key code depends on the modifiers too, since Qt uses one key value
// for the main and keypad versions of a key and tells them apart by KeypadModifier.
TEST(KeyTranslation, QtKeysToVirtualKeyCodes) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // Function keys count up from F1 at 112, so F24 is 112 + 23 = 135. A key without a code gives
    // 0, the same value KeyMap uses for a consumed key.
    const Case cases[] = {
        {Qt::Key_O, Qt::AltModifier, vk::o},
        {Qt::Key_A, Qt::ControlModifier, vk::a},
        {Qt::Key_Space, Qt::NoModifier, vk::space},
        {Qt::Key_Backspace, Qt::NoModifier, vk::backspace},
        {Qt::Key_F1, Qt::NoModifier, vk::f1},
        {Qt::Key_F2, Qt::ShiftModifier, vk::f2},
        {Qt::Key_F24, Qt::NoModifier, 135},
        {Qt::Key_Help, Qt::NoModifier, vk::help},
        {Qt::Key_Pause, Qt::NoModifier, vk::pause},
        {Qt::Key_Home, Qt::KeypadModifier, vk::home}, // keypad without Num Lock
        {Qt::Key_Insert, Qt::KeypadModifier, vk::insert},
        // The keypad's digits and operators differ from the main keys'.
        {Qt::Key_Plus, Qt::KeypadModifier, vk::keypad_plus},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_5, Qt::NoModifier, 53},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Minus, Qt::NoModifier, 189},
        // Stand-ins: the main keys' + for the keypad's, Ctrl alone with M for Pause.
        {Qt::Key_Plus, Qt::ShiftModifier, vk::keypad_plus},
        {Qt::Key_M, Qt::ControlModifier, vk::pause},
        {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, 77},
        {Qt::Key_M, Qt::NoModifier, 77},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtual_key_code(c.key, c.modifiers), c.code) << "Qt key " << c.key;
}

// KeyMap compares modifiers as whole sets, so a stray Meta or keypad flag let through would stop
// Ctrl+A from matching.
TEST(KeyTranslation, ModifiersAreMaskedToShiftCtrlAltAndButtons) {
    EXPECT_EQ(key_modifiers(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier),
              Modifiers(Modifier::shift));
    EXPECT_EQ(key_modifiers(Qt::ControlModifier | Qt::AltModifier), Modifier::ctrl | Modifier::alt);
    EXPECT_TRUE(key_modifiers(Qt::GroupSwitchModifier).empty());
    // The back button is dropped while Shift and the left button are merged into one set.
    EXPECT_EQ(pointer_modifiers(Qt::ShiftModifier, Qt::LeftButton | Qt::BackButton),
              Modifier::shift | Modifier::left_button);
    EXPECT_EQ(pointer_modifiers(Qt::NoModifier, Qt::RightButton | Qt::MiddleButton),
              Modifier::right_button | Modifier::middle_button);
    // An empty result matters for the wheel: only an empty set counts as the plain wheel.
    EXPECT_TRUE(pointer_modifiers(Qt::KeypadModifier, Qt::NoButton).empty());
}
