/*
 * Builds a one-shot command's bytes from its table row and values, then sends them in one exchange
 * on the shared CommandPort.
 */
#include "display/OneShotCommands.h"

#include <algorithm>

#include "serial/PortHandles.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

// Keeps the low eight bits: 256 becomes 00.
ByteString Byte(int value) { return ByteString(1, static_cast<char>(value)); }

ByteString FirstBytes(const ByteString& text, int most) {
  return text.substr(0, std::min(text.size(), static_cast<size_t>(most)));
}

}  // namespace

ByteString OneShotBytes(const OneShotCommand& command, const OneShotValues& values) {
  const ByteString leading(command.leading);
  switch (command.argument) {
    case OneShotArgument::kNone:
      return leading;
    case OneShotArgument::kNumber:
      return leading + Byte(values.number);
    case OneShotArgument::kLevel:
      // For brightness, kept within 1 to 4, a 9 goes out as 04.
      return leading + Byte(std::clamp(values.number, command.minimum, command.maximum));
    case OneShotArgument::kText:
      return leading + FirstBytes(values.bytes, command.maximum);
    case OneShotArgument::kPositionText:
      // The column goes before the row: row 2, column 5 gives 1F 24 05 02, then the text.
      return leading + Byte(values.column) + Byte(values.row) +
             FirstBytes(values.bytes, command.maximum);
    case OneShotArgument::kBytes:
      return leading + values.bytes;
  }
  // Reached only by a value outside the enumeration.
  return leading;
}

bool SendOneShot(OneShot id, const OneShotValues& values, WideText& message) {
  // A port already open is used as it is, whatever the current name and rate.
  if (CommandPort == 0) {
    const ByteString name = WideToCodePage(CurrentPortName, SystemAnsiCodePage());
    if (OpenCommandPort(name, CurrentBaudRate, message) != kPortOpened) return false;
  }
  const bool written = WriteFrame(CommandPort, OneShotBytes(OneShotRow(id), values), message);
  // This also closes a port that was open before the call.
  CloseCommandPort();
  return written;
}

}  // namespace vistrel
