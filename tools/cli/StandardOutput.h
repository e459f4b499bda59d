#pragma once
// The one checked way to standard output. Every command prints through std::cout (CLI11's help
// and version too); CheckStandardOutput puts a writer of ours under it that hands the bytes to the
// C library's stdout and flushes them, and keeps the error of the first write or flush that fails
// (a closed pipe, a full disk, an I/O error). From then on nothing more is written, and the
// failure is passed on once, so that a running download can stop (Interruption.h).
//
// Before the program exits, FinishStandardOutput flushes what is left and turns a failure into the
// program's end: one line on standard error, "vistrel-cli: cannot write to standard output: No
// space left on device", and the exit code 141 for a closed pipe (as SIGPIPE would have ended the
// program, which the tool ignores) or 1 otherwise. A command's output is thus never lost with an
// exit code that says success.

#include <functional>

namespace vistrel::cli {

inline constexpr int kExitClosedOutput = 141;

// Called once, at the start of main. on_failure runs once, on the thread whose write failed.
void CheckStandardOutput(std::function<void()> on_failure);
// True once a write or flush of standard output has failed.
bool StandardOutputFailed();
// Flushes standard output. When it (or an earlier write) failed: says so on standard error and
// returns kExitClosedOutput or 1; otherwise returns exit_code.
int FinishStandardOutput(int exit_code);

}  // namespace vistrel::cli
