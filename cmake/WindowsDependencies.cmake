# What the Windows build needs besides the system: AES goes through the system's CNG (bcrypt) and
# code pages through the system's own conversion, so neither OpenSSL nor ICU is needed. The JSON
# library is header-only; Debian's copy under /usr/include is reached through a folder that holds
# only its headers, so no Linux system header comes onto the mingw include path.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
find_path(VISTREL_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(VISTREL_NLOHMANN_DIR ${CMAKE_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${VISTREL_NLOHMANN_DIR})
file(CREATE_LINK ${VISTREL_NLOHMANN_INCLUDE}/nlohmann ${VISTREL_NLOHMANN_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${VISTREL_NLOHMANN_DIR})
