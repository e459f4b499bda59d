# Runs a Qt Test program under Wine and prints its log. Under Wine a console program's standard
# output is a pipe with no console behind it, and Qt Test then sends its log to the debugger
# channel, where CTest never sees it; the log goes to a file instead, printed here.
#
#   cmake -DEMULATOR=wine -DPROGRAM=test.exe -DLOG=test.log [-DFUNCTIONS=a;b] -P RunQtTest.cmake
file(REMOVE ${LOG})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${FUNCTIONS} -o ${LOG},txt RESULT_VARIABLE result)
if(EXISTS ${LOG})
  file(READ ${LOG} text)
  message("${text}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
