// The Windows build of vistrel-cli against the Linux build: for every command of the table, both
// programs drive the same virtual display, the Linux one through the pty, the Windows one under
// Wine through a COM port mapped to that pty; the display must receive the same bytes from both.
// Each display code page's bytes are also shown by both, as the tables of each system say.
//
// Run by scripts/test-windows.sh, which names the programs and the Wine prefix:
//   VISTREL_WINDOWS_CLI       the Windows vistrel-cli.exe
//   VISTREL_LINUX_CLI         the Linux vistrel-cli
//   WINEPREFIX                a prefix made by wineboot (WINEDEBUG and WINEDLLOVERRIDES as set)
//   VISTREL_COMPARE_COM_PORT  the COM port to map, e.g. COM8
// Without them every test skips with the reason.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProtocolHandlers.h"
#include "VirtualDisplay.h"
#include "catalogue/untDefine.h"
#include "support/CodePageBytes.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using vdisplay::DisplayState;
using vdisplay::LogEntry;
using vdisplay::VirtualDisplay;
using vdisplay::VirtualDisplayOptions;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

struct CommandRun {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

// Runs a shell command, ended after two minutes at the latest, with its output in a file; the
// exit code of the command (124 when it was ended).
CommandRun RunCommand(const std::string& command) {
  const fs::path out = fs::temp_directory_path() / ("vistrel-compare-" + std::to_string(getpid()));
  const int status = std::system(
      ("timeout 120 sh -c " + Quoted(command) + " >" + Quoted(out.string()) + " 2>&1").c_str());
  CommandRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  run.output = text.str();
  fs::remove(out);
  return run;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    text += ' ';
    text += Quoted(arg);
  }
  return text;
}

// The display's log from entry `from` on, once nothing has been added for a while.
std::vector<LogEntry> NewEntries(const VirtualDisplay& display, size_t from) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  size_t seen = display.State().log.size();
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    const size_t now = display.State().log.size();
    if (now != seen) {
      seen = now;
      quiet_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quiet_since > 600ms && !display.Sending()) {
      break;
    }
  }
  const auto log = display.State().log;
  return std::vector<LogEntry>(
      log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end());
}

// One line per log entry: the command it was decoded as and its bytes in hex. The enciphered
// challenge of a handshake is drawn at random, so only its length is kept.
std::string Describe(const std::vector<LogEntry>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    const bool random = entry.command.find("andshake") != std::string::npos;
    text +=
        entry.command + " " +
        (random ? "<" + std::to_string(entry.bytes.size()) + " bytes>" : BytesToHex(entry.bytes)) +
        "\n";
  }
  return text;
}

class WindowsCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    windows_cli_ = Env("VISTREL_WINDOWS_CLI");
    linux_cli_ = Env("VISTREL_LINUX_CLI");
    com_port_ = Env("VISTREL_COMPARE_COM_PORT");
    const std::string prefix = Env("WINEPREFIX");
    if (windows_cli_.empty() || linux_cli_.empty() || com_port_.empty() || prefix.empty()) {
      skip_reason_ =
          "VISTREL_WINDOWS_CLI, VISTREL_LINUX_CLI, VISTREL_COMPARE_COM_PORT and WINEPREFIX name "
          "no Windows build to compare (scripts/test-windows.sh sets them)";
      return;
    }
    VirtualDisplayOptions options;
    options.name = "WINCOMPARE";
    display_ = std::make_unique<VirtualDisplay>(options);
    vdisplay::AddProtocolHandlers(*display_, options);
    std::string error;
    if (!display_->Start(error)) {
      setup_error_ = "the virtual display did not start: " + error;
      return;
    }
    // The COM port reaches the pty through a dosdevices link and the Wine ports key; the
    // wineserver reads them when it starts, and lists the port under SERIALCOMM from then on.
    std::string lower = com_port_;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path link = fs::path(prefix) / "dosdevices" / lower;
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(display_->PortPath(), link, ec);
    if (ec) {
      setup_error_ = "cannot link " + link.string() + ": " + ec.message();
      return;
    }
    const CommandRun reg = RunCommand("wine reg add 'HKLM\\Software\\Wine\\Ports' /v " + com_port_ +
                                      " /t REG_SZ /d " + Quoted(display_->PortPath()) + " /f");
    if (reg.exit_code != 0) {
      setup_error_ = "wine reg add failed: " + reg.output;
      return;
    }
    RunCommand("wineserver -k; wineserver -w");
  }

  // A file to download, the same bytes for both programs; Wine reads the Linux path through its
  // drive Z:, which is the root of the Linux file system. Its name holds characters outside any
  // one ANSI code page, which only a program that takes its arguments as wide text can open.
  static fs::path PictureFilePath() {
    return fs::temp_directory_path() / ("vistrel-picture-Größe-图-" + std::to_string(getpid()));
  }
  static std::string PictureFile() {
    const fs::path path = PictureFilePath();
    if (!fs::exists(path)) {
      std::ofstream file(path, std::ios::binary);
      for (int i = 0; i < 700; ++i) file.put(static_cast<char>((i * 7 + 3) & 0xFF));
    }
    return path.string();
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove(PictureFilePath(), ec);
    if (display_) display_->Stop();
    display_.reset();
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(setup_error_.empty()) << setup_error_;
  }

  // Runs the command with the Linux build, then with the Windows build, and returns what the
  // display received from each.
  void RunBoth(std::vector<std::string> args, std::string& linux_bytes,
               std::string& windows_bytes) {
    for (auto& arg : args) {
      if (arg == "@picture") arg = PictureFile();
    }
    size_t mark = display_->State().log.size();
    const CommandRun on_linux =
        RunCommand(Quoted(linux_cli_) + " --port " + Quoted(display_->PortPath()) + Joined(args));
    linux_bytes = Describe(NewEntries(*display_, mark));
    mark = display_->State().log.size();
    // Wine reads the command line and file names in the character set of the locale: UTF-8.
    const CommandRun on_windows = RunCommand("LC_ALL=C.UTF-8 wine " + Quoted(windows_cli_) +
                                             " --port " + com_port_ + Joined(args));
    windows_bytes = Describe(NewEntries(*display_, mark));
    EXPECT_EQ(on_windows.exit_code, on_linux.exit_code) << "Linux:\n"
                                                        << on_linux.output << "Windows:\n"
                                                        << on_windows.output;
  }

  static inline std::string windows_cli_, linux_cli_, com_port_, skip_reason_, setup_error_;
  static inline std::unique_ptr<VirtualDisplay> display_;
};

