#pragma once
// The port list that follows the hardware: the machine's ports with what the system knows of each
// (a USB adapter's maker, product and serial number; whether it is a virtual display; whether this
// user may open it), and a watcher that calls back whenever that list changes.
//
// One header, one implementation per OS. On Linux the watcher waits on inotify for /dev, the
// kernel's tty class folder and the virtual displays' ports folder, and looks again at least once
// a second in any case (sysfs sends no events, and a display killed outright leaves its link
// behind); on Windows it looks once a second. Either way every wait is bounded and the watcher
// stops promptly when it is destroyed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/types.h"

namespace vistrel {

struct PortEntry {
  WideText name;
  // "FTDI FT232R USB UART (A50285BI)": what the system says of the device; empty when nothing.
  WideText description;
  bool virtual_display = false;  // a running virtual display's advertised port
  bool permitted = true;         // false: the port exists but this user may not open it
  bool operator==(const PortEntry&) const = default;
};

// The ports ListSerialPorts lists, in its order, with their details; empty when there are none.
std::vector<PortEntry> ListPortEntries();

// Tests only: decides whether a device path may be opened (nullptr restores the system's own
// check). The system check is access(), which passes everything for root.
using PortAccessCheck = std::function<bool(const std::string& device_path)>;
void SetPortAccessCheckForTests(PortAccessCheck check);

class PortWatcher {
 public:
  using Callback = std::function<void(const std::vector<PortEntry>&)>;
  // Starts watching; `on_change` runs on the watcher's own thread with the new list each time
  // the list differs from the one it last saw (the list at start counts as seen).
  explicit PortWatcher(Callback on_change);
  // Stops the thread (within one wait's bound) and joins it; no call-back runs afterwards.
  ~PortWatcher();
  PortWatcher(const PortWatcher&) = delete;
  PortWatcher& operator=(const PortWatcher&) = delete;

  // The longest a change can go unnoticed.
  static constexpr int kLookAgainMs = 1000;

 private:
  struct Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace vistrel
