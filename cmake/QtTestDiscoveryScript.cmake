# Run after a QtTest program is built (see QtTestDiscovery.cmake): lists its
# test functions and writes one add_test() for each to OUTPUT.
include("${CONFIG}") # PREFIX, LAUNCHER, ENVIRONMENT, PROPERTIES
# Sanitizer builds list without leak checking: the listing is not a test.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${PROGRAM}" -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${result}):\n${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(name "${PREFIX}.${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${name}]==] [==[${LAUNCHER}]==] [==[${PROGRAM}]==] [==[${CMAKE_MATCH_1}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==]")
    set(properties ${PROPERTIES})
    while(properties)
      list(POP_FRONT properties property value)
      string(APPEND content " ${property} [==[${value}]==]")
    endwhile()
    string(APPEND content ")\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -functions listed no test functions")
endif()
file(WRITE "${OUTPUT}" "${content}")
