#include "support/SecretFile.h"

namespace vistrel {

// Windows keeps who may read a file in its ACL, inherited from the folder (the program's own, or
// the user's %APPDATA%); the mode bits ssh examines do not exist there.
std::string SecretFileExposure(const std::filesystem::path&) { return std::string(); }

}  // namespace vistrel
