#pragma once
// The display's one-shot commands: short byte strings that need no answer and no handshake. Each
// is an exchange of its own on CommandPort: open if needed, write, close, report. The message is
// "OK" on success, otherwise the open or write failure text. Their bytes are the rows of the
// one-shot table (OneShotCommands.h).

#include <cstdint>

#include "support/types.h"

namespace vistrel {

bool RestartDisplay(WideText& message);
bool ClearDisplay(uint8_t option, WideText& message);
bool DisplayText(const ByteString& text, WideText& message);
bool DisplayTextAt(uint8_t row, uint8_t column, const ByteString& text, WideText& message);
bool SetBrightness(uint8_t level, WideText& message);
bool SetCodePage(uint8_t number, uint8_t mode, WideText& message);
bool SetInterChar(uint8_t number, uint8_t mode, WideText& message);
bool SendRawBytes(const ByteString& data, WideText& message);

}  // namespace vistrel
