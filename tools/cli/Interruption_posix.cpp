#include <pthread.h>
#include <signal.h>

#include <thread>

#include "Interruption.h"

namespace vistrel::cli {

void WatchInterruptions() {
  // The thread created here and every thread started later inherit the blocked signals, so only
  // the watch's sigwait takes them, never a thread in the middle of a port operation.
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &watched, nullptr);
  // A closed standard output must not kill the program in the middle of a transfer: the failed
  // write is noticed and stops the job cleanly instead.
  signal(SIGPIPE, SIG_IGN);
  std::thread([watched] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&watched, &signal_number) == 0) Interrupted(signal_number);
    }
  }).detach();
}

}  // namespace vistrel::cli