struct CommandCase {
  const char* label;
  std::vector<std::string> args;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.label; }

class WindowsCliBytesTest : public WindowsCliTest,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(WindowsCliBytesTest, TheDisplayReceivesWhatTheLinuxBuildSends) {
  std::string linux_bytes, windows_bytes;
  RunBoth(GetParam().args, linux_bytes, windows_bytes);
  EXPECT_FALSE(linux_bytes.empty()) << "the Linux build sent nothing";
  EXPECT_EQ(windows_bytes, linux_bytes);
}

// Every command of the one-shot display set and of the framed protocol that the tool offers.
INSTANTIATE_TEST_SUITE_P(
    Commands, WindowsCliBytesTest,
    ::testing::Values(
        CommandCase{"Text", {"text", "Hello"}},
        CommandCase{"TextAt", {"text", "--at", "2", "5", "At row 2"}},
        CommandCase{"TextInCodePage", {"text", "--codepage", "WCP1252", "Price 10"}},
        CommandCase{"TextBeyondAscii", {"text", "--codepage", "WCP1252", "Größe 5 €"}},
        CommandCase{"TextCyrillic", {"text", "--codepage", "CP866", "Цена 7"}},
        CommandCase{"Clear", {"clear"}}, CommandCase{"ClearLine", {"clear", "--line"}},
        CommandCase{"Restart", {"restart"}}, CommandCase{"Brightness", {"brightness", "3"}},
        CommandCase{"InterChar", {"interchar", "7"}},
        CommandCase{"InterCharEsc", {"interchar", "7", "--esc"}},
        CommandCase{"CodePage", {"codepage", "16"}},
        CommandCase{"CodePageEsc", {"codepage", "16", "--esc"}},
        CommandCase{"Raw", {"raw", "1B40"}}, CommandCase{"RangeA0", {"range", "A0"}},
        CommandCase{"Handshake", {"handshake"}}, CommandCase{"Model", {"model"}},
        CommandCase{"SetCommandMode", {"set-command-mode", "AUTO"}},
        CommandCase{"SetBaud", {"set-baud", "9600"}},
        CommandCase{"SetWelcome", {"set-welcome", "*** WELCOME ***", "THANK YOU"}},
        CommandCase{"SetWelcomeNoScroll",
                    {"set-welcome", "--no-scroll1", "--no-scroll2", "A", "B"}},
        CommandCase{"SetBrightness", {"set-brightness", "2"}},
        CommandCase{"Format", {"format", "--yes"}},
        // 700 bytes: two whole blocks and a short one, through the receive thread.
        CommandCase{"Download", {"download", "Picture_1", "@picture"}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.label; });

// The "main_str: ..." line of a settings show, without the line end.
std::string CarriedTextOf(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("main_str: ")) return line;
  }
  return "(no main_str line in: " + output + ")";
}

// The line as `settings show` prints it: the quote and the backslash escaped, and the control
// characters (C0, DEL, C1) as \u00XX.
std::string ShownLine(const WideText& text, const ByteString& bytes) {
  WideText shown;
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      shown += u'\\';
      shown += c;
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      static constexpr char16_t kDigits[] = u"0123456789abcdef";
      shown += u"\\u00";
      shown += kDigits[c >> 4];
      shown += kDigits[c & 0xF];
    } else {
      shown += c;
    }
  }
  return "main_str: \"" + WideToUtf8(shown) + "\" (" + std::to_string(bytes.size()) +
         " bytes: " + BytesToHex(bytes) + ")";
}

