#pragma once
// The window's busy state while an operation blocks its thread (a handshake, a write, the
// welcome message's pauses, the opening steps of a download): the wait cursor, the operation's
// button held down and the window's controls disabled, then all restored.
//
// Input that reaches the window meanwhile is not lost without a trace: a click or key press that
// the window system delivers while the controls are disabled is refused, and once the operation
// ends the refusals are reported (the window says so in its status bar). Input waiting when the
// operation shows a message box is refused first, so the box cannot swallow it; the box itself
// gets the normal cursor.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "support/untUtils.h"

class QAbstractButton;
class QWidget;

namespace vistrel {

class BusyState final : public QObject {
  Q_OBJECT

 public:
  // `controls`: what is disabled while busy (the window's client area).
  explicit BusyState(QWidget& controls);
  ~BusyState() override;
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;

  bool IsBusy() const { return depth_ > 0; }

  // Enter and Leave pair up (BusyScope); a nested pair changes nothing. `pressed` may be null.
  void Enter(QAbstractButton* pressed);
  void Leave();

  // An input refused while busy that no control received (the window's close request); the
  // caption names it in the report.
  void Refuse(const QString& caption);

  // Called when an operation ends with the captions of the buttons whose input was refused; an
  // empty caption stands for input that did not reach a button.
  void SetRefusalReport(std::function<void(const QStringList&)> report) {
    report_ = std::move(report);
  }
  // Tells whether a key press now was meant for a message box that has just closed: such a key is
  // dropped, neither delivered nor refused (EnterClicksButtons keeps the time).
  void SetKeyForAClosedBox(std::function<bool()> meant_for_box) {
    meant_for_box_ = std::move(meant_for_box);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Forwards every message box to the presenter installed before, after refusing the waiting
  // input and with the normal cursor.
  class ModalPause final : public MessageBoxPresenter {
   public:
    explicit ModalPause(BusyState& busy) : busy_(busy) {}
    int Show(const WideText& text, const WideText& caption, unsigned flags) override;
    MessageBoxPresenter* inner = nullptr;

   private:
    BusyState& busy_;
  };

  // Delivers the input waiting in the queue while the controls are disabled: it is refused.
  void RefuseWaitingInput();
  bool IsOfTheWindow(const QObject* object) const;

  QWidget& controls_;
  int depth_ = 0;
  QPointer<QAbstractButton> pressed_;
  QPointer<QWidget> focus_;
  ModalPause pause_{*this};
  QStringList refused_;
  std::function<void(const QStringList&)> report_;
  std::function<bool()> meant_for_box_;
};

// Busy for the lifetime of the scope.
class BusyScope {
 public:
  BusyScope(BusyState& busy, QAbstractButton* pressed) : busy_(busy) { busy_.Enter(pressed); }
  ~BusyScope() { busy_.Leave(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  BusyState& busy_;
};

}  // namespace vistrel
