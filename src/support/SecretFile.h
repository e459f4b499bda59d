#pragma once
// Reading a file that may hold secrets (the program's settings file with the handshake keys, the
// vector, the service code), and whether other users can get at it, by the rule ssh applies to
// its keys. The file is opened once and examined through that descriptor, so the mode looked at is
// the mode of the bytes read; something that is not a regular file (a FIFO, a device, a folder) is
// never opened for reading. A platform seam (SecretFile_posix.cpp, SecretFile_win.cpp).

#include <filesystem>
#include <string>

#include "support/SecretBytes.h"
#include "support/types.h"

namespace vistrel {

struct SecretFileRead {
  enum class Outcome {
    kMissing,     // no such file: nothing to say
    kRead,        // bytes and exposure hold what was read
    kNotRegular,  // not read; kind names what it is
    kUnreadable,  // this user may not read it (a file for another group): nothing to say
  };
  Outcome outcome = Outcome::kMissing;
  SecretBytes bytes;  // read straight into secret memory, never through another buffer
  // What opens the file to other users, as words that follow "is": "readable by users outside
  // its group (mode 0644, owner uid 1000)". Empty when nothing does. On Windows always empty:
  // access there is a matter of ACLs, which are not examined.
  std::string exposure;
  // For kNotRegular: "a FIFO", "a folder", "a device", ...
  std::string kind;
};

// On Linux a file is open to other users when:
//   - someone but its owner may write it;
//   - its owner is neither root nor the user running the program;
//   - its group may read it and that group is not the one the package gives the settings file
//     (dialout), since any member of another group (users, staff) could read the keys;
//   - users outside its group may read it;
//   - a folder above it may be changed by any user (written to by others, without the sticky bit
//     that keeps them from replacing files they do not own).
SecretFileRead ReadSecretFile(const std::filesystem::path& path);

// The group the package gives the settings file: its members may read the keys.
inline constexpr char kSettingsFileGroup[] = "dialout";

}  // namespace vistrel
