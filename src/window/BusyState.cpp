#include "window/BusyState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <exception>

#include "window/EnterClicksButtons.h"
#include "window/WindowDialogs.h"

namespace vistrel {
namespace {

QString CaptionOf(const QObject* object) {
  const auto* button = qobject_cast<const QAbstractButton*>(object);
  return button != nullptr ? button->text().remove(QLatin1Char('&')) : QString();
}

}  // namespace

BusyState::BusyState(QWidget& controls) : controls_(controls) {}

BusyState::~BusyState() {
  if (depth_ == 0) return;
  // Gone while busy (the window closes under an operation): only the global state is restored.
  if (pause_.inner != nullptr) InstallMessageBoxPresenter(pause_.inner);
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

void BusyState::Enter(QAbstractButton* pressed) {
  if (depth_++ > 0) return;
  pressed_ = pressed;
  focus_ = QApplication::focusWidget();
  controls_.setEnabled(false);
  if (pressed_) pressed_->setDown(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  qApp->installEventFilter(this);
  pause_.inner = InstalledMessageBoxPresenter();
  if (pause_.inner != nullptr) InstallMessageBoxPresenter(&pause_);
  // Shows the new state before the thread blocks; input stays queued for the refusal.
  controls_.window()->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyState::Leave() {
  if (depth_ == 0) return;
  if (depth_ > 1) {
    --depth_;
    return;
  }
  // The input waiting now is refused while the state is still busy, so the filter sees it: with
  // the state already left it would reach the disabled controls, which drop it unsaid. While an
  // error unwinds, the queue is left alone: it is delivered later, to enabled controls.
  if (std::uncaught_exceptions() == 0) RefuseWaitingInput();
  depth_ = 0;
  if (pause_.inner != nullptr) InstallMessageBoxPresenter(pause_.inner);
  pause_.inner = nullptr;
  qApp->removeEventFilter(this);
  controls_.setEnabled(true);
  if (pressed_) pressed_->setDown(false);
  pressed_ = nullptr;
  QApplication::restoreOverrideCursor();
  if (focus_ && focus_->isEnabled() && focus_->isVisible()) focus_->setFocus();
  focus_ = nullptr;
  QStringList refused;
  refused.swap(refused_);
  if (!refused.isEmpty() && report_) report_(refused);
}

void BusyState::Refuse(const QString& caption) {
  if (!refused_.contains(caption)) refused_ << caption;
}

void BusyState::RefuseWaitingInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool BusyState::IsOfTheWindow(const QObject* object) const {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget != nullptr && widget->window() == controls_.window();
}

bool BusyState::eventFilter(QObject* watched, QEvent* event) {
  if (depth_ == 0 || !IsOfTheWindow(watched)) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<const QWidget*>(watched)->isEnabled()) break;
      Refuse(CaptionOf(watched));
      return true;
    case QEvent::MouseButtonRelease:
      return !static_cast<const QWidget*>(watched)->isEnabled();
    case QEvent::KeyPress:
      if (IsModifierOnly(*static_cast<const QKeyEvent*>(event))) break;
      if (meant_for_box_ && meant_for_box_()) return true;  // not an input to refuse
      Refuse(CaptionOf(watched));
      return true;
    case QEvent::KeyRelease:
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

int BusyState::ModalPause::Show(const WideText& text, const WideText& caption, unsigned flags) {
  busy_.RefuseWaitingInput();
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = inner->Show(text, caption, flags);
  QApplication::restoreOverrideCursor();
  return answer;
}

}  // namespace vistrel