class WindowsCliCodePageTest : public WindowsCliTest,
                               public ::testing::WithParamInterface<const char*> {};

// Every byte of a display code page that stands for a character alone, shown by `settings show`
// from a settings file (ANSI code page 1252, which carries every byte) in the carried text
// main_str (a welcome line is only as long as the display's line): each build reads the bytes
// as the tables of support/data/codepage_bytes.txt say, the Linux build as the published table
// (Windows' own characters where that has none), the Windows build as the system's table.
TEST_P(WindowsCliCodePageTest, EveryByteOfThePageIsShownAsTheTablesSay) {
  int code_page = 0;
  int display_number = -1;
  for (const auto& row : CodePages) {
    if (row.DisplayName == GetParam()) {
      code_page = row.CodePageName;
      display_number = row.CodePageNoNew;
    }
  }
  std::optional<testing::CodePageBytes> page;
  for (auto& bytes : testing::ReadCodePageBytes()) {
    if (bytes.code_page == code_page) page = bytes;
  }
  ASSERT_TRUE(page.has_value()) << GetParam();
  ASSERT_TRUE(page->windows.has_value()) << "Wine has no table of " << code_page;
  ByteString line;
  WideText linux_text, windows_text;
  for (int b = 0x20; b < 0x100; ++b) {
    if (!(*page->windows)[b]) continue;  // a lead byte
    line += static_cast<char>(b);
    linux_text += *page->Expected(b);
    windows_text += *(*page->windows)[b];
  }
  std::string escaped;
  for (char c : line) escaped += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
  const fs::path file =
      fs::temp_directory_path() / ("vistrel-compare-page-" + std::to_string(getpid()) + ".ini");
  std::ofstream(file, std::ios::binary)
      << "{\"Expand_Char_No\":" << display_number << ",\"main_str\":\"" << escaped << "\"}";

  const std::string show = " settings show " + Quoted(file.string());
  const CommandRun on_linux = RunCommand("VISTREL_ANSI_CODEPAGE=1252 " + Quoted(linux_cli_) + show);
  const CommandRun on_windows =
      RunCommand("VISTREL_ANSI_CODEPAGE=1252 LC_ALL=C.UTF-8 wine " + Quoted(windows_cli_) + show);
  fs::remove(file);
  EXPECT_EQ(on_linux.exit_code, 0) << on_linux.output;
  EXPECT_EQ(on_windows.exit_code, 0) << on_windows.output;
  EXPECT_EQ(CarriedTextOf(on_linux.output), ShownLine(linux_text, line));
  EXPECT_EQ(CarriedTextOf(on_windows.output), ShownLine(windows_text, line));
}

// One row per Windows code page of the CodePages table; CP858 is left out, Wine has no table
// of it.
INSTANTIATE_TEST_SUITE_P(CodePages, WindowsCliCodePageTest,
                         ::testing::Values("CP437", "CP737", "CP737_S1", "CP850", "CP852", "CP857",
                                           "CP860", "CP863", "CP864", "CP865", "CP866", "CP874",
                                           "CP932", "CP936_GBK", "CP949", "CP950_BIG5", "WCP1250",
                                           "WCP1251", "WCP1252", "WCP1253", "WCP1255", "WCP1256",
                                           "WCP1257", "WCP1258"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST_F(WindowsCliTest, TheWindowsPortListShowsTheMappedPort) {
  const CommandRun ports = RunCommand("wine " + Quoted(windows_cli_) + " ports");
  ASSERT_EQ(ports.exit_code, 0) << ports.output;
  std::istringstream lines(ports.output);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(line);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), com_port_), names.end()) << ports.output;
}

TEST_F(WindowsCliTest, AnAbsentPortFailsInTheSystemLanguage) {
  struct Case {
    const char* locale;
    const char* text;
  };
  const Case cases[] = {{"en_US.UTF-8", " Error opening serial port!"},
                        {"zh_CN.UTF-8", " 打开串口出错，此串口不存在或被占用!"}};
  for (const auto& c : cases) {
    const CommandRun run = RunCommand(std::string("LC_ALL=") + c.locale + " wine " +
                                      Quoted(windows_cli_) + " --port COM250 clear");
    EXPECT_EQ(run.exit_code, 1) << c.locale;
    EXPECT_NE(run.output.find(c.text), std::string::npos) << c.locale << ": " << run.output;
  }
}

// The help names the ports as Windows does.
TEST_F(WindowsCliTest, TheHelpNamesComPorts) {
  const CommandRun help = RunCommand("wine " + Quoted(windows_cli_) + " --help");
  EXPECT_EQ(help.exit_code, 0) << help.output;
  EXPECT_NE(help.output.find("a COM name such as COM3"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("/dev"), std::string::npos) << help.output;
}

}  // namespace
}  // namespace vistrel
