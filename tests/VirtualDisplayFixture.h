#pragma once
// The one strict virtual display of the tests (header only; the test links GoogleTest and
// vistrel_vdisplay). Every test that talks to a display talks to a TestDisplay, so the display's
// strictness is checked in one place: bytes it could not decode fail the running test when the
// display goes.
//
// Each test program advertises its displays in a runtime folder of its own (XDG_RUNTIME_DIR is
// pointed at a fresh temporary folder, once), and each display gets a name of its own, so tests
// that run in parallel never meet. Child processes (the command-line tool) inherit the folder.
//
//   class MyTest : public vistrel::testing::VirtualDisplayTest {};
//   TEST_F(MyTest, Works) { ... display_->State() ...; CurrentPortName is the display ... }

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "ProtocolHandlers.h"
#include "VirtualDisplay.h"
#include "serial/PortHandles.h"

namespace vistrel::testing {

// The private runtime folder of this test program (made on first use).
inline const std::string& PrivateRuntimeDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/vistrel-test-XXXXXX";
    const char* made = mkdtemp(name);
    const std::string path = made != nullptr ? made : "";
    if (!path.empty()) setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    return path;
  }();
  return dir;
}

// "STEM_<pid>_<n>": unique within the machine while the program runs.
inline std::string UniqueDisplayName(const std::string& stem = "TEST") {
  static std::atomic<int> next{0};
  return stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++next);
}

// How a strict display's complaint fails the running test: GoogleTest's failure unless the test
// program names another (a Qt Test program, WindowDisplayTest.h).
using UndecodedReport = std::function<void(const std::string& complaint)>;
inline UndecodedReport& UndecodedBytesReport() {
  static UndecodedReport report = [](const std::string& complaint) { ADD_FAILURE() << complaint; };
  return report;
}

// A started virtual display; stopped with the object. It is strict: bytes it could not decode
// (by the kind of their log entry: a control byte it does not know, printable bytes that no
// handler claimed where a command was expected, garbage, a command left incomplete or dropped)
// fail the running test when the display goes, unless the test said it expects them (fault and
// garbage tests).
class TestDisplay {
 public:
  explicit TestDisplay(vdisplay::VirtualDisplayOptions options = {}, bool with_protocol = true)
      : options_(WithUniqueName(std::move(options))), display_(options_) {
    PrivateRuntimeDir();
    if (with_protocol) vdisplay::AddProtocolHandlers(display_, options_);
    started_ = display_.Start(error_);
  }
  ~TestDisplay() {
    display_.Stop();
    const std::string undecoded = Undecoded();
    if (!undecoded.empty()) {
      UndecodedBytesReport()("the virtual display " + display_.Name() + " could not decode:\n" +
                             undecoded);
    }
  }

  // The test sends bytes the display cannot decode on purpose.
  void ExpectUndecodedBytes() { undecoded_expected_ = true; }
  // What the display could not decode, one entry a line; empty when none or expected.
  std::string Undecoded() const {
    return undecoded_expected_ ? std::string() : vdisplay::UndecodedText(display_.State());
  }
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  vdisplay::VirtualDisplay& operator*() { return display_; }
  vdisplay::VirtualDisplay* operator->() { return &display_; }
  const vdisplay::VirtualDisplayOptions& options() const { return options_; }

  // Makes the display the port every operation opens (CurrentPortName, CurrentBaudRate).
  void UseAsCurrentPort() {
    CurrentPortName = Utf8ToWide(display_.Name());
    CurrentBaudRate = options_.baud_rate;
  }

  // Everything received so far, once at least n bytes have come (or the timeout passed).
  ByteString WaitForBytes(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    display_.WaitFor(
        [n](const vdisplay::DisplayState& state) {
          return vdisplay::ReceivedBytes(state).size() >= n;
        },
        timeout);
    return vdisplay::ReceivedBytes(display_.State());
  }

 private:
  static vdisplay::VirtualDisplayOptions WithUniqueName(vdisplay::VirtualDisplayOptions options) {
    PrivateRuntimeDir();
    if (options.name == vdisplay::VirtualDisplayOptions().name) {
      options.name = UniqueDisplayName();
    }
    return options;
  }

  vdisplay::VirtualDisplayOptions options_;
  vdisplay::VirtualDisplay display_;
  bool started_ = false;
  bool undecoded_expected_ = false;
  std::string error_;
};

// A test with a display of default options as the current port; the handles are closed after.
class VirtualDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.started()) << display_.error();
    display_.UseAsCurrentPort();
  }
  void TearDown() override {
    CloseCommandPort();
    CloseLinkPort();
  }

  TestDisplay display_;
};

}  // namespace vistrel::testing
