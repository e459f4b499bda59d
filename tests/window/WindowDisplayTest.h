#pragma once
// What the window tests that talk to virtual displays share: a machine whose only ports are the
// test's virtual displays, and the end of a test, where the window goes first (its ports with it)
// and then the display, which must have understood every byte it was sent.

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "VirtualDisplayFixture.h"
#include "serial/PortHandles.h"
#include "window/VistrelMain.h"

namespace vistrel::testing {

// The port list holds no port of this machine (an empty sysfs) and the displays advertise their
// names in this test program's own runtime folder.
inline void UseOnlyVirtualPorts(const QTemporaryDir& empty_sysfs) {
  setenv("VISTREL_SYSFS_ROOT", empty_sysfs.path().toLocal8Bit().constData(), 1);
  PrivateRuntimeDir();
}

// Closes the window and both ports, stops the display, and returns what it could not decode
// (empty when it understood everything).
inline std::string EndWindowAndDisplay(std::unique_ptr<TfrmVistrelMain>& window,
                                       std::unique_ptr<TestDisplay>& display) {
  window.reset();
  CloseCommandPort();
  CloseLinkPort();
  const std::string undecoded = display ? display->Undecoded() : std::string();
  display.reset();
  return undecoded;
}

}  // namespace vistrel::testing
