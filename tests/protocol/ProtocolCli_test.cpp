// The command-line tool's framed commands as a user runs them: the built program against a
// virtual display in this test process, its exit codes and messages, and what the display keeps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"
#include "protocol/HandshakeMessage.h"

namespace vistrel::test {
namespace {

using clitest::CliRun;
using clitest::RunCli;
using vdisplay::DisplayState;
using vdisplay::Faults;
using vdisplay::VirtualDisplayOptions;

class ProtocolCliTest : public ::testing::Test {
 protected:
  void Start(Faults faults = {}, std::string model = "") {
    VirtualDisplayOptions options;
    options.faults = std::move(faults);
    options.model = std::move(model);
    display_ = std::make_unique<vistrel::testing::TestDisplay>(options);
    ASSERT_TRUE(display_->started()) << display_->error();
  }

  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", (*display_)->Name()});
    return RunCli(args);
  }

  // The display's state once the command has come (the decimal ones end on a quiet line).
  DisplayState StateAfter(const std::string& command) {
    (*display_)->WaitFor(
        [&](const DisplayState& s) {
          for (const auto& entry : s.log) {
            if (entry.command == command) return true;
          }
          return false;
        },
        std::chrono::seconds(3));
    return (*display_)->State();
  }

  std::unique_ptr<vistrel::testing::TestDisplay> display_;
};

TEST_F(ProtocolCliTest, HandshakeExitsZeroOnSuccessAndOneOnAWrongKey) {
  Start();
  const CliRun ok = Run({"handshake"});
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ((*display_)->State().handshakes, 1);

  Faults faults;
  faults.wrong_key = true;
  (*display_)->SetFaults(faults);
  const CliRun failed = Run({"handshake"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "Check failed !\n");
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
  const char* command;
  std::function<bool(const DisplayState&)> kept;
};

class ProtocolCliSettingTest : public ProtocolCliTest,
                               public ::testing::WithParamInterface<SettingRun> {};

TEST_P(ProtocolCliSettingTest, RunsTheHandshakeThenSendsTheSetting) {
  const SettingRun& c = GetParam();
  Start();
  const CliRun run = Run(c.args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const DisplayState state = StateAfter(c.command);
  EXPECT_EQ(state.handshakes, 1);
  ASSERT_FALSE(state.log.empty());
  EXPECT_EQ(state.log.front().command, "DeviceHandshake");
  EXPECT_TRUE(c.kept(state));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProtocolCliSettingTest,
    ::testing::Values(SettingRun{"CommandModeAutoIsRow14",
                                 {"set-command-mode", "auto"},
                                 "SetCommandMode",
                                 [](const DisplayState& s) { return s.command_mode == 14; }},
                      SettingRun{"CommandModeByName",
                                 {"set-command-mode", "EPSON Esc/POS"},
                                 "SetCommandMode",
                                 [](const DisplayState& s) { return s.command_mode == 1; }},
                      SettingRun{"Baud115200IsCode4",
                                 {"set-baud", "115200"},
                                 "SetDisplayBaudRate",
                                 [](const DisplayState& s) { return s.baud_code == 4; }},
                      SettingRun{"WelcomeBothScroll",
                                 {"set-welcome", "HELLO", "WORLD"},
                                 "SetWelcomeScroll",
                                 [](const DisplayState& s) {
                                   return s.welcome_line1 == "HELLO" + std::string(15, ' ') &&
                                          s.welcome_line2 == "WORLD" + std::string(55, ' ') &&
                                          s.welcome_scroll == 0x04;
                                 }},
                      SettingRun{"WelcomeCodePageAndFixedLines",
                                 {"set-welcome", "--codepage", "CP437", "--no-scroll1",
                                  "--no-scroll2", "H\xC3\xA9llo", ""},
                                 "SetWelcomeScroll",
                                 [](const DisplayState& s) {
                                   return s.welcome_line1 == "H\x82llo" + std::string(15, ' ') &&
                                          s.welcome_line2 == std::string(60, ' ') &&
                                          s.welcome_scroll == 0x07;
                                 }},
                      SettingRun{"Brightness",
                                 {"set-brightness", "3"},
                                 "SetBrightness",
                                 [](const DisplayState& s) { return s.brightness == 3; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolCliTest, SettingGoesOnWhenTheHandshakeFails) {
  Faults faults;
  faults.silent = true;
  Start(faults);
  const CliRun run = Run({"set-baud", "19200"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("Check failed : Time out !"), std::string::npos) << run.err;
  EXPECT_EQ(StateAfter("SetDisplayBaudRate").baud_code, 1);
}

TEST_F(ProtocolCliTest, SettingOnAMissingPortFailsWithTheOpenText) {
  const CliRun run = RunCli({"--port", "/nonexistent/vistrel-port", "set-command-mode", "AUTO"});
  EXPECT_EQ(run.exit_code, 1);
  // The handshake's failure first, then the command's own.
  std::string handshake_text = WideToUtf8(HandshakeFailureMessage(u" Error opening serial port!"));
  std::replace(handshake_text.begin(), handshake_text.end(), '\r', '\n');
  EXPECT_EQ(run.err, handshake_text + "\n Error opening serial port!\n");
}

TEST_F(ProtocolCliTest, FormatNeedsConfirmation) {
  Start();
  const CliRun refused = Run({"format"});
  EXPECT_EQ(refused.exit_code, 2);
  const CliRun done = Run({"format", "--yes"});
  EXPECT_EQ(done.exit_code, 0) << done.err;
  const DisplayState state = StateAfter("FormatFlash");
  EXPECT_EQ(state.formats, 1);
  EXPECT_EQ(state.handshakes, 0);
}

TEST_F(ProtocolCliTest, UsageErrorsExitTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set-command-mode", "NOPE"},
                                               {"set-baud", "12345"},
                                               {"set-welcome", "only one line"},
                                               {"set-welcome", std::string(21, 'x'), "two"},
                                               {"set-welcome", "--codepage", "CP999", "a", "b"},
                                               {"set-brightness", "5"},
                                               {"model", "extra"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("usage: vistrel-cli"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vistrel::test
