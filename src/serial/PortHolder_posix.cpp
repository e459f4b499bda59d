#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "serial/PortDirectory.h"
#include "serial/PortHolder.h"

namespace vistrel {
namespace {

// The folders UUCP lock files are made in, by the distributions' conventions.
const char* const kLockFolders[] = {"/run/lock", "/var/lock"};

bool IsNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ProcessName(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

void Add(std::vector<PortHolder>& holders, int pid) {
  if (pid <= 0 || pid == getpid()) return;
  for (const PortHolder& known : holders) {
    if (known.pid == pid) return;
  }
  holders.push_back({pid, ProcessName(pid)});
}

// /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:19:5 0 EOF", the file as the device number of
// its file system (hexadecimal major:minor) and its inode.
void LockTableHolders(const struct stat& device, std::vector<PortHolder>& holders) {
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(device.st_dev), minor(device.st_dev),
                static_cast<unsigned long>(device.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string previous;
    for (std::string field; fields >> field; previous = field) {
      if (field == wanted && IsNumber(previous)) Add(holders, std::atoi(previous.c_str()));
    }
  }
}

// LCK..ttyUSB0 holds the locker's process id as text (an old binary form is not read).
void LockFileHolders(const std::string& path, std::vector<PortHolder>& holders) {
  const std::string base = path.substr(path.find_last_of('/') + 1);
  for (const char* folder : kLockFolders) {
    std::ifstream file(std::string(folder) + "/LCK.." + base);
    int pid = 0;
    if (file >> pid) Add(holders, pid);
  }
}

// The processes with the device among their open files (those whose files this user may see).
void OpenFileHolders(const std::string& path, std::vector<PortHolder>& holders) {
  char resolved[4096];
  if (realpath(path.c_str(), resolved) == nullptr) return;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  while (const dirent* process = readdir(proc)) {
    const std::string pid = process->d_name;
    if (!IsNumber(pid)) continue;
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* open_files = opendir(fds.c_str());
    if (open_files == nullptr) continue;
    while (const dirent* fd = readdir(open_files)) {
      char target[4096];
      const std::string link = fds + "/" + fd->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::string(target) == resolved) {
        Add(holders, std::atoi(pid.c_str()));
        break;
      }
    }
    closedir(open_files);
  }
  closedir(proc);
}

}  // namespace

std::vector<PortHolder> PortHolders(const WideText& port_name) {
  const ResolvedPort port = ResolvePortPath(WideToUtf8(port_name));
  struct stat device {};
  if (port.path.empty() || stat(port.path.c_str(), &device) != 0) return {};
  std::vector<PortHolder> holders;
  LockTableHolders(device, holders);
  LockFileHolders(port.path, holders);
  if (holders.empty()) OpenFileHolders(port.path, holders);
  return holders;
}

}  // namespace vistrel
