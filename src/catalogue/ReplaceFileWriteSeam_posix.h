#pragma once
// A seam in the Linux half of ReplaceFile for the tests: every write of a save goes through a
// function that a test may replace, to play a disk that fails a write after an earlier one went
// through (the write-back of a file's old bytes after its new bytes failed), which a real disk
// shows only by chance.

#include <sys/types.h>

#include <cstddef>

namespace vistrel {

using FileWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

// Replaces the system's write() for ReplaceFileContents; nullptr puts the system's back.
void SetReplaceFileWriteForTesting(FileWriteFunction function);

}  // namespace vistrel
