#pragma once
// How the virtual display decodes what arrives on its line. Bytes collect in a pending buffer;
// the display offers the buffer to each handler in turn. A handler that recognises a command at
// the front consumes it; one that sees the start of its command waits for more; the rest pass.
// Bytes that no handler takes are logged as unknown (control codes) or unclaimed (printable bytes
// the text decoder left because they begin a command, such as "ACT=").
//
// The one-shot commands and the framed protocol are separate handlers, so new commands are an
// addition to the chain, not a change of the decoder.

#include <cstddef>
#include <functional>
#include <string>

#include "DisplayState.h"
#include "support/types.h"

namespace vistrel::vdisplay {

// What a handler did with the front of the pending buffer.
struct Decoded {
  enum Kind { NoMatch, NeedMore, Consumed } kind = NoMatch;
  size_t length = 0;                     // bytes consumed (Consumed only)
  std::string description;               // the command it was decoded as, for the byte log
  LogKind log_kind = LogKind::kCommand;  // how the byte log files them (Consumed only)
  static Decoded No() { return {}; }
  static Decoded More() { return {NeedMore, 0, {}, LogKind::kCommand}; }
  static Decoded Took(size_t n, std::string what, LogKind as = LogKind::kCommand) {
    return {Consumed, n, std::move(what), as};
  }
};

// What a handler may do in answer.
class DisplayLink {
 public:
  virtual ~DisplayLink() = default;
  // Queues bytes for the tool, paced at the display's baud rate (10 bits per byte).
  virtual void Send(const ByteString& bytes) = 0;
  // Changes the display's own line rate once what is queued has gone out.
  virtual void SetBaudRate(int baud) = 0;
  // Keeps the line quiet for ms once what is queued has gone out (a display busy between two
  // pieces of a frame). A link without a line of its own (a test's recorder) ignores it.
  virtual void HoldQuiet(int /*ms*/) {}
  // Sends bytes once delay_ms have passed, without holding the line meanwhile (a display that
  // repeats an answer late). A link without a line of its own sends them at once.
  virtual void SendLater(const ByteString& bytes, int /*delay_ms*/) { Send(bytes); }
  // True when no further byte has arrived for a short while (the end of a command that carries
  // no terminator, such as the decimal digits after 02 43).
  virtual bool LineIdle() const = 0;
};

class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  virtual Decoded Decode(const ByteString& pending, DisplayState& state, DisplayLink& link) = 0;
};

}  // namespace vistrel::vdisplay
