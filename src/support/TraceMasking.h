#pragma once
// Masking the program's secrets (the handshake keys, the vector, the service code) in the trace:
// the line trace's sinks and the protocol trace (the debugger output, VISTREL_TRACE).
//
// Secrets are found by their bytes, never by their text inside hex: a frame's hex is made from
// bytes already masked, so a mask always covers whole bytes and says nothing of the digits around
// it. A secret may arrive in pieces (two reads of the line; the end of one block frame and the
// start of the next), so each direction is one stream: a stream keeps the last bytes it saw and
// finds a secret that completes across the boundary, marking the bytes of both lines. The bytes a
// file's contents travel in are a transfer frame's data, so the stream of a whole transfer frame
// is its data alone (a secret in a file straddles the frames' headers and CRCs).
//
// LineTrace.cpp holds the streams and the lines not yet written; this unit is the masking itself.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "support/SecretBytes.h"
#include "support/types.h"

namespace vistrel {

struct VistrelConfig;

// The secrets, as the bytes they take on the line. Those of the settings are views of the
// settings' own SecretBytes (no copy); forms made from them (the service code in a display's code
// page) and secrets given here are held in SecretBytes of this object's own.
class TraceSecrets {
 public:
  TraceSecrets() = default;
  // utf8: the forms that may stand in a text (a protocol note, an error text); others: forms that
  // appear only as bytes (the service code in a display's code page). Empty and repeated ones
  // are dropped.
  TraceSecrets(const std::vector<ByteString>& utf8, const std::vector<ByteString>& others);
  // The keys, the vector and the service code of the settings; the service code both in UTF-8
  // and in the bytes of every display code page (it is typed as a test text and sent in the
  // page selected). `config` must outlive the object (the settings are kept for the run).
  static TraceSecrets OfSettings(const VistrelConfig& config);

  const std::vector<std::string_view>& bytes() const { return bytes_; }
  const std::vector<std::string_view>& text() const { return text_; }
  size_t longest() const { return longest_; }
  bool empty() const { return bytes_.empty(); }

 private:
  void AddText(std::string_view secret);
  void AddBytes(std::string_view secret);
  // A copy of the secret this object holds; its view stays put when the object moves.
  std::string_view Own(std::string_view secret);

  std::vector<SecretBytes> owned_;
  std::vector<std::string_view> bytes_;  // every form
  std::vector<std::string_view> text_;   // the UTF-8 forms
  size_t longest_ = 0;
};

// Marks every occurrence of a secret in `bytes` (a secret shorter than
// kShortestReliablyMaskedSecret only where it stands alone: no letter or digit right before or
// after it). The marks are added to `marks`, one per byte.
void MarkSecrets(std::string_view bytes, const std::vector<std::string_view>& secrets,
                 std::vector<bool>& marks);

// A protocol note or other text line with its secrets' UTF-8 bytes replaced by '*'.
std::string MaskText(const std::string& utf8, const TraceSecrets& secrets);

// Where a file's contents lie in the bytes: the data of one whole transfer frame ("ACT=", a
// digit, ",L=", three hex digits, ",", four bytes, L data bytes, two CRC bytes) with data;
// otherwise all of the bytes.
struct TraceContent {
  size_t offset = 0;
  size_t length = 0;
};
TraceContent ContentOf(std::string_view bytes);

// One direction's bytes across calls.
class MaskingStream {
 public:
  // Where a byte the stream saw lies: a line (its number) and the byte's place in it.
  struct Place {
    uint64_t line = 0;
    size_t position = 0;
  };

  // Takes the next content of the stream, the bytes from `first_position` on in line `line`.
  // Marks in `marks` (one per content byte) the bytes of secrets that end in this content,
  // including those that began in earlier lines; the places of those earlier bytes go to
  // `earlier`.
  void Feed(const TraceSecrets& secrets, std::string_view content, uint64_t line,
            size_t first_position, std::vector<bool>& marks, std::vector<Place>& earlier);
  // The lines that hold the stream's last bytes while those may be the start of a secret (the
  // longest ending that is the beginning of a secret, shorter than it): they are not settled
  // until the stream goes on.
  std::vector<uint64_t> UnsettledLines(const TraceSecrets& secrets) const;

 private:
  struct Seen {
    char byte;
    Place place;
  };
  std::deque<Seen> tail_;  // the last bytes, at most as many as the longest secret
};

}  // namespace vistrel
