// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The title that the window system shows for a window. Qt puts the application's name in
// place of an empty title; a box meant to have none is given an empty one here.

class QWidget;

namespace quillon {

// Creates the window's native window if needed and makes its title empty on X11 (the
// window system's own name properties); elsewhere Qt's empty title stands.
void clear_window_system_title(QWidget& window);

} // namespace quillon
