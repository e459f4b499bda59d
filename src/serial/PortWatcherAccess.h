#pragma once
// Inside the port watcher: whether this user may open a device, through the tests' seam
// (PortWatcher.cpp) or the system's own check (PortWatcher_posix.cpp / PortWatcher_win.cpp).

#include <string>

namespace vistrel {

bool MayOpenDevice(const std::string& device_path);
bool SystemMayOpenDevice(const std::string& device_path);

}  // namespace vistrel
