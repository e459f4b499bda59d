#pragma once
// Interruptions of the command-line tool. Ctrl-C, SIGTERM and SIGHUP (a closed terminal) do not
// end the program where it stands: a running download is stopped through its failure exit (the
// display given back the operator's rate, the port closed, "interrupted" on standard error), and
// any other command finishes its current exchange, which is bounded. The program then exits with
// 128 + the signal's number, as shells expect: 130, 143, 129. A download whose job had ended by
// itself before the interruption could stop it keeps its own exit code (0 when every file was
// confirmed), with a line on standard error that the interruption came after the end. A standard
// output that can no longer be written (`vistrel-cli download-fonts | head -1`, a full disk;
// StandardOutput.h) stops a download the same way; SIGPIPE is ignored so that it cannot kill the
// program mid-transfer. A second interruption while the first is being handled ends the program
// at once.
//
// The watch is a platform seam: Interruption_posix.cpp (a thread that waits for the signals,
// which every other thread blocks), Interruption_win.cpp (the console's control handler).

#include <functional>
#include <mutex>

namespace vistrel::cli {

inline constexpr int kSignalHangUp = 1;
inline constexpr int kSignalInterrupt = 2;
inline constexpr int kSignalBrokenPipe = 13;
inline constexpr int kSignalTerminate = 15;

// Starts the watch; called once at the start of main, before any other thread exists.
void WatchInterruptions();
// The first interruption's signal number, or 0 when none came.
int InterruptionSignal();
// 128 + InterruptionSignal().
int InterruptedExitCode();
// Records a standard output that can no longer be written as an interruption (SIGPIPE's number),
// so that a running download stops; the exit code then comes from StandardOutput.h.
void NoteOutputFailed();
// Called by a download whose job ended by itself, not by an interruption's stop: from then on an
// interruption no longer decides the exit code.
void DownloadEndedBeforeInterruption();
// The program's exit code once a command has returned code: 128 + the signal when an interruption
// came and was acted on; code otherwise. An interruption that came after a download had ended is
// named on standard error.
int ExitCodeAfterInterruption(int code);

// While it lives, calls the action at the first interruption, on the thread that noticed it (the
// action must only queue work); at once when an interruption came before.
class OnInterruption {
 public:
  explicit OnInterruption(std::function<void()> action);
  ~OnInterruption();
  OnInterruption(const OnInterruption&) = delete;
  OnInterruption& operator=(const OnInterruption&) = delete;
};

// The platform-independent part, for the two watch files: records the signal and runs the action.
// A second interruption ends the program at once.
void Interrupted(int signal_number);

}  // namespace vistrel::cli
