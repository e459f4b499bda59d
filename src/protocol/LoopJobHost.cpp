/*
 * Turns timer and notification calls into callbacks on the loop's thread, where the attached job
 * is looked up as each one runs.
 */
#include "protocol/LoopJobHost.h"

namespace vistrel {

void LoopJobHost::ArmWatchdog(int interval_ms) {
  loop_.StartTimer(kWatchdogTimer, interval_ms, [this] {
    // A tick with no job attached does nothing.
    if (job_ != nullptr) job_->timOutTimer();
  });
}

void LoopJobHost::DisarmWatchdog() { loop_.StopTimer(kWatchdogTimer); }

void LoopJobHost::StartSecondsTicker() {
  loop_.StartTimer(kSecondsTimer, kSecondsIntervalMs, [this] {
    if (job_ != nullptr) job_->tmr1Timer();
  });
}

void LoopJobHost::StopSecondsTicker() { loop_.StopTimer(kSecondsTimer); }

void LoopJobHost::PostCommNotify() {
  loop_.Post([this] {
    if (job_ != nullptr) job_->OnCommNotify();
  });
}

}  // namespace vistrel
