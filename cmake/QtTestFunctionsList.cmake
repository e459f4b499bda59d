# Script mode (cmake -P), run after a Qt Test program is built (see QtTestFunctions.cmake): asks
# the program for its test functions and writes one add_test per function into LIST_FILE.
#   TEST_NAME, TEST_EXECUTABLE, PROPERTIES_FILE, LIST_FILE, WORKING_DIRECTORY
include(${PROPERTIES_FILE})

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${test_environment} ${TEST_EXECUTABLE} -functions
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${LIST_FILE})
  message(FATAL_ERROR "${TEST_EXECUTABLE} -functions failed (${result}):\n${listed}${errors}")
endif()

set(properties "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
if(NOT test_environment STREQUAL "")
  string(APPEND properties " ENVIRONMENT [==[${test_environment}]==]")
endif()
if(NOT test_labels STREQUAL "")
  string(APPEND properties " LABELS [==[${test_labels}]==]")
endif()
if(NOT test_timeout STREQUAL "")
  string(APPEND properties " TIMEOUT ${test_timeout}")
endif()

string(REPLACE "\n" ";" lines "${listed}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(function ${CMAKE_MATCH_1})
    set(test "${TEST_NAME}.${function}")
    string(APPEND content
           "add_test([==[${test}]==] [==[${TEST_EXECUTABLE}]==] [==[${function}]==])\n"
           "set_tests_properties([==[${test}]==] PROPERTIES ${properties})\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} -functions listed no test function:\n${listed}")
endif()
file(WRITE ${LIST_FILE} "${content}")
