// The one-shot display commands and the port list.

#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "serial/untComm.h"
#include "support/untPublic.h"

namespace vistrel::cli {
namespace {

using Args = std::vector<std::string>;

int RunPorts(const Args& args) {
  if (!args.empty()) return UsageError(CommandNamed("ports"), "takes no arguments");
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message)) return Fail(message);
  for (const auto& port : ports) std::cout << WideToUtf8(port) << "\n";
  return kExitOk;
}

// The Windows code page of the CodePages row with that name (any case); -1 when there is none.
int WindowsCodePageOf(const std::string& name) {
  for (const auto& row : CodePages) {
    if (EqualIgnoringCase(row.DisplayName, name)) return row.CodePageName;
  }
  return -1;
}

std::string CodePageNames() {
  std::string names;
  for (const auto& row : CodePages)
    names += (names.empty() ? "" : ", ") + std::string(row.DisplayName);
  return names;
}

int RunText(const Args& given) {
  const CliCommand& self = CommandNamed("text");
  Args args = given;
  Args at;
  Args code_page{"CP437"};
  bool has_at = false;
  bool has_code_page = false;
  if (!TakeOption(args, "--at", 2, at, has_at)) return UsageError(self, "--at takes ROW COLUMN");
  if (!TakeOption(args, "--codepage", 1, code_page, has_code_page)) {
    return UsageError(self, "--codepage takes a name");
  }
  if (args.size() != 1) return UsageError(self, "give exactly one TEXT");
  const int windows_code_page = WindowsCodePageOf(code_page[0]);
  if (windows_code_page < 0) {
    return UsageError(self,
                      "unknown code page " + code_page[0] + " (one of " + CodePageNames() + ")");
  }
  long row = 0;
  long column = 0;
  if (has_at && (!ParseNumber(at[0], 1, 2, row) || !ParseNumber(at[1], 1, 20, column))) {
    return UsageError(self, "ROW is 1 or 2, COLUMN 1 to 20");
  }
  const ByteString bytes = WideToCodePage(Utf8ToWide(args[0]), windows_code_page);
  WideText message;
  const bool ok = has_at ? DisplayTextAt(static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                                         bytes, message)
                         : DisplayText(bytes, message);
  return Report(ok, message);
}

int RunClear(const Args& given) {
  Args args = given;
  const bool line = TakeFlag(args, "--line");
  if (!args.empty()) return UsageError(CommandNamed("clear"), "unexpected " + args[0]);
  WideText message;
  return Report(ClearDisplay(line ? 1 : 0, message), message);
}

int RunRestart(const Args& args) {
  if (!args.empty()) return UsageError(CommandNamed("restart"), "takes no arguments");
  WideText message;
  return Report(RestartDisplay(message), message);
}

int RunBrightness(const Args& args) {
  long level = 0;
  if (args.size() != 1 || !ParseNumber(args[0], 1, 4, level)) {
    return UsageError(CommandNamed("brightness"), "LEVEL is 1 to 4");
  }
  WideText message;
  return Report(SetBrightness(static_cast<uint8_t>(level), message), message);
}

// interchar and codepage: NUMBER [--esc], mode 1 or the Esc/POS form.
int RunNumbered(const Args& given, const char* name,
                bool (*send)(uint8_t number, uint8_t mode, WideText& message)) {
  Args args = given;
  const bool esc = TakeFlag(args, "--esc");
  long number = 0;
  if (args.size() != 1 || !ParseNumber(args[0], 0, 255, number)) {
    return UsageError(CommandNamed(name), "NUMBER is 0 to 255");
  }
  WideText message;
  return Report(send(static_cast<uint8_t>(number), esc ? 0 : 1, message), message);
}

int RunInterChar(const Args& args) { return RunNumbered(args, "interchar", SetInterChar); }
int RunCodePage(const Args& args) { return RunNumbered(args, "codepage", SetCodePage); }

int RunRaw(const Args& args) {
  if (args.size() != 1) return UsageError(CommandNamed("raw"), "give the bytes as one HEX text");
  ByteString bytes;
  try {
    bytes = HexToBytes(args[0]);
  } catch (const HexError& error) {
    return UsageError(CommandNamed("raw"), error.what());
  }
  WideText message;
  return Report(SendRawBytes(bytes, message), message);
}

// The range tests of the Display Testing page: cursor home, 16 codes, four blanks, the next 16
// codes, four blanks.
struct RangeTest {
  std::string_view start;
  std::string_view hex;
};
constexpr std::array<RangeTest, 7> kRangeTests{{
    {"20", "0B202122232425262728292a2b2c2d2e2f20202020303132333435363738393a3b3c3d3e3f20202020"},
    {"40", "0B404142434445464748494a4b4c4d4e4f20202020505152535455565758595a5b5c5d5e5f20202020"},
    {"60", "0B606162636465666768696a6b6c6d6e6f20202020707172737475767778797a7b7c7d7e7f20202020"},
    {"80", "0B808182838485868788898a8b8c8d8e8f20202020909192939495969798999a9b9c9d9e9f20202020"},
    {"A0", "0Ba0a1a2a3a4a5a6a7a8a9aaabacadaeaf20202020b0b1b2b3b4b5b6b7b8b9babbbcbdbebf20202020"},
    {"C0", "0Bc0c1c2c3c4c5c6c7c8c9cacbcccdcecf20202020d0d1d2d3d4d5d6d7d8d9dadbdcdddedf20202020"},
    {"E0", "0Be0e1e2e3e4e5e6e7e8e9eaebecedeeef20202020f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff20202020"},
}};

int RunRange(const Args& args) {
  if (args.size() == 1) {
    for (const auto& test : kRangeTests) {
      if (!EqualIgnoringCase(test.start, args[0])) continue;
      WideText message;
      return Report(SendRawBytes(HexToBytes(ByteString(test.hex)), message), message);
    }
  }
  return UsageError(CommandNamed("range"), "the range is one of 20, 40, 60, 80, A0, C0, E0");
}

const RegisterCliCommand kPorts({"ports", "ports", "list the serial ports, one a line", RunPorts});
const RegisterCliCommand kText({"text", "text [--at ROW COLUMN] [--codepage NAME] TEXT",
                                "show a text (UTF-8, converted to the code page, default CP437)",
                                RunText});
const RegisterCliCommand kClear({"clear", "clear [--line]",
                                 "clear the display (0C), or with --line the current line (18)",
                                 RunClear});
const RegisterCliCommand kRestart({"restart", "restart", "restart the display", RunRestart});
const RegisterCliCommand kBrightness({"brightness", "brightness LEVEL",
                                      "set the brightness, 1 to 4", RunBrightness});
const RegisterCliCommand kInterChar({"interchar", "interchar NUMBER [--esc]",
                                     "select the international character set (02 05, or 1B 52)",
                                     RunInterChar});
const RegisterCliCommand kCodePage({"codepage", "codepage NUMBER [--esc]",
                                    "select the code page (02 06, or 1B 74)", RunCodePage});
const RegisterCliCommand kRaw({"raw", "raw HEX", "send the bytes given in hexadecimal", RunRaw});
const RegisterCliCommand kRange({"range", "range 20|40|60|80|A0|C0|E0",
                                 "show 32 character codes from the given one (a range test)",
                                 RunRange});

}  // namespace
}  // namespace vistrel::cli
