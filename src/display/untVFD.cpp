#include "display/untVFD.h"

#include <algorithm>

#include "serial/PortHandles.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

// Command prefixes.
const ByteString kRestart("\x02\x1D\xAA\x55", 4);
const ByteString kClearScreen("\x0C", 1);
const ByteString kClearLine("\x18", 1);
const ByteString kCursorTo("\x1F\x24", 2);
const ByteString kBrightness("\x1F\x58", 2);
const ByteString kCodePageMode1("\x02\x06", 2);
const ByteString kCodePageEscPos("\x1B\x74", 2);
const ByteString kInterCharMode1("\x02\x05", 2);
const ByteString kInterCharEscPos("\x1B\x52", 2);

constexpr size_t kMaxTextBytes = 40;

ByteString Byte(uint8_t value) { return ByteString(1, static_cast<char>(value)); }

// One exchange on CommandPort: open it when closed, write, close it whatever happened.
bool SendOneShot(const ByteString& bytes, WideText& message) {
  if (CommandPort == 0) {
    const ByteString name = WideToCodePage(CurrentPortName, SystemAnsiCodePage());
    if (OpenCommandPort(name, CurrentBaudRate, message) != kPortOpened) return false;
  }
  const bool written = WriteFrame(CommandPort, bytes, message);
  CloseCommandPort();
  return written;
}

ByteString FirstTextBytes(const ByteString& text) {
  return text.substr(0, std::min(text.size(), kMaxTextBytes));
}

}  // namespace

bool RestartDisplay(WideText& message) { return SendOneShot(kRestart, message); }

bool ClearDisplay(uint8_t option, WideText& message) {
  return SendOneShot(option == 1 ? kClearLine : kClearScreen, message);
}

bool DisplayText(const ByteString& text, WideText& message) {
  return SendOneShot(FirstTextBytes(text), message);
}

bool DisplayTextAt(uint8_t row, uint8_t column, const ByteString& text, WideText& message) {
  return SendOneShot(kCursorTo + Byte(column) + Byte(row) + FirstTextBytes(text), message);
}

bool SetBrightness(uint8_t level, WideText& message) {
  const uint8_t limited = std::clamp<uint8_t>(level, 1, 4);
  return SendOneShot(kBrightness + Byte(limited), message);
}

bool SetCodePage(uint8_t number, uint8_t mode, WideText& message) {
  return SendOneShot((mode == 1 ? kCodePageMode1 : kCodePageEscPos) + Byte(number), message);
}

bool SetInterChar(uint8_t number, uint8_t mode, WideText& message) {
  return SendOneShot((mode == 1 ? kInterCharMode1 : kInterCharEscPos) + Byte(number), message);
}

bool SendRawBytes(const ByteString& data, WideText& message) { return SendOneShot(data, message); }

}  // namespace vistrel
