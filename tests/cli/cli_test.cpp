// The command-line tool as a user runs it: the built program against a virtual display in this
// test process, its exit codes, its output and the bytes the display receives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ByteLiterals.h"
#include "CaseName.h"
#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"
#include "display/OneShotCommands.h"
#include "protocol/FramedSettings.h"
#include "serial/untComm.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using clitest::CliRun;
using clitest::RunCli;
using std::chrono::milliseconds;
using testing::TestDisplay;

// Base of the display tests: each one runs the tool to its end with RunCli, then looks at the exit
// code and standard error, and last at what display_ took in. The display may still be reading
// when the tool has gone, so its side is checked with waits that have a limit, not with a single
// look.
class CliTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test talks to a display that did
  // not start.
  void SetUp() override { ASSERT_TRUE(display_.started()) << display_.error(); }
  // The port goes in front because it is an option of the tool, not of the command: {"--baud",
  // "12345", "clear"} becomes --port NAME --baud 12345 clear. The arguments are taken by value, so
  // a test's parameter stays as it was.
  std::vector<std::string> WithPort(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", display_->Name()});
    return args;
  }
  // Call it after RunCli has returned: the tool has ended by then, and the 150 ms only cover bytes
  // still on their way. A passing check needs the wait to fail.
  void ExpectNothingReceived() {
    EXPECT_FALSE(
        display_->WaitFor([](const auto& s) { return !s.log.empty(); }, milliseconds(150)));
  }
  TestDisplay display_;
};

// ---- Commands that reach the display ----------------------------------------------------------

