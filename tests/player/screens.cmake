# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The player window's tests run on two offscreen screens: the first as Qt's offscreen
# default (800x800), the second of another size to its right, so that a move to another
# screen can be followed.
set_tests_properties(player_player_window PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two_screens.json;QUILLON_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")

# Three offscreen screens of the same logical size at 100 %, 200 % and 150 % (Qt scales each
# by its name; the test's own variable, as the host's is cleared), and the real libmpv on the
# test videos.
if(TEST player_screen_scales)
    set_tests_properties(player_screen_scales PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/scaled_screens.json;QUILLON_TEST_QT_SCREEN_SCALE_FACTORS=plain=1\\;double=2\\;half-again=1.5;QUILLON_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
        FIXTURES_REQUIRED test_videos)
endif()
