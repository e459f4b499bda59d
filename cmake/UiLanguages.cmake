# The interface languages of src/support/UiLanguages.txt, one a line there: the program's rows
# (src/CMakeLists.txt) and the Qt catalogues the Windows packages ship (WindowsQtDeployment.cmake)
# are read from it.
include_guard(GLOBAL)

# vistrel_ui_languages(OUT): OUT becomes a list with an entry for each language,
# "code|locale|catalogue|ids" ("-" where the list has none; ids separated by commas).
function(vistrel_ui_languages out)
  # Found from this file's place: the function is called from any folder of either project.
  set(list_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/support/UiLanguages.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[^#]")
  set(languages "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" "|" fields "${line}")
    list(APPEND languages "${fields}")
  endforeach()
  set(${out} "${languages}" PARENT_SCOPE)
endfunction()
