#include "window/EnterClicksButtons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace vistrel {
namespace {

bool IsEnter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

}  // namespace

EnterClicksButtons::EnterClicksButtons(QWidget& window) : QObject(&window) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) button->installEventFilter(this);
}

bool EnterClicksButtons::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto& key = *static_cast<const QKeyEvent*>(event);
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button == nullptr || !IsEnter(key)) return QObject::eventFilter(watched, event);
  // A held key does not repeat the click: one operation per press.
  if (!key.isAutoRepeat() && button->isEnabled()) button->click();
  return true;
}

}  // namespace vistrel
