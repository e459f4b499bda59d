#pragma once
// A hint to the operating system about a large buffer the program is about to fill (used by
// ReadFileBytes). Only a hint: it never fails and changes no content.

#include <cstddef>

namespace vistrel {

// Asks for large pages behind [data, data + size) when the buffer is big enough to profit, so
// that filling a file-sized buffer does not fault in thousands of small pages.
void AdviseLargeBuffer(void* data, size_t size);

}  // namespace vistrel
