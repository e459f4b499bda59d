// The command-line tool's framed commands as a user runs them: the built program against a
// virtual display in this test process, its exit codes and messages, and what the display keeps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "LinkFixture.h"
#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"
#include "protocol/FramedSettings.h"
#include "protocol/HandshakeMessage.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using clitest::CliRun;
using clitest::RunCli;
using vdisplay::DisplayState;
using vdisplay::Faults;
using vdisplay::VirtualDisplayOptions;

// Runs the command-line tool against a virtual display living in the test process, then compares
// exit code, output and the display's state with what a user should see. Start has to come before
// Run, which puts the display's port in front of the arguments. The tool can exit before the
// display has worked through the last bytes, so tests of a setting read the state through
// StateAfter, which waits for the command to appear in the display's log. Exit codes run through
// all the tests: 0 for success, 1 for a failure, 2 for wrong usage, and 3 for a setting sent to a
// display that did not pass the handshake.
class ProtocolCliTest : public ::testing::Test {
 protected:
  void Start(Faults faults = {}, std::string model = "") {
    VirtualDisplayOptions options;
    options.faults = std::move(faults);
    options.model = std::move(model);
    display_ = std::make_unique<vistrel::testing::TestDisplay>(options);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(display_->started()) << display_->error();
  }

  CliRun Run(std::vector<std::string> args) {
    // Goes before everything else, so options a test puts ahead of its command stay ahead of it.
    args.insert(args.begin(), {"--port", (*display_)->Name()});
    return RunCli(args);
  }

  // The display's state once the command has come (the decimal ones end on a quiet line).
  DisplayState StateAfter(const std::string& command) {
    (*display_)->WaitFor(
        [&](const DisplayState& s) {
          // The whole log is searched, so a command logged by an earlier run of the same test ends
          // the wait at once.
          for (const auto& entry : s.log) {
            if (entry.command == command) return true;
          }
          return false;
        },
        std::chrono::seconds(3));
    // Reached after a timeout as well: the caller then gets the state as it is, and its own checks
    // report the missing setting.
    return (*display_)->State();
  }

  // TestDisplay has an arrow operator of its own. display_-> reaches the fixture, (*display_)->
  // the virtual display inside it.
  std::unique_ptr<vistrel::testing::TestDisplay> display_;
};

TEST_F(ProtocolCliTest, HandshakeExitsZeroOnSuccessAndOneOnAWrongKey) {
  Start();
  const CliRun ok = Run({"handshake"});
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ((*display_)->State().handshakes, 1);

  Faults faults;
  // Set on the running display, so the second handshake fails on the very port where the first
  // passed.
  faults.wrong_key = true;
  (*display_)->SetFaults(faults);
  const CliRun failed = Run({"handshake"});
  EXPECT_EQ(failed.exit_code, 1);
  // The handshake command gives the bare reason, without the list of possible causes that the
  // setting commands print.
  EXPECT_EQ(failed.err, "Check failed !\n");
}

// A display that a download left at 115200 baud: each command that meets its silence at the
// operator's rate looks once at 115200, brings it back and goes on, with one line saying so on
// standard error; `recover` does only that and says it on standard output.
struct StrandedCase {
  std::vector<std::string> command;
  std::string out;
  std::string err;
};

