# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the links of the layer libraries, as the build records them (LINKS_FILE, written by
# layers.cmake): a library links no library of a higher layer, and passes on to the layers
# above it (PUBLIC) no third-party library but Qt's core, GUI and widgets. A library that
# needs one links it PRIVATE. Run with cmake -DLINKS_FILE=... -P check-layer-links.cmake.
cmake_minimum_required(VERSION 3.22)
include(${LINKS_FILE})
set(public_allowed Qt6::Core Qt6::Gui Qt6::Widgets)
set(faults "")
foreach(library ${QUILLON_LAYER_LIBRARIES})
    foreach(link ${QUILLON_LINKS_${library}})
        set(private FALSE)
        if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(link ${CMAKE_MATCH_1})
            set(private TRUE)
        endif()
        if(DEFINED QUILLON_RANK_${link})
            if(QUILLON_RANK_${link} GREATER QUILLON_RANK_${library})
                list(APPEND faults "${library} links ${link}, a higher layer")
            endif()
        elseif(NOT private AND NOT link IN_LIST public_allowed)
            list(APPEND faults "${library} passes ${link} on to the layers above: link it PRIVATE")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links that break the layers:\n  ${text}")
endif()
message(STATUS "The layers' links hold (${QUILLON_LAYER_LIBRARIES})")
