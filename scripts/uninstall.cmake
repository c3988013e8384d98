# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `cmake --install` (make install) installed, as its install_manifest.txt lists
# it, then brings the desktop's MIME and desktop databases under that prefix up to date again.
# Usage: cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "No install manifest at '${MANIFEST}': nothing was installed from that "
                        "build folder (make install writes it)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(data_dir "")
set(destdir "$ENV{DESTDIR}")
foreach(file IN LISTS installed)
    string(FIND "${file}" "${destdir}/" at)
    if(NOT destdir STREQUAL "" AND NOT at EQUAL 0)
        set(file "${destdir}${file}")
    endif()
    if(file MATCHES "^(.*)/mime/packages/quillon-video\\.xml$")
        set(data_dir "${CMAKE_MATCH_1}")
    endif()
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    else()
        message(STATUS "Already gone: ${file}")
    endif()
endforeach()

# The databases are updated only for a prefix
# installed straight onto this machine (update-desktop-databases.cmake checks DESTDIR).
if(NOT data_dir STREQUAL "")
    set(QUILLON_DATA_DIR "${data_dir}")
    set(QUILLON_UNINSTALLING TRUE)
    include(${CMAKE_CURRENT_LIST_DIR}/update-desktop-databases.cmake)
endif()
