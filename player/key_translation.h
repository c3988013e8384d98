// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's key codes and modifier flags in the terms of the key map: Windows virtual-key codes
// and a modifier set of Shift, Ctrl and Alt (plus the mouse buttons for wheel and mouse
// events).
//
// Stand-ins for keys that many keyboards lack:
//   Pause       Ctrl+M (Ctrl alone with M)
//   keypad +    the + of the main keys (on some layouts Shift+=)
//   Help        none needed: F1 and H do what Help does (the X keysym is 0xff6a)

#include "player/key_map.h"

#include <Qt>

namespace quillon {

// The virtual-key code of a Qt key, or 0 for a key without one. The keypad flag of the
// modifiers tells the keypad's digits and operators from the main keys'.
int virtual_key_code(int qt_key, Qt::KeyboardModifiers modifiers);

// Shift, Ctrl and Alt; every other flag is dropped.
Modifiers key_modifiers(Qt::KeyboardModifiers modifiers);

// Shift, Ctrl and Alt with the left, right and middle mouse buttons held down.
Modifiers pointer_modifiers(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

} // namespace quillon
