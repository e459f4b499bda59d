// recover: brings back a display that a download left at the transfer rate (its tool killed
// mid-file, the computer losing power), where it answers nothing at the operator's rate. The
// handshake and the model query do the same by themselves when they meet silence; this command
// does only that, and says where the display was found.

#include <iostream>
#include <memory>

#include "CliCommand.h"
#include "protocol/DisplayDetection.h"
#include "protocol/LinkRate.h"
#include "protocol/StrandedDisplay.h"
#include "serial/PortHandles.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

int RunRecover() {
  // The operator's rate first: a display that answers there needs nothing, and is not sent a
  // query at another rate.
  const ProbeResult here = ProbeDisplay(CurrentPortName, CurrentBaudRate);
  switch (here.outcome) {
    case ProbeOutcome::kFound:
      std::cout << "The display " << here.model << " answers at " << CurrentBaudRate
                << " baud; there is nothing to bring back" << std::endl;
      return kExitOk;
    case ProbeOutcome::kBusy:
    case ProbeOutcome::kNotPermitted:
    case ProbeOutcome::kAbsent: {
      // The port's own open message, with the hint of what holds it.
      WideText message;
      if (OpenLinkPort(CurrentPortName, CurrentBaudRate, message) == kPortOpened) CloseLinkPort();
      return Fail(message);
    }
    default:
      break;
  }
  WideText note;
  if (!BringBackStrandedDisplay(note)) return Fail(u"Not found Device : Time out !");
  std::cout << WideToUtf8(note) << std::endl;
  return kExitOk;
}

}  // namespace

void AddRecoverCommand(CommandTable& table) {
  table.Add("recover",
            "bring back a display a download left at " + std::to_string(kTransferBaudRate) +
                " baud to the rate --baud names",
            {"recover", "  vistrel-cli --port COM3 --baud 9600 recover\n"}, RunRecover);
}

}  // namespace vistrel::cli
