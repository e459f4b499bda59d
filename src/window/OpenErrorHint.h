#pragma once
// The hint below the open error in the window's boxes: a box whose text holds the open error of a
// port that could not be opened gets, on the line right after it, the advice of
// serial/OpenFailureHint.h (no permission, or who holds the port) in the interface language, as the
// command-line tool prints it after the same error.

#include "support/types.h"
#include "support/untUtils.h"

namespace vistrel {

// The message with the hint for this thread's last failed open of CurrentPortName as a line of
// its own below the open error; the message unchanged when it holds no open error or the system
// tells nothing to mend.
WideText WithOpenErrorHint(const WideText& message);

// Shows every box through `inner` with WithOpenErrorHint's text.
class OpenErrorHintPresenter final : public MessageBoxPresenter {
 public:
  int Show(const WideText& text, const WideText& caption, unsigned flags) override;

  MessageBoxPresenter* inner = nullptr;
};

}  // namespace vistrel
