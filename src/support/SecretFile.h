#pragma once
// Whether a file that holds secrets (the handshake keys) is open to other users, by the rule ssh
// applies to its keys: only its owner may write it, its owner is root or the user running the
// program, and nobody outside its group may read it. A platform seam (SecretFile_posix.cpp,
// SecretFile_win.cpp).

#include <filesystem>
#include <string>

namespace vistrel {

// What opens the file to other users, as words that follow "is": "readable by users outside its
// group (mode 0644)". Empty when nothing does, or the file cannot be examined. On Windows always
// empty: access there is a matter of ACLs, which are not examined.
std::string SecretFileExposure(const std::filesystem::path& path);

}  // namespace vistrel
