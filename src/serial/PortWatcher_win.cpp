// The port list and its watcher on Windows: the names the system lists, without details, looked at
// once a second (a cheap read of the serial device map).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "serial/PortWatcher.h"
#include "serial/PortWatcherAccess.h"
#include "serial/untComm.h"

namespace vistrel {

// A worker thread polls ListPortEntries, compares each result with the last list it saw and passes
// a differing one to the callback. Destruction sets a flag, wakes the thread and joins it.
bool SystemMayOpenDevice(const std::string& /*device_path*/) { return true; }

std::vector<PortEntry> ListPortEntries() {
  std::vector<WideText> names;
  WideText message;
  if (!ListSerialPorts(names, message)) return {};
  std::vector<PortEntry> entries;
  for (const WideText& name : names) {
    PortEntry entry;
    entry.name = name;
    entry.permitted = MayOpenDevice(WideToUtf8(name));
    entries.push_back(entry);
  }
  return entries;
}

struct PortWatcher::Thread {
  Callback on_change;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread worker;

  void Run(std::vector<PortEntry> seen) {
    std::unique_lock lock(mutex);
    // False after a full interval without a stop, which leads to another look; true as soon as
    // stopping is set.
    while (!wake.wait_for(lock, std::chrono::milliseconds(kLookAgainMs),
                          [this] { return stopping; })) {
      // Unlocked so that the destructor can set stopping during a listing or callback; its join
      // still waits for that callback to return.
      lock.unlock();
      std::vector<PortEntry> now = ListPortEntries();
      if (now != seen) {
        seen = std::move(now);
        on_change(seen);
      }
      lock.lock();
    }
  }
};

PortWatcher::PortWatcher(Callback on_change) : thread_(std::make_unique<Thread>()) {
  thread_->on_change = std::move(on_change);
  // The starting list is read here on the constructing thread, so a port that appears after
  // construction counts as a change.
  thread_->worker = std::thread([thread = thread_.get(), seen = ListPortEntries()]() mutable {
    thread->Run(std::move(seen));
  });
}

PortWatcher::~PortWatcher() {
  {
    // Under the mutex, the flag cannot change between the worker's check and its sleep, which
    // would lose the notification.
    std::lock_guard lock(thread_->mutex);
    thread_->stopping = true;
  }
  thread_->wake.notify_all();
  thread_->worker.join();
}

}  // namespace vistrel
