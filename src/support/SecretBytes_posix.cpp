#include <sys/mman.h>
#include <unistd.h>

#include <string.h>
#include <new>

#include "support/SecretBytes.h"

namespace vistrel {

void WipeMemory(void* data, size_t size) {
  if (size > 0) ::explicit_bzero(data, size);
}

char* AllocateSecretPages(size_t size, size_t& allocated) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  allocated = (size + page - 1) / page * page;
  void* pages =
      ::mmap(nullptr, allocated, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  // Left out of a core dump. Locked where RLIMIT_MEMLOCK allows (a few pages are well within the
  // usual limit); unlocked pages still stay out of the dump.
  (void)::madvise(pages, allocated, MADV_DONTDUMP);
  (void)::mlock(pages, allocated);
  return static_cast<char*>(pages);
}

void FreeSecretPages(char* data, size_t allocated) {
  WipeMemory(data, allocated);
  (void)::munlock(data, allocated);
  ::munmap(data, allocated);
}

}  // namespace vistrel
