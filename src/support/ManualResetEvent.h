#pragma once
// A manual-reset event, the platform service the receive path keeps its one notification in
// flight with: once set it stays set (every waiter passes) until it is reset. Waits are always
// bounded, so a waiting thread can look at a stop request between waits.
//
// Built on the standard library's mutex and condition variable, the same on every OS.

#include <condition_variable>
#include <mutex>

namespace vistrel {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool signalled = true);
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  // True when the event is (or becomes) signalled within timeout_ms; false on the time-out.
  bool Wait(int timeout_ms);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

}  // namespace vistrel
