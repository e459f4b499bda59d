// The port list with its details, over a device tree of the test's own, and the watcher noticing
// a virtual display that starts and one that ends.

#include "serial/PortWatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "VirtualDisplayFixture.h"
#include "serial/PortDirectory.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Checks the list of ports with their descriptions, marks and permissions, and the watcher that
// reports changes to it. Each test gets an empty device tree in a temporary folder, which
// VISTREL_SYSFS_ROOT must name before the ports are listed. Tests fill it with made-up USB ttys or
// start a virtual display, then look entries up by name. In the watcher test the reported lists
// pass through Reports, which hands them under a lock from the callback to the waiting test.
class PortEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::PrivateRuntimeDir();
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char root[] = "/tmp/vistrel-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    fs::create_directories(root_ / "class/tty");
    setenv("VISTREL_SYSFS_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    // The replaced check is global and would otherwise carry over into later tests.
    SetPortAccessCheckForTests(nullptr);
    unsetenv("VISTREL_SYSFS_ROOT");
    fs::remove_all(root_);
  }
  // A tty whose device sits on a USB interface below a USB device with these strings.
  void AddUsbTty(const std::string& name, const std::map<std::string, std::string>& strings) {
    // The strings lie two levels above the folder that `device` leads to, so they are found only
    // by climbing from the tty past the interface. The USB folder is fixed: a second tty in one
    // test would share it and overwrite strings of the same name.
    const fs::path usb = root_ / "devices/usb1/1-1";
    const fs::path tty = usb / "1-1:1.0" / name;
    fs::create_directories(tty);
    for (const auto& [file, text] : strings) std::ofstream(usb / file) << text << "\n";
    fs::create_directories(root_ / "class/tty" / name);
    fs::create_directory_symlink(tty, root_ / "class/tty" / name / "device");
  }
  // The result points into `entries`, so the vector must outlive it; null means the name is not
  // listed.
  const PortEntry* Find(const std::vector<PortEntry>& entries, const std::string& name) {
    for (const PortEntry& entry : entries) {
      if (WideToUtf8(entry.name) == name) return &entry;
    }
    return nullptr;
  }

  fs::path root_;
};

TEST_F(PortEntriesTest, UsbAdaptersAreDescribedAndVirtualDisplaysMarked) {
  AddUsbTty("ttyUSB0", {{"idVendor", "0403"},
                        {"idProduct", "6001"},
                        {"manufacturer", "FTDI"},
                        {"product", "FT232R USB UART"},
                        {"serial", "A50285BI"}});
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();

  const std::vector<PortEntry> entries = ListPortEntries();
  const PortEntry* usb = Find(entries, "ttyUSB0");
  ASSERT_NE(usb, nullptr);
  EXPECT_EQ(WideToUtf8(usb->description), "FTDI FT232R USB UART (A50285BI)");
  EXPECT_FALSE(usb->virtual_display);
  const PortEntry* shown = Find(entries, display->Name());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->virtual_display);
  EXPECT_TRUE(shown->permitted);
}

TEST_F(PortEntriesTest, AUsbDeviceWithoutStringsShowsItsIds) {
  AddUsbTty("ttyACM0", {{"idVendor", "2341"}, {"idProduct", "0043"}});
  const std::vector<PortEntry> entries = ListPortEntries();
  const PortEntry* entry = Find(entries, "ttyACM0");
  ASSERT_NE(entry, nullptr);
  // With no manufacturer or product text, the vendor and product ids stand in, joined by a colon.
  EXPECT_EQ(WideToUtf8(entry->description), "USB 2341:0043");
}

TEST_F(PortEntriesTest, APortThisUserMayNotOpenIsMarked) {
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  const std::string device = AdvertisedPortPath(display->Name());
  ASSERT_FALSE(device.empty());
  // Refusing exactly this path keeps the outcome independent of the account that runs the tests,
  // since root could open the device anyway.
  SetPortAccessCheckForTests([device](const std::string& path) { return path != device; });
  const std::vector<PortEntry> entries = ListPortEntries();
  const PortEntry* entry = Find(entries, display->Name());
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->permitted);
}

// Collects the lists the watcher reports.
class Reports {
 public:
  void Add(const std::vector<PortEntry>& entries) {
    std::lock_guard lock(mutex_);
    lists_.push_back(entries);
    changed_.notify_all();
  }
  // True once a reported list holds (or, with `listed` false, lacks) the name.
  bool WaitFor(const std::string& name, bool listed) {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first wait, so a list reported earlier counts too; after
    // 5 s the result is whatever the condition then gives.
    return changed_.wait_for(lock, 5s, [&] {
      // Before the first report nothing is known, and an absent name must not pass as one that was
      // removed.
      if (lists_.empty()) return false;
      bool found = false;
      // Only the newest list counts, since older ones may still show a display that has ended.
      for (const PortEntry& entry : lists_.back()) found = found || WideToUtf8(entry.name) == name;
      return found == listed;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<PortEntry>> lists_;
};

TEST_F(PortEntriesTest, TheWatcherReportsADisplayThatStartsAndOneThatEnds) {
  // Declared before the watcher, and so destroyed after it, because the callback holds a reference
  // to it.
  Reports reports;
  PortWatcher watcher([&reports](const std::vector<PortEntry>& entries) { reports.Add(entries); });
  auto display = std::make_unique<testing::TestDisplay>();
  ASSERT_TRUE(display->started()) << display->error();
  const std::string name = (*display)->Name();
  // The name must be seen first; otherwise a list from before the display started would satisfy
  // the wait for its absence.
  EXPECT_TRUE(reports.WaitFor(name, true));
  display.reset();
  EXPECT_TRUE(reports.WaitFor(name, false));
}

}  // namespace
}  // namespace vistrel
