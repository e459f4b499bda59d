#include "window/LineTracePane.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/PrivateFile.h"
#include "support/VistrelConfig.h"
#include "support/untUtils.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A whole font download is some thousands of block lines; the oldest go beyond this.
constexpr int kMostLines = 20000;
constexpr int kTraceLinesHeight = 150;  // the trace's own least height
const QKeySequence kToggleKeys(Qt::CTRL | Qt::Key_T);

}  // namespace

LineTracePane::LineTracePane(FileDialogs& dialogs, QMainWindow& owner,
                             const LanguageSwitch& language)
    : QDockWidget(&owner), dialogs_(dialogs), owner_(owner) {
  setObjectName(QStringLiteral("pnl_LineTrace"));
  // Docked only: a floating pane could cover the pages again.
  setFeatures(QDockWidget::DockWidgetClosable);
  setAllowedAreas(Qt::BottomDockWidgetArea);
  auto* contents = new QWidget(this);
  lines_ = Named<QPlainTextEdit>("mem_LineTrace", contents);
  lines_->setReadOnly(true);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setMaximumBlockCount(kMostLines);
  lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lines_->setMinimumHeight(kTraceLinesHeight);
  // In the order of the screen, which Tab follows: Clear, then Save.
  clear_ = MakeButton("btn_TraceClear", "Clear", contents);
  save_ = MakeButton("btn_TraceSave", "Save...", contents);
  connect(save_, &QPushButton::clicked, this, &LineTracePane::SaveToFile);
  connect(clear_, &QPushButton::clicked, lines_, &QPlainTextEdit::clear);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  auto* column = new QVBoxLayout(contents);
  column->setContentsMargins(8, 2, 8, 4);
  column->addWidget(lines_, 1);
  column->addLayout(buttons);
  setWidget(contents);
  hide();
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
  const bool was_visible = isVisible();
  QDockWidget::setVisible(visible);
  if (visible && !was_visible) MakeRoomInOwner();
  if (!visible && was_visible) GiveRoomBack();
}

void LineTracePane::showEvent(QShowEvent* event) {
  // Each stretch of tracing starts with when and by which program.
  Append(QStringLiteral("%1 v%2 line trace, %3")
             .arg(QString::fromUtf16(kApplicationTitle),
                  ToQ(FileVersionText(QCoreApplication::applicationFilePath().toStdString())),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  AttachLineTraceSink(this);
  QDockWidget::showEvent(event);
}

// The room the docked pane takes (its height and the separator above it), as far as the screen's
// work area leaves room below the window's frame.
void LineTracePane::MakeRoomInOwner() {
  const QScreen* shown_on = owner_.screen();
  if (shown_on == nullptr || owner_.isMaximized() || owner_.isFullScreen()) return;
  const int taken =
      sizeHint().height() + owner_.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
  const QRect room = shown_on->availableGeometry();
  const QSize frame = owner_.frameGeometry().size() - owner_.size();
  const int free = room.height() - owner_.height() - std::max(frame.height(), 0);
  grown_by_ = std::clamp(taken, 0, std::max(free, 0));
  // Pages that now scroll up and down get their scroll bar's width, so they do not scroll sideways.
  widened_by_ = 0;
  if (grown_by_ < taken) {
    const int bar = owner_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    widened_by_ = std::clamp(room.width() - owner_.width() - std::max(frame.width(), 0), 0, bar);
  }
  if (grown_by_ == 0 && widened_by_ == 0) return;
  owner_.resize(owner_.width() + widened_by_, owner_.height() + grown_by_);
  // Kept on the screen: the frame's bottom edge above the work area's.
  const QRect outer = owner_.frameGeometry();
  if (outer.bottom() > room.bottom())
    owner_.move(outer.left(), outer.top() - (outer.bottom() - room.bottom()));
}

void LineTracePane::GiveRoomBack() {
  if (grown_by_ > 0 || widened_by_ > 0) {
    owner_.resize(owner_.width() - widened_by_, owner_.height() - grown_by_);
  }
  grown_by_ = 0;
  widened_by_ = 0;
}

void LineTracePane::hideEvent(QHideEvent* event) {
  DetachLineTraceSink(this);  // hidden, the trace costs nothing
  QDockWidget::hideEvent(event);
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
  // For its owner alone, never through a link, never over the program's own settings file; saved
  // only once flushed and closed.
  PrivateFile file;
  std::string reason;
  const bool own_settings = IsProgramConfigFile(PathFromUtf8(*chosen));
  if (own_settings) reason = kProgramConfigFileReason;
  if (own_settings || !file.Create(*chosen, reason) || !file.Write(text.toStdString(), reason) ||
      !file.Close(reason)) {
    ShowMessageBox(ToWide(InterfaceText("txt_TraceSaveFailed")
                              .arg(QString::fromStdString(EscapeControls(*chosen)),
                                   QString::fromStdString(reason))),
                   kBoxIconError);
  }
}

}  // namespace vistrel
