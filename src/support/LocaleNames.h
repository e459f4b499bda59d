#pragma once
// How the POSIX layer of SystemLocale.h reads a locale name (SystemLocale_posix.cpp); declared
// apart so its tests can reach it. Windows asks the system instead.

#include <string_view>

namespace vistrel {

// The language id and the ANSI code page of a locale name such as "zh_CN.UTF-8" or "de_AT@euro"
// (unknown names, "C" and "POSIX": 1033 and 1252).
int LanguageIdForLocale(std::string_view locale);
int AnsiCodePageForLocale(std::string_view locale);

}  // namespace vistrel
