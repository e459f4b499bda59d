#pragma once
// What the window tests that talk to virtual displays share: a machine whose only ports are the
// test's virtual displays, the strict display's complaint as a Qt Test failure, and the end of a
// test, where the window goes first (its ports with it) and then the display.

#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "VirtualDisplayFixture.h"
#include "WindowTestSupport.h"
#include "serial/PortHandles.h"
#include "window/VistrelMain.h"

namespace vistrel::testing {

// The port list holds no port of this machine (an empty sysfs) and the displays advertise their
// names in this test program's own runtime folder.
inline void UseOnlyVirtualPorts(const QTemporaryDir& empty_sysfs) {
  setenv("VISTREL_SYSFS_ROOT", empty_sysfs.path().toLocal8Bit().constData(), 1);
  PrivateRuntimeDir();
}

// Bytes a display could not decode fail the running test function; a display that goes outside
// one ends the program with the complaint.
inline void FailQtTestOnUndecodedBytes() {
  UndecodedBytesReport() = [](const std::string& complaint) {
    if (QTest::currentTestFunction() == nullptr) qFatal("%s", complaint.c_str());
    QTest::qFail(complaint.c_str(), __FILE__, __LINE__);
  };
}

// Closes the window and both ports, then stops the display (its strictness checked as it goes).
inline void EndWindowAndDisplay(std::unique_ptr<TfrmVistrelMain>& window,
                                std::unique_ptr<TestDisplay>& display) {
  window.reset();
  CloseCommandPort();
  CloseLinkPort();
  display.reset();
}

}  // namespace vistrel::testing

// The main of a window test program with virtual displays.
#define VISTREL_WINDOW_DISPLAY_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                                 \
    vistrel::testing::FailQtTestOnUndecodedBytes();                 \
    return vistrel::testing::RunWindowTests<TestClass>(argc, argv); \
  }
