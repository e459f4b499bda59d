// The framed commands: the handshake, the model query, the four settings of the Basic Setting
// page and the flash format.

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "HandshakeFirst.h"
#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

using Args = std::vector<std::string>;

constexpr int kLine1Width = 20;
constexpr int kLine2Width = 60;
constexpr int kWelcomeStepPauseMs = 500;
constexpr uint8_t kLine1Fixed = 0x01;  // bit 1: line 1 does not scroll
constexpr uint8_t kLine2Fixed = 0x02;  // bit 2: line 2 does not scroll
constexpr uint8_t kWelcomeSet = 0x04;  // bit 3 set, bit 4 clear, as every refresh leaves them

// The row of the table whose name matches (any case), or -1; and the names for a usage text.
template <typename Table, typename Name>
int RowNamed(const Table& table, Name name_of, const std::string& name) {
  for (size_t row = 0; row < table.size(); ++row) {
    if (EqualIgnoringCase(name_of(table[row]), name)) return static_cast<int>(row);
  }
  return -1;
}

template <typename Table, typename Name>
std::string NamesOf(const Table& table, Name name_of) {
  std::string names;
  for (const auto& row : table) names += (names.empty() ? "" : ", ") + std::string(name_of(row));
  return names;
}

int RunHandshake(const Args& args) {
  if (!args.empty()) return UsageError(CommandNamed("handshake"), "takes no arguments");
  WideText message;
  return Report(DeviceHandshake(message), message);
}

int RunModel(const Args& args) {
  if (!args.empty()) return UsageError(CommandNamed("model"), "takes no arguments");
  WideText message;
  if (OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    return Fail(message);
  }
  ByteString model;
  const bool found = FindDevice(true, message, model);
  CloseLinkPort();
  if (!found) return Fail(message);
  std::cout << model << "\n";
  return kExitOk;
}

int RunSetCommandMode(const Args& args) {
  const auto name_of = [](const TCommandModes& row) { return row.CommandName; };
  const int row = args.size() == 1 ? RowNamed(CommandModes, name_of, args[0]) : -1;
  if (row < 0) {
    return UsageError(CommandNamed("set-command-mode"),
                      "NAME is one of " + NamesOf(CommandModes, name_of));
  }
  HandshakeFirst();
  WideText message;
  return Report(SetCommandMode(row, message), message);
}

int RunSetBaud(const Args& args) {
  const auto name_of = [](const TBaudRates& row) { return row.BaudRateName; };
  const int row = args.size() == 1 ? RowNamed(BaudRates, name_of, args[0]) : -1;
  if (row < 0)
    return UsageError(CommandNamed("set-baud"), "RATE is one of " + NamesOf(BaudRates, name_of));
  HandshakeFirst();
  WideText message;
  return Report(SetDisplayBaudRate(BaudRates[static_cast<size_t>(row)].BaudRateNo, message),
                message);
}

struct WelcomeMessage {
  ByteString line1;
  ByteString line2;
  uint8_t flags = kWelcomeSet;
};

// Reads the arguments into the lines in the display's code page; false with the problem.
bool ParseWelcome(const Args& given, WelcomeMessage& welcome, std::string& problem) {
  Args args = given;
  Args code_page{"CP437"};
  bool has_code_page = false;
  if (!TakeOption(args, "--codepage", 1, code_page, has_code_page)) {
    problem = "--codepage takes a name";
    return false;
  }
  if (TakeFlag(args, "--no-scroll1")) welcome.flags |= kLine1Fixed;
  if (TakeFlag(args, "--no-scroll2")) welcome.flags |= kLine2Fixed;
  const auto name_of = [](const TCodePages& row) { return row.DisplayName; };
  const int row = RowNamed(CodePages, name_of, code_page[0]);
  if (row < 0) {
    problem = "unknown code page " + code_page[0] + " (one of " + NamesOf(CodePages, name_of) + ")";
    return false;
  }
  if (args.size() != 2) {
    problem = "give LINE1 and LINE2";
    return false;
  }
  const WideText line1 = Utf8ToWide(args[0]);
  const WideText line2 = Utf8ToWide(args[1]);
  if (line1.size() > kLine1Width || line2.size() > kLine2Width) {
    problem = "LINE1 holds at most 20 characters, LINE2 at most 60";
    return false;
  }
  const int windows_code_page = CodePages[static_cast<size_t>(row)].CodePageName;
  welcome.line1 = WideToCodePage(PadRight(line1, kLine1Width, u' '), windows_code_page);
  welcome.line2 = WideToCodePage(PadRight(line2, kLine2Width, u' '), windows_code_page);
  return true;
}

int RunSetWelcome(const Args& args) {
  WelcomeMessage welcome;
  std::string problem;
  if (!ParseWelcome(args, welcome, problem))
    return UsageError(CommandNamed("set-welcome"), problem);
  HandshakeFirst();
  WideText message;
  if (!SetWelcomeLine1(welcome.line1, message)) return Fail(message);
  CurrentClock().SleepMs(kWelcomeStepPauseMs);
  if (!SetWelcomeLine2(welcome.line2, message)) return Fail(message);
  CurrentClock().SleepMs(kWelcomeStepPauseMs);
  return Report(SetWelcomeScroll(welcome.flags, message), message);
}

int RunSetBrightness(const Args& args) {
  long level = 0;
  if (args.size() != 1 || !ParseNumber(args[0], 1, 4, level)) {
    return UsageError(CommandNamed("set-brightness"), "LEVEL is 1 (20%) to 4 (100%)");
  }
  HandshakeFirst();
  WideText message;
  return Report(SetBrightness(static_cast<uint8_t>(level), message), message);
}

int RunFormat(const Args& given) {
  Args args = given;
  const bool confirmed = TakeFlag(args, "--yes");
  if (!args.empty()) return UsageError(CommandNamed("format"), "unexpected " + args[0]);
  if (!confirmed)
    return UsageError(CommandNamed("format"),
                      "this erases the display's flash; confirm with --yes");
  WideText message;
  return Report(FormatFlash(message), message);
}

const RegisterCliCommand kHandshake({"handshake", "handshake",
                                     "prove the display with the key handshake", RunHandshake});
const RegisterCliCommand kModel({"model", "model", "find the display and print its model",
                                 RunModel});
const RegisterCliCommand kSetCommandMode({"set-command-mode", "set-command-mode NAME",
                                          "set the command set the display emulates",
                                          RunSetCommandMode});
const RegisterCliCommand kSetBaud({"set-baud", "set-baud RATE", "set the display's baud rate",
                                   RunSetBaud});
const RegisterCliCommand kSetWelcome(
    {"set-welcome", "set-welcome [--codepage NAME] [--no-scroll1] [--no-scroll2] LINE1 LINE2",
     "set the two-line welcome message (default code page CP437)", RunSetWelcome});
const RegisterCliCommand kSetBrightness({"set-brightness", "set-brightness LEVEL",
                                         "set the brightness after the handshake, 1 to 4",
                                         RunSetBrightness});
const RegisterCliCommand kFormat({"format", "format --yes", "format the display's flash",
                                  RunFormat});

}  // namespace
}  // namespace vistrel::cli
