#pragma once
// Where ports are found on Linux besides /dev: running virtual displays advertise their pty as a
// symbolic link named after the display in a per-user runtime folder
// ($XDG_RUNTIME_DIR/vistrel/ports, else /tmp/vistrel-<uid>/ports). The serial unit resolves bare
// port names and lists ports through these functions; the virtual display advertises its name
// with AdvertisedPort.
//
// A name counts only while the process that advertised it is alive: beside the ports folder, the
// owners folder holds one file per name, and the advertiser keeps an exclusive lock (flock) on it.
// The kernel lets the lock go when the process ends, however it ends (SIGKILL included), so a
// name whose lock nobody holds is a dead display's: it is removed when ports are listed or a
// name is looked up, and never opened. Its pty number may already belong to another program's
// terminal.
//
// Also the root of the kernel's device tree (/sys, or VISTREL_SYSFS_ROOT for tests).

#include <string>
#include <vector>

namespace vistrel {

// The folder of advertised ports (it may not exist yet).
std::string AdvertisedPortsDir();
// The folder of the owner files, one per advertised name.
std::string AdvertisedOwnersDir();
// Creates both folders (and their parent) for this user only; false with a reason when one
// cannot be made or is not a folder of this user.
bool EnsureAdvertisedPortsDir(std::string& error);
// Names of the advertised ports whose owner is alive and whose target exists. Names of dead
// owners are removed on the way.
std::vector<std::string> AdvertisedPortNames();
// The device path behind an advertised name, or empty when no live display holds that name (a
// dead owner's name is removed).
std::string AdvertisedPortPath(const std::string& name);

// Where a port name leads: a bare name is an advertised virtual port or a device under /dev; a
// name with '/' is a path.
struct ResolvedPort {
  std::string path;             // empty: no port
  std::string advertised_name;  // set when the path came from a running virtual display
};
ResolvedPort ResolvePortPath(const std::string& utf8_name);

// A name advertised by this process: the link to the target and the lock on the name's owner
// file, held while the object lives. Withdrawn (link and owner file removed) on destruction.
class AdvertisedPort {
 public:
  AdvertisedPort() = default;
  ~AdvertisedPort() { Withdraw(); }
  AdvertisedPort(const AdvertisedPort&) = delete;
  AdvertisedPort& operator=(const AdvertisedPort&) = delete;

  // Takes the name and links it to the target; false with a reason when the name is not a plain
  // file name, a live display holds it, or the link cannot be made. A dead owner's name is taken
  // over.
  bool Advertise(const std::string& name, const std::string& target, std::string& error);
  // Removes the link and the owner file made by Advertise (where they were made, whatever the
  // runtime folder is now) and lets the name go.
  void Withdraw();
  const std::string& LinkPath() const { return link_path_; }

 private:
  std::string link_path_;
  std::string owner_path_;
  int lock_fd_ = -1;
};

// The root of the kernel's device tree: VISTREL_SYSFS_ROOT when set, else /sys.
std::string SysfsRoot();

}  // namespace vistrel
