// The framed queries: the handshake and the model query. The framed settings and the flash format
// are the settings table's commands (commands_framed_settings.cpp).

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "HandshakeFirst.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/StrandedDisplay.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"

namespace vistrel::cli {
namespace {

int RunHandshake() {
  WideText message;
  WideText brought_back;
  const bool passed = HandshakeBringingBack(message, brought_back);
  SayBroughtBack(brought_back);
  return Report(passed, message);
}

// FindDevice on a port of its own opening; false with the message when no display answered.
bool FindDisplay(WideText& message, ByteString& model) {
  if (OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) return false;
  const bool found = FindDevice(true, message, model);
  CloseLinkPort();
  return found;
}

int RunModel(bool json) {
  WideText message;
  ByteString model;
  bool found = FindDisplay(message, model);
  // Silence (no display of another model answered): one look at the transfer rate.
  if (!found && LinkPort == 0 && message != u"Unknown model !" && CommLastOpenError() == 0) {
    WideText brought_back;
    if (BringBackStrandedDisplay(brought_back)) {
      SayBroughtBack(brought_back);
      found = FindDisplay(message, model);
    }
  }
  if (!found) return Fail(message);
  if (json) {
    std::cout << nlohmann::json{{"model", model}}.dump(2) << "\n";
  } else {
    std::cout << model << "\n";
  }
  return kExitOk;
}

}  // namespace

void AddProtocolCommands(CommandTable& table) {
  table.Add("handshake", "prove the display with the key handshake",
            {"handshake", "  vistrel-cli --port COM3 handshake\n"}, RunHandshake);

  auto model_json = std::make_shared<bool>(false);
  table
      .Add("model", "find the display and print its model",
           {"model [--json]", "  vistrel-cli --port COM3 model\n"},
           [model_json] { return RunModel(*model_json); })
      .add_flag("--json", *model_json, "print {\"model\": name} instead");
}

}  // namespace vistrel::cli
