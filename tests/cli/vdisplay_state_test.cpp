// What the virtual display keeps and acts on, driven by the built command-line tool over its pty:
// a baud rate setting that takes effect at Restart Display, the welcome message shown (and
// scrolled) after a restart, a picture download recorded in the flash rows with its CRC, and a
// state file that carries all of it over a restart of the display; a state file that cannot be
// read stops the display from starting.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FramedProtocol.h"
#include "StateFile.h"
#include "VirtualDisplayFixture.h"
#include "catalogue/FlashCatalogue.h"
#include "cli/CliRunner.h"
#include "protocol/CRC16.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using clitest::CliRun;
using clitest::RunCli;
using std::chrono::milliseconds;
using ::testing::HasSubstr;
using vdisplay::DisplayState;
using vdisplay::FlashRow;
using vdisplay::VirtualDisplayOptions;

constexpr milliseconds kWait{5000};
const std::string kDisplayProgram =
    std::string(VISTREL_BINARY_DIR) + "/tools/vdisplay/vistrel-vdisplay";

class DisplayStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vistrel-vdisplay-state-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    state_file_ = (folder_ / "state.json").string();
  }
  void TearDown() override {
    display_.reset();
    fs::remove_all(folder_);
  }

  void Start(const std::string& state_file = "") {
    VirtualDisplayOptions options;
    options.state_file = state_file;
    if (display_) options.name = (**display_).Name();  // the same display, started again
    display_.reset();
    display_ = std::make_unique<testing::TestDisplay>(options);
    ASSERT_TRUE(display_->started()) << display_->error();
  }
  vdisplay::VirtualDisplay& Display() { return **display_; }

  // The tool at the given line rate, as a technician runs it.
  CliRun Cli(int baud, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", Display().Name(), "--baud", std::to_string(baud)});
    return RunCli(args);
  }
  bool WaitFor(const std::function<bool(const DisplayState&)>& predicate) {
    return Display().WaitFor(predicate, kWait);
  }
  // 3000 bytes: eleven whole blocks and a short one.
  ByteString WritePicture() {
    ByteString content;
    for (int i = 0; i < 3000; ++i) content += static_cast<char>((i * 31 + i / 256) & 0xFF);
    std::ofstream(Picture(), std::ios::binary) << content;
    return content;
  }
  std::string Picture() const { return (folder_ / "picture.jpg").string(); }

  fs::path folder_;
  std::string state_file_;
  std::unique_ptr<testing::TestDisplay> display_;
};

