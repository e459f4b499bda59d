// Standard output that cannot take what a command prints: a full disk (/dev/full) and a pipe
// whose reader has gone. Every command says so once on standard error and exits 1, or 141 for the
// closed pipe, instead of reporting success with its output lost.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"

extern char** environ;

namespace vistrel::clitest {
namespace {

enum class Output { kFullDisk, kClosedPipe };

struct OutputRun {
  int exit_code = -1;
  std::string err;
};

// Runs the tool, in an English locale as RunCli does, with standard output on /dev/full or on a
// pipe whose read end is closed before the tool starts (so its first write finds no reader).
OutputRun RunInto(Output output, const std::vector<std::string>& args) {
  char err_name[] = "/tmp/vistrel-cli-err-XXXXXX";
  const int err_fd = mkstemp(err_name);
  int out_fd = -1;
  if (output == Output::kFullDisk) {
    out_fd = open("/dev/full", O_WRONLY);
  } else {
    int ends[2];
    if (pipe(ends) == 0) {
      close(ends[0]);
      out_fd = ends[1];
    }
  }
  OutputRun run;
  if (err_fd < 0 || out_fd < 0) return run;
  std::string command =
      "exec env -u LC_ALL -u LC_MESSAGES -u VISTREL_ANSI_CODEPAGE LANG=en_US.UTF-8 " +
      Quote(kProgram);
  for (const auto& arg : args) command += " " + Quote(arg);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);  // every command here ends by itself within seconds
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  std::ifstream err_file(err_name);
  run.err.assign(std::istreambuf_iterator<char>(err_file), {});
  unlink(err_name);
  return run;
}

class CliOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.started()) << display_.error();
    folder_ =
        std::filesystem::temp_directory_path() / ("vistrel-output-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    settings_ = (folder_ / "shop.ini").string();
    ASSERT_EQ(RunCli({"settings", "write", settings_}).exit_code, 0);
    picture_ = (folder_ / "picture.jpg").string();
    std::ofstream(picture_, std::ios::binary) << std::string(700, 'p');
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The command line with "@port", "@settings" and "@picture" filled in.
  std::vector<std::string> Filled(std::vector<std::string> args) {
    for (std::string& arg : args) {
      if (arg == "@port") arg = display_->Name();
      if (arg == "@settings") arg = settings_;
      if (arg == "@picture") arg = picture_;
    }
    return args;
  }

  vistrel::testing::TestDisplay display_;
  std::filesystem::path folder_;
  std::string settings_;
  std::string picture_;
};

// Every kind of command that prints: help and version, lists, JSON and plain records, an answer
// from the display, and a whole download whose summary cannot be printed.
const std::vector<std::vector<std::string>> kPrintingCommands = {
    {"--help"},
    {"--version"},
    {"settings", "--help"},
    {"ports"},
    {"ports", "--json"},
    {"settings", "default"},
    {"settings", "show", "@settings"},
    {"settings", "show", "@settings", "--json"},
    {"--port", "@port", "model"},
    {"--port", "@port", "download", "Picture_1", "@picture"},
    {"--port", "@port", "download", "--json", "Picture_1", "@picture"},
};

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) line += (line.empty() ? "" : " ") + arg;
  return line;
}

TEST_F(CliOutputTest, AFullDiskIsAFailureSaidOnce) {
  for (const auto& command : kPrintingCommands) {
    const OutputRun run = RunInto(Output::kFullDisk, Filled(command));
    EXPECT_EQ(run.exit_code, 1) << Joined(command) << "\n" << run.err;
    EXPECT_THAT(run.err, ::testing::EndsWith(
                             "vistrel-cli: cannot write to standard output: No space left on "
                             "device\n"))
        << Joined(command);
    EXPECT_EQ(run.err.find("cannot write"), run.err.rfind("cannot write")) << Joined(command);
  }
}

TEST_F(CliOutputTest, AClosedPipeEndsIn141SaidOnce) {
  for (const auto& command : kPrintingCommands) {
    const OutputRun run = RunInto(Output::kClosedPipe, Filled(command));
    EXPECT_EQ(run.exit_code, 141) << Joined(command) << "\n" << run.err;
    EXPECT_THAT(run.err,
                ::testing::EndsWith("vistrel-cli: cannot write to standard output: Broken pipe\n"))
        << Joined(command);
    EXPECT_EQ(run.err.find("cannot write"), run.err.rfind("cannot write")) << Joined(command);
  }
}

}  // namespace
}  // namespace vistrel::clitest
