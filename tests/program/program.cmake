# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Black-box tests of the built program under Xvfb. They copy the program and a numbered video
# of the test_videos fixture (or the demo tutorial) into tutorial folders of their own. Each
# test program starts its own X server on a free display, so they need not run alone; their
# time goes to waiting for the real program (starting, playing to notes), hence the
# generous limit.
foreach(program_test program_program_start program_program_keys program_program_picture
    program_program_geometry
    program_program_no_codec program_with_window_manager program_program_folder_names
    program_program_confinement program_print_to_file
    program_hostile_video)
    if(TEST ${program_test})
        set_tests_properties(${program_test} PROPERTIES
            FIXTURES_REQUIRED test_videos
            TIMEOUT 600
            LABELS program)
    endif()
endforeach()

# The demo tutorial's folder is made by the build itself (the demo_tutorial target).
if(TEST program_demo_tutorial)
    set_tests_properties(program_demo_tutorial PROPERTIES TIMEOUT 300 LABELS program)
endif()

# The command line: --check reads the demo tutorial, a numbered test video and a recording.
if(TEST program_command_line)
    set_tests_properties(program_command_line PROPERTIES
        FIXTURES_REQUIRED "test_videos;test_recordings" TIMEOUT 600 LABELS program)
endif()

# Installing into temporary prefixes from the build directory, then playing under Xvfb.
if(TEST program_install)
    set_tests_properties(program_install PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()

# A screen reader's view: the AT-SPI tree of the running program in a private D-Bus session.
if(TEST program_accessibility_tree)
    set_tests_properties(program_accessibility_tree PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()

# Broken copies of libmpv (tests/platform/fake_libmpv.cmake), found before the real one
# through LD_LIBRARY_PATH by the test of the program's "not installed" box.
if(TARGET program_missing_video_library)
    add_dependencies(program_missing_video_library quillon_fake_libmpv_no_player
        quillon_fake_libmpv_incomplete quillon_fake_libmpv_slow_no_player quillon-video)
    target_compile_definitions(program_missing_video_library PRIVATE
        QUILLON_FAKE_LIBMPV_DIR="${CMAKE_BINARY_DIR}/fake-libmpv")
    set_tests_properties(program_missing_video_library PROPERTIES TIMEOUT 120 LABELS program)
endif()

# Making tutorials from recordings (ffmpeg makes them in the test), checking and playing them.
if(TEST program_new_tutorial)
    set_tests_properties(program_new_tutorial PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()

# The author mode of the built program under Xvfb.
if(TEST program_author_mode)
    set_tests_properties(program_author_mode PROPERTIES
        FIXTURES_REQUIRED test_videos TIMEOUT 600 LABELS program)
endif()
