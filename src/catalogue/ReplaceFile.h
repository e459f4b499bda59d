#pragma once
// Writing a file's whole contents so that it is never left half-written, and so that the file the
// user named keeps being that file:
//   - a symbolic link is followed: the link stays, the file it leads to gets the bytes;
//   - a file that is not writable is refused with the system's reason, and nothing changes;
//   - the bytes go to a new file in the target's own folder, made with the target's permission
//     bits (and owner, where the user may), flushed, then put in the target's place in one step
//     (on Windows with the call that keeps attributes and access lists);
//   - a file with other hard links is written in place instead, so every name sees the new
//     bytes, but only once a copy of its old bytes is safe beside it; a failed write puts the old
//     bytes back;
//   - new files left in that folder by an earlier save that was killed (the name pattern below,
//     older than a minute) are removed first.
// One file per OS: ReplaceFile_posix.cpp, ReplaceFile_win.cpp.

#include <chrono>
#include <string>
#include <string_view>

#include "support/types.h"

namespace vistrel {

// False with the system's error text in reason when the bytes could not be written; the target is
// then as it was.
bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason);

// The name of a new file in the folder (a fresh random name each call): ".vistrel-", ten
// lower-case letters or digits, ".tmp".
std::string TemporaryNameIn(const std::string& folder);
// True for a name TemporaryNameIn gives (the name alone, without its folder).
bool IsTemporaryName(std::string_view name);
// A temporary file older than this is a leftover of a save that did not finish.
inline constexpr std::chrono::seconds kLeftoverAge{60};

}  // namespace vistrel
