#include "window/OpenErrorHint.h"

#include <string>

#include "serial/OpenFailureHint.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/UiLanguage.h"

namespace vistrel {

WideText WithOpenErrorHint(const WideText& message) {
  // With no port name there was no open to tell of (the last error is an older one's).
  if (CurrentPortName.empty()) return message;
  const std::size_t line_end = OpenErrorLineEnd(message);
  if (line_end == WideText::npos) return message;
  const std::string hint =
      OpenFailureHint(CommLastOpenError(), CurrentPortName, CurrentUiLanguage());
  if (hint.empty()) return message;
  // Right below the open error, before whatever the box goes on to say (a failed handshake's
  // reasons).
  // The line break the message itself uses there (boxes join their lines with CR).
  const char16_t line_break = line_end < message.size() ? message[line_end] : u'\n';
  WideText hinted = message;
  hinted.insert(line_end, line_break + Utf8ToWide(hint));
  return hinted;
}

int OpenErrorHintPresenter::Show(const WideText& text, const WideText& caption, unsigned flags) {
  return inner->Show(WithOpenErrorHint(text), caption, flags);
}

}  // namespace vistrel
