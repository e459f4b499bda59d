#include "protocol/DisplayDetection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "catalogue/FlashCatalogue.h"
#include "catalogue/untDefine.h"
#include "protocol/FrameTrace.h"
#include "protocol/untLCD.h"
#include "serial/untComm.h"
#include "support/EscapedText.h"
#include "support/LineTrace.h"
#include "support/clock.h"

namespace vistrel {
namespace {

constexpr std::array<int, 5> kCommonRates{9600, 19200, 38400, 57600, 115200};

// Closes the probe's own handle however the probe ends.
class ProbePort {
 public:
  ~ProbePort() { CommClose(handle_); }
  PortHandle& handle() { return handle_; }

 private:
  PortHandle handle_ = 0;
};

// Reads the error the last open left behind, so call it straight after the failed CommOpen, before
// another open.
ProbeOutcome OutcomeOfFailedOpen() {
  switch (ClassifyOpenError(CommLastOpenError())) {
    case OpenFailure::kBusy:
      return ProbeOutcome::kBusy;
    case OpenFailure::kNotPermitted:
      return ProbeOutcome::kNotPermitted;
    default:
      return ProbeOutcome::kAbsent;
  }
}

// Collects the answer up to its 00, waiting on the port (not sleeping) until the bound passes.
ProbeResult AwaitModel(PortHandle handle) {
  Clock& clock = CurrentClock();
  // The deadline is set once, so a device that keeps sending bytes without a 00 cannot stretch the
  // wait.
  const auto give_up = clock.Now() + std::chrono::milliseconds(kProbeAnswerMs);
  ByteString answer;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up - clock.Now()).count();
    // The cast drops fractions, so 0.9 ms left counts as 0 and ends the wait.
    if (left <= 0) {
      TraceLineNote(u"no answer to the model query within " +
                    Utf8ToWide(std::to_string(kProbeAnswerMs)) + u" ms");
      return {ProbeOutcome::kNoAnswer, {}};
    }
    if (!CommWaitReceive(handle, static_cast<int>(left))) continue;
    ByteString chunk;
    WideText message;
    if (!CommRead(handle, chunk, message)) continue;
    answer += chunk;
    // The 00 may sit anywhere in what has come: for "AB", 00, "C" the model is "AB" and the "C" is
    // ignored.
    const size_t end = answer.find('\0');
    if (end == ByteString::npos) continue;
    TraceReceived(answer);
    ByteString model = answer.substr(0, end);
    const bool known = IndexOfDeviceModel(model) >= 0;
    return {known ? ProbeOutcome::kFound : ProbeOutcome::kUnknownModel, std::move(model)};
  }
}

// Whether the search goes on to the port's next rate after this outcome.
bool TriesNextRate(ProbeOutcome outcome) {
  // The other failures come from opening the port, which another rate is not expected to cure.
  return outcome == ProbeOutcome::kNoAnswer || outcome == ProbeOutcome::kUnknownModel;
}

PortFinding SearchPort(const WideText& port, const std::vector<int>& rates,
                       const DetectionOptions& options, bool& cancelled) {
  PortFinding finding;
  finding.port = port;
  for (const int rate : rates) {
    // Checked before each probe only, so a probe under way runs to its end. Cancelling before the
    // first rate leaves rates_tried empty.
    if (options.cancelled && options.cancelled()) {
      cancelled = true;
      break;
    }
    if (options.probing) options.probing(port, rate);
    finding.rates_tried.push_back(rate);
    ProbeResult result = ProbeDisplay(port, rate);
    // A device that named a model not ours stays the port's finding if no later rate finds ours
    // (garbage at a wrong rate may end in 00 too, so the other rates are still tried).
    const bool keep_foreign =
        finding.outcome == ProbeOutcome::kUnknownModel && result.outcome == ProbeOutcome::kNoAnswer;
    // Unknown model at 9600, then silence at 19200, keeps the unknown model; a busy port at 19200
    // would replace it.
    if (!keep_foreign) {
      finding.outcome = result.outcome;
      finding.model = std::move(result.model);
      if (result.outcome == ProbeOutcome::kFound) finding.baud_rate = rate;
    }
    if (!TriesNextRate(result.outcome)) break;
  }
  return finding;
}

}  // namespace

ProbeResult ProbeDisplay(const WideText& port, int baud_rate) {
  ProbePort probe;
  TraceLineNote(u"Detect: probing " + EscapeControls(port) + u" at " +
                Utf8ToWide(std::to_string(baud_rate)) + u" baud");
  if (CommOpen(probe.handle(), port, baud_rate) != kCommOpened) return {OutcomeOfFailedOpen(), {}};
  WideText message;
  if (!CommWrite(probe.handle(), ModelQueryCommand, message)) return {ProbeOutcome::kNoAnswer, {}};
  TraceSent(ModelQueryCommand);
  return AwaitModel(probe.handle());
}

// Common rates come first so that likely ones are probed early, but only those BaudRates lists;
// its remaining rows follow in table order, without repeats.
std::vector<int> DetectionRates() {
  std::vector<int> rates;
  for (const int rate : kCommonRates) {
    const bool in_table = std::any_of(BaudRates.begin(), BaudRates.end(), [rate](const auto& row) {
      return std::to_string(rate) == row.BaudRateName;
    });
    if (in_table) rates.push_back(rate);
  }
  for (const auto& row : BaudRates) {
    // std::stoi throws on a name that does not start with a number, so every row's name must be
    // numeric.
    const int rate = std::stoi(std::string(row.BaudRateName));
    if (std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(rate);
  }
  return rates;
}

std::vector<PortFinding> DetectionReport::Found() const {
  std::vector<PortFinding> found;
  std::copy_if(ports.begin(), ports.end(), std::back_inserter(found),
               [](const PortFinding& f) { return f.outcome == ProbeOutcome::kFound; });
  return found;
}

DetectionReport DetectDisplays(const DetectionOptions& options) {
  std::vector<WideText> ports = options.ports;
  if (ports.empty()) {
    WideText message;
    // The listing's message is dropped; if no port turns up, the report is simply empty.
    ListSerialPorts(ports, message);
  }
  const std::vector<int> rates = DetectionRates();
  DetectionReport report;
  for (const WideText& port : ports) {
    PortFinding finding = SearchPort(port, rates, options, report.cancelled);
    const bool found = finding.outcome == ProbeOutcome::kFound;
    // A port cancelled before its first probe is left out. The finding is moved from here, which
    // is why found is worked out beforehand.
    if (!finding.rates_tried.empty()) report.ports.push_back(std::move(finding));
    if (report.cancelled || (found && !options.all)) break;
  }
  return report;
}

std::string ProbeOutcomeText(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::kFound:
      return "found";
    case ProbeOutcome::kUnknownModel:
      return "unknown model";
    case ProbeOutcome::kNoAnswer:
      return "no answer";
    case ProbeOutcome::kBusy:
      return "busy";
    case ProbeOutcome::kNotPermitted:
      return "not permitted";
    case ProbeOutcome::kAbsent:
      return "absent";
  }
  // Reached only by a value outside the enumerators.
  return "no answer";
}

}  // namespace vistrel
