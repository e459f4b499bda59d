#include "window/EnterClicksButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace vistrel {
namespace {

// How long after a box closed a key press on a button still counts as meant for the box: longer
// than the gap between the two presses of a quick double press or a key's bounce, shorter than a
// deliberate new press.
constexpr qint64 kAfterBoxMs = 400;

bool IsEnter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

}  // namespace

bool IsModifierOnly(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      return true;
    default:
      return false;
  }
}

bool EnterClicksButtons::KeyArrivesAsABoxCloses() const {
  return since_box_closed_.isValid() && !since_box_closed_.hasExpired(kAfterBoxMs);
}

EnterClicksButtons::EnterClicksButtons(QWidget& window) : QObject(&window), window_(window) {
  qApp->installEventFilter(this);
}

EnterClicksButtons::~EnterClicksButtons() { qApp->removeEventFilter(this); }

// A widget of the window itself or of one of its tool windows (the trace pane); not of a dialog
// over it, whose buttons answer keys on their own.
bool EnterClicksButtons::IsOfTheWindow(const QWidget* widget) const {
  if (qobject_cast<const QDialog*>(widget->window()) != nullptr) return false;
  for (const QObject* o = widget; o != nullptr; o = o->parent()) {
    if (o == &window_) return true;
  }
  return false;
}

bool EnterClicksButtons::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide) {
    const auto* dialog = qobject_cast<const QDialog*>(watched);
    if (dialog != nullptr && dialog->isModal()) since_box_closed_.start();
    return QObject::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (button == nullptr || !IsOfTheWindow(button)) return QObject::eventFilter(watched, event);
  const auto& key = *static_cast<const QKeyEvent*>(event);
  if (IsModifierOnly(key)) return QObject::eventFilter(watched, event);
  if (KeyArrivesAsABoxCloses()) return true;
  auto* push = qobject_cast<QPushButton*>(button);
  if (push == nullptr || !IsEnter(key)) return QObject::eventFilter(watched, event);
  // A held key does not repeat the click: one operation per press.
  if (!key.isAutoRepeat() && push->isEnabled()) push->click();
  return true;
}

}  // namespace vistrel
