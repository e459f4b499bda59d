#pragma once
// File names in the program are UTF-8 std::string. These turn them into filesystem paths and back
// without going through the system's narrow code page, which on Windows is the ANSI code page and
// cannot hold every character of a file name. A platform seam (FilePaths_posix.cpp,
// FilePaths_win.cpp); neither direction ever throws.

#include <filesystem>
#include <string>

namespace vistrel {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The running program's own file; empty when the system cannot tell.
std::filesystem::path ExecutablePath();
// The folder of the user's own settings of the program ($XDG_CONFIG_HOME/vistrel or
// ~/.config/vistrel on Linux, %APPDATA%\Vistrel on Windows); empty when the system names none.
std::filesystem::path UserConfigFolder();
// The folder of the settings the administrator keeps for every user (/etc/vistrel on Linux,
// %ProgramData%\Vistrel on Windows); empty when the system names none.
std::filesystem::path SystemConfigFolder();

// Whether two names lead to one file: the same file when both exist (links followed, any
// spelling of the path), otherwise the same name in the same folder, compared as the system
// compares names (case-insensitively on Windows).
bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vistrel
