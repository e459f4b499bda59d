#pragma once
// The built command-line tool as a child process that the test can signal while it runs: its
// process id, its standard output as a pipe the test reads or closes, its standard error in a
// file, and its exit code (or the signal that ended it), each wait bounded.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRunner.h"

extern char** environ;

namespace vistrel::clitest {

class CliProcess {
 public:
  // Starts the tool with the arguments in an English locale, as RunCli does.
  explicit CliProcess(const std::vector<std::string>& args) {
    char err_name[] = "/tmp/vistrel-cli-err-XXXXXX";
    const int err_fd = mkstemp(err_name);
    err_path_ = err_name;
    int out[2];
    if (err_fd < 0 || pipe(out) != 0) return;
    std::string command =
        "exec env -u LC_ALL -u LC_MESSAGES -u VISTREL_ANSI_CODEPAGE "
        "LANG=en_US.UTF-8 " +
        Quote(kProgram);
    for (const auto& arg : args) command += " " + Quote(arg);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err_fd);
    out_fd_ = out[0];
  }

  ~CliProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseOutput();
    unlink(err_path_.c_str());
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The tool's process id (the shell that starts it execs it in place).
  pid_t Pid() const { return pid_; }
  void Signal(int signal_number) { kill(pid_, signal_number); }

  // Reads standard output until it holds a whole line or the time is up; what was read.
  std::string ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_.find('\n') == std::string::npos && out_fd_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd entry{out_fd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(out_fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      out_.append(buffer, static_cast<size_t>(n));
    }
    return out_;
  }

  // Closes the test's end of standard output: the tool's next write finds nobody reading.
  void CloseOutput() {
    if (out_fd_ >= 0) close(out_fd_);
    out_fd_ = -1;
  }

  // The exit code once the tool has ended (-1 when it did not within the time, or was killed by
  // a signal, which Killer() then tells).
  int Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (!ended_) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        killer_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code_;
  }

  int Killer() const { return killer_; }

  std::string Err() const {
    std::ifstream file(err_path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string out_;
  std::string err_path_;
  bool ended_ = false;
  int code_ = -1;
  int killer_ = 0;
};

}  // namespace vistrel::clitest
