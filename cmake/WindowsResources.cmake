# The resources every Vistrel program carries on Windows: the icon (drawn from
# packaging/linux/vistrel.svg by scripts/windows-icon.py), the manifest
# (packaging/windows/vistrel.manifest: per-monitor DPI awareness, common controls 6, the supported
# Windows versions) and a full version record from the project version (src/support/version.rc.in).
#
#   vistrel_windows_resources(TARGET NAME DESCRIPTION)
#
# NAME is the program's file name without .exe (the record's OriginalFilename and InternalName).
include_guard(GLOBAL)

get_filename_component(vistrel_resources_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(vistrel_icon_source ${vistrel_resources_root}/packaging/linux/vistrel.svg)
set(VISTREL_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows-resources/vistrel.ico)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vistrel_icon_source}
             ${vistrel_resources_root}/scripts/windows-icon.py)
if(${vistrel_icon_source} IS_NEWER_THAN ${VISTREL_WINDOWS_ICON} OR
   ${vistrel_resources_root}/scripts/windows-icon.py IS_NEWER_THAN ${VISTREL_WINDOWS_ICON})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/windows-resources)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${vistrel_resources_root}/scripts/windows-icon.py
                          ${vistrel_icon_source} ${VISTREL_WINDOWS_ICON}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

function(vistrel_windows_resources target name description)
  get_filename_component(vistrel_resources_root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  set(VISTREL_RC_NAME ${name})
  set(VISTREL_RC_DESCRIPTION ${description})
  set(VISTREL_RC_COMPANY "The Vistrel developers")
  set(VISTREL_RC_COPYRIGHT "Copyright (C) The Vistrel developers. All rights reserved.")
  set(VISTREL_RC_ICON ${CMAKE_BINARY_DIR}/windows-resources/vistrel.ico)
  set(dir ${CMAKE_BINARY_DIR}/windows-resources/${target})
  set(VISTREL_RC_MANIFEST ${dir}/${name}.manifest)
  configure_file(${vistrel_resources_root}/packaging/windows/vistrel.manifest
                 ${VISTREL_RC_MANIFEST} @ONLY)
  configure_file(${vistrel_resources_root}/src/support/version.rc.in ${dir}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${name}.rc)
  set_source_files_properties(${dir}/${name}.rc PROPERTIES
                              OBJECT_DEPENDS "${VISTREL_RC_ICON};${VISTREL_RC_MANIFEST}")
endfunction()
