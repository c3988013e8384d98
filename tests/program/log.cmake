# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's log: a damaged video in a tutorial folder of its own, under Xvfb.
if(TEST program_program_log)
    set_tests_properties(program_program_log PROPERTIES
        ENVIRONMENT_MODIFICATION "QT_LOGGING_RULES=unset:;QT_LOGGING_CONF=unset:"
        TIMEOUT 600 LABELS program)
endif()
# It reads libmpv's own error text (mpv_error_string) to compare with the program's log.
if(TARGET program_program_log)
    target_link_libraries(program_program_log PRIVATE PkgConfig::MPV)
endif()
