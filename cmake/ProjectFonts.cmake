# The project's font set: a fontconfig file in the build folder that names only the fonts of the
# packages scripts/install-deps.sh installs (config/fonts.conf.in says which), so that what the
# window's tests measure and what the pictures show do not depend on the fonts a machine happens
# to hold. Used through the environment variable FONTCONFIG_FILE:
#   VISTREL_FONTCONFIG_FILE        the file (scripts: build/<preset>/fonts.conf)
#   VISTREL_FONT_ENVIRONMENT       "FONTCONFIG_FILE=<file>", for a test's ENVIRONMENT property
#   vistrel_use_project_fonts(TEST...)  adds it to the named tests
include_guard(GLOBAL)

set(VISTREL_FONT_CACHE_DIR ${CMAKE_BINARY_DIR}/fontconfig-cache)
set(VISTREL_FONTCONFIG_FILE ${CMAKE_BINARY_DIR}/fonts.conf)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../config/fonts.conf.in ${VISTREL_FONTCONFIG_FILE} @ONLY)
set(VISTREL_FONT_ENVIRONMENT "FONTCONFIG_FILE=${VISTREL_FONTCONFIG_FILE}")

function(vistrel_use_project_fonts)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "${VISTREL_FONT_ENVIRONMENT}")
endfunction()
