#include "window/OpenErrorHint.h"

#include <string>

#include "serial/OpenFailureHint.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/UiLanguage.h"

namespace vistrel {

WideText WithOpenErrorHint(const WideText& message) {
  // With no port name there was no open to tell of (the last error is an older one's).
  if (CurrentPortName.empty() || !CarriesOpenError(message)) return message;
  const std::string hint =
      OpenFailureHint(CommLastOpenError(), CurrentPortName, CurrentUiLanguage());
  if (hint.empty()) return message;
  return message + u"\n" + Utf8ToWide(hint);
}

int OpenErrorHintPresenter::Show(const WideText& text, const WideText& caption, unsigned flags) {
  return inner->Show(WithOpenErrorHint(text), caption, flags);
}

}  // namespace vistrel
