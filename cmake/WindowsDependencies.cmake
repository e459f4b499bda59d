# What the Windows build needs besides the system: AES goes through the system's CNG (bcrypt) and
# code pages through the system's own conversion, so neither OpenSSL nor ICU is needed. The JSON
# library and the command-line parser (CLI11) are header-only; Debian's copies under /usr/include
# are reached through folders that hold only their headers, so no Linux system header comes onto
# the mingw include path.

# vistrel_header_library(TARGET HEADER SUBDIR): an imported interface target whose include folder
# holds only the link to /usr/include/SUBDIR, where HEADER lives.
function(vistrel_header_library target header subdir)
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER "VISTREL_${subdir}_INCLUDE" include_var)
  find_path(${include_var} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/${subdir}-include)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${${include_var}}/${subdir} ${dir}/${subdir} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endfunction()

vistrel_header_library(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann)
vistrel_header_library(CLI11::CLI11 CLI/CLI.hpp CLI)
