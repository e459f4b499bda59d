#pragma once
// Enter and the keypad's Enter click the focused push button, as Space does: buttons answer
// Enter on the system the window comes from, and operators press it.

#include <QObject>

class QWidget;

namespace vistrel {

class EnterClicksButtons final : public QObject {
  Q_OBJECT

 public:
  // Watches every push button inside `window` (they exist by now); the object is a child of it.
  explicit EnterClicksButtons(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vistrel
