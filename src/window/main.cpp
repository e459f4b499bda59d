// The program entry: the application titled "Vistrel", the message box and file dialogs of the
// window installed, the main window created and shown, the message loop run until it closes.
//
// Options: --port NAME selects that port when it is listed; --baud RATE selects that baud rate
// when the list holds it; --trace shows the line trace pane from the start; --screenshots DIR
// saves a picture of every page into DIR and quits.

#include <QCommandLineParser>
#include <cstdio>
#include <exception>

#include "window/ConfigWarnings.h"
#include "window/LineTracePane.h"
#include "window/Screenshots.h"
#include "window/VistrelApplication.h"
#include "window/VistrelMain.h"
#include "window/WindowDialogs.h"

int main(int argc, char** argv) {
  vistrel::VistrelApplication app(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  const QCommandLineOption port_option(QStringLiteral("port"),
                                       QStringLiteral("Select the serial port NAME."),
                                       QStringLiteral("NAME"));
  const QCommandLineOption baud_option(
      QStringLiteral("baud"), QStringLiteral("Select the baud rate RATE (one the list holds)."),
      QStringLiteral("RATE"));
  const QCommandLineOption screenshots_option(
      QStringLiteral("screenshots"),
      QStringLiteral("Save every page as a picture into DIR, then quit."), QStringLiteral("DIR"));
  const QCommandLineOption trace_option(
      QStringLiteral("trace"),
      QStringLiteral("Show the line trace pane (every exchange on the line) from the start."));
  options.addOption(port_option);
  options.addOption(baud_option);
  options.addOption(trace_option);
  options.addOption(screenshots_option);
  options.process(app);

  // In screenshot mode nobody answers a box: messages go to standard error instead.
  vistrel::QtMessageBoxPresenter presenter;
  const bool screenshots = options.isSet(screenshots_option);
  vistrel::InstallMessageBoxPresenter(screenshots ? nullptr : &presenter);
  vistrel::QtFileDialogs dialogs;
  int result = 0;
  // Start-up runs outside the event loop's handler: an error there is shown the same way, and
  // the program ends with 1 instead of aborting.
  try {
    vistrel::TfrmVistrelMain window(dialogs);
    dialogs.SetParent(&window);
    vistrel::ShowStartupWarnings(window);
    if (options.isSet(port_option) && !window.SelectPort(options.value(port_option))) {
      std::fprintf(stderr, "vistrel: port %s is not listed\n",
                   qPrintable(options.value(port_option)));
    }
    if (options.isSet(baud_option) && !window.SelectBaudRate(options.value(baud_option))) {
      std::fprintf(stderr, "vistrel: baud rate %s is not listed\n",
                   qPrintable(options.value(baud_option)));
    }
    window.CentreOnScreen();
    window.show();
    if (options.isSet(trace_option)) window.TracePane().show();
    if (screenshots) {
      vistrel::StartScreenshots(window, options.value(screenshots_option));
    }
    result = app.exec();
  } catch (const std::exception& error) {
    vistrel::VistrelApplication::ShowUncaught(error);
    result = 1;
  }
  vistrel::InstallMessageBoxPresenter(nullptr);
  return result;
}
