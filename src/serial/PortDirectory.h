#pragma once
// Where ports are found on Linux besides /dev: running virtual displays advertise their pty as a
// symbolic link named after the display in a per-user runtime folder
// ($XDG_RUNTIME_DIR/vistrel/ports, else /tmp/vistrel-<uid>/ports). The serial unit resolves bare
// port names and lists ports through these functions; the virtual display creates its link here.
// Also the root of the kernel's device tree (/sys, or VISTREL_SYSFS_ROOT for tests).

#include <string>
#include <vector>

namespace vistrel {

// The folder of advertised ports (it may not exist yet).
std::string AdvertisedPortsDir();
// Creates the folder (and its parent) for this user only; false with a reason when it cannot be
// made or is not a folder of this user.
bool EnsureAdvertisedPortsDir(std::string& error);
// Names of the advertised ports whose target still exists (stale links are skipped).
std::vector<std::string> AdvertisedPortNames();
// The device path behind an advertised name, or empty when there is no live link of that name.
std::string AdvertisedPortPath(const std::string& name);

// The root of the kernel's device tree: VISTREL_SYSFS_ROOT when set, else /sys.
std::string SysfsRoot();

}  // namespace vistrel
