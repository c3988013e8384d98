# The video log's test checks what is logged by default: rules from the environment must
# not switch the categories on behind its back.
if(TEST platform_mpv_logging)
    set_tests_properties(platform_mpv_logging PROPERTIES
        ENVIRONMENT_MODIFICATION "QT_LOGGING_RULES=unset:;QT_LOGGING_CONF=unset:")
endif()
