#pragma once
// A JobHost on a JobEventLoop: the watchdog and the seconds ticker are the loop's timers, and the
// receive thread's notification is a posted task. What a job shows (progress, status, log) is left
// to the derived host: the command-line tool prints it, a test records it.

#include "protocol/DownloadJob.h"
#include "protocol/JobEventLoop.h"
#include "protocol/JobHost.h"

namespace vistrel {

class LoopJobHost : public JobHost {
 public:
  explicit LoopJobHost(JobEventLoop& loop) : loop_(loop) {}

  // The job the timers and notifications go to; set before the first job starts.
  void Attach(DownloadJob* job) { job_ = job; }
  JobEventLoop& Loop() { return loop_; }

  void ArmWatchdog(int interval_ms) override;
  void DisarmWatchdog() override;
  void StartSecondsTicker() override;
  void StopSecondsTicker() override;
  void PostCommNotify() override;

 private:
  static constexpr int kWatchdogTimer = 1;
  static constexpr int kSecondsTimer = 2;
  static constexpr int kSecondsIntervalMs = 1000;

  JobEventLoop& loop_;
  DownloadJob* job_ = nullptr;
};

}  // namespace vistrel
