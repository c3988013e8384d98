# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers hold: a file of a lower folder that includes a header of a higher one does not
# build, while it builds with the headers of its own folder and those below. Each probe is
# one source compiled as a library of that layer would compile it (linking the layer's
# library brings its include roots), built by ctest on demand.
set(QUILLON_LAYER_PROBES
    # layer library     header included                  builds
    "quillon_platform|player/player_state.h|no"
    "quillon_player|notes/notes_unit.h|no"
    "quillon_notes|app/flow.h|no"
    "quillon_player|platform/video_component.h|yes"
    "quillon_notes|player/playback_commands.h|yes"
    "quillon_app|notes/notes_unit.h|yes")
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
