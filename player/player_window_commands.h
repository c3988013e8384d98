// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the key map and the notes window ask of the player window itself.

namespace quillon {

class PlayerWindowCommands {
public:
    virtual ~PlayerWindowCommands() = default;

    // Gives the hidden focus slider the keyboard focus if it is showing. Must not throw.
    virtual void park_focus() = 0;
    virtual void minimise_application() = 0;
    // The height of the picture's scroll box without its horizontal scroll bar: the notes
    // window is placed and sized against it.
    virtual int scrollbox_client_height() const = 0;
};

} // namespace quillon
