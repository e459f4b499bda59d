#pragma once
// Runs the built command-line tool as a user would, from a shell, and collects its exit code,
// standard output and standard error. Shared by the tests of every group of commands.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vistrel::clitest {

inline const std::string kProgram = std::string(VISTREL_BINARY_DIR) + "/tools/cli/vistrel-cli";

// A copy of the built tool that another user can run (tests run as root drop to the user nobody):
// the build folder may lie where that user cannot go, as a clone under /root does. The copy lies
// in a folder of its own under /tmp that every user may enter, removed with the object.
class ToolCopyForOtherUsers {
 public:
  ToolCopyForOtherUsers() {
    char name[] = "/tmp/vistrel-cli-copy-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    folder_ = name;
    chmod(name, 0755);
    std::error_code error;
    std::filesystem::copy_file(kProgram, folder_ + "/vistrel-cli", error);
    if (!error) path_ = folder_ + "/vistrel-cli";
  }
  ~ToolCopyForOtherUsers() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ToolCopyForOtherUsers(const ToolCopyForOtherUsers&) = delete;
  ToolCopyForOtherUsers& operator=(const ToolCopyForOtherUsers&) = delete;

  const std::string& path() const { return path_; }  // empty when it could not be made

 private:
  std::string folder_;
  std::string path_;
};

inline std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the tool with the arguments; env is put in front (VAR=value ...), and the runner in front
// of that (another user). The locale is English (ANSI code page 1252) unless env says otherwise.
// program is the built tool unless a test runs a copy of it.
inline CliRun RunCli(const std::vector<std::string>& args,
                     const std::string& env = "LANG=en_US.UTF-8", const std::string& runner = "",
                     const std::string& program = kProgram) {
  char err_name[] = "/tmp/vistrel-cli-err-XXXXXX";
  const int err_fd = mkstemp(err_name);
  if (err_fd < 0) return {};
  close(err_fd);
  std::string command = runner + " env -u LC_ALL -u LC_MESSAGES -u LANG -u VISTREL_ANSI_CODEPAGE " +
                        env + " " + Quote(program);
  for (const auto& arg : args) command += " " + Quote(arg);
  command += " 2>" + std::string(err_name);
  CliRun run;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream err_file(err_name);
  run.err.assign(std::istreambuf_iterator<char>(err_file), {});
  unlink(err_name);
  return run;
}

}  // namespace vistrel::clitest
