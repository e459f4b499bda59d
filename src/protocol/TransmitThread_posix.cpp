#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "protocol/TransmitThread.h"

namespace vistrel {

void LowerCurrentThreadPriority() {
  // On Linux a nice value set for a thread id applies to that thread alone. The lowest nice value
  // rather than SCHED_IDLE: an idle-class thread may never run on a busy machine.
  const auto thread_id = static_cast<id_t>(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, thread_id, 19);  // a refusal leaves the normal priority: harmless
}

}  // namespace vistrel
