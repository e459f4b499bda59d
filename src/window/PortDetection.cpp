#include "window/PortDetection.h"
#include "support/EscapedText.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include "support/EscapedText.h"

#include "support/EscapedText.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"

#include "support/EscapedText.h"
namespace vistrel {
#include "support/EscapedText.h"
namespace {
#include "support/EscapedText.h"

#include "support/EscapedText.h"
// How long the outcome stays in the status bar.
#include "support/EscapedText.h"
constexpr int kResultShownMs = 8000;
#include "support/EscapedText.h"

#include "support/EscapedText.h"
// The caption table's text for what the last probe of a port met.
#include "support/EscapedText.h"
QString OutcomeText(ProbeOutcome outcome) {
#include "support/EscapedText.h"
  switch (outcome) {
#include "support/EscapedText.h"
    case ProbeOutcome::kFound:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectFound");
#include "support/EscapedText.h"
    case ProbeOutcome::kUnknownModel:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectUnknownModel");
#include "support/EscapedText.h"
    case ProbeOutcome::kNoAnswer:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectNoAnswer");
#include "support/EscapedText.h"
    case ProbeOutcome::kBusy:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectBusy");
#include "support/EscapedText.h"
    case ProbeOutcome::kNotPermitted:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectNotPermitted");
#include "support/EscapedText.h"
    case ProbeOutcome::kAbsent:
#include "support/EscapedText.h"
      return InterfaceText("txt_DetectAbsent");
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  return {};
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
QString ModelText(const ByteString& model) {
#include "support/EscapedText.h"
  return QString::fromLatin1(model.data(), static_cast<qsizetype>(model.size()));
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
QPushButton* NamedButton(const char* name, const char* caption) {
#include "support/EscapedText.h"
  auto* button = new QPushButton(QString::fromLatin1(caption));
#include "support/EscapedText.h"
  button->setObjectName(QString::fromLatin1(name));
#include "support/EscapedText.h"
  return button;
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
}  // namespace
#include "support/EscapedText.h"

#include "support/EscapedText.h"
PortDetection::PortDetection(Parts parts, QObject* parent)
#include "support/EscapedText.h"
    : QObject(parent), parts_(std::move(parts)) {
#include "support/EscapedText.h"
  detect_ = NamedButton("btn_Detect", "Detect");
#include "support/EscapedText.h"
  // The row ends in a stretch: the button goes right after the baud-rate list.
#include "support/EscapedText.h"
  auto* row = parts_.port_bar->layout();
#include "support/EscapedText.h"
  if (auto* box = qobject_cast<QBoxLayout*>(row)) {
#include "support/EscapedText.h"
    box->insertSpacing(box->count() - 1, 24);
#include "support/EscapedText.h"
    box->insertWidget(box->count() - 1, detect_);
#include "support/EscapedText.h"
  } else {
#include "support/EscapedText.h"
    row->addWidget(detect_);
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  cancel_ = NamedButton("btn_DetectCancel", "Cancel");
#include "support/EscapedText.h"
  parts_.status->addPermanentWidget(cancel_);
#include "support/EscapedText.h"
  cancel_->hide();
#include "support/EscapedText.h"
  connect(detect_, &QPushButton::clicked, this, &PortDetection::Start);
#include "support/EscapedText.h"
  connect(cancel_, &QPushButton::clicked, this, &PortDetection::Cancel);
#include "support/EscapedText.h"
  // Keys no control takes reach the window; Escape is one of them (buttons and lists pass it on).
#include "support/EscapedText.h"
  parts_.status->window()->installEventFilter(this);
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
bool PortDetection::eventFilter(QObject* watched, QEvent* event) {
#include "support/EscapedText.h"
  if (event->type() == QEvent::KeyPress && Running() &&
#include "support/EscapedText.h"
      static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape) {
#include "support/EscapedText.h"
    Cancel();
#include "support/EscapedText.h"
    return true;
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  return QObject::eventFilter(watched, event);
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
PortDetection::~PortDetection() {
#include "support/EscapedText.h"
  cancelled_ = true;
#include "support/EscapedText.h"
  if (worker_.joinable()) worker_.join();
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::Start() {
#include "support/EscapedText.h"
  if (Running()) return;
#include "support/EscapedText.h"
  searched_.clear();
#include "support/EscapedText.h"
  for (int i = 0; i < parts_.ports->count(); ++i)
#include "support/EscapedText.h"
    searched_.push_back(ToWide(parts_.ports->itemText(i)));
#include "support/EscapedText.h"
  if (searched_.empty()) {
#include "support/EscapedText.h"
    parts_.log(ToWide(InterfaceText("txt_DetectNoPorts")), true);
#include "support/EscapedText.h"
    return;
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  cancelled_ = false;
#include "support/EscapedText.h"
  SetSearching(true);
#include "support/EscapedText.h"
  DetectionOptions options;
#include "support/EscapedText.h"
  options.ports = searched_;
#include "support/EscapedText.h"
  options.cancelled = [this] { return cancelled_.load(); };
#include "support/EscapedText.h"
  options.probing = [this](const WideText& port, int rate) {
#include "support/EscapedText.h"
    QMetaObject::invokeMethod(
#include "support/EscapedText.h"
        this, [this, port = ToQ(port), rate] { ShowProbing(port, rate); }, Qt::QueuedConnection);
#include "support/EscapedText.h"
  };
#include "support/EscapedText.h"
  worker_ = std::thread([this, options = std::move(options)] {
#include "support/EscapedText.h"
    DetectionReport report = DetectDisplays(options);
#include "support/EscapedText.h"
    QMetaObject::invokeMethod(
#include "support/EscapedText.h"
        this, [this, report = std::move(report)] { Finish(report); }, Qt::QueuedConnection);
#include "support/EscapedText.h"
  });
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::Cancel() { cancelled_ = true; }
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::ShowProbing(const QString& port, int rate) {
#include "support/EscapedText.h"
  if (Running())
    parts_.status->showMessage(InterfaceText("txt_DetectProbing").arg(ShownName(port)).arg(rate));
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::Finish(const DetectionReport& report) {
#include "support/EscapedText.h"
  if (worker_.joinable()) worker_.join();  // its last step was to post this call
#include "support/EscapedText.h"
  SetSearching(false);
#include "support/EscapedText.h"
  Report(report);
#include "support/EscapedText.h"
  emit Finished();
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::Report(const DetectionReport& report) {
#include "support/EscapedText.h"
  // Each line goes to the log, and the first also to the status bar for a while: the log sits on
#include "support/EscapedText.h"
  // the service page, which an operator without the service code never sees.
#include "support/EscapedText.h"
  bool shown = false;
#include "support/EscapedText.h"
  const auto say = [this, &shown](const QString& line, bool error) {
#include "support/EscapedText.h"
    parts_.log(ToWide(line), error);
#include "support/EscapedText.h"
    if (!shown) parts_.status->showMessage(line, kResultShownMs);
#include "support/EscapedText.h"
    shown = true;
#include "support/EscapedText.h"
  };
#include "support/EscapedText.h"
  const std::vector<PortFinding> found = report.Found();
#include "support/EscapedText.h"
  if (!found.empty()) {
#include "support/EscapedText.h"
    SelectFinding(found.front());
#include "support/EscapedText.h"
    for (const PortFinding& finding : found) {
#include "support/EscapedText.h"
      say(InterfaceText("txt_DetectDisplayFound")
#include "support/EscapedText.h"
              .arg(ModelText(finding.model), ToQ(EscapeControls(finding.port)))
#include "support/EscapedText.h"
              .arg(finding.baud_rate),
#include "support/EscapedText.h"
          false);
#include "support/EscapedText.h"
    }
#include "support/EscapedText.h"
    return;
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  if (report.cancelled) {
#include "support/EscapedText.h"
    say(InterfaceText("txt_DetectCancelled"), false);
#include "support/EscapedText.h"
    return;
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  QStringList tried;
#include "support/EscapedText.h"
  for (const PortFinding& finding : report.ports) {
#include "support/EscapedText.h"
    tried << QStringLiteral("%1: %2").arg(ToQ(EscapeControls(finding.port)),
#include "support/EscapedText.h"
                                          OutcomeText(finding.outcome));
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  if (tried.isEmpty()) {
#include "support/EscapedText.h"
    for (const WideText& port : searched_) tried << ToQ(EscapeControls(port));
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
  say(InterfaceText("txt_DetectNothingFound").arg(tried.join(QStringLiteral("; "))), true);
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::SelectFinding(const PortFinding& finding) {
#include "support/EscapedText.h"
  // Setting the lists runs the port bar's own handlers, which take the port and rate.
#include "support/EscapedText.h"
  const int port = parts_.ports->findText(ToQ(finding.port));
#include "support/EscapedText.h"
  if (port >= 0) parts_.ports->setCurrentIndex(port);
#include "support/EscapedText.h"
  const int rate = parts_.rates->findText(QString::number(finding.baud_rate));
#include "support/EscapedText.h"
  if (rate >= 0) parts_.rates->setCurrentIndex(rate);
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
void PortDetection::SetSearching(bool searching) {
#include "support/EscapedText.h"
  parts_.controls->setEnabled(!searching);
#include "support/EscapedText.h"
  cancel_->setVisible(searching);
#include "support/EscapedText.h"
  if (searching) {
#include "support/EscapedText.h"
    cancel_->setFocus();
#include "support/EscapedText.h"
  } else {
#include "support/EscapedText.h"
    parts_.status->clearMessage();
#include "support/EscapedText.h"
    detect_->setFocus();
#include "support/EscapedText.h"
  }
#include "support/EscapedText.h"
}
#include "support/EscapedText.h"

#include "support/EscapedText.h"
}  // namespace vistrel
#include "support/EscapedText.h"
