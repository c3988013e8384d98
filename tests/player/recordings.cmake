# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Recordings shaped like today's recorders' output (scripts/make-test-recordings.sh lists
# them), made once into ${CMAKE_BINARY_DIR}/test-recordings by the fixture `test_recordings`.
add_test(NAME player_test_recordings
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-test-recordings.sh
            ${CMAKE_BINARY_DIR}/test-recordings)
set_tests_properties(player_test_recordings PROPERTIES
    FIXTURES_SETUP test_recordings LABELS player TIMEOUT 300)

if(TEST player_recordings_on_mpv)
    set_tests_properties(player_recordings_on_mpv PROPERTIES
        FIXTURES_REQUIRED test_recordings TIMEOUT 900)
endif()

if(TEST platform_frame_timeline)
    set_tests_properties(platform_frame_timeline PROPERTIES FIXTURES_REQUIRED test_recordings)
endif()
