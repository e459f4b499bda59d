// The setting commands: each opens LinkPort when it is closed, writes its bytes once and closes
// LinkPort again, also when it was open on entry. Nothing is traced and no answer is read.

#include "protocol/untLCD.h"

#include <string>

#include "serial/PortHandles.h"
#include "support/clock.h"

namespace vistrel {

const ByteString CmdStartDownload("\x02\x07\x27\x27\x27", 5);

namespace {

// A number as the display reads it: ASCII digits, a leading '-' when negative, no padding.
ByteString DecimalText(int value) { return std::to_string(value); }

bool SendSetting(const ByteString& command, WideText& message) {
  if (LinkPort == 0 && OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    return false;
  }
  const bool written = WriteFrame(LinkPort, command, message);
  CloseLinkPort();
  return written;
}

}  // namespace

bool SetCommandMode(int index, WideText& message) {
  return SendSetting(ByteString("\x02\x43") + DecimalText(index), message);
}

bool SetDisplayBaudRate(int code, WideText& message) {
  return SendSetting(ByteString("\x02\x42") + DecimalText(code), message);
}

bool SetWelcomeLine1(const ByteString& text, WideText& message) {
  return SendSetting(ByteString("\x02\x07\x16\x06", 4) + text + ByteString(1, '\0'), message);
}

bool SetWelcomeLine2(const ByteString& text, WideText& message) {
  return SendSetting(ByteString("\x02\x07\x16\x07", 4) + text + ByteString(1, '\0'), message);
}

bool SetWelcomeScroll(uint8_t value, WideText& message) {
  return SendSetting(ByteString("\x02\x07\x16\x09", 4) + static_cast<char>(value), message);
}

bool SetWelcomeMessage(const ByteString& line1, const ByteString& line2, uint8_t scroll,
                       WideText& message, WelcomeStep* failed) {
  WelcomeStep unused;
  WelcomeStep& step = failed != nullptr ? *failed : unused;
  step = WelcomeStep::kLine1;
  if (!SetWelcomeLine1(line1, message)) return false;
  CurrentClock().SleepMs(kWelcomeStepPauseMs);
  step = WelcomeStep::kLine2;
  if (!SetWelcomeLine2(line2, message)) return false;
  CurrentClock().SleepMs(kWelcomeStepPauseMs);
  step = WelcomeStep::kScroll;
  return SetWelcomeScroll(scroll, message);
}

bool FormatFlash(WideText& message) {
  return SendSetting(ByteString("\x02\x07\x05\x00", 4), message);
}

}  // namespace vistrel
