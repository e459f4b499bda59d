#pragma once
// What the operating system says about the user's language (a platform seam: SystemLocale_posix.cpp
// derives it from the locale variables, SystemLocale_win.cpp asks Windows).

namespace vistrel {

// The system default language id (2052 Chinese PRC, 1028 Chinese Taiwan, 3076 Chinese Hong Kong,
// 1033 English US, ...). On Linux from LC_ALL, LC_MESSAGES, LANG; unknown gives 1033.
int SystemDefaultLanguageId();

// The system ANSI code page, as Windows answers it on a machine of the user's language (936
// Simplified Chinese, 950 Traditional Chinese, 932 Japanese, 949 Korean, 1251 Cyrillic, 1253 Greek,
// 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, 1250 Central
// European, otherwise 1252). On Linux from LC_ALL, LC_CTYPE, LANG (the first one set); the
// environment variable VISTREL_ANSI_CODEPAGE (a number) overrides it. A code page the conversions
// cannot serve gives 1252 (UsableAnsiCodePage).
int SystemAnsiCodePage();
// The ANSI code page the system (or VISTREL_ANSI_CODEPAGE) asks for, before UsableAnsiCodePage:
// when it differs from SystemAnsiCodePage, the program works with 1252 in its stead.
int AskedAnsiCodePage();

// The code page itself when the code-page conversions serve it, otherwise 1252 with a line in the
// debugger trace: an ANSI code page the program cannot convert with never stops it.
int UsableAnsiCodePage(int code_page);

}  // namespace vistrel