struct WireCase {
  // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
  // digits and underscores.
  const char* name;
  // The command line after --port NAME, which the test puts in front.
  std::vector<std::string> args;
  // Everything the display must receive; its length is also the count of bytes the test waits for.
  ByteString expected;
  bool undecodable = false;  // the display knows no command for these bytes
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class CliWireTest : public CliTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(CliWireTest, ExitsZeroAndTheDisplayReceivesTheBytes) {
  // Set before the tool starts, as the bytes arrive while it runs. Of the cases below, only the
  // empty text needs it.
  if (GetParam().undecodable) display_.ExpectUndecodedBytes();
  const CliRun run = RunCli(WithPort(GetParam().args));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Waits by count, then compares the content, so bytes that are missing, changed or in another
  // order fail here even though the tool reported success.
  EXPECT_EQ(display_.WaitForBytes(GetParam().expected.size()), GetParam().expected);
}

// The expected bytes are written out by hand, so they do not depend on the tool's own tables. --at
// takes row then column, but the column is sent first: --at 2 5 ends in 5, 2. A text of 45
// characters goes out as its first 40. The number 19 and 0x13 give the same byte. A range is 0x0B,
// then twice 16 codes and four blanks, 41 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliWireTest,
    ::testing::Values(
        WireCase{"Text", {"text", "HELLO"}, "HELLO"},
        WireCase{"TextAt", {"text", "--at", "2", "5", "ABC"}, Bytes({0x1F, 0x24, 5, 2}) + "ABC"},
        WireCase{"TextIsConvertedToCp437ByDefault", {"text", "caf\xC3\xA9"}, "caf\x82"},
        WireCase{"TextInGbk",
                 {"text", "--codepage", "cp936_gbk", "\xE4\xB8\xAD\xE6\x96\x87"},
                 Bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        WireCase{"EmptyTextIsOneZeroByte", {"text", ""}, Bytes({0x00}), true},
        WireCase{"TextAfterDoubleDashMayLookLikeAnOption", {"text", "--", "--at"}, "--at"},
        WireCase{"OptionsMayFollowTheText",
                 {"text", "ABC", "--at", "1", "3"},
                 Bytes({0x1F, 0x24, 3, 1}) + "ABC"},
        WireCase{"TextLongerThan40", {"text", std::string(45, 'x')}, std::string(40, 'x')},
        WireCase{"Clear", {"clear"}, Bytes({0x0C})},
        WireCase{"ClearLine", {"clear", "--line"}, Bytes({0x18})},
        WireCase{"Restart", {"restart"}, Bytes({0x02, 0x1D, 0xAA, 0x55})},
        WireCase{"Brightness", {"brightness", "3"}, Bytes({0x1F, 0x58, 0x03})},
        WireCase{"InterChar", {"interchar", "2"}, Bytes({0x02, 0x05, 0x02})},
        WireCase{"InterCharEscPos", {"interchar", "2", "--esc"}, Bytes({0x1B, 0x52, 0x02})},
        WireCase{"CodePage", {"codepage", "19"}, Bytes({0x02, 0x06, 0x13})},
        WireCase{"CodePageEscPos", {"codepage", "0x13", "--esc"}, Bytes({0x1B, 0x74, 0x13})},
        WireCase{"Raw", {"raw", "0b2A"}, Bytes({0x0B, 0x2A})},
        WireCase{"RangeA0",
                 {"range", "a0"},
                 HexToBytes("0BA0A1A2A3A4A5A6A7A8A9AAABACADAEAF20202020"
                            "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF20202020")},
        WireCase{"Range20",
                 {"range", "20"},
                 HexToBytes("0B202122232425262728292A2B2C2D2E2F20202020"
                            "303132333435363738393A3B3C3D3E3F20202020")}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters the code page cannot hold are named on standard error; the bytes go out as always.
struct CodePageWarningCase {
  // Used as the test name's ending, under the same rule as in WireCase.
  const char* name;
  std::vector<std::string> args;
  // One replacement byte stands for each character the code page lacks, not for each UTF-8 byte of
  // it.
  ByteString expected;
  // The whole of standard error, so an empty text means that no warning may appear.
  const char* warning;
};

void PrintTo(const CodePageWarningCase& c, std::ostream* os) { *os << c.name; }

class CliCodePageWarningTest : public CliTest,
                               public ::testing::WithParamInterface<CodePageWarningCase> {};

// A replaced character is a warning and not a failure: the exit code stays 0 and the text is still
// sent.
TEST_P(CliCodePageWarningTest, NamesTheReplacedCharactersAndSendsTheSameBytes) {
  const CliRun run = RunCli(WithPort(GetParam().args));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, GetParam().warning);
  EXPECT_EQ(display_.WaitForBytes(GetParam().expected.size()), GetParam().expected);
}

// The first text has the same Chinese character twice and a euro sign: three question marks go
// out, but the warning names each character once, in order of appearance. The literal is split
// before B because B is a hex digit and would otherwise be read as part of the escape \xAD. In the
// second case the euro has a code, 0x80, so nothing is reported.
INSTANTIATE_TEST_SUITE_P(
    Text, CliCodePageWarningTest,
    ::testing::Values(
        CodePageWarningCase{"ChineseInCp437",
                            {"text",
                             "A\xE4\xB8\xAD\xE4\xB8\xAD"
                             "B\xE2\x82\xAC"},
                            "A??B?",
                            "vistrel-cli: warning: not in CP437, sent as replacements: "
                            "\xE4\xB8\xAD \xE2\x82\xAC\n"},
        CodePageWarningCase{
            "EuroFitsIn1252", {"text", "--codepage", "WCP1252", "5 \xE2\x82\xAC"}, "5 \x80", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The seven starts lie 0x20 apart and each covers 32 codes, so together they cover 0x20 to 0xFF.
TEST_F(CliTest, EveryRangeSendsFortyOneBytesOfItsCodes) {
  const char* starts[] = {"20", "40", "60", "80", "A0", "C0", "E0"};
  // The display keeps the bytes of earlier runs, so the count to wait for grows by 41 with each
  // range.
  size_t total = 0;
  for (const char* start : starts) {
    const CliRun run = RunCli(WithPort({"range", start}));
    ASSERT_EQ(run.exit_code, 0) << start << ": " << run.err;
    total += 41;
    const ByteString all = display_.WaitForBytes(total);
    // Fatal, because the substr below needs all the bytes of this run to be there.
    ASSERT_EQ(all.size(), total) << start;
    // The last 41 bytes belong to this run: after the second range total is 82 and the cut starts
    // at 41.
    const ByteString got = all.substr(total - 41);
    // Base 16, so "A0" gives 160.
    const int first = std::stoi(start, nullptr, 16);
    ByteString expected = Bytes({0x0B});
    for (int half = 0; half < 2; ++half) {
      // The highest code is 0xE0 + 16 + 15 = 255, which still fits in one byte; the cast keeps its
      // bits where char is signed.
      for (int i = 0; i < 16; ++i) expected += static_cast<char>(first + half * 16 + i);
      // Four blanks after 16 codes fill a row of 20, so the second half starts at the beginning of
      // the next row.
      expected += "    ";
    }
    EXPECT_EQ(got, expected) << start;
  }
}

TEST_F(CliTest, TheVirtualDisplayShowsTheText) {
  ASSERT_EQ(RunCli(WithPort({"text", "HELLO"})).exit_code, 0);
  // The text must reach the screen, not just the log of bytes. Only the start of the first row is
  // compared, so what fills the rest of it does not matter.
  EXPECT_TRUE(display_->WaitFor([](const auto& s) { return s.screen[0].starts_with("HELLO"); },
                                milliseconds(3000)));
}

// ---- Usage errors -----------------------------------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* usage;  // the usage line expected on standard error
  const char* says;   // how standard error begins: which command refused what, or that none did
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// The port given is a working one, so exit code 2 can only come from the arguments and not from a
// failed open.
class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// A usage error says which it is (an unknown command, or which value of which command), so a case
// written for a command or a check the tool lacks fails here.
TEST_P(CliUsageTest, ExitsTwoWithTheUsageAndSendsNothing) {
  const CliRun run = RunCli(WithPort(GetParam().args));
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err.rfind(GetParam().says, 0), 0u) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr(GetParam().usage));
  EXPECT_EQ(run.out, "");
  ExpectNothingReceived();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand",
                  {},
                  "usage: vistrel-cli [--port NAME] [--baud RATE] [--version] COMMAND",
                  "vistrel-cli: no command given\n"},
        UsageCase{"UnknownCommand",
                  {"dance"},
                  "usage: vistrel-cli [--port NAME]",
                  "vistrel-cli: unknown command dance\n"},
        UsageCase{"UnknownOption",
                  {"--speed", "3", "clear"},
                  "usage: vistrel-cli [--port NAME]",
                  "vistrel-cli clear: The following arguments were not expected: 3 --speed\n"},
        UsageCase{"BadBaud",
                  {"--baud", "fast", "clear"},
                  "usage: vistrel-cli [--port NAME]",
                  "vistrel-cli clear: --baud: the serial port does not take fast baud;"},
        UsageCase{"BrightnessTooHigh",
                  {"brightness", "5"},
                  "brightness LEVEL",
                  "vistrel-cli brightness: LEVEL: 5 is not a whole number from 1 to 4"},
        UsageCase{"BrightnessZero",
                  {"brightness", "0"},
                  "brightness LEVEL",
                  "vistrel-cli brightness: LEVEL: 0 is not a whole number from 1 to 4"},
        UsageCase{"BrightnessMissing",
                  {"brightness"},
                  "brightness LEVEL",
                  "vistrel-cli brightness: LEVEL is required\n"},
        UsageCase{"TextMissing",
                  {"text"},
                  "text [--at ROW COLUMN] [--codepage NAME] [--] TEXT",
                  "vistrel-cli text: TEXT is required\n"},
        UsageCase{"TextColumnOff",
                  {"text", "--at", "1", "21", "X"},
                  "text [--at ROW COLUMN]",
                  "vistrel-cli text: --at: 21 is not a whole number from 1 to 20"},
        UsageCase{"TwoTexts",
                  {"text", "A", "B"},
                  "text [--at ROW COLUMN]",
                  "vistrel-cli text: The following argument was not expected: B\n"},
        UsageCase{"BaudThePortDoesNotTake",
                  {"--baud", "12345", "clear"},
                  "clear [--line]",
                  "vistrel-cli clear: --baud: the serial port does not take 12345 baud;"},
        UsageCase{"TextRowOff",
                  {"text", "--at", "3", "1", "X"},
                  "text [--at ROW COLUMN]",
                  "vistrel-cli text: --at: 3 is not a whole number from 1 to 2"},
        UsageCase{"TextAtIncomplete",
                  {"text", "--at", "1"},
                  "text [--at ROW COLUMN]",
                  "vistrel-cli text: --at: At least 2 required but received 1\n"},
        UsageCase{"UnknownCodePage",
                  {"text", "--codepage", "CP999", "X"},
                  "text [--at ROW",
                  "vistrel-cli text: --codepage: unknown code page CP999 (one of CP437, "},
        UsageCase{"RawNotHex",
                  {"raw", "0G"},
                  "raw HEX",
                  "vistrel-cli raw: HEX: 0G is not hexadecimal digits, two a byte\n"},
        UsageCase{"RangeUnknown",
                  {"range", "30"},
                  "range 20|40|60|80|A0|C0|E0",
                  "vistrel-cli range: START: unknown range 30 (one of 20, "},
        UsageCase{"InterCharTooBig",
                  {"interchar", "256"},
                  "interchar [--esc] [--] NUMBER",
                  "vistrel-cli interchar: NUMBER: 256 is not a whole number from 0 to 255"},
        UsageCase{"CodePageNegative",
                  {"codepage", "-1"},
                  "codepage [--esc] [--] NUMBER",
                  "vistrel-cli codepage: NUMBER: -1 is not a whole number from 0 to 255"},
        UsageCase{"CodePageOctalLooking",
                  {"codepage", "0o7"},
                  "codepage [--esc] [--] NUMBER",
                  "vistrel-cli codepage: NUMBER: 0o7 is not a whole number from 0 to 255"},
        UsageCase{"ClearExtra",
                  {"clear", "now"},
                  "clear [--line]",
                  "vistrel-cli clear: The following argument was not expected: now\n"},
        UsageCase{"RestartExtra",
                  {"restart", "1"},
                  "restart",
                  "vistrel-cli restart: The following argument was not expected: 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message must name the refused rate and offer usable ones; 19200 is checked as one of them.
TEST_F(CliTest, ABaudRateThePortDoesNotTakeIsRefusedWithTheRatesItTakes) {
  const CliRun run = RunCli(WithPort({"--baud", "12345", "text", "HI"}));
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_THAT(run.err, ::testing::HasSubstr("does not take 12345 baud"));
  EXPECT_THAT(run.err, ::testing::HasSubstr("19200"));
  ExpectNothingReceived();
}

// ---- Help and version -------------------------------------------------------------------------

TEST(CliHelpTest, HelpGoesToStandardOutputWithTheExitCodesAndExitsZero) {
  // Both spellings must give the same help, and without a port, as none is passed here.
  for (const char* flag : {"--help", "-h"}) {
    const CliRun run = RunCli({flag});
    EXPECT_EQ(run.exit_code, 0) << flag;
    EXPECT_EQ(run.err, "") << flag;
    EXPECT_THAT(run.out, ::testing::HasSubstr("usage: vistrel-cli [--port NAME] [--baud RATE]"));
    // The rows above 128 are 128 plus the signal's number: 129 for SIGHUP (1), 130 for SIGINT (2),
    // 141 for SIGPIPE (13) and 143 for SIGTERM (15). Each row is looked for by itself, so their
    // order in the help is free.
    for (const char* row :
         {"  0    success\n", "  1    the display operation failed", "  2    usage error\n",
          "  3    the setting was sent, but the display was not verified", "  129  interrupted",
          "  130  interrupted", "  143  interrupted", "  141  standard output was closed"}) {
      EXPECT_THAT(run.out, ::testing::HasSubstr(row)) << flag;
    }
    EXPECT_THAT(run.out, ::testing::HasSubstr("download-fonts"));
  }
}

// The commands a --help lists under "Commands:", each on a line of its own (two blanks in front).
std::vector<std::string> CommandsListedIn(const std::string& help) {
  // Lines before the heading are passed over and the first blank line after it ends the list, so
  // examples or options further down are not taken for commands. A help without the heading gives
  // an empty list.
  std::vector<std::string> commands;
  std::istringstream lines(help);
  std::string line;
  bool in_commands = false;
  while (std::getline(lines, line)) {
    if (line == "Commands:") {
      in_commands = true;
    } else if (in_commands && line.empty()) {
      break;
    } else if (in_commands && line.starts_with("  ") && line.size() > 2 && line[2] != ' ') {
      // The name runs from the third character to the next blank: in "  text [--at" the blank is
      // at 6, so four characters are taken. When no blank follows, the count is huge and substr
      // stops at the end of the line. Lines indented deeper are continuations and do not get here.
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return commands;
}

// The tool's commands as its own help lists them, those under a command ("settings show")
// included: the command list the tool builds its help from.
std::vector<std::vector<std::string>> CommandsOfTheTool(
    const std::vector<std::string>& under = {}) {
  // Asks the tool for the help of the command given (of the tool itself when under is empty) and
  // calls itself for each name listed there. Each step starts the program once.
  std::vector<std::string> args = under;
  args.push_back("--help");
  std::vector<std::vector<std::string>> commands;
  for (const std::string& name : CommandsListedIn(RunCli(args).out)) {
    std::vector<std::string> command = under;
    command.push_back(name);
    const auto inner = CommandsOfTheTool(command);
    // A help that lists no commands marks a real command and ends the recursion. One that does is
    // only a group, and its members take its place: "settings" is left out and "settings show"
    // goes in.
    if (inner.empty()) {
      commands.push_back(command);
    } else {
      commands.insert(commands.end(), inner.begin(), inner.end());
    }
  }
  return commands;
}

// Every command has help of its own: its usage line and examples, on standard output.
TEST(CliHelpTest, EveryCommandHasItsOwnHelpWithExamples) {
  const std::vector<std::vector<std::string>> commands = CommandsOfTheTool();
  // A command under another, and the one the hand-kept list of old missed.
  ASSERT_THAT(commands, ::testing::Contains(std::vector<std::string>{"settings", "show"}));
  // These two checks also guard the loop below: if the help's layout changed and nothing were
  // parsed, the loop would run zero times and pass.
  ASSERT_THAT(commands, ::testing::Contains(std::vector<std::string>{"detect"}));
  // A copy, since --help is added to it after the name is built.
  for (std::vector<std::string> args : commands) {
    std::string name;
    for (const auto& word : args) name += (name.empty() ? "" : " ") + word;
    args.push_back("--help");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 0) << name;
    // The words are joined by blanks, so the usage line must show the full path, such as "settings
    // show".
    EXPECT_THAT(run.out,
                ::testing::HasSubstr("usage: vistrel-cli [--port NAME] [--baud RATE] " + name))
        << name;
    EXPECT_THAT(run.out, ::testing::HasSubstr("examples:\n  vistrel-cli")) << name;
  }
}

// The one-shot table's commands are the tool's: each form's command, and its switch.
TEST(CliHelpTest, EveryOneShotFormIsACommandOfTheTool) {
  // Read once before the loop, because building the list starts the program for each command.
  const std::vector<std::vector<std::string>> commands = CommandsOfTheTool();
  for (const OneShotCommand& form : kOneShotCommands) {
    // A list of one word, so it matches only a command that stands directly under the tool.
    const std::vector<std::string> command{std::string(form.cli_command)};
    ASSERT_THAT(commands, ::testing::Contains(command)) << form.name;
    // An empty switch would be found in any text, so skipping it loses no check and saves a run.
    if (form.cli_switch.empty()) continue;
    EXPECT_THAT(RunCli({command[0], "--help"}).out, ::testing::HasSubstr(form.cli_switch))
        << form.name;
  }
}

// The settings table's commands are the tool's, each with its line in --help and its examples in
// its own help.
TEST(CliHelpTest, EveryFramedSettingWithACommandIsACommandOfTheTool) {
  const std::vector<std::vector<std::string>> commands = CommandsOfTheTool();
  const std::string help = RunCli({"--help"}).out;
  for (const FramedSettingRow& row : kFramedSettings) {
    if (row.cli_command.empty()) continue;
    const std::string command(row.cli_command);
    ASSERT_THAT(commands, ::testing::Contains(std::vector<std::string>{command})) << row.name;
    EXPECT_THAT(help, ::testing::HasSubstr(std::string(row.cli_help))) << row.name;
    const std::string first_example(row.cli_examples.substr(0, row.cli_examples.find('\n')));
    EXPECT_THAT(RunCli({command, "--help"}).out,
                ::testing::HasSubstr("  vistrel-cli --port COM3 " + first_example + "\n"))
        << row.name;
  }
}

// The expected number is the macro this test is built with, so a new version needs no change here.
TEST(CliHelpTest, VersionIsTheProgramsVersion) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string("vistrel-cli ") + VISTREL_PROJECT_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

// ---- Device failures --------------------------------------------------------------------------

TEST_F(CliTest, AnAbsentPortExitsOneWithTheOpenText) {
  // Built without WithPort: the display of the fixture is running, and the tool must not fall back
  // to it.
  const CliRun run = RunCli({"--port", "NO_SUCH_PORT_X", "text", "HI"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, " Error opening serial port!\n");
}

TEST_F(CliTest, AnEmptyPortNameExitsOneWithTheNoPortText) {
  // Quote turns the empty name into a pair of quotes, so the shell still passes it as an argument
  // and --port does not swallow "clear".
  const CliRun run = RunCli({"--port", "", "clear"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, " Error opening serial port!\n");
}

struct BusyCase {
  // Put into LANG for the run; RunCli clears the other locale variables first, so this alone picks
  // the language.
  const char* locale;
  const char* text;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.locale; }

class CliBusyTest : public CliTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(CliBusyTest, APortHeldByAnotherProgramExitsOneInTheUsersLanguage) {
  PortHandle held = 0;
  ASSERT_EQ(CommOpen(held, Utf8ToWide(display_->Name()), 9600), kCommOpened);
  const CliRun run = RunCli(WithPort({"restart"}), std::string("LANG=") + GetParam().locale);
  CommClose(held);
  EXPECT_EQ(run.exit_code, 1);
  // The hint names this test, which holds the port's lock.
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(run.err, GetParam().text + std::string("hint: the serial port is in use by process ") +
                         std::to_string(getpid()) + " (" + name + ")\n");
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("dialout")));
  ExpectNothingReceived();
}

INSTANTIATE_TEST_SUITE_P(Languages, CliBusyTest,
                         ::testing::Values(BusyCase{"en_US.UTF-8", " Error opening serial port!\n"},
                                           BusyCase{"zh_CN.UTF-8",
                                                    " 打开串口出错，此串口不存在或被占用!\n"}),
                         [](const auto& info) { return CaseName(info.param.locale); });

TEST_F(CliTest, NoPermissionAddsTheDialoutHint) {
  // Root opens any device, so as root the tool runs as the user nobody.
  std::string runner;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv to drop it";
    runner = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  // A serial device this user may not open: a device node of its own (the null device's numbers)
  // with no rights for anyone. Only a character device is opened at all.
  char folder[] = "/tmp/vistrel-noperm-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string name = std::string(folder) + "/ttyNOPERM";
  if (mknod(name.c_str(), S_IFCHR, makedev(1, 3)) != 0) {
    rmdir(folder);
    GTEST_SKIP() << "cannot make a device node here";
  }
  chmod(folder, 0755);
  const clitest::ToolCopyForOtherUsers copy;
  ASSERT_FALSE(copy.path().empty());
  const CliRun run = RunCli({"--port", name, "clear"}, "LANG=en_US.UTF-8", runner, copy.path());
  fs::remove_all(folder);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, ::testing::StartsWith(" Error opening serial port!\n"));
  EXPECT_THAT(run.err, ::testing::HasSubstr("\nhint: "));
  EXPECT_THAT(run.err, ::testing::HasSubstr("dialout"));
}

// ---- Settings files open to other users -------------------------------------------------------

// The user's file holds the shipped keys (the handshake still succeeds); while others may read
// it, the tool names it once on standard error, and never the keys.
TEST_F(CliTest, AFileOfKeysOthersMayReadIsNamedOnceOnStandardError) {
  char folder[] = "/tmp/vistrel-cli-config-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path file = fs::path(folder) / "vistrel" / "vistrel.ini";
  fs::create_directories(file.parent_path());
  const VistrelConfig& shipped = Config();
  std::ofstream(file) << "[vistrel]\nkey_a=" << shipped.key_a.view()
                      << "\nkey_b=" << shipped.key_b.view() << "\n";
  const std::string warning = "vistrel-cli: Warning: " + file.string() + " holds handshake keys";
  for (const auto& [mode, warned] : {std::pair{0644, true}, {0600, false}}) {
    fs::permissions(file, fs::perms(mode));
    const CliRun run =
        RunCli(WithPort({"handshake"}), std::string("LANG=en_US.UTF-8 XDG_CONFIG_HOME=") + folder);
    SCOPED_TRACE(mode);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const size_t first = run.err.find(warning);
    EXPECT_EQ(first != std::string::npos, warned) << run.err;
    if (warned) {
      EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
      EXPECT_THAT(run.err, ::testing::HasSubstr("readable by users outside its group"));
    }
    EXPECT_EQ(run.err.find(shipped.key_a.view()), std::string::npos);
    EXPECT_EQ(run.err.find(shipped.key_b.view()), std::string::npos);
  }
  fs::remove_all(folder);
}

// A copy of the tool outside the build folder is an installed program: it reads the vistrel.ini
// beside it, and never the build's copy of the shipped file.
TEST_F(CliTest, ACopyOutsideTheBuildFolderReadsNoFileOfTheBuild) {
  // A file in the system's folder would give the copy its keys, and the first run below could not
  // fail as expected.
  if (fs::exists("/etc/vistrel/vistrel.ini")) {
    GTEST_SKIP() << "/etc/vistrel/vistrel.ini gives this machine's programs their keys";
  }
  char folder[] = "/tmp/vistrel-cli-copy-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path copy = fs::path(folder) / "vistrel-cli";
  // copy_file carries over the file's mode, so the copy can be executed.
  fs::copy_file(clitest::kProgram, copy);
  // The folder "none" does not exist, so no settings of the user who runs the tests can supply the
  // keys.
  const std::string env = std::string("LANG=en_US.UTF-8 XDG_CONFIG_HOME=") + folder + "/none";

  const CliRun alone = RunCli(WithPort({"handshake"}), env, "", copy.string());
  EXPECT_EQ(alone.exit_code, 1) << alone.err;
  EXPECT_THAT(alone.out + alone.err, ::testing::HasSubstr("Handshake key A (key_a) is missing"));

  const fs::path beside = fs::path(folder) / "vistrel.ini";
  fs::copy_file(DefaultConfigPath(), beside);
  // Owner only, or the warning about keys others may read would appear and break the check for an
  // empty standard error.
  fs::permissions(beside, fs::perms::owner_read | fs::perms::owner_write);
  const CliRun with_file = RunCli(WithPort({"handshake"}), env, "", copy.string());
  EXPECT_EQ(with_file.exit_code, 0) << with_file.out << with_file.err;
  EXPECT_EQ(with_file.err, "");
  fs::remove_all(folder);
}

// "settings write vistrel" in the program's folder names its own vistrel.ini: refused, and the
// keys stay; another name there is written.
TEST_F(CliTest, SettingsWriteNeverReplacesTheProgramsOwnSettingsFile) {
  char folder[] = "/tmp/vistrel-cli-own-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path copy = fs::path(folder) / "vistrel-cli";
  fs::copy_file(clitest::kProgram, copy);
  const fs::path beside = fs::path(folder) / "vistrel.ini";
  fs::copy_file(DefaultConfigPath(), beside);
  fs::permissions(beside, fs::perms::owner_read | fs::perms::owner_write);
  const ByteString keys = ReadFileBytes(beside.string());
  const std::string in_folder = "cd " + std::string(folder) + " &&";
  const std::string env = std::string("LANG=en_US.UTF-8 XDG_CONFIG_HOME=") + folder + "/none";

  const CliRun own = RunCli({"settings", "write", "vistrel"}, env, in_folder, copy.string());
  EXPECT_EQ(own.exit_code, 1);
  EXPECT_EQ(own.err, "Cannot save the settings as \"" + beside.string() +
                         "\": it is the program's own settings file, which holds its handshake "
                         "keys. Save the display's settings under another name.\n");
  EXPECT_EQ(ReadFileBytes(beside.string()), keys);
  const CliRun other = RunCli({"settings", "write", "shop"}, env, in_folder, copy.string());
  EXPECT_EQ(other.exit_code, 0) << other.err;
  EXPECT_TRUE(fs::exists(fs::path(folder) / "shop.ini"));
  // Nor is a trace written over it.
  const CliRun traced =
      RunCli({"--trace", "vistrel.ini", "settings", "default"}, env, in_folder, copy.string());
  EXPECT_NE(traced.exit_code, 0);
  EXPECT_THAT(traced.err, ::testing::HasSubstr("cannot write the trace file vistrel.ini: it is "
                                               "the program's own settings file"));
  EXPECT_EQ(ReadFileBytes(beside.string()), keys);
  // Reached through a link in a folder whose name holds an escape sequence, the refusal shows the
  // name escaped.
  const fs::path odd = fs::path(folder) / "d\x1b[2J";
  fs::create_directory(odd);
  fs::create_symlink(beside, odd / "x.ini");
  const CliRun escaped =
      RunCli({"settings", "write", (odd / "x").string()}, env, in_folder, copy.string());
  EXPECT_EQ(escaped.exit_code, 1);
  EXPECT_THAT(escaped.err, ::testing::HasSubstr("program's own settings file"));
  EXPECT_EQ(escaped.err.find('\x1b'), std::string::npos) << escaped.err;
  EXPECT_EQ(ReadFileBytes(beside.string()), keys);
  fs::remove_all(folder);
}

// ---- The port list and the default port -------------------------------------------------------

// A device tree without serial devices, so only the advertised displays are listed.
class CliPortsTest : public CliTest {
 protected:
  // The base starts the display; the empty class/tty then hides the machine's own serial ports, so
  // the lists are the same on any machine.
  void SetUp() override {
    CliTest::SetUp();
    char root[] = "/tmp/vistrel-cli-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    fs::create_directories(root_ / "class/tty");
  }
  void TearDown() override { fs::remove_all(root_); }
  // An env given to RunCli replaces its default, so the language must be named again here.
  std::string Env() { return "LANG=en_US.UTF-8 VISTREL_SYSFS_ROOT=" + root_.string(); }
  fs::path root_;
};

TEST_F(CliPortsTest, PortsListsOneNameALine) {
  // A made-up port is a folder under class/tty with a device entry inside. It must exist before
  // the tool starts.
  fs::create_directories(root_ / "class/tty/ttyUSB0/device");
  fs::create_directories(root_ / "class/tty/COM1/device");
  const CliRun run = RunCli({"ports"}, Env());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The display's name is "TEST_...": between the two in text order, ignoring case.
  EXPECT_EQ(run.out, "COM1\n" + display_->Name() + "\nttyUSB0\n");
}

TEST_F(CliPortsTest, PortsAsJson) {
  fs::create_directories(root_ / "class/tty/ttyUSB0/device");
  const CliRun run = RunCli({"ports", "--json"}, Env());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json answer = nlohmann::json::parse(run.out);
  // Compared as parsed values, so blanks and line breaks in the output do not matter, but the
  // order of the names does.
  EXPECT_EQ(answer, (nlohmann::json{{"ports", {display_->Name(), "ttyUSB0"}}}));
}

TEST_F(CliPortsTest, WithoutPortTheFirstListedPortIsUsed) {
  // The device tree is empty, so the virtual display is the only port listed and thus the first.
  const CliRun run = RunCli({"text", "HI"}, Env());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(display_.WaitForBytes(2), "HI");
}

TEST_F(CliPortsTest, ADifferentBaudRateReachesTheDisplayAsGarbage) {
  display_.ExpectUndecodedBytes();
  const CliRun run = RunCli({"--baud", "19200", "text", "HI"}, Env());
  // The tool still succeeds: sending a text at the wrong rate is not noticed on its side, only at
  // the display.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Fatal, because front() on an empty log is undefined.
  ASSERT_TRUE(display_->WaitFor([](const auto& s) { return !s.log.empty(); }, milliseconds(3000)));
  EXPECT_EQ(display_->State().log.front().command, "line garbage");
}

TEST_F(CliPortsTest, NoPortsAtAllFailsBothTheListAndTheCommands) {
  // An empty runtime folder hides the running virtual display as well, which leaves no port at
  // all.
  char runtime[] = "/tmp/vistrel-cli-run-XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  const std::string env = Env() + " XDG_RUNTIME_DIR=" + runtime;
  const CliRun list = RunCli({"ports"}, env);
  EXPECT_EQ(list.exit_code, 1);
  // The list and the command fail for the same reason but with different texts, and the list
  // prints nothing on standard output.
  EXPECT_EQ(list.err, "Error opening registry key for serial port list\n");
  EXPECT_EQ(list.out, "");
  const CliRun text = RunCli({"text", "HI"}, env);
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.err, " Error opening serial port!\n");
  fs::remove_all(runtime);
}

// A file's name reaches the terminal with its control characters escaped, as settings show
// escapes a file's text: a name made to set the terminal's title and clear its screen is shown,
// never acted on. Each command names the file in its message.
struct NamedFileCase {
  const char* label;
  std::vector<std::string> args;  // "@" stands for the file's name
  const char* message;            // what the message says after the name
};

void PrintTo(const NamedFileCase& c, std::ostream* os) { *os << c.label; }

class CliFileNameTest : public ::testing::TestWithParam<NamedFileCase> {};

TEST_P(CliFileNameTest, TheNameIsShownEscaped) {
  const std::string raw = "/tmp/vistrel-no-such-folder/\x1b]0;owned\x07\x1b[2J\x9b.ini";
  const std::string shown = "/tmp/vistrel-no-such-folder/\\u001b]0;owned\\u0007\\u001b[2J\\x9b.ini";
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg == "@") arg = raw;
  }
  args.insert(args.begin(), {"--port", "/dev/vistrel-no-such-port"});
  const CliRun run = RunCli(args);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_THAT(run.err, ::testing::HasSubstr(shown + GetParam().message));
  for (const char raw_byte : {'\x1b', '\x07', '\x9b'}) {
    EXPECT_EQ(run.err.find(raw_byte), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliFileNameTest,
    ::testing::Values(
        NamedFileCase{"SettingsShow", {"settings", "show", "@"}, ": no such file"},
        NamedFileCase{"Apply", {"apply", "@"}, ": no such file"},
        NamedFileCase{"Download", {"download", "Picture_1", "@"}, ": no such file"},
        NamedFileCase{"SettingsWrite", {"settings", "write", "@"}, "\". No such file or directory"},
        NamedFileCase{"Trace", {"--trace", "@", "clear"}, ": No such file"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vistrel
