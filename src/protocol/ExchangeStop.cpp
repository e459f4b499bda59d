#include "protocol/ExchangeStop.h"

#include <algorithm>

#include "support/clock.h"

namespace vistrel {
namespace {

// The stop of the exchanges running on this thread; each thread has its own.
thread_local const ExchangeStop* installed = nullptr;

}  // namespace

ScopedExchangeStop::ScopedExchangeStop(const ExchangeStop& stop) : before_(installed) {
  installed = &stop;
}

ScopedExchangeStop::~ScopedExchangeStop() { installed = before_; }

bool ExchangeStopRequested() { return installed != nullptr && installed->Requested(); }

bool SleepUnlessStopped(int64_t ms) {
  Clock& clock = CurrentClock();
  if (installed == nullptr) {
    clock.SleepMs(ms);
    return true;
  }
  for (int64_t left = ms; left > 0; left -= kStopSliceMs) {
    if (installed->Requested()) return false;
    clock.SleepMs(std::min<int64_t>(left, kStopSliceMs));
  }
  return !installed->Requested();
}

}  // namespace vistrel
