#pragma once
// The screenshot mode of the program (--screenshots DIR): shows each tab page in turn, the hidden
// service pages included (Display Testing with a text its code page cannot wholly hold), and saves
// the window as DIR/<page object name>.png; then the line trace pane after a welcome Setting
// (pnl_LineTrace.png) and the open port list (cbb_SerialPort.png); then a message box (the Exit
// question of a running download, msg_ExitDuringDownload.png) and Select File's dialog
// (OpenDialog2.png), both with Qt's own texts in the interface language; then quits.

#include <QString>

namespace vistrel {

class TfrmVistrelMain;

// Starts the sequence on the event loop; the application quits when the last page is saved.
// Failures to save are reported on standard error and make the exit code 1.
void StartScreenshots(TfrmVistrelMain& window, const QString& folder);

}  // namespace vistrel
