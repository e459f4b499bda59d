#include "window/JobStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <iterator>

#include "support/SystemLocale.h"
#include "support/untPublic.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

struct Panel {
  const char* name;
  int width;  // 0: as wide as its text needs, and hidden while it has none
};

// The panels in their order: 0 hosts the progress bar, 1 the job's text, 2 its count, 3 the
// seconds it has run, 4 the time it still needs.
constexpr Panel kPanels[] = {
    {"StatusBar1_Panel0", 400}, {"StatusBar1_Panel1", 200}, {"StatusBar1_Panel2", 100},
    {"StatusBar1_Panel3", 50},  {"StatusBar1_TimeLeft", 0},
};
constexpr int kBarPanel = 0;
constexpr int kStatusPanel = 1;
constexpr int kCountPanel = 2;
constexpr int kElapsedPanel = 3;
constexpr int kTimeLeftPanel = 4;
static_assert(std::size(kPanels) == kTimeLeftPanel + 1);

QString AnsiText(const ByteString& text) { return ToQ(TextOfBytes(text, SystemAnsiCodePage())); }

}  // namespace

JobStatusBar::JobStatusBar(QStatusBar& bar) : QObject(&bar), bar_(bar) {
  for (const Panel& shape : kPanels) {
    auto* panel = Named<QLabel>(shape.name, &bar);
    if (shape.width > 0) panel->setFixedWidth(shape.width);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    bar.addWidget(panel);
    panels_.push_back(panel);
  }
  ShowTimeLeft(std::nullopt);
  // The progress bar is hosted by panel 0 and follows its size.
  cxProgressBar1 = Named<QProgressBar>("cxProgressBar1", panels_[kBarPanel]);
  cxProgressBar1->setTextVisible(false);
  panels_[kBarPanel]->installEventFilter(this);
}

bool JobStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panels_[kBarPanel] &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    StatusBar1DrawPanel();
  }
  return QObject::eventFilter(watched, event);
}

void JobStatusBar::StatusBar1DrawPanel() {
  QLabel* panel = panels_[kBarPanel];
  if (cxProgressBar1->parentWidget() != panel) {
    const bool shown = !cxProgressBar1->isHidden();
    cxProgressBar1->setParent(panel);
    cxProgressBar1->setVisible(shown);
  }
  const QRect rect = panel->contentsRect();
  cxProgressBar1->setGeometry(rect.left(), rect.top(), panel->width() - 2,
                              rect.bottom() - rect.top());
}

// The job runs on the window's thread between its waits: the bar is drawn at once.
void JobStatusBar::Repaint() { bar_.window()->repaint(); }

QString JobStatusBar::PanelText(int panel) const {
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
  return panels_[static_cast<size_t>(panel)]->text();
}

void JobStatusBar::BeginProgress(const ByteString& status, int maximum) {
  bar_.clearMessage();  // a notice of the job before
  panels_[kStatusPanel]->setText(AnsiText(status));
  panels_[kCountPanel]->clear();
  panels_[kElapsedPanel]->clear();
  ShowTimeLeft(std::nullopt);
  cxProgressBar1->setMaximum(maximum);
  cxProgressBar1->setValue(0);
  cxProgressBar1->show();
  Repaint();
}

void JobStatusBar::EndProgress() {
  panels_[kStatusPanel]->clear();
  panels_[kCountPanel]->clear();
  panels_[kElapsedPanel]->clear();
  ShowTimeLeft(std::nullopt);
  cxProgressBar1->setValue(0);
  cxProgressBar1->hide();
}

void JobStatusBar::SetProgress(int position) {
  cxProgressBar1->setValue(position);
  Repaint();
}

void JobStatusBar::SetProgressMax(int maximum) {
  cxProgressBar1->setMaximum(maximum);
  Repaint();
}

void JobStatusBar::ShowStatus(const ByteString& first, const ByteString& second) {
  panels_[kStatusPanel]->setText(AnsiText(first));
  panels_[kCountPanel]->setText(AnsiText(second));
  Repaint();
}

void JobStatusBar::ShowFigures(const JobFigures& figures) {
  panels_[kElapsedPanel]->setText(QString::number(figures.elapsed_seconds) + QLatin1Char('s'));
  ShowTimeLeft(figures.seconds_left);
}

void JobStatusBar::ShowJobNotice(const WideText& text) { bar_.showMessage(ToQ(text)); }

// Shown only once known: an empty panel takes no room beside the four of the status bar.
void JobStatusBar::ShowTimeLeft(std::optional<int64_t> seconds) {
  QLabel* panel = panels_[kTimeLeftPanel];
  if (!seconds) {
    panel->clear();
    panel->hide();
    return;
  }
  const QString text =
      InterfaceText("txt_TimeLeft").arg(QString::fromStdString(TimeLeftText(*seconds)));
  panel->setText(text);
  panel->setAccessibleName(text);
  panel->show();
}

}  // namespace vistrel
