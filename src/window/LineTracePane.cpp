#include "window/LineTracePane.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "support/EscapedText.h"
#include "support/PrivateFile.h"
#include "support/untUtils.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A whole font download is some thousands of block lines; the oldest go beyond this.
constexpr int kMostLines = 20000;
const QKeySequence kToggleKeys(Qt::CTRL | Qt::Key_T);

}  // namespace

LineTracePane::LineTracePane(FileDialogs& dialogs, QWidget& owner, const LanguageSwitch& language)
    : QWidget(&owner, Qt::Tool), dialogs_(dialogs), owner_(owner) {
  setObjectName(QStringLiteral("pnl_LineTrace"));
  resize(760, 420);
  lines_ = Named<QPlainTextEdit>("mem_LineTrace", this);
  lines_->setReadOnly(true);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setMaximumBlockCount(kMostLines);
  lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  save_ = MakeButton("btn_TraceSave", "Save...", this);
  clear_ = MakeButton("btn_TraceClear", "Clear", this);
  connect(save_, &QPushButton::clicked, this, &LineTracePane::SaveToFile);
  connect(clear_, &QPushButton::clicked, lines_, &QPlainTextEdit::clear);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(lines_, 1);
  column->addLayout(buttons);
  // One shortcut for both windows: two of the same keys would cancel each other out.
  auto* keys = new QShortcut(kToggleKeys, &owner);
  keys->setContext(Qt::ApplicationShortcut);
  connect(keys, &QShortcut::activated, this, &LineTracePane::Toggle);
  connect(&language, &LanguageSwitch::applied, this, &LineTracePane::ApplyInterfaceLanguage);
  ApplyInterfaceLanguage();
}

LineTracePane::~LineTracePane() { DetachLineTraceSink(this); }

void LineTracePane::Toggle() { setVisible(!isVisible()); }

QString LineTracePane::Text() const { return lines_->toPlainText(); }

void LineTracePane::ApplyInterfaceLanguage() {
  setWindowTitle(InterfaceText("txt_LineTraceTitle"));
}

void LineTracePane::setVisible(bool visible) {
  if (visible && !placed_) {
    PlaceBesideOwner();
    placed_ = true;  // after that, it stays where the operator puts it
  }
  QWidget::setVisible(visible);
}

void LineTracePane::showEvent(QShowEvent* event) {
  // Each stretch of tracing starts with when and by which program.
  Append(QStringLiteral("%1 v%2 line trace, %3")
             .arg(QString::fromUtf16(kApplicationTitle),
                  ToQ(FileVersionText(QCoreApplication::applicationFilePath().toStdString())),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  AttachLineTraceSink(this);
  QWidget::showEvent(event);
}

// To the right of the main window where the screen has room, else to its left, else over its
// right part; never beyond the screen's work area.
void LineTracePane::PlaceBesideOwner() {
  const QScreen* shown_on = owner_.screen();
  if (shown_on == nullptr) return;
  const QRect room = shown_on->availableGeometry();
  const QRect main = owner_.frameGeometry();
  const QSize outer = size() + (frameGeometry().size() - geometry().size());
  int left = main.right() + 1;
  if (left + outer.width() > room.right() + 1) left = main.left() - outer.width();
  if (left < room.left()) left = room.right() + 1 - outer.width();
  const int top =
      std::clamp(main.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  move(std::max(left, room.left()), top);
}

void LineTracePane::hideEvent(QHideEvent* event) {
  DetachLineTraceSink(this);  // hidden, the trace costs nothing
  QWidget::hideEvent(event);
}

void LineTracePane::OnLineTrace(const LineTraceEntry& entry) {
  const QString line = QString::fromStdString(entry.line);
  if (QThread::currentThread() == thread()) {
    Append(line);
  } else {
    QMetaObject::invokeMethod(
        this, [this, line] { Append(line); }, Qt::QueuedConnection);
  }
}

void LineTracePane::Append(const QString& line) { lines_->appendPlainText(line); }

void LineTracePane::SaveToFile() {
  const std::optional<std::string> chosen = dialogs_.SaveFile(
      {InterfaceText("txt_TraceFileFilter"), QString(), QStringLiteral("vistrel-trace.txt")});
  if (!chosen) return;
  const QByteArray text = (Text() + QLatin1Char('\n')).toUtf8();
  // For its owner alone, never through a link; saved only once flushed and closed.
  PrivateFile file;
  std::string reason;
  if (!file.Create(*chosen, reason) || !file.Write(text.toStdString(), reason) ||
      !file.Close(reason)) {
    ShowMessageBox(ToWide(InterfaceText("txt_TraceSaveFailed")
                              .arg(QString::fromStdString(EscapeControls(*chosen)),
                                   QString::fromStdString(reason))),
                   kBoxIconError);
  }
}

}  // namespace vistrel
