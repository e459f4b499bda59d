#pragma once
// Detect, beside the port bar: finds the port a display hangs on, the baud rate it is set to and
// its model, and selects that port and rate in the port bar. The search runs on a thread of its
// own, so the window keeps painting; meanwhile the window's controls are disabled, the status bar
// names the port and rate being probed and offers Cancel (Escape cancels too). The window's
// thread only reads the search's result.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "protocol/DisplayDetection.h"
#include "support/types.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QStatusBar;
class QWidget;

namespace vistrel {

class PortDetection final : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QGroupBox* port_bar = nullptr;  // gets the Detect button at the end of its row
    QComboBox* ports = nullptr;     // the ports searched, and where the found one is selected
    QComboBox* rates = nullptr;     // where the found rate is selected
    QWidget* controls = nullptr;    // disabled while the search runs
    QStatusBar* status = nullptr;   // the progress line and Cancel
    std::function<void(const WideText& line, bool error)> log;
  };

  PortDetection(Parts parts, QObject* parent);
  // A running search is cancelled; the destructor waits for its probe to end (a bounded wait).
  ~PortDetection() override;
  PortDetection(const PortDetection&) = delete;
  PortDetection& operator=(const PortDetection&) = delete;

  bool Running() const { return worker_.joinable(); }
  QPushButton* DetectButton() const { return detect_; }
  QPushButton* CancelButton() const { return cancel_; }

  void Start();
  void Cancel();

 protected:
  // Escape anywhere in the window cancels a running search.
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The search has ended and its outcome is in the port bar and the log.
  void Finished();

 private:
  void ShowProbing(const QString& port, int rate);
  void Finish(const DetectionReport& report);
  void Report(const DetectionReport& report);
  void SelectFinding(const PortFinding& finding);
  QString ChoiceText(const PortFinding& finding) const;
  void SetSearching(bool searching);

  Parts parts_;
  QPushButton* detect_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancelled_{false};
  std::vector<WideText> searched_;  // the selected port first
  QString selected_before_;         // the port selected when the search began
};

}  // namespace vistrel
