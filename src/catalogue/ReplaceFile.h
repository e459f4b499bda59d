#pragma once
// Writing a file's whole contents so that it is never left half-written, and so that the file the
// user named keeps being that file:
//   - a symbolic link is followed: the link stays, the file it leads to gets the bytes; but as the
//     kernel's protected_symlinks rule has it (whatever the system's setting), a link in a folder
//     every user may write to with the sticky bit (/tmp) is followed only when it belongs to the
//     saving user or to the folder's owner, and refused otherwise;
//   - only a regular file is written: a device or FIFO is refused unopened, and the file is opened
//     without following a link put in its place since;
//   - a file that is not writable is refused with the system's reason, and nothing changes;
//   - the bytes go to a new file in the target's own folder, made with the target's permission
//     bits (and owner, where the user may), flushed, then put in the target's place in one step
//     (on Windows with the call that keeps attributes and access lists);
//   - a file with other hard links, and a writable file in a folder where no new file can be
//     made, are written in place instead (so every name sees the new bytes), with their old bytes
//     kept in memory and, where a file can be made, in a copy beside them (KeptCopyNameFor); a
//     failed write puts the old bytes back, and when even that fails the reason names the copy;
//   - new files left in that folder by an earlier save of the same user that was killed (the name
//     pattern below, older than a minute, regular files) are removed first.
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
// The name of the copy of a file's old bytes while it is written in place: the target's name
// followed by ".vistrel-kept-" and ten random lower-case letters or digits. The clean-up of
// leftovers never takes it: when a failed write could not put the old bytes back, it is where
// they are.
std::string KeptCopyNameFor(const std::string& target);
// A temporary file older than this is a leftover of a save that did not finish.
inline constexpr std::chrono::seconds kLeftoverAge{60};

}  // namespace vistrel
