#include "OneShotHandler.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "DisplayState.h"
#include "Screen.h"

namespace vistrel::vdisplay {
namespace {

constexpr std::string_view kBlockFrameStart = "ACT=";

unsigned char At(const ByteString& bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

// A run of printable bytes up to the next control byte or "ACT=". A run that reaches the end of
// what has arrived waits for the line to fall idle, so a text sent in pieces is one command.
// A run that begins with "ACT=" is not text: it is where a transfer frame was expected, and bytes
// that no handler takes there are logged as unclaimed, not shown.
Decoded DecodeText(const ByteString& pending, DisplayState& state, const DisplayLink& link) {
  if (std::string_view(pending).starts_with(kBlockFrameStart)) return Decoded::No();
  const size_t end = PrintableRunLength(pending);
  if (end == pending.size() && !link.LineIdle()) return Decoded::More();
  ShowText(state, pending.substr(0, end));
  return Decoded::Took(end, "DisplayText", LogKind::kText);
}

// A fixed-length command of prefix bytes and one argument byte.
Decoded DecodeWithArgument(const ByteString& pending, size_t length, int& target,
                           const char* what) {
  if (pending.size() < length) return Decoded::More();
  target = At(pending, length - 1);
  return Decoded::Took(length, what);
}

Decoded DecodeUnitSeparator(const ByteString& pending, DisplayState& state) {  // 1F ...
  if (pending.size() < 2) return Decoded::More();
  switch (At(pending, 1)) {
    case 0x24:
      if (pending.size() < 4) return Decoded::More();
      return Decoded::Took(4, MoveCursor(state, At(pending, 2), At(pending, 3))
                                  ? "CursorPosition"
                                  : "CursorPosition (off the screen, ignored)");
    case 0x58: {  // brightness: levels 1 (20%) to 4 (100%); the tool never sends another
      int level = 0;
      Decoded decoded = DecodeWithArgument(pending, 3, level, "SetBrightness");
      if (decoded.kind != Decoded::Consumed) return decoded;
      if (level >= 1 && level <= 4) {
        state.brightness = level;
      } else {
        decoded.description += " (level " + std::to_string(level) + " out of 1 to 4, ignored)";
      }
      return decoded;
    }
    default:
      return Decoded::No();
  }
}

Decoded DecodeEscape(const ByteString& pending, DisplayState& state) {  // 1B ...
  if (pending.size() < 2) return Decoded::More();
  switch (At(pending, 1)) {
    case 0x74:
      return DecodeWithArgument(pending, 3, state.code_page, "SetCodePage");
    case 0x52:
      return DecodeWithArgument(pending, 3, state.inter_char, "SetInterChar");
    default:
      return Decoded::No();
  }
}

Decoded DecodeRestart(const ByteString& pending, DisplayState& state) {  // 02 1D AA 55
  static const ByteString kRestart("\x02\x1D\xAA\x55", 4);
  const size_t have = std::min(pending.size(), kRestart.size());
  if (pending.compare(0, have, kRestart, 0, have) != 0) return Decoded::No();
  if (have < kRestart.size()) return Decoded::More();
  PowerOn(state);
  ++state.restarts;
  return Decoded::Took(kRestart.size(), "RestartDisplay");
}

Decoded DecodeStartOfText(const ByteString& pending, DisplayState& state) {  // 02 ...
  if (pending.size() < 2) return Decoded::More();
  switch (At(pending, 1)) {
    case 0x06:
      return DecodeWithArgument(pending, 3, state.code_page, "SetCodePage");
    case 0x05:
      return DecodeWithArgument(pending, 3, state.inter_char, "SetInterChar");
    case 0x1D:
      return DecodeRestart(pending, state);
    default:  // 02 07, 02 10, 02 42, 02 43: the framed protocol
      return Decoded::No();
  }
}

}  // namespace

size_t PrintableRunLength(const ByteString& bytes) {
  size_t end = 0;
  while (end < bytes.size() && IsPrintable(At(bytes, end))) {
    if (end > 0 && std::string_view(bytes).substr(end).starts_with(kBlockFrameStart)) break;
    ++end;
  }
  return end;
}

Decoded OneShotHandler::Decode(const ByteString& pending, DisplayState& state, DisplayLink& link) {
  if (pending.empty()) return Decoded::No();
  const unsigned char first = At(pending, 0);
  if (IsPrintable(first)) return DecodeText(pending, state, link);
  switch (first) {
    case 0x0C:
      ClearScreen(state);
      return Decoded::Took(1, "ClearDisplay");
    case 0x18:
      ClearLine(state);
      return Decoded::Took(1, "ClearLine");
    case 0x0B:
      CursorHome(state);
      return Decoded::Took(1, "CursorHome");
    case 0x1F:
      return DecodeUnitSeparator(pending, state);
    case 0x1B:
      return DecodeEscape(pending, state);
    case 0x02:
      return DecodeStartOfText(pending, state);
    default:
      return Decoded::No();
  }
}

}  // namespace vistrel::vdisplay
