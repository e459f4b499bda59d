#pragma once
// The display's one-shot commands: text, cursor position (1F 24 column row), clear (0C), clear the
// cursor's line (18), cursor home (0B), brightness (1F 58 n), code page (02 06 n, 1B 74 n),
// international character set (02 05 n, 1B 52 n) and restart (02 1D AA 55). Everything of the
// framed protocol (02 07, 02 10, 02 42, 02 43, 07, "ACT=") passes to the handlers that know it.
// Every command is decoded the same in every command mode: the tool's bytes do not depend on the
// mode, and this display knows only the one command set.

#include <cstddef>

#include "CommandHandler.h"

namespace vistrel::vdisplay {

// The length of the run of printable bytes at the front, up to the next control byte or the next
// "ACT=" after the first byte: what the display takes as one text, or as one unclaimed run.
size_t PrintableRunLength(const ByteString& bytes);

class OneShotHandler final : public CommandHandler {
 public:
  Decoded Decode(const ByteString& pending, DisplayState& state, DisplayLink& link) override;
};

}  // namespace vistrel::vdisplay
