// The command-line tool's settings commands as a user runs them: the built program, its exit
// codes and output, the files it writes, and the bytes a virtual display receives from apply.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ByteLiterals.h"
#include "VirtualDisplayFixture.h"
#include "catalogue/DisplaySettings.h"
#include "cli/CliRunner.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

using clitest::CliRun;
using clitest::RunCli;

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Gives a test a fresh directory under /tmp and removes it with its contents when the object goes
// out of scope, so nothing written by one test is seen by the next. The tests put an input file
// here, hand its path to the built program through RunCli, and then check the exit code, the two
// output streams and the files left behind. Keep the object alive until the last check that reads
// a file.
class SettingsFolder {
 public:
  SettingsFolder() {
    // mkdtemp writes the generated suffix over the six X's in place, so this must be a writable
    // array and not a pointer to a literal.
    char name[] = "/tmp/vistrel-cli-settings-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~SettingsFolder() {
    // The error_code overload reports a failed removal through its argument. The throwing overload
    // would end the whole test process if it threw here, since destructors are noexcept.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // content is therefore in the file before the path is returned and the program is started on
    // it.
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }

 private:
  fs::path path_;
};

// What Save Setting writes after Default Setting: the scroll byte's bit 3 set, line 2 padded.
const char kSavedDefaultFile[] =
    "{\r\n"
    "    \"temp1\": 0,\r\n"
    "    \"Baud_Rate\": 0,\r\n"
    "    \"temp2\": 4,\r\n"
    "    \"Char_No\": 0,\r\n"
    "    \"Expand_Char_No\": 0,\r\n"
    "    \"Comm_No\": 255,\r\n"
    "    \"wel_mess1\": \"*** LCM DISPLAY *** \",\r\n"
    "    \"wel_mess2\": \"**HAVE A NICE DAY AND THANK YOU**                           \",\r\n"
    "    \"back_light\": 5\r\n"
    "}";

