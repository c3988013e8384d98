# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers hold: a file of a lower folder that includes a header of a higher one does not
# build, while it builds with the headers of its own folder and those below. Each probe is
# one source compiled as a library of that layer would compile it (linking the layer's
# library brings its include roots), built by ctest on demand.
set(QUILLON_LAYER_PROBES
    # layer library     header included                  builds
    "quillon_platform_core|player/player_state.h|no"
    "quillon_video|player/player_state.h|no"
    "quillon_html|player/player_state.h|no"
    "quillon_desktop|player/player_state.h|no"
    "quillon_player|notes/notes_window.h|no"
    "quillon_notes|app/flow.h|no"
    "quillon_player|platform/video_component.h|yes"
    "quillon_notes|player/playback_commands.h|yes"
    "quillon_app|notes/notes_window.h|yes"
    # The platform libraries reach only what they link: the core reaches no adapter, the
    # video none of the HTML viewer, the player (on the video) not the viewer nor printing.
    "quillon_platform_core|platform/shell.h|no"
    "quillon_video|platform/html_viewer.h|no"
    "quillon_player|platform/html_viewer.h|no"
    "quillon_player|platform/shell.h|no"
    "quillon_video|platform/messages.h|yes"
    "quillon_notes|platform/html_viewer.h|yes"
    "quillon_notes|platform/shell.h|yes"
    # Third-party libraries are linked PRIVATE: Qt's printing stays below the player.
    "quillon_player|QPrinter|no")
set(probe_dir ${CMAKE_BINARY_DIR}/layer-probes)
foreach(probe ${QUILLON_LAYER_PROBES})
    string(REPLACE "|" ";" probe_list "${probe}")
    list(GET probe_list 0 layer)
    list(GET probe_list 1 header)
    list(GET probe_list 2 builds)
    string(MAKE_C_IDENTIFIER "${layer}_${header}" probe_name)
    set(probe_source ${probe_dir}/${probe_name}.cpp)
    file(WRITE ${probe_source} "#include \"${header}\"\n")
    add_library(probe_${probe_name} OBJECT EXCLUDE_FROM_ALL ${probe_source})
    set_target_properties(probe_${probe_name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(probe_${probe_name} PRIVATE ${layer})
    add_test(NAME layers_${probe_name}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${probe_name})
    # One build of the tree at a time.
    set_tests_properties(layers_${probe_name} PROPERTIES LABELS layers RESOURCE_LOCK build_tree)
    if(builds STREQUAL "no")
        # It fails for the one reason that matters: the header is not there to be found
        # (GCC's and clang's words).
        set_tests_properties(layers_${probe_name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${header}: No such file or directory|'${header}' file not found")
    endif()
endforeach()

# The links themselves: what each layer library links, by layer (0 lowest), checked by
# scripts/check-layer-links.cmake; a second run, with one PUBLIC link to gumbo planted, shows
# that the check fails on it.
set(QUILLON_LAYER_RANKS
    quillon_platform_core 0 quillon_desktop 1 quillon_video 1 quillon_html 1
    quillon_player 2 quillon_notes 3 quillon_app 4)
set(links_text "")
set(planted_text "")
set(libraries "")
while(QUILLON_LAYER_RANKS)
    list(POP_FRONT QUILLON_LAYER_RANKS library rank)
    list(APPEND libraries ${library})
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    string(APPEND links_text "set(QUILLON_RANK_${library} ${rank})\n"
                             "set(QUILLON_LINKS_${library} [==[${links}]==])\n")
endwhile()
string(APPEND links_text "set(QUILLON_LAYER_LIBRARIES ${libraries})\n")
file(WRITE ${probe_dir}/links.cmake "${links_text}")
file(WRITE ${probe_dir}/planted_links.cmake "${links_text}"
     "list(APPEND QUILLON_LINKS_quillon_html PkgConfig::GUMBO)\n")
add_test(NAME layers_links COMMAND ${CMAKE_COMMAND} -DLINKS_FILE=${probe_dir}/links.cmake
         -P ${CMAKE_SOURCE_DIR}/scripts/check-layer-links.cmake)
add_test(NAME layers_links_planted COMMAND ${CMAKE_COMMAND}
         -DLINKS_FILE=${probe_dir}/planted_links.cmake -P ${CMAKE_SOURCE_DIR}/scripts/check-layer-links.cmake)
set_tests_properties(layers_links layers_links_planted PROPERTIES LABELS "layers;quick")
set_tests_properties(layers_links_planted PROPERTIES PASS_REGULAR_EXPRESSION
    "quillon_html passes PkgConfig::GUMBO on to the layers above")
