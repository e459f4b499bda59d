#include <windows.h>

#include <new>

#include "support/SecretBytes.h"

namespace vistrel {

void WipeMemory(void* data, size_t size) {
  if (size > 0) SecureZeroMemory(data, size);
}

char* AllocateSecretPages(size_t size, size_t& allocated) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  allocated = (size + page - 1) / page * page;
  void* pages = VirtualAlloc(nullptr, allocated, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  // Locked out of the page file where the working set allows. Windows has no mark that keeps
  // pages out of a crash dump.
  (void)VirtualLock(pages, allocated);
  return static_cast<char*>(pages);
}

void FreeSecretPages(char* data, size_t allocated) {
  WipeMemory(data, allocated);
  (void)VirtualUnlock(data, allocated);
  VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace vistrel
