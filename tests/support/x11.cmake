# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The test support talks to the X server directly where xdotool has no command for it
# (asking a window to close as a window manager would).
find_package(X11 REQUIRED)
target_link_libraries(quillon_test_support PUBLIC X11::X11)
