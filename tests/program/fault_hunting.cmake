# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Fault hunting against the real program: damaged and odd videos (scripts/make-broken-videos.sh
# lists them), made once into ${CMAKE_BINARY_DIR}/broken-videos by the fixture `broken_videos`,
# and the test that opens each of them; ten thousand random actions; the soak run.
add_test(NAME program_broken_videos
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-broken-videos.sh
            ${CMAKE_BINARY_DIR}/broken-videos)
set_tests_properties(program_broken_videos PROPERTIES FIXTURES_SETUP broken_videos LABELS program)

if(TEST program_broken_media)
    set_tests_properties(program_broken_media PROPERTIES
        FIXTURES_REQUIRED "broken_videos;test_videos"
        TIMEOUT 900
        LABELS program)
endif()

# Ten thousand random actions against the real program take several minutes, longer under
# the sanitizers.
if(TEST program_random_input)
    set_tests_properties(program_random_input PROPERTIES
        FIXTURES_REQUIRED test_videos
        TIMEOUT 1500
        LABELS program)
endif()

# The soak run is on demand (make soak sets QUILLON_SOAK_SECONDS); otherwise it skips.
if(TEST program_soak)
    set_tests_properties(program_soak PROPERTIES TIMEOUT 4200 LABELS "program;soak")
endif()
