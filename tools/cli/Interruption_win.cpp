#include <windows.h>

#include "Interruption.h"

namespace vistrel::cli {
namespace {

// The console runs this on a thread of its own: Ctrl-C and Ctrl-Break count as SIGINT, the
// console window closing as SIGHUP.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Interrupted(kSignalInterrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      Interrupted(kSignalHangUp);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void WatchInterruptions() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

}  // namespace vistrel::cli
