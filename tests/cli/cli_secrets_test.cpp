// The handshake keys, the vector and the service code never lie in memory a core dump would
// hold: the built command-line tool, stopped in the middle of a download with a trace (both
// handshake ciphers done, the trace's masks made), is looked at as the kernel would write its
// core: every region it may read, except those marked to be left out of a dump.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "cli/CliProcess.h"
#include "support/VistrelConfig.h"

namespace vistrel::clitest {
namespace {

using namespace std::chrono_literals;

struct Region {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  std::string name;
};

// The regions of the process a core dump holds with the kernel's default filter: readable, not
// marked "dd" (left out of dumps) in /proc/PID/smaps, and anonymous memory or a file mapping the
// process has written to (a file's pages as they are on disk, the program's own constants among
// them, are not dumped).
std::vector<Region> DumpedRegions(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Region> regions;
  Region current;
  bool readable = false;
  bool written = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) == 3 &&
        line.find(':') > line.find(' ')) {
      current = {begin, end, line.size() > 73 ? line.substr(73) : std::string()};
      readable = perms[0] == 'r';
      written = current.name.empty() || current.name.starts_with("[");
      continue;
    }
    if (unsigned long kb = 0; std::sscanf(line.c_str(), "Anonymous: %lu kB", &kb) == 1) {
      written = written || kb > 0;
    }
    if (line.starts_with("VmFlags:") && readable && written) {
      std::istringstream flags(line.substr(8));
      const std::vector<std::string> words{std::istream_iterator<std::string>(flags), {}};
      if (std::find(words.begin(), words.end(), "dd") == words.end()) regions.push_back(current);
    }
  }
  return regions;
}

// Where in those regions the bytes stand ("[heap] at 0x..."), one entry each.
std::vector<std::string> FindInDumpedMemory(pid_t pid, const std::vector<Region>& regions,
                                            std::string_view needle) {
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  std::vector<std::string> found;
  if (mem < 0) return {"cannot read the memory of the process"};
  std::string chunk;
  constexpr size_t kChunk = 1 << 20;
  for (const Region& region : regions) {
    for (uintptr_t at = region.begin; at < region.end; at += kChunk - needle.size()) {
      const size_t length = std::min<uintptr_t>(kChunk, region.end - at);
      chunk.resize(length);
      const ssize_t n = ::pread(mem, chunk.data(), length, static_cast<off_t>(at));
      if (n <= 0) break;  // a region the kernel does not let be read ([vvar])
      chunk.resize(static_cast<size_t>(n));
      const size_t hit = chunk.find(needle);
      if (hit != std::string::npos) {
        std::ostringstream where;
        where << (region.name.empty() ? "anonymous memory" : region.name) << " at 0x" << std::hex
              << at + hit;
        found.push_back(where.str());
        break;
      }
      if (at + length >= region.end) break;
    }
  }
  ::close(mem);
  return found;
}

TEST(CliSecretsTest, NoSecretLiesInMemoryACoreDumpWouldHold) {
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc to look into a process";
  vdisplay::VirtualDisplayOptions options;
  options.flash_write_ms = 20;  // a download of some seconds, to be stopped in the middle
  vistrel::testing::TestDisplay display(options);
  ASSERT_TRUE(display.started()) << display.error();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vistrel-secrets-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string picture = (folder / "picture.bin").string();
  std::ofstream(picture, std::ios::binary) << std::string(200 * 256, 'p');

  CliProcess cli({"--port", display->Name(), "--trace", (folder / "trace.txt").string(), "download",
                  "Picture_1", picture});
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(display->WaitFor(
      [](const vdisplay::DisplayState& s) {
        return std::count_if(s.log.begin(), s.log.end(),
                             [](const auto& e) { return e.command == "BlockFrame"; }) >= 5;
      },
      30000ms))
      << cli.Err();
  cli.Signal(SIGSTOP);
  const std::vector<Region> regions = DumpedRegions(cli.Pid());
  ASSERT_FALSE(regions.empty());

  ReloadConfig();
  const VistrelConfig& config = Config();
  for (const auto& [name, secret] : {std::pair{"key A", config.key_a.view()},
                                     {"key B", config.key_b.view()},
                                     {"the vector", config.iv.view()},
                                     {"the service code", config.service_code.view()}}) {
    ASSERT_FALSE(secret.empty());
    const std::vector<std::string> found = FindInDumpedMemory(cli.Pid(), regions, secret);
    std::string places;
    for (const std::string& place : found) places += "\n  " + place;
    EXPECT_TRUE(found.empty()) << name << " lies in dumped memory:" << places;
  }
  cli.Signal(SIGKILL);
  cli.Signal(SIGCONT);
  cli.Wait(5000ms);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vistrel::clitest
