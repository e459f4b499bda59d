#pragma once
// The fault modes of the virtual display (Faults.h), in one place: the framed protocol handler
// plays a sound display and asks the fault layer at each point where a fault can change what it
// does: every frame it sends (dropped when it plays dead, noise before it, sent twice or in two
// pieces, changed, sent again later), the key of its handshake answer, the CRC it reports, and a
// block frame on its way in (before its checks, before it is stored, as it is stored, after it),
// and a speed switch to a rate above 115200.
//
// A new fault mode: its field in Faults, its row in kFaultOptions (FaultOptions.h), and what it
// does at one of these points (FaultLayer.cpp); the protocol handler stays as it is.

#include <cstdint>
#include <optional>
#include <string>

#include "CommandHandler.h"
#include "DisplayState.h"
#include "support/types.h"

namespace vistrel::vdisplay {

// The frames the display sends, by what they are.
enum class Reply {
  kHandshakeAnswer,
  kModelAnswer,
  kSetupEcho,
  kLoaderReady,
  kBlockRequest,
  kDownloadComplete,  // a transfer complete, its CRC reported
  kTransferGivenUp,   // the completion of a transfer the display gave up (Faults::give_up_after)
};

// What a block frame meets instead of being taken: the display falls silent on the transfer, or
// asks for a block (again); `log` is what the display's log says of the frame.
struct BlockDetour {
  bool end_transfer = false;
  std::optional<uint32_t> ask_for;
  std::string log;
};

// Where a speed switch to a rate above 115200 takes the line, and whether the display goes deaf
// there.
struct FasterRate {
  int rate = 0;
  bool deaf = false;
};

class FaultLayer {
 public:
  // Sends a frame of the display as its faults have it. `blocks` is the transfer's block count
  // (kDownloadComplete).
  void Send(Reply what, const ByteString& bytes, const DisplayState& state, DisplayLink& link,
            uint32_t blocks = 0) const;
  // The key the handshake is answered under.
  const ByteString& AnswerKey(const ByteString& key_a, const ByteString& key_b,
                              const Faults& faults) const;
  // The CRC-16 the display reports (and keeps) for a file it received whole.
  uint16_t ReportedCrc(uint16_t crc, const Faults& faults) const;
  // A speed switch to `rate`, above 115200.
  FasterRate AtFasterRate(int rate, const Faults& faults) const;

  // A transfer begins: the faults that count within one start again.
  void TransferBegins() { reasks_ = 0; }
  // A block frame of the transfer arrives, before the display checks it.
  std::optional<BlockDetour> BeforeCheck(uint32_t index, const Faults& faults) const;
  // The frame passed its checks: before the display stores it.
  std::optional<BlockDetour> BeforeStore(uint32_t index, const Faults& faults);
  // The block's data as the display stores it (`index`: the block's number).
  void AsStored(uint32_t index, ByteString& block, const Faults& faults) const;
  // After `stored` blocks of the transfer are stored (not all of it): true when the display gives
  // the transfer up now.
  bool GivesUp(uint32_t stored, Faults& faults) const;

 private:
  int reasks_ = 0;  // Faults::reask_block_times asked so far in the transfer
};

// The rate of the display's line when it starts: the one it keeps, or where a download left it.
int LineRateAtStart(const Faults& faults, int kept_rate);

}  // namespace vistrel::vdisplay
