#pragma once
// A small event loop for the hosts of a download job that have no window toolkit (the
// command-line tool, the tests, the benchmark): a queue of posted tasks that any thread may fill,
// and repeating timers that fire on the loop's thread. Deadlines are read on the clock seam; the
// loop waits for a task with bounded real waits, never spinning.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>

namespace vistrel {

class JobEventLoop {
 public:
  using Task = std::function<void()>;

  // Thread-safe.
  void Post(Task task);
  // A repeating timer; starting a running timer restarts it with the new interval.
  void StartTimer(int id, int interval_ms, Task on_tick);
  void StopTimer(int id);
  bool TimerRunning(int id) const;

  // Runs tasks and due timers until done() holds or max_ms have passed on the clock seam.
  // True when done() held. An error a task raises goes to the error handler, and the loop runs on.
  bool RunUntil(const std::function<bool()>& done, int64_t max_ms);
  void SetErrorHandler(std::function<void(const std::exception&)> handler);

 private:
  struct Timer {
    std::chrono::nanoseconds interval;
    std::chrono::nanoseconds due;
    Task on_tick;
  };

  bool RunOneTask();
  bool FireOneDueTimer();
  void WaitForWork(std::chrono::nanoseconds until);
  void RunGuarded(const Task& task);

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::map<int, Timer> timers_;
  std::function<void(const std::exception&)> on_error_;
};

}  // namespace vistrel
