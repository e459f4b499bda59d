// The port list and its watcher on Linux. Details come from sysfs (a USB adapter's strings are
// files of the USB device above the tty) and from the virtual displays' ports folder; changes are
// noticed through inotify on /dev, /sys/class/tty and the ports folder, with a look at least once
// a second besides (sysfs sends no inotify events, a display killed outright removes nothing).
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "serial/PortDirectory.h"
#include "serial/PortWatcher.h"
#include "serial/PortWatcherAccess.h"
#include "serial/untComm.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// "FTDI FT232R USB UART (A50285BI)" from the USB device above the tty, if it is on USB.
std::string UsbDescription(const std::string& name) {
  std::error_code ec;
  fs::path at = fs::canonical(fs::path(SysfsRoot()) / "class/tty" / name / "device", ec);
  if (ec) return {};
  for (int depth = 0; depth < 8 && at.has_relative_path(); ++depth, at = at.parent_path()) {
    if (!fs::exists(at / "idVendor", ec)) continue;
    std::string text = ReadLine(at / "manufacturer");
    const std::string product = ReadLine(at / "product");
    if (!product.empty()) text += (text.empty() ? "" : " ") + product;
    if (text.empty()) text = "USB " + ReadLine(at / "idVendor") + ":" + ReadLine(at / "idProduct");
    const std::string serial = ReadLine(at / "serial");
    if (!serial.empty()) text += " (" + serial + ")";
    return text;
  }
  return {};
}

PortEntry EntryOf(const WideText& wide_name) {
  const std::string name = WideToUtf8(wide_name);
  PortEntry entry;
  entry.name = wide_name;
  std::string device = AdvertisedPortPath(name);
  entry.virtual_display = !device.empty();
  if (device.empty()) {
    device = "/dev/" + name;
    entry.description = Utf8ToWide(UsbDescription(name));
  }
  entry.permitted = MayOpenDevice(device);
  return entry;
}

// Closes a descriptor it owns.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;

}  // namespace

bool SystemMayOpenDevice(const std::string& device_path) {
  // Only a refusal counts: a path that cannot be looked at is left to the open's own error.
  return access(device_path.c_str(), R_OK | W_OK) == 0 || errno != EACCES;
}

std::vector<PortEntry> ListPortEntries() {
  std::vector<WideText> names;
  WideText message;
  if (!ListSerialPorts(names, message)) return {};
  std::vector<PortEntry> entries;
  for (const WideText& name : names) entries.push_back(EntryOf(name));
  return entries;
}

struct PortWatcher::Thread {
  Callback on_change;
  Descriptor inotify{inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  Descriptor wake{eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::atomic<bool> stopping{false};
  int ports_watch = -1;  // the ports folder is made by the first display: watched once it exists
  std::thread worker;

  void WatchFolders() {
    if (inotify.fd < 0) return;
    for (const std::string& folder : {std::string("/dev"), SysfsRoot() + "/class/tty"}) {
      inotify_add_watch(inotify.fd, folder.c_str(), kFolderEvents);
    }
  }

  void WatchPortsFolder() {
    if (inotify.fd < 0 || ports_watch >= 0) return;
    ports_watch = inotify_add_watch(inotify.fd, AdvertisedPortsDir().c_str(), kFolderEvents);
  }

  // Events only say "look again"; a removed ports folder is watched anew once it is back.
  void DrainEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    ssize_t n = 0;
    while ((n = read(inotify.fd, buffer.data(), buffer.size())) > 0) {
      for (const char* at = buffer.data(); at < buffer.data() + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->wd == ports_watch && (event->mask & IN_IGNORED) != 0) ports_watch = -1;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  void Run(std::vector<PortEntry> seen) {
    WatchFolders();
    while (!stopping) {
      WatchPortsFolder();
      std::array<pollfd, 2> waits{{{inotify.fd, POLLIN, 0}, {wake.fd, POLLIN, 0}}};
      // Bounded: sysfs sends nothing, so the list is looked at once a second whatever happens.
      poll(waits.data(), waits.size(), kLookAgainMs);
      if (stopping) break;
      if (waits[0].revents != 0) DrainEvents();
      std::vector<PortEntry> now = ListPortEntries();
      if (now == seen) continue;
      seen = std::move(now);
      on_change(seen);
    }
  }
};

PortWatcher::PortWatcher(Callback on_change) : thread_(std::make_unique<Thread>()) {
  thread_->on_change = std::move(on_change);
  thread_->worker = std::thread([thread = thread_.get(), seen = ListPortEntries()]() mutable {
    thread->Run(std::move(seen));
  });
}

PortWatcher::~PortWatcher() {
  thread_->stopping = true;
  const uint64_t one = 1;
  if (write(thread_->wake.fd, &one, sizeof one) < 0) {
    // Without the wake-up the thread still ends within one wait's bound.
  }
  thread_->worker.join();
}

}  // namespace vistrel
