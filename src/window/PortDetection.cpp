#include "window/PortDetection.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>

#include "support/EscapedText.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// How long the outcome stays in the status bar.
constexpr int kResultShownMs = 8000;

// The caption table's text for what the last probe of a port met.
QString OutcomeText(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::kFound:
      return InterfaceText("txt_DetectFound");
    case ProbeOutcome::kUnknownModel:
      return InterfaceText("txt_DetectUnknownModel");
    case ProbeOutcome::kNoAnswer:
      return InterfaceText("txt_DetectNoAnswer");
    case ProbeOutcome::kBusy:
      return InterfaceText("txt_DetectBusy");
    case ProbeOutcome::kNotPermitted:
      return InterfaceText("txt_DetectNotPermitted");
    case ProbeOutcome::kAbsent:
      return InterfaceText("txt_DetectAbsent");
  }
  return {};
}

QString ModelText(const ByteString& model) {
  return QString::fromLatin1(model.data(), static_cast<qsizetype>(model.size()));
}

QPushButton* NamedButton(const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption));
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

PortDetection::PortDetection(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {
  detect_ = NamedButton("btn_Detect", "Detect");
  // The row ends in a stretch: the button goes right after the baud-rate list.
  auto* row = parts_.port_bar->layout();
  if (auto* box = qobject_cast<QBoxLayout*>(row)) {
    box->insertSpacing(box->count() - 1, 24);
    box->insertWidget(box->count() - 1, detect_);
  } else {
    row->addWidget(detect_);
  }
  cancel_ = NamedButton("btn_DetectCancel", "Cancel");
  parts_.status->addPermanentWidget(cancel_);
  cancel_->hide();
  connect(detect_, &QPushButton::clicked, this, &PortDetection::Start);
  connect(cancel_, &QPushButton::clicked, this, &PortDetection::Cancel);
  // Keys no control takes reach the window; Escape is one of them (buttons and lists pass it on).
  parts_.status->window()->installEventFilter(this);
}

bool PortDetection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && Running() &&
      static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

PortDetection::~PortDetection() {
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
}

void PortDetection::Start() {
  if (Running()) return;
  // The selected port first (the display the operator means is most likely there), then the
  // others in the list's order.
  searched_.clear();
  selected_before_ = parts_.ports->currentText();
  if (!selected_before_.isEmpty()) searched_.push_back(ToWide(selected_before_));
  for (int i = 0; i < parts_.ports->count(); ++i) {
    if (parts_.ports->itemText(i) != selected_before_)
      searched_.push_back(ToWide(parts_.ports->itemText(i)));
  }
  if (searched_.empty()) {
    parts_.log(ToWide(InterfaceText("txt_DetectNoPorts")), true);
    return;
  }
  cancelled_ = false;
  SetSearching(true);
  DetectionOptions options;
  options.ports = searched_;
  options.cancelled = [this] { return cancelled_.load(); };
  options.probing = [this](const WideText& port, int rate) {
    QMetaObject::invokeMethod(
        this, [this, port = ToQ(port), rate] { ShowProbing(port, rate); }, Qt::QueuedConnection);
  };
  worker_ = std::thread([this, options = std::move(options)] {
    DetectionReport report = DetectDisplays(options);
    QMetaObject::invokeMethod(
        this, [this, report = std::move(report)] { Finish(report); }, Qt::QueuedConnection);
  });
}

void PortDetection::Cancel() { cancelled_ = true; }

void PortDetection::ShowProbing(const QString& port, int rate) {
  if (Running())
    parts_.status->showMessage(InterfaceText("txt_DetectProbing").arg(ShownName(port)).arg(rate));
}

void PortDetection::Finish(const DetectionReport& report) {
  if (worker_.joinable()) worker_.join();  // its last step was to post this call
  SetSearching(false);
  Report(report);
  emit Finished();
}

void PortDetection::Report(const DetectionReport& report) {
  // Each line goes to the log, and the first also to the status bar for a while: the log sits on
  // the service page, which an operator without the service code never sees.
  bool shown = false;
  const auto say = [this, &shown](const QString& line, bool error) {
    parts_.log(ToWide(line), error);
    if (!shown) parts_.status->showMessage(line, kResultShownMs);
    shown = true;
  };
  const std::vector<PortFinding> found = report.Found();
  if (!found.empty()) {
    SelectFinding(found.front());
    for (const PortFinding& finding : found) {
      QString line = InterfaceText("txt_DetectDisplayFound")
                         .arg(ModelText(finding.model), ToQ(EscapeControls(finding.port)))
                         .arg(finding.baud_rate);
      if (&finding == &found.front()) line += QLatin1Char(' ') + ChoiceText(finding);
      say(line, false);
    }
    return;
  }
  if (report.cancelled) {
    say(InterfaceText("txt_DetectCancelled"), false);
    return;
  }
  QStringList tried;
  for (const PortFinding& finding : report.ports) {
    tried << QStringLiteral("%1: %2").arg(ToQ(EscapeControls(finding.port)),
                                          OutcomeText(finding.outcome));
  }
  if (tried.isEmpty()) {
    for (const WideText& port : searched_) tried << ToQ(EscapeControls(port));
  }
  say(InterfaceText("txt_DetectNothingFound").arg(tried.join(QStringLiteral("; "))), true);
}

// Which port the search chose: the one that was selected, or another in its stead.
QString PortDetection::ChoiceText(const PortFinding& finding) const {
  if (ToQ(finding.port) == selected_before_) return InterfaceText("txt_DetectKeptSelected");
  return InterfaceText("txt_DetectSelectedInstead")
      .arg(ToQ(EscapeControls(finding.port)), ShownName(selected_before_));
}

void PortDetection::SelectFinding(const PortFinding& finding) {
  // Setting the lists runs the port bar's own handlers, which take the port and rate.
  const int port = parts_.ports->findText(ToQ(finding.port));
  if (port >= 0) parts_.ports->setCurrentIndex(port);
  const int rate = parts_.rates->findText(QString::number(finding.baud_rate));
  if (rate >= 0) parts_.rates->setCurrentIndex(rate);
}

void PortDetection::SetSearching(bool searching) {
  parts_.controls->setEnabled(!searching);
  cancel_->setVisible(searching);
  if (searching) {
    cancel_->setFocus();
  } else {
    parts_.status->clearMessage();
    detect_->setFocus();
  }
}

}  // namespace vistrel
