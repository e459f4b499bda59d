#pragma once
// The keyboard on the window's buttons. Enter and the keypad's Enter click the focused push
// button, as Space does: buttons answer Enter on the system the window comes from, and operators
// press it. And a key press that arrives while a message box is closing (the Enter that closed
// the box pressed twice, a key bouncing) never reaches the button behind the box: for a moment
// after a box closes, key presses on the window's buttons are dropped.

#include <QElapsedTimer>
#include <QObject>

class QKeyEvent;
class QWidget;

namespace vistrel {

// A press of Shift, Control, Alt, AltGr or Meta alone: never an input to click, drop or refuse.
bool IsModifierOnly(const QKeyEvent& key);

class EnterClicksButtons final : public QObject {
  Q_OBJECT

 public:
  // Watches the push buttons of `window` and of its tool windows, whenever they were made; the
  // object is a child of the window.
  explicit EnterClicksButtons(QWidget& window);
  ~EnterClicksButtons() override;

  // True for a moment after a modal box over the window closed: a key press now was meant for the
  // box and is dropped, neither delivered nor refused.
  bool KeyArrivesAsABoxCloses() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsOfTheWindow(const QWidget* widget) const;

  QWidget& window_;
  QElapsedTimer since_box_closed_;  // invalid until a box has closed
};

}  // namespace vistrel
