#pragma once
// Waiting for bytes to arrive on an open port, rather than for bytes to be waiting: the wait of
// the receive thread's fast mode. Bytes the watch has reported do not wake it again, whether or
// not anyone has read them meanwhile; only bytes that arrive later do. So the thread can wait for
// the display's next frame while the window is still reading the last one, and need not be woken
// when the window has done.
//
// Implemented beside the port itself, where the handle's meaning lives: untComm_posix.cpp (an
// edge-triggered epoll set on Linux), untComm_win.cpp (WaitCommEvent for a received character,
// which reports arrivals already).

#include <cstdint>

#include "serial/untComm.h"

namespace vistrel {

class PortArrivals {
 public:
  explicit PortArrivals(PortHandle port);
  ~PortArrivals();
  PortArrivals(const PortArrivals&) = delete;
  PortArrivals& operator=(const PortArrivals&) = delete;

  // True when bytes arrived within timeout_ms (the first wait also reports bytes that were
  // waiting when the watch began). False on the time-out, and after the time-out's wait when the
  // port has failed, so a caller's loop never spins. Where the system gives no arrivals, it
  // reports bytes waiting, as CommWaitReceive does.
  bool Wait(int timeout_ms);

 private:
  PortHandle port_;
  std::intptr_t watch_ = -1;  // the system's watch, where it has one
};

}  // namespace vistrel
