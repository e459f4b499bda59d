#pragma once
// The status bar's part in a download job: panel 0 with the progress bar cxProgressBar1, panel 1
// the job's text, panel 2 its count, panel 3 the seconds it has run, then the time it still needs
// (shown once known), and the job's lasting notice. It shows the job's progress and figures as the
// job gives them (JobHost.h, through QtJobHost); the window only makes it in its status bar.
//
// The panels are one table (JobStatusBar.cpp): a panel for a new figure of a job is a row there
// and its text where the figures are shown.

#include <QObject>
#include <QString>
#include <vector>

#include "protocol/TimeLeft.h"
#include "support/types.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace vistrel {

class JobStatusBar final : public QObject {
  Q_OBJECT

 public:
  // Adds the panels and the progress bar to `bar` (StatusBar1).
  explicit JobStatusBar(QStatusBar& bar);

  // Panel 1 := status, panels 2 and 3 emptied, the time left hidden, the progress bar at 0 of
  // maximum and shown, the last job's notice gone.
  void BeginProgress(const ByteString& status, int maximum);
  // Panels 1 to 3 emptied, the time left hidden, the progress bar at 0 and hidden.
  void EndProgress();
  void SetProgress(int position);
  void SetProgressMax(int maximum);
  // Panel 1 := first, panel 2 := second (texts of the system ANSI code page).
  void ShowStatus(const ByteString& first, const ByteString& second);
  // Panel 3: the seconds the job has run; after it the time the job still needs, once known.
  void ShowFigures(const JobFigures& figures);
  // A line in the status bar that stays until the next job begins.
  void ShowJobNotice(const WideText& text);

  // The text of a panel (0 to 3 and the time left, 4); empty for another.
  QString PanelText(int panel) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StatusBar1DrawPanel();  // keeps the progress bar in panel 0, as large as it
  void ShowTimeLeft(std::optional<int64_t> seconds);
  void Repaint();

  QStatusBar& bar_;
  std::vector<QLabel*> panels_;
  QProgressBar* cxProgressBar1 = nullptr;
};

}  // namespace vistrel
