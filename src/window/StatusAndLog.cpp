// The progress bar, the status panels and the log, as the download jobs and the receive path
// use them (the log pane and the seconds ticker are the Download File page's). The byte-string
// texts are shown through the system ANSI code page.

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include "protocol/TimeLeft.h"
#include "support/SystemLocale.h"
#include "window/DownloadFilePage.h"
#include "window/InterfaceLanguage.h"
#include "window/VistrelMain.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

QString AnsiText(const ByteString& text) { return ToQ(TextOfBytes(text, SystemAnsiCodePage())); }

}  // namespace

void TfrmVistrelMain::StatusBar1DrawPanel(const QRect& rect) {
  if (cxProgressBar1->parentWidget() != StatusPanels[0]) {
    const bool shown = !cxProgressBar1->isHidden();
    cxProgressBar1->setParent(StatusPanels[0]);
    cxProgressBar1->setVisible(shown);
  }
  cxProgressBar1->setGeometry(rect.left(), rect.top(), StatusPanels[0]->width() - 2,
                              rect.bottom() - rect.top());
}

QString TfrmVistrelMain::StatusPanelText(int panel) const {
  if (panel < 0 || panel >= static_cast<int>(StatusPanels.size())) return {};
  return StatusPanels[panel]->text();
}

void TfrmVistrelMain::ShowLogOnRichEdit(const WideText& text, bool Error) {
  download_page_->ShowLogOnRichEdit(text, Error);
}

void TfrmVistrelMain::BeginProgress(const ByteString& status, int maximum, int mode) {
  StatusBar1->clearMessage();  // a notice of the job before
  StatusPanels[1]->setText(AnsiText(status));
  StatusPanels[2]->clear();
  StatusPanels[3]->clear();
  ShowTimeLeft(std::nullopt);
  download_page_->tmr1().start();  // the seconds a job has run (it counts them from 0)
  cxProgressBar1->setMaximum(maximum);
  cxProgressBar1->setValue(0);
  cxProgressBar1->show();
  if (mode == 1) download_page_->ClearLog();
  repaint();
}

void TfrmVistrelMain::EndProgress() {
  download_page_->tmr1().stop();
  StatusPanels[1]->clear();
  StatusPanels[2]->clear();
  StatusPanels[3]->clear();
  ShowTimeLeft(std::nullopt);
  cxProgressBar1->setValue(0);
  cxProgressBar1->hide();
}

void TfrmVistrelMain::SetProgress(int position) {
  cxProgressBar1->setValue(position);
  repaint();
}

void TfrmVistrelMain::ShowStatus(const ByteString& first, const ByteString& second) {
  StatusPanels[1]->setText(AnsiText(first));
  StatusPanels[2]->setText(AnsiText(second));
  repaint();
}

void TfrmVistrelMain::SetProgressMax(int maximum) {
  cxProgressBar1->setMaximum(maximum);
  repaint();
}

void TfrmVistrelMain::ShowJobNotice(const WideText& text) { StatusBar1->showMessage(ToQ(text)); }

void TfrmVistrelMain::ShowElapsed(const ByteString& text) {
  // Digits and "s": the same in every code page.
  StatusPanels[3]->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Shown only once known: an empty panel takes no room beside the four of the status bar.
void TfrmVistrelMain::ShowTimeLeft(std::optional<int64_t> seconds) {
  if (!seconds) {
    time_left_panel_->clear();
    time_left_panel_->hide();
    return;
  }
  const QString text =
      InterfaceText("txt_TimeLeft").arg(QString::fromStdString(TimeLeftText(*seconds)));
  time_left_panel_->setText(text);
  time_left_panel_->setAccessibleName(text);
  time_left_panel_->show();
}

}  // namespace vistrel
