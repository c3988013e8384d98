# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on other desktops. On Wayland each test program starts a headless weston
# of its own (tests/support/weston.h), with its socket in a private runtime folder.
if(TEST program_on_wayland)
    set_tests_properties(program_on_wayland PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()

# The real program under Xvfb with GTK's dark theme through Qt's GTK platform theme.
if(TEST program_dark_desktop)
    set_tests_properties(program_dark_desktop PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()
