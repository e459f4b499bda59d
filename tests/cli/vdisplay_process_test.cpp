// The virtual display program as a child process, and what the command-line tool makes of its
// name once it has ended: cleanly (SIGHUP, SIGTERM), or killed without clean-up, its pty number
// then taken by another program's terminal.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"
#include "serial/PortDirectory.h"

extern char** environ;

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using clitest::CliRun;
using clitest::RunCli;
using std::chrono::milliseconds;

const std::string kDisplayProgram =
    std::string(VISTREL_BINARY_DIR) + "/tools/vdisplay/vistrel-vdisplay";

// vistrel-vdisplay started with the arguments; its first line ("NAME PTY (LINK, RATE baud)")
// tells its pty. Killed with the object if it still runs.
class DisplayProcess {
 public:
  explicit DisplayProcess(const std::vector<std::string>& args) {
    testing::PrivateRuntimeDir();  // the child advertises in this program's runtime folder
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<std::string> words{kDisplayProgram};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kDisplayProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~DisplayProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  // The output so far once it holds a full line, or after timeout.
  std::string FirstLine(milliseconds timeout = milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd entry{output_, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      text_.append(buffer, static_cast<size_t>(n));
    }
    return text_.substr(0, text_.find('\n'));
  }
  // The second word of the first line: the pty.
  std::string PtyPath() {
    const std::string line = FirstLine();
    const size_t start = line.find(' ');
    if (start == std::string::npos) return {};
    return line.substr(start + 1, line.find(' ', start + 1) - start - 1);
  }

  void Signal(int signal_number) { kill(pid_, signal_number); }
  // The wait status once the process has ended (bounded), or -1.
  int WaitForEnd(milliseconds timeout = milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;
};

// A terminal of another program: a pty pair whose master this test reads.
class OtherTerminal {
 public:
  OtherTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) == 0) path_ = name;
  }
  ~OtherTerminal() {
    if (master_ >= 0) close(master_);
  }
  const std::string& Path() const { return path_; }
  // Whatever reaches the terminal within the time.
  std::string Received(milliseconds within) const {
    std::string text;
    pollfd entry{master_, POLLIN, 0};
    while (poll(&entry, 1, static_cast<int>(within.count())) > 0 && (entry.revents & POLLIN)) {
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  // The line settings of the terminal (a tool that took it for a display would make it raw).
  termios Settings() const {
    termios settings{};
    tcgetattr(master_, &settings);
    return settings;
  }

 private:
  int master_ = -1;
  std::string path_;
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

std::vector<std::string> ListedPorts() {
  const CliRun run = RunCli({"ports", "--json"});
  if (run.exit_code != 0) return {};
  return nlohmann::json::parse(run.out).at("ports").get<std::vector<std::string>>();
}

bool LinkExists(const std::string& name) {
  return fs::exists(fs::symlink_status(fs::path(AdvertisedPortsDir()) / name));
}

// The issue's own scene: a display killed with SIGKILL leaves its name behind; a new terminal gets
// its pty number. The name must lead nowhere: not listed, not opened, nothing written there.
TEST(DeadDisplayTest, AKilledDisplaysNameLeadsNowhereAndCanBeTakenAgain) {
  const std::string name = testing::UniqueDisplayName("K1");
  DisplayProcess display({"--name", name});
  const std::string dead_pty = display.PtyPath();
  ASSERT_FALSE(dead_pty.empty()) << display.FirstLine();
  EXPECT_THAT(ListedPorts(), ::testing::Contains(name));

  display.Signal(SIGKILL);
  ASSERT_NE(display.WaitForEnd(), -1);
  ASSERT_TRUE(LinkExists(name));  // no clean-up ran

  // The kernel gives the freed pty number to the next terminal, unless another program was
  // quicker; then the link is pointed at a terminal of ours, which is the same scene.
  std::vector<std::unique_ptr<OtherTerminal>> terminals;
  OtherTerminal* reused = nullptr;
  for (int i = 0; i < 16 && reused == nullptr; ++i) {
    terminals.push_back(std::make_unique<OtherTerminal>());
    if (terminals.back()->Path() == dead_pty) reused = terminals.back().get();
  }
  if (reused == nullptr) {
    reused = terminals.front().get();
    const fs::path link = fs::path(AdvertisedPortsDir()) / name;
    fs::remove(link);
    fs::create_symlink(reused->Path(), link);
  }
  const termios before = reused->Settings();

  const CliRun sent = RunCli({"--port", name, "text", "SENT TO K1"});
  EXPECT_EQ(sent.exit_code, 1);
  EXPECT_EQ(sent.err, " Error opening serial port!\n");
  EXPECT_EQ(reused->Received(milliseconds(300)), "");
  EXPECT_TRUE(SameSettings(reused->Settings(), before));
  EXPECT_FALSE(LinkExists(name));
  EXPECT_THAT(ListedPorts(), ::testing::Not(::testing::Contains(name)));

  vdisplay::VirtualDisplayOptions options;
  options.name = name;
  testing::TestDisplay successor(options);
  EXPECT_TRUE(successor.started()) << successor.error();
  EXPECT_THAT(ListedPorts(), ::testing::Contains(name));
}

TEST(DeadDisplayTest, TheListLeavesOutAKilledDisplaysName) {
  const std::string name = testing::UniqueDisplayName("K2");
  DisplayProcess display({"--name", name});
  ASSERT_FALSE(display.PtyPath().empty()) << display.FirstLine();
  display.Signal(SIGKILL);
  ASSERT_NE(display.WaitForEnd(), -1);
  EXPECT_THAT(ListedPorts(), ::testing::Not(::testing::Contains(name)));
  EXPECT_FALSE(LinkExists(name));
}

// SIGHUP (its terminal closed) ends the display as SIGTERM and SIGINT do: cleanly, name withdrawn.
TEST(DisplayProcessTest, EndsCleanlyOnHangUpTerminateAndInterrupt) {
  for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string name = testing::UniqueDisplayName("SIG");
    DisplayProcess display({"--name", name});
    ASSERT_FALSE(display.PtyPath().empty()) << display.FirstLine();
    ASSERT_TRUE(LinkExists(name));
    display.Signal(signal_number);
    const int status = display.WaitForEnd();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(LinkExists(name));
    EXPECT_FALSE(fs::exists(fs::path(AdvertisedOwnersDir()) / name));
  }
}

TEST(DisplayProcessTest, ARateTheLineDoesNotTakeIsAUsageError) {
  DisplayProcess display({"--name", testing::UniqueDisplayName("RATE"), "--baud", "12345"});
  const int status = display.WaitForEnd();
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_THAT(display.FirstLine(), ::testing::HasSubstr("does not take 12345 baud"));
}

// --log FILE: every command received, one a line with its bytes in hex, in the order they came;
// bytes the display could not place are there too, under what became of them.
TEST(DisplayProcessTest, TheByteLogHoldsEveryCommandWithItsBytes) {
  const fs::path log = fs::path(testing::PrivateRuntimeDir()) / "bytes.log";
  DisplayProcess display({"--name", testing::UniqueDisplayName("LOG"), "--log", log.string()});
  const std::string pty = display.PtyPath();
  ASSERT_FALSE(pty.empty()) << display.FirstLine();
  const int line = open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(line, 0) << pty;
  termios settings{};
  ASSERT_EQ(tcgetattr(line, &settings), 0);
  cfmakeraw(&settings);
  cfsetspeed(&settings, B9600);
  ASSERT_EQ(tcsetattr(line, TCSANOW, &settings), 0);
  const std::string bytes = "\x1F\x58\x02\x0C\x07";
  ASSERT_EQ(write(line, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  std::this_thread::sleep_for(milliseconds(300));  // taken off the line before the end
  display.Signal(SIGTERM);
  ASSERT_NE(display.WaitForEnd(), -1);
  close(line);

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], ::testing::EndsWith("\t1F5802"));
  EXPECT_EQ(lines[1], "ClearDisplay\t0C");
  EXPECT_EQ(lines[2], "unknown\t07");
}

TEST(DisplayProcessTest, AByteLogThatCannotBeWrittenStopsTheStart) {
  DisplayProcess display(
      {"--name", testing::UniqueDisplayName("LOG"), "--log", "/nonexistent-folder/bytes.log"});
  const int status = display.WaitForEnd();
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_THAT(display.FirstLine(), ::testing::HasSubstr("cannot write the byte log"));
}

}  // namespace
}  // namespace vistrel
