#include "serial/PortHandles.h"

#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel {

WideText CurrentPortName;
int CurrentBaudRate = 0;
PortHandle CommandPort = 0;
PortHandle LinkPort = 0;

namespace {

int OpenPort(PortHandle& handle, const WideText& port_name, int baud_rate, WideText& message) {
  if (port_name.empty()) {
    CommErrorText(UiLanguageId, kCommOpenFailed, WideText(), message);
    return kPortNoName;
  }
  const uint8_t code = CommOpen(handle, port_name, baud_rate);
  if (code == kCommOpened) return kPortOpened;
  CommErrorText(UiLanguageId, code, WideText(), message);
  return kPortOpenFailed;
}

void ClosePort(PortHandle& handle) {
  if (handle == 0) return;
  CommClose(handle);
  handle = 0;
}

}  // namespace

int OpenCommandPort(const ByteString& port_name, int baud_rate, WideText& message) {
  // The 8-bit name ends at its first zero byte: an empty wide name converted to the code page
  // comes back as the single byte 00, and that is no port name.
  const ByteString name = port_name.substr(0, port_name.find('\0'));
  if (name.empty()) return OpenPort(CommandPort, WideText(), baud_rate, message);
  return OpenPort(CommandPort, CodePageToWide(name, SystemAnsiCodePage()), baud_rate, message);
}

bool CloseCommandPort() {
  ClosePort(CommandPort);
  return true;
}

int OpenLinkPort(const WideText& port_name, int baud_rate, WideText& message) {
  return OpenPort(LinkPort, port_name, baud_rate, message);
}

bool CloseLinkPort() {
  ClosePort(LinkPort);
  return true;
}

bool WriteFrame(PortHandle handle, const ByteString& data, WideText& message,
                const ByteString& tail) {
  return CommWrite(handle, data + tail, message);
}

}  // namespace vistrel
