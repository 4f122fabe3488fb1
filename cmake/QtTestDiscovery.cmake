# Registers each test function of a QtTest program as its own CTest entry,
# named <prefix>.<function>, so that a failure names its case and `ctest -R`
# reruns one. The functions are listed after every build by running the
# program with -functions (on Qt's offscreen platform: listing needs no
# display), as gtest_discover_tests does for GoogleTest.
#
#   fivecharts_discover_qtests(<target> PREFIX <prefix>
#       [ENVIRONMENT <VAR=value>...] [PROPERTIES <name> <value>...])
#
# Each entry runs through tests/with_display.sh, on an X server of its own,
# with the suite's environment (FIVECHARTS_TEST_ENVIRONMENT) plus ENVIRONMENT.
# Called twice for one target with different prefixes, it registers every
# function twice, e.g. once more on a scaled screen.

set(_fivecharts_qtest_script ${CMAKE_CURRENT_LIST_DIR}/QtTestDiscoveryScript.cmake)

function(fivecharts_discover_qtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "ENVIRONMENT;PROPERTIES")
  set(environment ${FIVECHARTS_TEST_ENVIRONMENT} ${arg_ENVIRONMENT})
  string(MAKE_C_IDENTIFIER "${arg_PREFIX}" id)
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${id}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${id}_include.cmake")
  # What each entry gets, for the listing step to read back.
  set(config_file "${CMAKE_CURRENT_BINARY_DIR}/${id}_config.cmake")
  file(WRITE "${config_file}"
    "set(PREFIX [==[${arg_PREFIX}]==])\n"
    "set(LAUNCHER [==[${PROJECT_SOURCE_DIR}/tests/with_display.sh]==])\n"
    "set(ENVIRONMENT [==[${environment}]==])\n"
    "set(PROPERTIES [==[${arg_PROPERTIES}]==])\n")

  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "PROGRAM=$<TARGET_FILE:${target}>"
      -D "CONFIG=${config_file}"
      -D "OUTPUT=${tests_file}"
      -P "${_fivecharts_qtest_script}"
    VERBATIM)

  # Before the first build there is nothing to list; say so instead.
  file(WRITE "${include_file}"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${arg_PREFIX}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
