#include "serial/PortTrace.h"

#include <map>
#include <mutex>
#include <string>

#include "support/EscapedText.h"
#include "support/LineTrace.h"

namespace vistrel {
namespace {

// The open ports' names by handle; the detection opens ports on a thread of its own.
std::mutex names_mutex;
std::map<PortHandle, WideText>& Names() {
  static std::map<PortHandle, WideText> names;
  return names;
}

WideText NameOf(PortHandle handle) {
  const std::lock_guard lock(names_mutex);
  const auto found = Names().find(handle);
  return found != Names().end() ? found->second : WideText();
}

WideText RateText(int baud_rate) { return Utf8ToWide(std::to_string(baud_rate)) + u" baud"; }

// A context line is a side note: a sink that fails on it must not leave a port open behind an
// error, nor end the program when a port closes while an error unwinds.
void Note(const WideText& line) noexcept {
  try {
    TraceLineNote(line);
  } catch (...) {  // the trace's own failure; the port's operation goes on
  }
}

}  // namespace

void TracePortOpened(PortHandle handle, const WideText& name, int baud_rate) {
  {
    const std::lock_guard lock(names_mutex);
    Names()[handle] = name;
  }
  Note(u"port " + EscapeControls(name) + u" opened at " + RateText(baud_rate));
}

void TracePortRate(PortHandle handle, int baud_rate) {
  Note(u"port " + EscapeControls(NameOf(handle)) + u" switched to " + RateText(baud_rate));
}

void TracePortClosed(PortHandle handle) {
  WideText name;
  {
    const std::lock_guard lock(names_mutex);
    const auto found = Names().find(handle);
    if (found != Names().end()) {
      name = found->second;
      Names().erase(found);
    }
  }
  Note(u"port " + EscapeControls(name) + u" closed");
}

}  // namespace vistrel