TEST_F(ProtocolCliTest, ADisplayLeftAtTheTransferRateIsBroughtBack) {
  const std::string note =
      "The display VT-C220A1 answered at 115200 baud, where a download that did not end leaves "
      "it; it is back at 9600 baud";
  for (const StrandedCase& c :
       {StrandedCase{{"handshake"}, "", "vistrel-cli: " + note + "\n"},
        StrandedCase{{"model"}, "VT-C220A1\n", "vistrel-cli: " + note + "\n"},
        StrandedCase{{"set-brightness", "2"}, "", "vistrel-cli: " + note + "\n"},
        StrandedCase{{"recover"}, note + "\n", ""}}) {
    Faults stranded;
    stranded.start_baud_rate = 115200;
    Start(stranded);
    display_->ExpectUndecodedBytes();  // what went out at 9600 reached it at the wrong rate
    const CliRun run = Run(c.command);
    EXPECT_EQ(run.exit_code, 0) << c.command[0] << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.command[0];
    EXPECT_EQ(run.err, c.err) << c.command[0];
    EXPECT_EQ((*display_)->State().baud_rate, 9600) << c.command[0];
  }
  // A display at the operator's rate already, and one that answers nowhere.
  Start();
  const CliRun here = Run({"recover"});
  EXPECT_EQ(here.exit_code, 0) << here.err;
  EXPECT_EQ(here.out,
            "The display VT-C220A1 answers at 9600 baud; there is nothing to bring back\n");
  Faults silent;
  silent.silent = true;
  Start(silent);
  display_->ExpectUndecodedBytes();  // the look at 115200 reaches it as stray bytes
  const CliRun nowhere = Run({"recover"});
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_EQ(nowhere.err, "Not found Device : Time out !\n");
}

