#pragma once
// Finding a display: the port it hangs on, the baud rate it is set to, and its model. A probe
// sends the model query once on one port at one rate and waits a short, bounded time for the
// answer, on a port handle of its own (never CommandPort or LinkPort, so a search may run on
// another thread than the window's); it opens the port exclusively, as the setting commands do,
// and always closes it again. The search probes ports × rates, the most common rates first, and
// skips a port that is busy, forbidden or absent at once. A display at another rate than the one
// probed takes the query for a few stray characters.

#include <functional>
#include <string>
#include <vector>

#include "support/types.h"

namespace vistrel {

// The longest a probe waits for the model's answer: a display answers in far less at every rate.
inline constexpr int kProbeAnswerMs = 300;

enum class ProbeOutcome {
  kFound,         // the answer names one of DeviceModels
  kUnknownModel,  // an answer ending in 00 that names no known model: not one of our displays
  kNoAnswer,      // no whole answer within kProbeAnswerMs (or the query could not be written)
  kBusy,          // another program holds the port
  kNotPermitted,  // the user may not open the port
  kAbsent,        // no such port, or it could not be opened for another reason
};

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::kNoAnswer;
  ByteString model;  // the name answered (also for kUnknownModel)
};

// One probe of the port at the rate.
ProbeResult ProbeDisplay(const WideText& port, int baud_rate);

// The rates of the baud-rate table, the most common first: 9600, 19200, 38400, 57600, 115200, then
// any other row in table order.
std::vector<int> DetectionRates();

struct DetectionOptions {
  std::vector<WideText> ports;      // empty: every port ListSerialPorts gives
  bool all = false;                 // every port's display; otherwise the search ends at the first
  std::function<bool()> cancelled;  // asked before each probe
  std::function<void(const WideText& port, int rate)> probing;  // told before each probe
};

struct PortFinding {
  WideText port;
  // kFound; else kUnknownModel when some rate answered with a model not ours; else what the last
  // probe met.
  ProbeOutcome outcome = ProbeOutcome::kNoAnswer;
  int baud_rate = 0;  // the rate the display answered at
  ByteString model;   // its model (or the foreign model)
  std::vector<int> rates_tried;
};

struct DetectionReport {
  std::vector<PortFinding> ports;  // in the order searched; a port not reached is not listed
  bool cancelled = false;
  std::vector<PortFinding> Found() const;
};

// The search. Bounded by ports × rates × (kProbeAnswerMs and one port open and write).
DetectionReport DetectDisplays(const DetectionOptions& options);

// "found", "unknown model", "no answer", "busy", "not permitted", "absent".
std::string ProbeOutcomeText(ProbeOutcome outcome);

}  // namespace vistrel
