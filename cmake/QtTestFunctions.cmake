# Registers each test function of a Qt Test program as a CTest test of its own,
# "<program>.<function>", so that `ctest -R windowOpensAtItsDesignedSize` runs just that function
# (with the program's initTestCase and cleanupTestCase around it). As gtest_discover_tests does,
# the functions are read from the built program (`<program> -functions`) after each build of it.
#
#   vistrel_add_qt_test_functions(TARGET [ENVIRONMENT vars...] [LABELS labels...] [TIMEOUT s])
include_guard(GLOBAL)

set(vistrel_qt_functions_script ${CMAKE_CURRENT_LIST_DIR}/QtTestFunctionsList.cmake)

function(vistrel_add_qt_test_functions target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT;LABELS" ${ARGN})
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target})
  # The tests' properties, read by the listing script (lists kept whole in a file of their own).
  file(WRITE ${stem}_properties.cmake
       "set(test_environment [==[${ARG_ENVIRONMENT}]==])\n"
       "set(test_labels [==[${ARG_LABELS}]==])\n"
       "set(test_timeout [==[${ARG_TIMEOUT}]==])\n")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS ${stem}_functions.cmake
    COMMAND ${CMAKE_COMMAND} -D TEST_NAME=${target} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D PROPERTIES_FILE=${stem}_properties.cmake -D LIST_FILE=${stem}_functions.cmake
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -P ${vistrel_qt_functions_script}
    VERBATIM)
  # CTest reads the list when it runs; a program not built yet shows as one test that fails.
  file(WRITE ${stem}_include.cmake
       "if(EXISTS [==[${stem}_functions.cmake]==])\n"
       "  include([==[${stem}_functions.cmake]==])\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${stem}_include.cmake)
endfunction()
