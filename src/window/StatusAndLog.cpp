// The progress bar, the status panels and the log pane, as the download jobs and the receive
// path use them. The byte-string texts are shown through the system ANSI code page.

#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "support/SystemLocale.h"
#include "window/CodePageCheckNote.h"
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

// Each line gets its own colour: red for an error line, the normal text colour otherwise (a line
// after a red one does not stay red).
void TfrmVistrelMain::ShowLogOnRichEdit(const WideText& text, bool Error) {
  QTextCursor end(redt_log->document());
  end.movePosition(QTextCursor::End);
  QTextCharFormat colour;
  if (Error) colour.setForeground(QColor(Qt::red));
  if (!redt_log->document()->isEmpty()) end.insertBlock(QTextBlockFormat(), colour);
  end.insertText(ToQ(text), colour);
  redt_log->setTextCursor(end);
  redt_log->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TfrmVistrelMain::LogReplacements(const CodePageCheckNote& check) {
  const QString line = check.ReplacementsLogLine();
  if (!line.isEmpty()) ShowLogOnRichEdit(ToWide(line), false);
}

void TfrmVistrelMain::BeginProgress(const ByteString& status, int maximum, int mode) {
  StatusPanels[1]->setText(AnsiText(status));
  StatusPanels[2]->clear();
  StatusPanels[3]->clear();
  Fwait = 0;
  tmr1->start();
  cxProgressBar1->setMaximum(maximum);
  cxProgressBar1->setValue(0);
  cxProgressBar1->show();
  if (mode == 1) redt_log->clear();
  RepaintNow();
}

void TfrmVistrelMain::EndProgress() {
  tmr1->stop();
  StatusPanels[1]->clear();
  StatusPanels[2]->clear();
  StatusPanels[3]->clear();
  cxProgressBar1->setValue(0);
  cxProgressBar1->hide();
}

void TfrmVistrelMain::SetProgress(int position) {
  cxProgressBar1->setValue(position);
  RepaintNow();
}

void TfrmVistrelMain::ShowStatus(const ByteString& first, const ByteString& second) {
  StatusPanels[1]->setText(AnsiText(first));
  StatusPanels[2]->setText(AnsiText(second));
  RepaintNow();
}

void TfrmVistrelMain::SetProgressMax(int maximum) {
  cxProgressBar1->setMaximum(maximum);
  RepaintNow();
}

void TfrmVistrelMain::RepaintNow() { repaint(); }

}  // namespace vistrel
