// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks a window to close the way a window manager does when the user clicks its close box:
// a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind. Tests run without a window manager,
// so they send it themselves.

#include <QString>

namespace quillon::testing {

// display ":N", window an id as xdotool gives it (decimal); false when the display or the
// window cannot be reached.
bool request_window_close(const QString& display, const QString& window);

} // namespace quillon::testing
