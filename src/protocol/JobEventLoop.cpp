/*
 * Runs posted tasks and repeating timers on the thread that calls RunUntil, with one mutex
 * guarding the queue and the timer table. A pass checks the caller's condition, then the deadline,
 * then runs one task or, when none is queued, one due timer, and otherwise waits. Callbacks run
 * with the mutex released, so they may post tasks or change timers themselves.
 */
#include "protocol/JobEventLoop.h"

#include <algorithm>

#include "support/clock.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

// The longest single real wait; the loop then looks at its deadlines again.
constexpr std::chrono::milliseconds kLongestWait{100};

}  // namespace

void JobEventLoop::Post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_one();
}

void JobEventLoop::StartTimer(int id, int interval_ms, Task on_tick) {
  const std::chrono::nanoseconds interval = std::chrono::milliseconds(interval_ms);
  std::lock_guard<std::mutex> lock(mutex_);
  // The first tick comes one full interval from now, and an id already in use has its timer
  // replaced.
  timers_[id] = Timer{interval, CurrentClock().Now() + interval, std::move(on_tick)};
}

void JobEventLoop::StopTimer(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  timers_.erase(id);
}

bool JobEventLoop::TimerRunning(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.count(id) != 0;
}

void JobEventLoop::SetErrorHandler(std::function<void(const std::exception&)> handler) {
  on_error_ = std::move(handler);
}

// A standard exception ends only the callback that threw it; the loop carries on with the next
// one.
void JobEventLoop::RunGuarded(const Task& task) {
  try {
    task();
  } catch (const std::exception& error) {
    if (on_error_) {
      on_error_(error);
    } else {
      ShowMessageBox(Utf8ToWide(error.what()), kBoxIconError);
    }
  }
}

bool JobEventLoop::RunOneTask() {
  Task task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  RunGuarded(task);
  return true;
}

bool JobEventLoop::FireOneDueTimer() {
  Task tick;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::chrono::nanoseconds now = CurrentClock().Now();
    auto due = std::find_if(timers_.begin(), timers_.end(),
                            [now](const auto& entry) { return entry.second.due <= now; });
    if (due == timers_.end()) return false;
    // Counted from now, not from the missed time, so late ticks do not pile up: a 100 ms timer due
    // at 200 but reached at 450 is next due at 550.
    due->second.due = now + due->second.interval;
    tick = due->second.on_tick;  // a copy: the tick may stop or restart its own timer
  }
  RunGuarded(tick);
  return true;
}

void JobEventLoop::WaitForWork(std::chrono::nanoseconds until) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!tasks_.empty()) return;
  for (const auto& entry : timers_) until = std::min(until, entry.second.due);
  const std::chrono::nanoseconds left = until - CurrentClock().Now();
  if (left <= std::chrono::nanoseconds::zero()) return;
  // StartTimer does not signal posted_, so this cap bounds how long a timer started on another
  // thread goes unnoticed.
  const auto wait = std::min<std::chrono::nanoseconds>(left, kLongestWait);
  posted_.wait_for(lock, wait, [this] { return !tasks_.empty(); });
}

bool JobEventLoop::RunUntil(const std::function<bool()>& done, int64_t max_ms) {
  const std::chrono::nanoseconds deadline =
      CurrentClock().Now() + std::chrono::milliseconds(max_ms);
  for (;;) {
    if (done()) return true;
    if (CurrentClock().Now() >= deadline) return false;
    if (RunOneTask() || FireOneDueTimer()) continue;
    WaitForWork(deadline);
  }
}

}  // namespace vistrel
