#pragma once
// The floors a download job's wall time is measured against (header only, no dependencies: the
// benchmark and its test include it). Times in ms; the line carries 10 bits a byte.
//
//   pause floor  (the default mode) every fixed pause the job takes: the handshake's 300 ms wait,
//                each model query's 100 ms wait and FindDevice's 100 ms after it (at the start
//                and at every queue position, the end mark included), the switch's 500 + 100 ms,
//                per file 100 ms before the set-up, its 200 ms wait and 100 ms before the start
//                command, and 100 ms at the end. Line time runs inside those pauses, except
//                during a file's transfer: the file's first request costs its line time alone
//                (the receive thread was resumed 100 ms before the start command, so it is
//                already waiting), and each block frame with the frame that follows it (the next
//                request or the completion) costs the receive thread's 50 ms pause or its line
//                time, whichever is longer.
//   line floor   (fast mode) the pauses fast mode keeps (FindDevice's 100 ms after each query, the
//                switch's 600 ms, 100 ms before each set-up and before each start command, 100 ms
//                at the end) and the line time of every exchange that is waited for: the
//                handshake's request and answer and the first model query at the operator's rate,
//                the later model queries, each set-up and its echo and each transfer at the
//                transfer rate. At a link rate above 115200 the switch is answered instead: the
//                switch command's line time at the operator's rate and 30 ms for it to leave the
//                wire, the port's 100 ms, and the model query and its answer at the new rate.
//
// The firmware (the only row with room for a file of 1 MiB) is announced to the display's loader
// instead: no model query before it, the 100 ms before it, the loader's wake-up (its first read
// finds nothing yet, so the wake-up's 100 ms pause, then a second wake-up and the "A"), and the
// announcement frame in place of the set-up, its echo and the start command with the pause before
// it.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vistrel::bench {

// What a job does: the lengths of the files it sends, and the queue positions it model-queries
// (every queued row, sent or not, and the end mark; the firmware's position is not queried).
struct JobShape {
  std::vector<size_t> lengths;
  int positions = 0;
  bool firmware = false;  // the one file is the firmware
};

// The rates and the display's answers the floors assume.
struct LineRates {
  int operator_baud = 9600;
  int transfer_baud = 115200;
  size_t model_answer_bytes = 10;  // the model name and its 00 ("VT-C220A1")
};

namespace floors {

inline constexpr double kBitsPerByte = 10;
// Bytes on the line.
inline constexpr double kHandshakeBytes = 35 + 35;  // request, answer
inline constexpr double kQueryBytes = 4;            // 02 07 16 01, before the answer
inline constexpr double kSetupBytes = 10 + 10;      // set-up, echo
inline constexpr double kStartBytes = 5;
inline constexpr double kWakeUpBytes = 4 + 4 + 1;  // two wake-ups, the "A"
inline constexpr double kAnnouncementBytes = 20;
inline constexpr double kRequestBytes = 16;  // also the completion
inline constexpr double kBlockFrameBytes = 274;
// Pauses, ms.
inline constexpr double kHandshakeWait = 300;
inline constexpr double kQueryWait = 100;
inline constexpr double kFindDevicePause = 100;
inline constexpr double kSwitchPauses = 500 + 100;
inline constexpr double kSwitchBytes = 7;
inline constexpr double kVerifiedSwitchPauses = 30 + 100;
inline constexpr double kBeforeSetup = 100;
inline constexpr double kSetupWait = 200;
inline constexpr double kBeforeStart = 100;
inline constexpr double kEndPause = 100;
inline constexpr double kWakeUpPause = 100;
inline constexpr double kThreadPause = 50;

inline double LineMs(double bytes, int baud) { return bytes * kBitsPerByte * 1000 / baud; }
inline double Blocks(size_t length) { return static_cast<double>((length + 255) / 256); }

}  // namespace floors

inline double PauseFloorMs(const JobShape& job, const LineRates& rates = {}) {
  using namespace floors;
  const double per_query = kQueryWait + kFindDevicePause;
  double ms = kHandshakeWait + per_query + kSwitchPauses + job.positions * per_query + kEndPause;
  const double start = job.firmware ? kAnnouncementBytes : kStartBytes;
  const double first_request = LineMs(start + kRequestBytes, rates.transfer_baud);
  const double block = LineMs(kBlockFrameBytes + kRequestBytes, rates.transfer_baud);
  for (size_t length : job.lengths) {
    ms += job.firmware ? kBeforeSetup + kWakeUpPause : kBeforeSetup + kSetupWait + kBeforeStart;
    ms += first_request + Blocks(length) * std::max(kThreadPause, block);
  }
  return ms;
}

inline double LineFloorMs(const JobShape& job, const LineRates& rates = {}) {
  using namespace floors;
  const double answer = static_cast<double>(rates.model_answer_bytes);
  const double switch_ms = rates.transfer_baud <= 115200
                               ? kSwitchPauses
                               : LineMs(kSwitchBytes, rates.operator_baud) + kVerifiedSwitchPauses +
                                     LineMs(kQueryBytes + answer, rates.transfer_baud);
  double ms =
      LineMs(kHandshakeBytes + kQueryBytes + answer, rates.operator_baud) + kFindDevicePause +
      switch_ms +
      job.positions * (LineMs(kQueryBytes + answer, rates.transfer_baud) + kFindDevicePause) +
      kEndPause;
  for (size_t length : job.lengths) {
    if (job.firmware) {
      ms += kBeforeSetup + kWakeUpPause +
            LineMs(kWakeUpBytes + kAnnouncementBytes, rates.transfer_baud);
    } else {
      ms += kBeforeSetup + LineMs(kSetupBytes + kStartBytes, rates.transfer_baud) + kBeforeStart;
    }
    ms += LineMs(Blocks(length) * (kRequestBytes + kBlockFrameBytes) + kRequestBytes,
                 rates.transfer_baud);
  }
  return ms;
}

}  // namespace vistrel::bench