TEST(CliSettingsTest, DefaultPrintsTheBuiltInText) {
  const CliRun run = RunCli({"settings", "default"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The expected text comes from DefaultSettingsJson() itself, so this checks that the command
  // prints it unchanged with one newline added. The default values themselves are pinned by
  // kDefaultFile in the write tests.
  EXPECT_EQ(run.out, WideToUtf8(DefaultSettingsJson()) + "\n");
}

// The defaults as Save Setting writes them after Default Setting; the message gives the full
// file name, as the window's does, also for a name typed without a folder.
TEST(CliSettingsTest, WriteFixesTheNameAndWritesTheDefaults) {
  SettingsFolder folder;
  const CliRun run = RunCli({"settings", "write", folder.File("shop.txt")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Save Settings File Success:" + folder.File("shop.ini") + "\n");
  EXPECT_EQ(ReadFileBytes(folder.File("shop.ini")), kSavedDefaultFile);
  EXPECT_FALSE(fs::exists(folder.File("shop.txt")));

  const CliRun relative = RunCli({"settings", "write", "config"}, "LANG=en_US.UTF-8",
                                 "cd " + clitest::Quote(folder.File("")) + " &&");
  EXPECT_EQ(relative.exit_code, 0) << relative.err;
  EXPECT_EQ(relative.out, "Save Settings File Success:" + folder.File("config.ini") + "\n");
}

TEST(CliSettingsTest, WriteFromAFileKeepsDefaultsForWhatItLacks) {
  SettingsFolder folder;
  const std::string from = folder.Write("in.json", "{\"Comm_No\":1,\"wel_mess1\":\"Caf\xE9\"}");
  const CliRun run = RunCli({"settings", "write", folder.File("out.ini"), "--from", from});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string expected = kSavedDefaultFile;
  expected.replace(expected.find("\"Comm_No\": 255"), 14, "\"Comm_No\": 1");
  expected.replace(expected.find("*** LCM DISPLAY *** "), 20, "Caf\xE9" + std::string(16, ' '));
  EXPECT_EQ(ReadFileBytes(folder.File("out.ini")), expected);
}

TEST(CliSettingsTest, ShowPrintsEveryFieldOverTheDefaults) {
  SettingsFolder folder;
  const std::string file = folder.Write("s.ini", "{\"Comm_No\":1,\"back_light\":6}");
  const CliRun run = RunCli({"settings", "show", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Comm_No: 1\n"));
  EXPECT_THAT(run.out, HasSubstr("back_light: 6\nback_light_set: 1\n"));
  // This field and lun_time have no key in the nine-member file form, yet show prints them with
  // their built-in values.
  EXPECT_THAT(run.out, HasSubstr("font_Foreground_color_565: 2047\n"));
  EXPECT_THAT(run.out, HasSubstr("wel_mess1: \"*** LCM DISPLAY *** \""));
  EXPECT_THAT(run.out, HasSubstr("lun_time: 1\n"));
}

// A file's control characters never reach the terminal as they are: an escape sequence that
// would set the window title or clear the screen, a bell, a C1 control through the display's code
// page, in the text the record carries (a welcome line with them is refused, see below). They are
// shown escaped, the bytes beside them in hex as before.
TEST(CliSettingsTest, ShowEscapesControlCharacters) {
  SettingsFolder folder;
  const std::string file =
      folder.Write("s.ini",
                   "{\"Expand_Char_No\":16,\"main_str\":\"\\u001b]0;owned\\u0007\\u001b[2J\\\"q\\\\"
                   "x\\u009dy\\u007f\"}");
  const CliRun run = RunCli({"settings", "show", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out,
              HasSubstr("main_str: \"\\u001b]0;owned\\u0007\\u001b[2J\\\"q\\\\x\\u009dy\\u007f\" "
                        "(21 bytes: 1B5D303B6F776E6564071B5B324A22715C789D797F)\n"));
  const CliRun json = RunCli({"settings", "show", "--json", file});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  for (const std::string& out : {run.out, json.out}) {
    for (const char* raw : {"\x1B", "\x07", "\x7F", "\xC2\x9D"}) {
      EXPECT_EQ(out.find(raw), std::string::npos) << "a raw control character was printed";
    }
  }
  const nlohmann::json record = nlohmann::json::parse(json.out);
  EXPECT_EQ(record.at("main_str").at("hex"), "1B5D303B6F776E6564071B5B324A22715C789D797F");
}

struct LoadFailure {
  // Used as the suffix of the generated test name, so it must be unique in the table and made of
  // characters GoogleTest accepts there, such as letters and digits.
  const char* name;
  const char* content;  // nullptr: no file at all
  // A part of the expected standard error, not the whole of it.
  const char* message;
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class CliSettingsLoadTest : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(CliSettingsLoadTest, ShowWriteAndApplyFailWithTheMessage) {
  SettingsFolder folder;
  // A null content gives a path that was never created, while "" creates a file of zero bytes. The
  // two cases reach the program differently even though they expect the same message.
  const std::string file = GetParam().content == nullptr
                               ? folder.File("missing.ini")
                               : folder.Write("bad.ini", GetParam().content);
  // These are the three commands that read a settings file. The port given to apply cannot exist,
  // because /dev/null is not a directory, yet the load message is still expected: the file's fault
  // must be reported whatever the port's state.
  const std::vector<std::vector<std::string>> commands = {
      {"settings", "show", file},
      {"settings", "write", folder.File("out.ini"), "--from", file},
      {"--port", "/dev/null/none", "apply", file}};
  for (const auto& args : commands) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 1) << args[1];
    EXPECT_THAT(run.err, HasSubstr(GetParam().message)) << args[1];
    EXPECT_EQ(run.out, "") << args[1];
  }
  // A failed load must not leave an empty or default output file behind from the write command.
  EXPECT_FALSE(fs::exists(folder.File("out.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, CliSettingsLoadTest,
    ::testing::Values(
        LoadFailure{"Missing", nullptr, "Load Settings Error!"},
        LoadFailure{"Empty", "", "Load Settings Error!"},
        LoadFailure{"OnlyBlanks", "  \r\n", "Parsing failed!"},
        LoadFailure{"ByteOrderMark", "\xEF\xBB\xBF{}", "Parsing failed!"},
        LoadFailure{"Truncated", "{\"Comm_No\":1", "Parsing failed!"},
        LoadFailure{"TopLevelArray", "[]", "not a JSON object"},
        LoadFailure{"StringForInteger", "{\"back_light\":\"5\"}", "Settings key \"back_light\""},
        // The record check of the window's Load Setting.
        LoadFailure{"EscapeInAWelcomeLine", "{\"wel_mess1\":\"\\u001b[2J\\u0007HELLO\"}",
                    "Load Settings Error!\nSettings key \"wel_mess1\": character 1 "
                    "is \\u001b, a control character"},
        LoadFailure{"ZeroInAWelcomeLine", "{\"wel_mess2\":\"AB\\u0000CD\"}",
                    "Settings key \"wel_mess2\": character 3 is \\u0000"},
        LoadFailure{"CodePageOfNoRow", "{\"Expand_Char_No\":251}",
                    "Settings key \"Expand_Char_No\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliSettingsTest, ShowAsJson) {
  SettingsFolder folder;
  const std::string file = folder.Write("s.ini", "{\"Comm_No\":1,\"wel_mess1\":\"Caf\xE9\"}");
  const CliRun run = RunCli({"settings", "show", "--json", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json record = nlohmann::json::parse(run.out);
  EXPECT_EQ(record.at("Comm_No"), 1);
  EXPECT_EQ(record.at("back_light"), 5);
  EXPECT_EQ(record.at("back_light_set"), 2);
  // CP437 (the default display code page) reads the byte E9 as the Greek capital theta.
  EXPECT_EQ(record.at("wel_mess1"), (nlohmann::json{{"text", "Caf\xCE\x98"}, {"hex", "436166E9"}}));
  // Adding a field to the JSON output or dropping one fails here, so this count has to change
  // along with the record.
  EXPECT_EQ(record.size(), 30u);  // every field of the record
}

// A settings file is well under 1 KiB: a larger one than 1 MiB is refused before it is read,
// however valid its text.
TEST(CliSettingsTest, AFileLargerThanOneMebibyteIsRefused) {
  SettingsFolder folder;
  // The blanks alone are 1,048,577 bytes, one more than 1 MiB. Blanks after the closing brace are
  // legal JSON, so size is the only ground for refusal.
  const std::string file =
      folder.Write("big.ini", "{\"Comm_No\":1}" + std::string((1u << 20) + 1, ' '));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"settings", "show", file},
           {"settings", "write", folder.File("out.ini"), "--from", file},
           {"--port", "/dev/vistrel-no-such-port", "apply", file}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 1) << args[1];
    EXPECT_THAT(run.err, HasSubstr("larger than 1 MiB")) << args[1];
    // A port that cannot be opened makes apply report a failed handshake, as
    // StopsAtTheFirstFailure shows. The word's absence means the size check came before the port
    // was tried.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("handshake"))) << args[1];
  }
}

// The name must say which file to write: an empty name or a folder is a usage error, and no
// hidden ".ini" file appears.
TEST(CliSettingsTest, WriteRefusesAnEmptyNameOrAFolder) {
  SettingsFolder folder;
  // With this folder in place, the name "shop" without a trailing slash refers to something that
  // exists and is not a file.
  fs::create_directory(folder.File("shop"));
  for (const std::string& name : {std::string(), folder.File("some") + "/", folder.File("shop"),
                                  folder.File("."), folder.File("..")}) {
    const CliRun run = RunCli({"settings", "write", name});
    // Exit code 2 stands for a command line that is not accepted, as against 1 for an accepted
    // command that fails.
    EXPECT_EQ(run.exit_code, 2) << name;
    EXPECT_THAT(run.err, HasSubstr("usage: vistrel-cli [--port NAME] [--baud RATE] settings write"))
        << name;
    EXPECT_EQ(run.out, "") << name;
  }
  // Adding the extension to a name with no last part would give exactly these paths.
  EXPECT_FALSE(fs::exists(folder.File(".ini")));
  EXPECT_FALSE(fs::exists(folder.File("shop/.ini")));
}

// Each usage error names the command that refused and what it missed.
TEST(CliSettingsTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string says;  // how standard error begins
  };
  for (const Case& c : std::vector<Case>{
           {{"settings"}, "vistrel-cli settings: A subcommand is required\n"},
           {{"settings", "show"}, "vistrel-cli settings show: FILE is required\n"},
           {{"settings", "load", "x"}, "vistrel-cli settings: A subcommand is required\n"},
           {{"settings", "write"}, "vistrel-cli settings write: FILE is required\n"},
           {{"settings", "write", "a", "--from"},
            "vistrel-cli settings write: --from: 1 required FILE2 missing\n"},
           {{"apply"}, "vistrel-cli apply: FILE is required\n"}}) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.says;
    EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
    EXPECT_THAT(run.err, HasSubstr("usage: vistrel-cli"));
  }
}

TEST(CliApplyTest, SendsTheSettingsInOrder) {
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  SettingsFolder folder;
  const std::string file = folder.Write(
      "apply.ini",
      "{\"Comm_No\":7,\"Baud_Rate\":1,\"temp2\":5,\"wel_mess1\":\"Hi\",\"wel_mess2\":\"There\","
      "\"back_light\":1,\"Char_No\":2,\"Expand_Char_No\":19}");
  const CliRun run = RunCli({"--port", display->Name(), "apply", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Done!\n");
  // The lines padded to the display's 20 and 60 characters, as the window's Setting sends them.
  const ByteString expected =
      Bytes({0x02, 'C', '7'}) + Bytes({0x02, 'B', '1'}) + Bytes({0x02, 0x07, 0x16, 0x06}) + "Hi" +
      std::string(18, ' ') + Bytes({0x00}) + Bytes({0x02, 0x07, 0x16, 0x07}) + "There" +
      std::string(55, ' ') + Bytes({0x00}) + Bytes({0x02, 0x07, 0x16, 0x09, 0x05}) +
      Bytes({0x1F, 0x58, 0x04}) + Bytes({0x02, 0x05, 0x02}) + Bytes({0x02, 0x06, 0x13});
  // After the handshake's request (02 07 13 and 32 enciphered bytes) come the settings.
  const ByteString received = display.WaitForBytes(35 + expected.size());
  ASSERT_GE(received.size(), expected.size());
  EXPECT_EQ(received.substr(0, 3), Bytes({0x02, 0x07, 0x13}));
  EXPECT_EQ(received.substr(received.size() - expected.size()), expected);
}

TEST(CliApplyTest, StopsAtTheFirstFailure) {
  SettingsFolder folder;
  const std::string file = folder.Write("apply.ini", "{\"Comm_No\":1}");
  const CliRun run = RunCli({"--port", "/dev/vistrel-no-such-port", "apply", file});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("Customer monitor handshake failed."));
  EXPECT_THAT(run.err, HasSubstr("command mode: "));
  // The baud rate is sent right after the command mode, so its absence shows that apply gave up at
  // the first setting and did not go on through the list.
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("baud rate: ")));
  EXPECT_EQ(run.out, "");
}

// apply keeps the rules of the single setting commands: each value a member of its table, each
// welcome line no longer than its field. A value outside them is refused, naming the key, and
// nothing at all is sent (not even the handshake).
struct RefusedValue {
  const char* name;
  // JSON members without the outer braces, which the test adds. It is a std::string because some
  // rows build their text at run time.
  std::string members;
  const char* key;
};

void PrintTo(const RefusedValue& c, std::ostream* os) { *os << c.name; }

class CliApplyRefusesTest : public ::testing::TestWithParam<RefusedValue> {};

TEST_P(CliApplyRefusesTest, NamesTheKeyAndSendsNothing) {
  // A working display is needed here: with a missing port, nothing could be received whether or
  // not apply tried to send.
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  SettingsFolder folder;
  const std::string file = folder.Write("apply.ini", "{" + GetParam().members + "}");
  const CliRun run = RunCli({"--port", display->Name(), "apply", file});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr(std::string("Settings key \"") + GetParam().key + "\""));
  EXPECT_THAT(run.err, HasSubstr("nothing was sent"));
  EXPECT_EQ(run.out, "");
  // The wait gives bytes still under way after the program's exit time to arrive. A passing case
  // therefore takes the full 300 ms.
  EXPECT_FALSE(display->WaitFor([](const auto& s) { return !s.log.empty(); },
                                std::chrono::milliseconds(300)));
}

// Every row sets one member and leaves the others at their defaults, so the key named in the
// message can only be that one. Line1Of21 is one character over the first line's width of 20.
INSTANTIATE_TEST_SUITE_P(
    Values, CliApplyRefusesTest,
    ::testing::Values(
        RefusedValue{"BaudRateCode7", "\"Baud_Rate\":7", "Baud_Rate"},
        RefusedValue{"BaudRateMinusOne", "\"Baud_Rate\":-1", "Baud_Rate"},
        RefusedValue{"CharacterSet250", "\"Char_No\":250", "Char_No"},
        RefusedValue{"CodePage251", "\"Expand_Char_No\":251", "Expand_Char_No"},
        RefusedValue{"CommandMode14", "\"Comm_No\":14", "Comm_No"},
        RefusedValue{"Line1Of21", "\"wel_mess1\":\"" + std::string(21, 'x') + "\"", "wel_mess1"},
        RefusedValue{"Line2Of100000", "\"wel_mess2\":\"" + std::string(100000, 'x') + "\"",
                     "wel_mess2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliApplyTest, LinesAtTheirWidthInADoubleByteCodePageGoOut) {
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  SettingsFolder folder;
  // 20 characters of CP936 are 40 bytes; the ANSI code page of the file is 936 here.
  const std::string line(40, '\xD6');
  // The 40 bytes pair up as D6 D6, giving 20 characters. That is twice the bytes of a line that
  // just fits in a single-byte page, so a limit counted in bytes would refuse it.
  const std::string file = folder.Write(
      "apply.ini", "{\"Expand_Char_No\":25,\"Char_No\":0,\"wel_mess1\":\"" + line + "\"}");
  const CliRun run = RunCli({"--port", display->Name(), "apply", file},
                            "LANG=zh_CN.UTF-8 VISTREL_ANSI_CODEPAGE=936");
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST(CliApplyTest, UnknownCommandModeIsRefusedBeforeSending) {
  SettingsFolder folder;
  const std::string file = folder.Write("apply.ini", "{\"Comm_No\":14}");
  // The missing port makes the order visible: had apply tried to open it before checking the
  // value, standard error would speak of the handshake.
  const CliRun run = RunCli({"--port", "/dev/vistrel-no-such-port", "apply", file});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("command mode 14"));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("handshake")));
}

}  // namespace
}  // namespace vistrel
