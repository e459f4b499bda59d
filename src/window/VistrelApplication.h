#pragma once
// The application object and its top-level error handler. An error that no handler catches is
// shown with its own text in an error box (through ShowMessageBox) and the window stays open.
//
// Qt's widget libraries are built without exception support, so an error must never unwind
// through their frames. Handlers therefore run inside RunHandler: an error they raise is held
// there and raised again in notify() once Qt's event dispatch has returned, where the top-level
// handler catches it.

#include <QApplication>
#include <exception>
#include <functional>

namespace vistrel {

class VistrelApplication : public QApplication {
  Q_OBJECT

 public:
  VistrelApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs an event handler of the window. Inside the event dispatch an error it raises is kept
  // for notify(); outside (a direct call) it propagates to the caller.
  static void RunHandler(const std::function<void()>& handler);

  // The top-level handler: shows the error's own text with the error icon.
  static void ShowUncaught(const std::exception& error);

 private:
  int dispatch_depth_ = 0;
  std::exception_ptr pending_;
};

}  // namespace vistrel
