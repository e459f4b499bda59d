# Platform seams come in pairs, NAME_posix.cpp and NAME_win.cpp, beside the portable sources of a
# folder. vistrel_platform_sources(OUT pattern) globs the folder and keeps the portable sources and
# the half for the target OS.
include_guard(GLOBAL)

function(vistrel_platform_sources out_var pattern)
  file(GLOB sources CONFIGURE_DEPENDS ${pattern})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
