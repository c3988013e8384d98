# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The video log's test checks what is logged by default: rules from the environment must
# not switch the categories on behind its back.
if(TEST platform_mpv_logging)
    set_tests_properties(platform_mpv_logging PROPERTIES
        ENVIRONMENT_MODIFICATION "QT_LOGGING_RULES=unset:;QT_LOGGING_CONF=unset:")
endif()
# It reads libmpv's own error texts (mpv_error_string) to compare with the log.
if(TARGET platform_mpv_logging)
    target_link_libraries(platform_mpv_logging PRIVATE PkgConfig::MPV)
endif()
