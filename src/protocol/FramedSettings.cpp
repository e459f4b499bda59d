// The settings' commands on the line: a framed command is one exchange of its own on LinkPort
// (opened when closed, written once, closed again, also when it was open on entry; nothing traced,
// no answer read), a one-shot form one on CommandPort.

#include "protocol/FramedSettings.h"

#include <string>

#include "catalogue/untDefine.h"
#include "serial/PortHandles.h"
#include "support/clock.h"

namespace vistrel {
namespace {

// The table row picks the field through its member pointer; a command without one (kNone,
// kTextThenZero) gives 0 instead of reading through null.
int NumberOf(const SettingCommand& command, const SettingValues& values) {
  return command.number != nullptr ? values.*command.number : 0;
}

bool SendFramed(const ByteString& bytes, WideText& message) {
  if (LinkPort == 0 && OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    return false;
  }
  // The result is kept so that the port is closed after a failed write too.
  const bool written = WriteFrame(LinkPort, bytes, message);
  CloseLinkPort();
  return written;
}

}  // namespace

ByteString SettingCommandBytes(const SettingCommand& command, const SettingValues& values) {
  // The view carries its own length, so the format command's closing 00 is copied as well.
  ByteString bytes(command.leading);
  switch (command.encoding) {
    case SettingEncoding::kNone:
      break;
    case SettingEncoding::kDecimal:
      // A baud_code of 7 after 02 42 gives 02 42 37.
      bytes += std::to_string(NumberOf(command, values));
      break;
    case SettingEncoding::kTextThenZero:
      bytes += values.*command.text;
      bytes += '\0';
      break;
    case SettingEncoding::kByte:
      // Only the low eight bits are kept: 256 would go out as 00.
      bytes += static_cast<char>(NumberOf(command, values));
      break;
    case SettingEncoding::kOneShotForm:
      // Returns the form's complete bytes in place of `bytes`; appending them would send the
      // leading bytes twice.
      return OneShotBytes(OneShotRow(command.form), OneShotValues::Of(NumberOf(command, values)));
  }
  return bytes;
}

bool SendSettingCommand(const SettingCommand& command, const SettingValues& values,
                        WideText& message) {
  // Must come before SendFramed, which would put the form's bytes on LinkPort.
  if (command.encoding == SettingEncoding::kOneShotForm) {
    return SendOneShot(command.form, OneShotValues::Of(NumberOf(command, values)), message);
  }
  return SendFramed(SettingCommandBytes(command, values), message);
}

bool SendFramedSetting(FramedSetting id, const SettingValues& values, WideText& message,
                       size_t* failed) {
  const FramedSettingRow& row = FramedSettingOf(id);
  for (size_t i = 0; i < row.commands.size(); ++i) {
    // Waits only between commands, so the welcome message's three have two pauses; pause_after_ms
    // is left to the caller.
    if (i > 0 && row.pause_between_ms > 0) CurrentClock().SleepMs(row.pause_between_ms);
    if (!SendSettingCommand(row.commands[i], values, message)) {
      if (failed != nullptr) *failed = i;
      return false;
    }
  }
  return true;
}

SettingValues SettingValuesOf(const TDisplayInfo& record) {
  SettingValues values;
  // The record holds Comm_No but the command sends a row of CommandModes, hence the lookup; the
  // other fields are taken as they stand.
  values.command_mode_row = IndexOfCommandMode(CommandModes, LastRow(CommandModes), record.Comm_No);
  values.baud_code = record.Baud_Rate;
  values.line1 = record.wel_mess1;
  values.line2 = record.wel_mess2;
  values.scroll = record.temp2;
  values.brightness = record.back_light_set;
  values.inter_char = record.Char_No;
  values.code_page = record.Expand_Char_No;
  return values;
}

}  // namespace vistrel
