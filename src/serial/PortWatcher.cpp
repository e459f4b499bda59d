// The parts of the port watcher that are the same on every system: the access check's test seam.
#include <mutex>

#include "serial/PortWatcher.h"
#include "serial/PortWatcherAccess.h"

namespace vistrel {
namespace {

std::mutex& CheckMutex() {
  static std::mutex mutex;
  return mutex;
}

PortAccessCheck& InstalledCheck() {
  static PortAccessCheck check;
  return check;
}

}  // namespace

void SetPortAccessCheckForTests(PortAccessCheck check) {
  std::lock_guard lock(CheckMutex());
  InstalledCheck() = std::move(check);
}

bool MayOpenDevice(const std::string& device_path) {
  {
    std::lock_guard lock(CheckMutex());
    if (InstalledCheck()) return InstalledCheck()(device_path);
  }
  return SystemMayOpenDevice(device_path);
}

}  // namespace vistrel
