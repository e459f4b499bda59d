#include "Interruption.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace vistrel::cli {
namespace {

std::atomic<int> first_signal{0};
std::atomic<bool> download_ended_first{false};

// The action of the live OnInterruption, run and replaced under the same lock, so it never runs
// after its owner has gone.
std::mutex& ActionMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& Action() {
  static std::function<void()> action;
  return action;
}

}  // namespace

int InterruptionSignal() { return first_signal.load(); }

int InterruptedExitCode() { return 128 + InterruptionSignal(); }

void DownloadEndedBeforeInterruption() { download_ended_first.store(true); }

int ExitCodeAfterInterruption(int code) {
  const int signal_number = InterruptionSignal();
  if (signal_number == 0) return code;
  // A failed output ends the program with its own code (StandardOutput.h).
  if (signal_number == kSignalBrokenPipe || !download_ended_first.load()) {
    return InterruptedExitCode();
  }
  std::cerr << "vistrel-cli: the interruption came after the download had ended; its result "
               "stands\n";
  return code;
}

void NoteOutputFailed() {
  int none = 0;
  if (!first_signal.compare_exchange_strong(none, kSignalBrokenPipe)) return;
  std::lock_guard lock(ActionMutex());
  if (Action()) Action()();
}

void Interrupted(int signal_number) {
  int none = 0;
  if (!first_signal.compare_exchange_strong(none, signal_number)) {
    // Asked twice: the person does not want to wait for the clean stop.
    std::_Exit(128 + signal_number);
  }
  std::lock_guard lock(ActionMutex());
  if (Action()) Action()();
}

OnInterruption::OnInterruption(std::function<void()> action) {
  std::lock_guard lock(ActionMutex());
  Action() = std::move(action);
  if (InterruptionSignal() != 0) Action()();
}

OnInterruption::~OnInterruption() {
  std::lock_guard lock(ActionMutex());
  Action() = nullptr;
}

}  // namespace vistrel::cli
