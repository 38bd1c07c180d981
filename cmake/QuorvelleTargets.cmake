# Shared settings for the project's own targets.

# quorvelle_defaults(<target>): warnings (as errors in CI), strict Qt string handling.
function(quorvelle_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QUORVELLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
endfunction()

# quorvelle_add_test(<target> LABEL <unit|integration|e2e> SOURCES ... LIBS ...)
# Builds a GoogleTest program linked with the shared test main, which gives every test
# program private XDG folders, a private TMPDIR and loopback-only Flickr settings.
function(quorvelle_add_test target)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${target} ${T_SOURCES})
  quorvelle_defaults(${target})
  target_link_libraries(${target} PRIVATE quorvelle-testmain ${T_LIBS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
