#include <sys/mman.h>

#include <cstdint>

#include "support/MemoryAdvice.h"

namespace vistrel {

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
}  // namespace

void AdviseLargeBuffer(void* data, size_t size) {
  // Transparent huge pages cover whole 2 MiB-aligned ranges only: advise the aligned interior.
  // With THP in "madvise" mode a 64 MiB read then takes 32 faults instead of 16384.
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last <= first) return;
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // a hint only
}

}  // namespace vistrel
