# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (and `make install`, `make uninstall`) with QUILLON_DATA_DIR set to
# the prefix's share folder. Installed straight onto this machine, the desktop must learn the
# MIME type of a tutorial's notes file and the program that opens it, or "Open With" does not
# offer the program until the next login: the MIME and desktop databases under the prefix are
# brought up to date. A staged install (DESTDIR, as for a package) touches nothing: the
# package's triggers do it on the machine it is installed on.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()

function(quillon_update tool folder)
    find_program(QUILLON_${tool}_PROGRAM ${tool})
    if(NOT QUILLON_${tool}_PROGRAM)
        message(STATUS "${tool} is not installed: run `${tool} ${folder}` once it is "
                       "(Debian packages shared-mime-info, desktop-file-utils)")
        return()
    endif()
    if(NOT IS_DIRECTORY "${folder}")
        return()
    endif()
    execute_process(COMMAND ${QUILLON_${tool}_PROGRAM} "${folder}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(WARNING "`${tool} ${folder}` failed (${status}): run it again by hand")
    else()
        message(STATUS "Updated: ${folder}")
    endif()
endfunction()

quillon_update(update-mime-database "${QUILLON_DATA_DIR}/mime")
quillon_update(update-desktop-database "${QUILLON_DATA_DIR}/applications")

if(QUILLON_UNINSTALLING)
    return()
endif()

# The desktop reads these databases only under $XDG_DATA_HOME (~/.local/share) and the folders
# of $XDG_DATA_DIRS (/usr/local/share:/usr/share): elsewhere it cannot see the program.
set(data_home "$ENV{XDG_DATA_HOME}")
if(data_home STREQUAL "")
    set(data_home "$ENV{HOME}/.local/share")
endif()
set(data_dirs "$ENV{XDG_DATA_DIRS}")
if(data_dirs STREQUAL "")
    set(data_dirs "/usr/local/share:/usr/share")
endif()
string(REPLACE ":" ";" searched "${data_home}:${data_dirs}")
get_filename_component(installed "${QUILLON_DATA_DIR}" REALPATH)
set(seen FALSE)
foreach(folder IN LISTS searched)
    get_filename_component(folder "${folder}" REALPATH)
    if(folder STREQUAL installed)
        set(seen TRUE)
    endif()
endforeach()
if(NOT seen)
    message(STATUS "The desktop does not look in ${QUILLON_DATA_DIR}: add it to XDG_DATA_DIRS "
                   "for \"Open With\" to offer Quillon video")
endif()
