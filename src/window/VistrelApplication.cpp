/*
 * Counts nested event dispatches and holds at most one error in pending_, which the next notify()
 * to come back from its dispatch takes out and shows.
 */
#include "window/VistrelApplication.h"

#include "support/types.h"
#include "support/untUtils.h"

namespace vistrel {

VistrelApplication::VistrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf16(kApplicationTitle));
}

bool VistrelApplication::notify(QObject* receiver, QEvent* event) {
  ++dispatch_depth_;
  bool handled = false;
  try {
    handled = QApplication::notify(receiver, event);
    if (pending_) {
      // The slot is emptied before the rethrow, so events dispatched while the error box is open
      // cannot raise the same error again.
      std::exception_ptr error = std::exchange(pending_, nullptr);
      std::rethrow_exception(error);
    }
  } catch (const std::exception& error) {
    ShowUncaught(error);
  }
  --dispatch_depth_;
  return handled;
}

void VistrelApplication::RunHandler(const std::function<void()>& handler) {
  auto* app = qobject_cast<VistrelApplication*>(QCoreApplication::instance());
  // At depth 0 no notify() would pick up a held error, so the handler runs unguarded.
  if (app == nullptr || app->dispatch_depth_ == 0) {
    handler();
    return;
  }
  try {
    handler();
  } catch (const std::exception&) {
    app->pending_ = std::current_exception();
  }
}

void VistrelApplication::ShowUncaught(const std::exception& error) {
  ShowMessageBox(Utf8ToWide(error.what()), kBoxIconError);
}

}  // namespace vistrel