TEST_F(ProtocolCliTest, ModelPrintsTheDisplaysModel) {
  Start({}, "VT-G320A1");
  const CliRun run = Run({"model"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "VT-G320A1\n");
}

struct SettingRun {
  const char* name;
  std::vector<std::string> args;
  // The log name StateAfter waits for. Where a command sends several settings it is the last of
  // them, so the earlier ones are in the state by then.
  const char* command;
  // Checks what the display kept, not what the tool claims to have sent.
  std::function<bool(const DisplayState&)> kept;
};

void PrintTo(const SettingRun& c, std::ostream* os) { *os << c.name; }

// The settings table's row of a command of the tool; nullptr for none.
const FramedSettingRow* RowOfCommand(const std::string& command) {
  for (const FramedSettingRow& row : kFramedSettings) {
    if (!row.cli_command.empty() && row.cli_command == command) return &row;
  }
  return nullptr;
}

// The command lines of the settings table's commands, written out by hand with what the display
// keeps of each.
const std::vector<SettingRun>& SettingRuns() {
  static const std::vector<SettingRun> runs = {
      {"CommandModeAutoIsRow14",
       {"set-command-mode", "auto"},
       "SetCommandMode",
       [](const DisplayState& s) { return s.command_mode == 14; }},
      {"CommandModeByName",
       {"set-command-mode", "EPSON Esc/POS"},
       "SetCommandMode",
       [](const DisplayState& s) { return s.command_mode == 1; }},
      {"Baud115200IsCode4",
       {"set-baud", "115200"},
       "SetDisplayBaudRate",
       [](const DisplayState& s) { return s.baud_code == 4; }},
      {"WelcomeBothScroll",
       {"set-welcome", "HELLO", "WORLD"},
       "SetWelcomeScroll",
       [](const DisplayState& s) {
         return s.welcome_line1 == "HELLO" + std::string(15, ' ') &&
                s.welcome_line2 == "WORLD" + std::string(55, ' ') && s.welcome_scroll == 0x04;
       }},
      {"WelcomeCodePageAndFixedLines",
       {"set-welcome", "--codepage", "CP437", "--no-scroll1", "--no-scroll2", "H\xC3\xA9llo", ""},
       "SetWelcomeScroll",
       [](const DisplayState& s) {
         return s.welcome_line1 == "H\x82llo" + std::string(15, ' ') &&
                s.welcome_line2 == std::string(60, ' ') && s.welcome_scroll == 0x07;
       }},
      {"Brightness",
       {"set-brightness", "3"},
       "SetBrightness",
       [](const DisplayState& s) { return s.brightness == 3; }},
      {"FormatConfirmed",
       {"format", "--yes"},
       "FormatFlash",
       [](const DisplayState& s) { return s.formats == 1; }},
  };
  return runs;
}

// Every command of the settings table has its command line here.
TEST(ProtocolCliTableTest, EveryCommandOfTheSettingsTableHasARunHere) {
  for (const FramedSettingRow& row : kFramedSettings) {
    if (row.cli_command.empty()) continue;
    const bool written =
        std::any_of(SettingRuns().begin(), SettingRuns().end(),
                    [&row](const SettingRun& run) { return run.args.front() == row.cli_command; });
    EXPECT_TRUE(written) << row.cli_command << " has no command line written out here";
  }
}

class ProtocolCliSettingTest : public ProtocolCliTest,
                               public ::testing::WithParamInterface<SettingRun> {};

// The handshake first where the table's row asks for it, and none where it does not.
TEST_P(ProtocolCliSettingTest, RunsTheHandshakeThenSendsTheSetting) {
  const SettingRun& c = GetParam();
  const FramedSettingRow* row = RowOfCommand(c.args.front());
  ASSERT_NE(row, nullptr) << c.args.front() << " is no command of the settings table";
  Start();
  const CliRun run = Run(c.args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const DisplayState state = StateAfter(c.command);
  EXPECT_EQ(state.handshakes, row->handshake_first ? 1 : 0);
  ASSERT_FALSE(state.log.empty());
  EXPECT_EQ(state.log.front().command,
            row->handshake_first ? "DeviceHandshake" : row->commands.front().name);
  EXPECT_TRUE(c.kept(state));
}

INSTANTIATE_TEST_SUITE_P(Settings, ProtocolCliSettingTest, ::testing::ValuesIn(SettingRuns()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolCliTest, WelcomeNamesTheCharactersItsCodePageLacks) {
  Start();
  // No code page is given, so the tool uses CP437, which has neither of these two characters.
  const CliRun run = Run({"set-welcome", "HI \xE4\xBD\xA0", "\xE2\x82\xAC"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Characters from both lines share one warning, and the run still counts as a success.
  EXPECT_EQ(run.err,
            "vistrel-cli: warning: not in CP437, sent as replacements: \xE4\xBD\xA0 "
            "\xE2\x82\xAC\n");
  const DisplayState state = StateAfter("SetWelcomeScroll");
  EXPECT_EQ(state.welcome_line1, "HI ?" + std::string(16, ' '));
  EXPECT_EQ(state.welcome_line2, "?" + std::string(59, ' '));
}

// --trace FILE: the welcome Setting's exchanges with the handshake, and never a key of the
// settings.
TEST_F(ProtocolCliTest, TraceFileHoldsTheWelcomeSettingButNoKey) {
  Start();
  const std::string path = ::testing::TempDir() + "/vistrel-cli-trace.txt";
  const CliRun run = Run({"--trace", path, "set-welcome", "HELLO", "WORLD"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream file(path, std::ios::binary);
  const std::string trace((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* part : {" --> 02 07 13 ", " <-- ", " --> 02 07 16 06 48 45 4C 4C 4F 20",
                           "|....WORLD ", " --> 02 07 16 09 04", "  #  ----> 020713"}) {
    EXPECT_NE(trace.find(part), std::string::npos) << part << "\n" << trace;
  }
  vistrel::ReloadConfig();
  const vistrel::VistrelConfig& config = vistrel::Config();
  for (const std::string_view secret :
       {config.key_a.view(), config.key_b.view(), config.iv.view()}) {
    EXPECT_EQ(trace.find(secret), std::string::npos);
    EXPECT_EQ(trace.find(BytesToHex(ByteString(secret))), std::string::npos);
  }
  std::remove(path.c_str());
}

TEST_F(ProtocolCliTest, ATraceFileThatCannotBeMadeStopsTheCommand) {
  Start();
  const CliRun run = Run({"--trace", "/nonexistent-folder/trace.txt", "set-welcome", "A", "B"});
  EXPECT_EQ(run.exit_code, 1);
  // rfind with position 0 matches only at the very start, so this is a prefix test that leaves the
  // system's reason after the path open.
  EXPECT_EQ(
      run.err.rfind("vistrel-cli: cannot write the trace file /nonexistent-folder/trace.txt", 0),
      0u)
      << run.err;
  // The trace file is opened before anything goes to the display, so a command that cannot be
  // traced has no effect on it.
  EXPECT_EQ((*display_)->State().handshakes, 0);
}

// A trace file is never written through a link (another user's, in /tmp, could lead it to any
// file the user may write): the command stops before it starts.
TEST_F(ProtocolCliTest, ATraceFileNameThatIsALinkIsRefused) {
  Start();
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/vistrel-cli-trace-link-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string target = std::string(folder) + "/kept.txt";
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // tool runs.
  std::ofstream(target) << "kept";
  const std::string link = std::string(folder) + "/trace.txt";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const CliRun run = Run({"--trace", link, "set-welcome", "A", "B"});
  EXPECT_EQ(run.exit_code, 1);
  // This is the system's text for ELOOP, the error of an open that refuses to follow a link in the
  // last part of the path.
  EXPECT_EQ(run.err, "vistrel-cli: cannot write the trace file " + link +
                         ": Too many levels of symbolic links\n");
  std::ifstream kept(target);
  // Also catches a file that was merely opened for writing and emptied, with nothing written to
  // it.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            "kept");
  EXPECT_EQ((*display_)->State().handshakes, 0);
  std::filesystem::remove_all(folder);
}

// A trace that could not be written whole is no success, though the command's own work was done.
TEST_F(ProtocolCliTest, ATraceFileOnAFullDiskFailsTheRun) {
  Start();
  // /dev/full opens like any file and fails each write for lack of space, so the error comes up
  // only once the trace is being written.
  const CliRun run = Run({"--trace", "/dev/full", "set-welcome", "A", "B"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "vistrel-cli: cannot write the trace file /dev/full: No space left on device\n");
  // The setting did reach the display; the exit code 1 is about the trace alone.
  EXPECT_EQ(StateAfter("SetWelcomeScroll").welcome_line1, "A" + std::string(19, ' '));
}

// The window's handshake failure text as a terminal shows it: line breaks for its carriage
// returns, and no "Click OK to continue." line.
std::string TerminalHandshakeText(const std::string& reason) {
  // The spaces before some of the line breaks belong to the expected text; trimming them would
  // break the comparisons.
  return reason +
         "\n\nCustomer monitor handshake failed. There may be the following reasons:\n"
         "1. The customer display model is not supported\n"
         "2. Wrong connection of serial port cable \n"
         "3. RX pin is not connected to the serial port \n"
         "4. Communication baud rate does not match \n";
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
  // in "aaa". Callers use it to show that a message is printed once and not repeated.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A display that fails the check, each way it can: the setting still goes out (the window's
// carry-on rule), but the command is no success: exit 3, the reason once on standard error.
struct UnverifiedCase {
  const char* name;
  Faults faults;
  // Not empty also means that the tool talks at a rate the display does not use; the test takes
  // its other branch by that.
  std::vector<std::string> extra;  // before the command
  // The first line of the failure text, ahead of the list of possible causes.
  const char* reason;
};

void PrintTo(const UnverifiedCase& c, std::ostream* os) { *os << c.name; }

class ProtocolCliUnverifiedTest : public ProtocolCliTest,
                                  public ::testing::WithParamInterface<UnverifiedCase> {};

TEST_P(ProtocolCliUnverifiedTest, TheSettingGoesOutAndTheCommandExitsThree) {
  Start(GetParam().faults);
  // The tool's rate is wrong, or the display's silence makes the tool look at 115200 baud.
  if (!GetParam().extra.empty() || GetParam().faults.silent) display_->ExpectUndecodedBytes();
  std::vector<std::string> args = GetParam().extra;
  args.insert(args.end(), {"set-brightness", "3"});
  const CliRun run = Run(args);
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Occurrences(run.err, "Customer monitor handshake failed."), 1u) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr(TerminalHandshakeText(GetParam().reason)));
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("Click OK")));
  EXPECT_THAT(run.err, ::testing::HasSubstr("was not verified"));
  if (GetParam().extra.empty()) {
    EXPECT_EQ(StateAfter("SetBrightness").brightness, 3);
  } else {  // sent at the tool's rate, it reaches the display as garbage
    EXPECT_EQ(StateAfter("line garbage").log.back().command, "line garbage");
  }
}

Faults WrongKey() {
  Faults faults;
  faults.wrong_key = true;
  return faults;
}
Faults Silent() {
  Faults faults;
  faults.silent = true;
  return faults;
}
Faults Babbling() {
  Faults faults;
  // The length is given because the third byte is zero: built from the bare literal, the string
  // would end after two bytes.
  faults.babble = ByteString("\x55\xAA\x00\x13", 4);
  return faults;
}

// The reason tells silence from a wrong answer. With nothing usable coming back, whether the
// display is mute or at another rate, the check times out; a wrong key or stray bytes do bring
// something in, and the check fails on what it says.
INSTANTIATE_TEST_SUITE_P(
    Faults, ProtocolCliUnverifiedTest,
    ::testing::Values(UnverifiedCase{"WrongKey", WrongKey(), {}, "Check failed !"},
                      UnverifiedCase{"Silence", Silent(), {}, "Check failed : Time out !"},
                      UnverifiedCase{"BabblingLine", Babbling(), {}, "Check failed !"},
                      UnverifiedCase{
                          "WrongBaudRate", {}, {"--baud", "19200"}, "Check failed : Time out !"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every command that sets something after the handshake ends the same way.
class ProtocolCliUnverifiedCommandTest
    : public ProtocolCliTest,
      public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ProtocolCliUnverifiedCommandTest, ExitsThreeAfterAWrongKey) {
  Start(WrongKey());
  std::vector<std::string> args = GetParam();
  // The process number keeps test processes that run side by side from sharing one file.
  const std::string file = "/tmp/vistrel-unverified-" + std::to_string(getpid()) + ".ini";
  if (args.front() == "apply") {
    // Written and closed within this statement, so the tool finds the whole file.
    std::ofstream(file) << "{\"Comm_No\":1}";
    // The parameter list holds "apply" alone, because the file name is not known until the test
    // runs.
    args.push_back(file);
  }
  const CliRun run = Run(args);
  // Runs for the other commands too, where there is no such file and the call changes nothing.
  std::remove(file.c_str());
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, "");  // no "Done!"
  EXPECT_EQ(Occurrences(run.err, "Customer monitor handshake failed."), 1u) << run.err;
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("Click OK")));
}

INSTANTIATE_TEST_SUITE_P(Commands, ProtocolCliUnverifiedCommandTest,
                         ::testing::Values(std::vector<std::string>{"set-command-mode", "AUTO"},
                                           std::vector<std::string>{"set-baud", "9600"},
                                           std::vector<std::string>{"set-welcome", "A", "B"},
                                           std::vector<std::string>{"set-brightness", "1"},
                                           std::vector<std::string>{"apply"}),
                         [](const auto& info) { return CaseName(info.param.front()); });

TEST_F(ProtocolCliTest, SettingOnAMissingPortFailsWithTheOpenText) {
  // Goes through RunCli directly: there is no display, and Run would need one for its port name.
  const CliRun run = RunCli({"--port", "/nonexistent/vistrel-port", "set-command-mode", "AUTO"});
  // 1 and not 3, since the port never opened and the setting could not be sent at all.
  EXPECT_EQ(run.exit_code, 1);
  // The handshake's failure first, then the command's own.
  EXPECT_EQ(run.err,
            TerminalHandshakeText(" Error opening serial port!") + " Error opening serial port!\n");
}

// One command through the rows of the exit-code table.
TEST_F(ProtocolCliTest, TheExitCodeTableRowByRow) {
  Start();
  EXPECT_EQ(Run({"set-brightness", "2"}).exit_code, 0);
  EXPECT_EQ(RunCli({"--port", "/nonexistent/vistrel-port", "brightness", "2"}).exit_code, 1);
  // The value is refused as wrong usage, although the display is there and would pass the
  // handshake.
  EXPECT_EQ(Run({"set-brightness", "9"}).exit_code, 2);
  (*display_)->SetFaults(WrongKey());
  // Comes last because the fault stays on the display and would spoil the row that expects 0.
  EXPECT_EQ(Run({"set-brightness", "2"}).exit_code, 3);
}

TEST_F(ProtocolCliTest, ModelAsJson) {
  Start({}, "VT-G320A1");
  const CliRun run = Run({"model", "--json"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Compared after parsing, so spacing does not matter, but a second member beside the model would
  // fail.
  EXPECT_EQ(nlohmann::json::parse(run.out), (nlohmann::json{{"model", "VT-G320A1"}}));
}

TEST_F(ProtocolCliTest, FormatNeedsConfirmation) {
  Start();
  const CliRun refused = Run({"format"});
  // Without --yes this is a usage error. The single format counted below shows that the refused
  // run erased nothing.
  EXPECT_EQ(refused.exit_code, 2);
  const CliRun done = Run({"format", "--yes"});
  EXPECT_EQ(done.exit_code, 0) << done.err;
  const DisplayState state = StateAfter("FormatFlash");
  EXPECT_EQ(state.formats, 1);
  // Formatting goes out without a handshake, unlike the setting commands.
  EXPECT_EQ(state.handshakes, 0);
}

// Each usage error says which it is: a bad value names its command and the value's name, so a
// command line written for a command the tool lacks fails here (the tool would call the command
// unknown).
TEST_F(ProtocolCliTest, UsageErrorsExitTwo) {
  struct UsageCase {
    std::vector<std::string> args;
    std::string says;  // the start of standard error
  };
  for (const UsageCase& c : std::vector<UsageCase>{
           {{"set-command-mode", "NOPE"},
            "vistrel-cli set-command-mode: NAME: unknown command mode NOPE (one of LD220, "},
           {{"set-baud", "12345"},
            "vistrel-cli set-baud: RATE: unknown baud rate 12345 (one of 9600, "},
           {{"set-welcome", "only one line"}, "vistrel-cli set-welcome: LINE2 is required\n"},
           {{"set-welcome", std::string(21, 'x'), "two"},
            "vistrel-cli set-welcome: LINE1: the line holds 21 characters, at most 20 fit"},
           {{"set-welcome", "--codepage", "CP999", "a", "b"},
            "vistrel-cli set-welcome: --codepage: unknown code page CP999 (one of CP437, "},
           {{"set-brightness", "5"},
            "vistrel-cli set-brightness: LEVEL: 5 is not a whole number from 1 to 4"},
           {{"format"},
            "vistrel-cli format: this erases the display's flash; confirm with --yes\n"},
           {{"model", "extra"},
            "vistrel-cli model: The following argument was not expected: extra"},
           {{"set-nothing", "3"}, "vistrel-cli: unknown command set-nothing\n"}}) {
    SCOPED_TRACE(c.args[0]);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: vistrel-cli"), std::string::npos) << run.err;
  }
}

// A value out of its range is the command's own usage error, for every command of the settings
// table that takes a value.
TEST_F(ProtocolCliTest, EverySettingCommandRefusesAValueOutOfItsRangeAsItsOwn) {
  for (const FramedSettingRow& row : kFramedSettings) {
    if (row.cli_command.empty()) continue;
    std::vector<std::string> args{std::string(row.cli_command)};
    switch (row.operand) {
      case SettingOperand::kConfirmation:
        break;
      case SettingOperand::kCommandModeName:
      case SettingOperand::kBaudRateName:
        args.emplace_back("NO-SUCH-ROW");
        break;
      case SettingOperand::kLevel:
        args.push_back(std::to_string(row.maximum + 1));
        break;
      case SettingOperand::kWelcomeLines:
        args.insert(args.end(), {std::string(kLine1Width + 1, 'x'), "two"});
        break;
    }
    SCOPED_TRACE(args[0]);
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err.rfind("vistrel-cli " + args[0] + ": ", 0), 0u) << run.err;
  }
}

// A welcome line holds what the window's record check takes: a control character is refused
// before anything goes out, named escaped.
TEST_F(ProtocolCliTest, AWelcomeLineWithAControlCharacterIsAUsageError) {
  Start();
  const CliRun run = Run({"set-welcome", "\x1b[2JHI", "two"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("character 1 is \\u001b, a control character"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_EQ((*display_)->State().handshakes, 0);
}

}  // namespace
}  // namespace vistrel::test
