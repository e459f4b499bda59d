#pragma once
// The warnings of start-up, shown where an operator sees them: a file of handshake keys that
// other users may read or change (VistrelConfig.h), and a system ANSI code page the program cannot
// convert with (it works in 1252 then). Each is a red line of the log, the first one stays a while
// in the status bar, and a warnings button at the right of the status bar, on every page, tells
// how many there are and lists them all when pressed. The program entry does it once, after the
// window is made.

#include <QString>
#include <QStringList>

namespace vistrel {

class TfrmVistrelMain;

// The warnings of this start, in the order they are shown.
QStringList StartupWarnings();

void ShowStartupWarnings(TfrmVistrelMain& window);

}  // namespace vistrel
