#pragma once
// The receive thread of a block transfer (TTransmitThread) and the operations that create, resume,
// suspend and end it. The thread does nothing but wait: for a received character on the link port,
// then for ReadDoneEvent (the window has handled the last notification), which it resets before it
// posts the next notification. So at most one notification is ever in flight, and the thread never
// touches the job's state or reads the port.
//
// The port handle is handed to the thread when it is created: the job keeps the port open while a
// thread runs and closes it only once the thread is suspended or ended.
//
// Fast mode (an option of the job): the thread does not pause before each wait. It waits for bytes
// to arrive (PortArrivals.h), so it can wait for the display's next frame while the window still
// handles the last one; then for the window to have handled the last notification (by then it
// normally has, and the thread need not sleep for it); then, while the frame the window is
// collecting is incomplete, for more bytes, at most the same 50 ms from the first of them, so a
// slow line behaves as before. So a block costs the thread one wait, one look at the input queue
// and one post. The bytes on the line and their order stay the same; only the waits change.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "serial/PortArrivals.h"
#include "serial/untComm.h"
#include "support/ManualResetEvent.h"

namespace vistrel {

// Posts WM_COMMNOTIFY to the window: called on the receive thread, so it must only queue.
using CommNotifyPoster = std::function<void()>;

class TTransmitThread {
 public:
  // Pause before each wait for a received character.
  static constexpr int kPauseMs = 50;

  // Starts the thread halted, at the lowest priority the system grants.
  TTransmitThread(PortHandle port, ManualResetEvent& read_done, CommNotifyPoster post,
                  bool fast = false);
  // Ends the thread and waits for it (every wait inside is bounded).
  ~TTransmitThread();
  TTransmitThread(const TTransmitThread&) = delete;
  TTransmitThread& operator=(const TTransmitThread&) = delete;

  void Resume();
  // Once this returns the thread posts nothing until it is resumed.
  void Suspend();
  // Fast mode: how many more bytes complete the frame the window is collecting.
  void SetBytesWanted(size_t bytes) { bytes_wanted_ = bytes; }

 private:
  void Execute();
  void ExecuteFast();
  bool WaitForArrival();
  bool WaitForTheRestOfAFrame();
  bool WaitUntilRunning();
  bool IsRunning();
  bool WaitForReceivedCharacter();
  bool WaitForReadDone();
  void PostUnlessHalted();

  const PortHandle port_;
  ManualResetEvent& read_done_;
  const CommNotifyPoster post_;
  const bool fast_;
  std::atomic<size_t> bytes_wanted_;
  // Fast mode's watch on the port, set up here before the thread starts: the window may close the
  // port while the thread is halted, and the watch must not be registered on it at that moment.
  std::unique_ptr<PortArrivals> arrivals_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool terminated_ = false;
  std::thread thread_;
};

// The current receive thread; the operations of the download job act on it.
class ReceiveThreads {
 public:
  ReceiveThreads(ManualResetEvent& read_done, CommNotifyPoster post);

  // Ends a previous thread, then creates a halted one on the port and makes it current.
  void CreateReceiveThread(PortHandle port, bool fast = false);
  void ResumeReceiveThread();
  void SuspendReceiveThread();
  // Fast mode's hint, passed to the current thread (nothing when there is none).
  void SetBytesWanted(size_t bytes);
  // Ends the current thread for good; nothing happens when there is none.
  void KillReceiveThread();
  bool HasThread() const { return current_ != nullptr; }

 private:
  ManualResetEvent& read_done_;
  CommNotifyPoster post_;
  std::unique_ptr<TTransmitThread> current_;
};

// Lowers the calling thread to the lowest scheduling priority the system grants (per OS).
void LowerCurrentThreadPriority();

}  // namespace vistrel
