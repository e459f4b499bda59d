#include <windows.h>

#include "protocol/TransmitThread.h"

namespace vistrel {

void LowerCurrentThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);  // a refusal is harmless
}

}  // namespace vistrel