// A technician sets 19200 on a display at 9600: it goes on at 9600 until Restart Display, comes
// back at 19200, and the tool's next command at 9600 meets a display that does not hear it.
TEST_F(DisplayStateTest, ABaudRateSettingTakesEffectAtRestartDisplay) {
  Start();
  const CliRun set = Cli(9600, {"set-baud", "19200"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_TRUE(WaitFor([](const DisplayState& s) { return s.power_on_baud_rate == 19200; }));
  const CliRun before = Cli(9600, {"handshake"});
  EXPECT_EQ(before.exit_code, 0) << "the rate waits for the restart: " << before.err;

  ASSERT_EQ(Cli(9600, {"restart"}).exit_code, 0);
  ASSERT_TRUE(WaitFor([](const DisplayState& s) { return s.restarts == 1; }));
  EXPECT_EQ(Display().State().baud_rate, 19200);
  const CliRun after = Cli(19200, {"handshake"});
  EXPECT_EQ(after.exit_code, 0) << after.err;

  display_->ExpectUndecodedBytes();  // the old rate's bytes are garbage to the display
  const CliRun old_rate = Cli(9600, {"handshake"});
  EXPECT_NE(old_rate.exit_code, 0);
  EXPECT_THAT(old_rate.err, HasSubstr("Time out"));
  EXPECT_EQ(Display().State().log.back().kind, vdisplay::LogKind::kLineGarbage);
}

// After Restart Display the welcome message is on the screen; line 2, longer than the row and
// with its scroll flag, moves on one column at a time until a command writes to the screen.
TEST_F(DisplayStateTest, RestartDisplayShowsTheWelcomeMessageAndScrollsLine2) {
  Start();
  const std::string line2 = "THANK YOU FOR SHOPPING WITH US";  // 30 characters
  const CliRun set = Cli(9600, {"set-welcome", "WELCOME", line2});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  ASSERT_TRUE(WaitFor([](const DisplayState& s) { return s.welcome_scroll.has_value(); }));
  EXPECT_EQ(Display().State().screen[0], std::string(20, ' ')) << "shown only after a restart";

  ASSERT_EQ(Cli(9600, {"restart"}).exit_code, 0);
  ASSERT_TRUE(WaitFor([](const DisplayState& s) { return s.restarts == 1; }));
  const DisplayState shown = Display().State();
  EXPECT_EQ(shown.screen[0], "WELCOME" + std::string(13, ' '));
  EXPECT_TRUE(shown.welcome_shown);
  // Whatever step it has reached, row 2 is a window onto line 2 going round.
  const std::string round = line2 + std::string(vdisplay::kWelcomeScrollGap, ' ');
  const auto window = [&round](int step) {
    std::string row;
    for (int c = 0; c < 20; ++c) row += round[static_cast<size_t>(step + c) % round.size()];
    return row;
  };
  EXPECT_EQ(shown.screen[1], window(shown.welcome_scroll_step));
  const int step = shown.welcome_scroll_step;
  ASSERT_TRUE(WaitFor([step](const DisplayState& s) { return s.welcome_scroll_step > step; }));
  const DisplayState moved = Display().State();
  EXPECT_EQ(moved.screen[1], window(moved.welcome_scroll_step));
  EXPECT_EQ(moved.screen[0], "WELCOME" + std::string(13, ' ')) << "line 1 fits: it stays";

  ASSERT_EQ(Cli(9600, {"clear"}).exit_code, 0);
  ASSERT_TRUE(WaitFor([](const DisplayState& s) { return !s.welcome_shown; }));
  EXPECT_EQ(Display().State().screen[1], std::string(20, ' '));
}

// The settings and a picture's flash row go into the state file; the display started again with
// it comes back at the kept rate with the welcome message, and --print-state shows what it keeps.
TEST_F(DisplayStateTest, AStateFileKeepsTheSettingsAndTheFlashRowsOverARestart) {
  Start(state_file_);
  const ByteString picture = WritePicture();
  ASSERT_EQ(Cli(9600, {"set-welcome", "--no-scroll2", "HELLO", "SEE YOU"}).exit_code, 0);
  ASSERT_EQ(Cli(9600, {"brightness", "2"}).exit_code, 0);
  const CliRun download = Cli(9600, {"download", "Picture_1", Picture()});
  ASSERT_EQ(download.exit_code, 0) << download.err;
  ASSERT_EQ(Cli(9600, {"set-baud", "19200"}).exit_code, 0);
  ASSERT_TRUE(WaitFor([](const DisplayState& s) { return s.power_on_baud_rate == 19200; }));

  const uint32_t address = static_cast<uint32_t>(HexToInt(FlashAddressDigits(FlashFileAt(80))));
  const FlashRow expected{static_cast<uint32_t>(picture.size()), Crc16Of(picture)};
  const DisplayState before = Display().State();
  ASSERT_EQ(before.flash_rows.count(address), 1u) << "Picture_1's row is recorded";
  EXPECT_EQ(before.flash_rows.at(address), expected);
  for (const auto& [key, row] : before.flash_rows) {
    EXPECT_EQ(row, (FlashRow{static_cast<uint32_t>(before.flash.at(key).size()),
                             Crc16Of(before.flash.at(key))}))
        << "row " << key << " is what the display stored";
  }

  Start(state_file_);  // the program ends and starts again on the same file: a power-on
  const DisplayState after = Display().State();
  EXPECT_EQ(after.baud_rate, 19200);
  EXPECT_EQ(after.flash_rows, before.flash_rows);
  EXPECT_TRUE(after.flash.empty()) << "the contents are not kept, only the rows";
  EXPECT_EQ(after.brightness, 2);
  EXPECT_EQ(after.welcome_line1, before.welcome_line1);
  EXPECT_EQ(after.welcome_line2, before.welcome_line2);
  EXPECT_EQ(after.welcome_scroll, before.welcome_scroll);
  EXPECT_EQ(after.screen[0], "HELLO" + std::string(15, ' '));
  EXPECT_EQ(after.screen[1], "SEE YOU" + std::string(13, ' '));
  const CliRun answers = Cli(19200, {"handshake"});
  EXPECT_EQ(answers.exit_code, 0) << answers.err;

  const CliRun printed = RunCli({"--print-state", state_file_}, "", "", kDisplayProgram);
  EXPECT_EQ(printed.exit_code, 0) << printed.err;
  EXPECT_THAT(printed.out, HasSubstr("rate: 19200 baud at power-on\n"));
  EXPECT_THAT(printed.out, HasSubstr("brightness: 2 (40%)\n"));
  EXPECT_THAT(printed.out, HasSubstr("welcome 2: \"SEE YOU\" (60 bytes, stays)\n"));
  EXPECT_THAT(printed.out, HasSubstr("flash: 005B7000 Picture_1, 3000 bytes, CRC " +
                                     IntToHexText(expected.crc, 4) + "\n"));
}

struct BadStateCase {
  const char* name;
  std::string text;
  const char* complaint;
};

void PrintTo(const BadStateCase& c, std::ostream* os) { *os << c.name; }

class BadStateFileTest : public ::testing::TestWithParam<BadStateCase> {};

// A state file the display cannot read keeps it from starting, with the file and the fault named;
// the program says so and exits 1, and --print-state says the same.
TEST_P(BadStateFileTest, StopsTheDisplayFromStarting) {
  const BadStateCase& c = GetParam();
  testing::PrivateRuntimeDir();
  char name[] = "/tmp/vistrel-vdisplay-bad-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string path = std::string(name) + "/state.json";
  std::ofstream(path) << c.text;

  VirtualDisplayOptions options;
  options.name = testing::UniqueDisplayName();
  options.state_file = path;
  vdisplay::VirtualDisplay display(options);
  std::string error;
  EXPECT_FALSE(display.Start(error));
  EXPECT_THAT(error, HasSubstr(path));
  EXPECT_THAT(error, HasSubstr(c.complaint));

  // Bounded: a program that took the file would run until it is stopped.
  const CliRun program = RunCli({"--name", testing::UniqueDisplayName(), "--state", path}, "",
                                "timeout 10", kDisplayProgram);
  EXPECT_EQ(program.exit_code, 1);
  EXPECT_THAT(program.err, HasSubstr(c.complaint));
  const CliRun printed = RunCli({"--print-state", path}, "", "timeout 10", kDisplayProgram);
  EXPECT_EQ(printed.exit_code, 1);
  EXPECT_THAT(printed.err, HasSubstr(c.complaint));
  EXPECT_EQ(ReadFileBytes(path), c.text) << "the file is left as it was";
  fs::remove_all(name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadStateFileTest,
    ::testing::Values(
        BadStateCase{"NotJson", "{\"baud_rate\": ", "not a JSON text"},
        BadStateCase{"OtherFile", "{\"Baud_Rate\": 0}", "not a virtual display's state"},
        BadStateCase{"RateNoLineRuns", "{\"vistrel_vdisplay_state\": 1, \"baud_rate\": 12345}",
                     "no line runs at 12345"},
        BadStateCase{"Brightness", "{\"vistrel_vdisplay_state\": 1, \"brightness\": 7}",
                     "\"brightness\": not a whole number from 1 to 4"},
        BadStateCase{"WelcomeNotHex", "{\"vistrel_vdisplay_state\": 1, \"welcome_line1\": \"HI\"}",
                     "\"welcome_line1\": not the bytes as hex digits"},
        BadStateCase{"FlashAddress",
                     "{\"vistrel_vdisplay_state\": 1, \"flash\": [{\"address\": \"5B7000\", "
                     "\"length\": 1, \"crc\": \"0000\"}]}",
                     "neither eight hex digits nor \"firmware\""},
        BadStateCase{"UnknownMember", "{\"vistrel_vdisplay_state\": 1, \"baudrate\": 9600}",
                     "unknown member \"baudrate\""},
        // A wrong value nested 200000 levels deep, which the message about it would have had
        // to write out whole.
        BadStateCase{"NestedTooDeep",
                     "{\"vistrel_vdisplay_state\": 1, \"flash\": [{\"address\": " +
                         std::string(200000, '[') + std::string(200000, ']') +
                         ", \"length\": 1, \"crc\": \"0000\"}]}",
                     "not a virtual display's state (nested more than 32 levels deep)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
