# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Broken copies of libmpv (fake_libmpv.cpp), each named libmpv.so.2 in a folder of its own,
# for LD_LIBRARY_PATH: `no_player` cannot create a player, `incomplete` lacks a function,
# `slow_no_player` takes two seconds to find that it cannot create a player.
foreach(kind no_player incomplete slow_no_player)
    set(target quillon_fake_libmpv_${kind})
    add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_libmpv.cpp)
    target_link_libraries(${target} PRIVATE quillon_mpv_headers)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME mpv
        SOVERSION 2
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake-libmpv/${kind})
endforeach()
target_compile_definitions(quillon_fake_libmpv_incomplete PRIVATE QUILLON_FAKE_LIBMPV_INCOMPLETE)
target_compile_definitions(quillon_fake_libmpv_slow_no_player PRIVATE QUILLON_FAKE_LIBMPV_SLOW)
set(QUILLON_FAKE_LIBMPV_DIR ${CMAKE_BINARY_DIR}/fake-libmpv)

# The loader: the real library from many threads at once, and the broken ones by path.
if(TARGET platform_mpv_library)
    add_dependencies(platform_mpv_library quillon_fake_libmpv_no_player
        quillon_fake_libmpv_incomplete)
    target_compile_definitions(platform_mpv_library PRIVATE
        QUILLON_FAKE_LIBMPV_DIR="${QUILLON_FAKE_LIBMPV_DIR}")
endif()

# The video component on a machine whose libmpv cannot create a player.
if(TARGET platform_mpv_unavailable)
    add_dependencies(platform_mpv_unavailable quillon_fake_libmpv_no_player)
    set_tests_properties(platform_mpv_unavailable PROPERTIES ENVIRONMENT_MODIFICATION
        "LD_LIBRARY_PATH=path_list_prepend:${QUILLON_FAKE_LIBMPV_DIR}/no_player")
endif()
