# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# A program confined as quillon-video is, for the tests of the kernel's confinement.
add_executable(confinement_probe ${CMAKE_CURRENT_LIST_DIR}/confinement_probe.cpp)
target_link_libraries(confinement_probe PRIVATE quillon_desktop quillon_video quillon_mpv_headers)
if(TARGET platform_confinement)
    add_dependencies(platform_confinement confinement_probe)
    target_compile_definitions(platform_confinement PRIVATE
        QUILLON_CONFINEMENT_PROBE="$<TARGET_FILE:confinement_probe>"
        QUILLON_TEST_VIDEO_DIR="${CMAKE_BINARY_DIR}/test-videos")
    set_tests_properties(platform_confinement PROPERTIES FIXTURES_REQUIRED test_videos)
endif()
