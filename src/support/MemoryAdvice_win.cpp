#include "support/MemoryAdvice.h"

namespace vistrel {

// Windows gives large pages only to privileged processes; the default paging serves.
void AdviseLargeBuffer(void*, size_t) {}

}  // namespace vistrel
