#pragma once
// The settings' warnings (a file of handshake keys that other users may read or change, see
// VistrelConfig.h) written into the window's log as error lines; the program entry does it once,
// after the window is made.

namespace vistrel {

class TfrmVistrelMain;

void LogConfigWarnings(TfrmVistrelMain& window);

}  // namespace vistrel
