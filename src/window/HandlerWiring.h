#pragma once
// How the window's controls reach their handlers: every handler runs inside
// VistrelApplication::RunHandler (an error it raises reaches the top-level handler), and a button
// whose operation blocks the window's thread runs it in the busy state (BusyState.h).

#include <QObject>
#include <QPushButton>
#include <functional>

#include "window/BusyState.h"
#include "window/VistrelApplication.h"

namespace vistrel {

// Connects a control's signal to a handler of `owner`.
template <typename Owner, typename Sender, typename Signal>
void WireHandler(Owner* owner, Sender* sender, Signal signal, void (Owner::*handler)()) {
  QObject::connect(sender, signal, owner, [owner, handler] {
    VistrelApplication::RunHandler([owner, handler] { (owner->*handler)(); });
  });
}

// Runs an operation of the button in the busy state.
inline void RunBlocking(BusyState& busy, QPushButton* button,
                        const std::function<void()>& operation) {
  VistrelApplication::RunHandler([&busy, button, &operation] {
    BusyScope scope(busy, button);
    operation();
  });
}

// Connects a button whose handler blocks the window's thread.
template <typename Owner>
void WireBlocking(Owner* owner, BusyState& busy, QPushButton* button, void (Owner::*handler)()) {
  QObject::connect(button, &QPushButton::clicked, owner, [owner, &busy, button, handler] {
    RunBlocking(busy, button, [owner, handler] { (owner->*handler)(); });
  });
}

}  // namespace vistrel
