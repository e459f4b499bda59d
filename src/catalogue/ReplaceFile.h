#pragma once
// Replacing a file's contents so that it is never half-written: the bytes go to a new file in the
// same folder, which then takes the target's name in one step. A failure removes the new file
// and leaves the target as it was. One file per OS: ReplaceFile_posix.cpp, ReplaceFile_win.cpp.

#include <string>

#include "support/types.h"

namespace vistrel {

// False with the system's error text in reason when the bytes could not be written or the new
// file could not take the target's name.
bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason);

// The name of the new file beside the target (a fresh random name each call).
std::string TemporaryNameBeside(const std::string& path);

}  // namespace vistrel
