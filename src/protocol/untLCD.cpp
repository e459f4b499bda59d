// The setting commands, each a command of the settings table (FramedSettings.h): it opens LinkPort
// when it is closed, writes its bytes once and closes LinkPort again, also when it was open on
// entry. Nothing is traced and no answer is read.

#include "protocol/untLCD.h"

#include "protocol/FramedSettings.h"

namespace vistrel {

const ByteString CmdStartDownload("\x02\x07\x27\x27\x27", 5);

bool SetCommandMode(int index, WideText& message) {
  SettingValues values;
  values.command_mode_row = index;
  return SendSettingCommand(kCommandModeCommands[0], values, message);
}

bool SetDisplayBaudRate(int code, WideText& message) {
  SettingValues values;
  values.baud_code = code;
  return SendSettingCommand(kBaudRateCommands[0], values, message);
}

bool SetWelcomeLine1(const ByteString& text, WideText& message) {
  SettingValues values;
  values.line1 = text;
  return SendSettingCommand(kWelcomeCommands[0], values, message);
}

bool SetWelcomeLine2(const ByteString& text, WideText& message) {
  SettingValues values;
  values.line2 = text;
  return SendSettingCommand(kWelcomeCommands[1], values, message);
}

bool SetWelcomeScroll(uint8_t value, WideText& message) {
  SettingValues values;
  values.scroll = value;
  return SendSettingCommand(kWelcomeCommands[2], values, message);
}

bool FormatFlash(WideText& message) { return SendSettingCommand(kFormatCommands[0], {}, message); }

}  // namespace vistrel
