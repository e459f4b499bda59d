#pragma once
// The virtual display's framed side: the handshake, the model query, the setting commands, the
// link speed switch, the download service set-up, the firmware loader's wake-up, and the block
// transfer that the display drives (it asks for block after block, checks each frame's CRC, stores
// the file and reports the file's CRC-16).
//
// One handler in the display's chain; it runs under the display's lock. Bytes it does not
// recognise are left for the next handler (the one-shot commands and plain text). It plays a sound
// display; its fault modes are the fault layer's (FaultLayer.h).

#include <cstdint>

#include "CommandHandler.h"
#include "FaultLayer.h"
#include "support/types.h"

namespace vistrel::vdisplay {

// The keys and vector the display holds for the handshake.
struct HandshakeKeys {
  ByteString key_a;
  ByteString key_b;
  ByteString iv;
};
// The program's configured values (VistrelConfig).
HandshakeKeys KeysFromConfig();

// A firmware download is kept in DisplayState::flash under this key: no catalogue file is ever
// stored at that address, and the firmware's own catalogue address (0) belongs to the first font.
inline constexpr uint32_t kFirmwareStoreKey = 0xFFFFFFFF;
// How often the display asks again for a block whose frame failed its check before it gives up
// the transfer (and falls silent, as a real display would).
inline constexpr int kMaxBlockRetries = 3;
// The longest welcome-line text the display waits for before it drops an unterminated command.
inline constexpr size_t kMaxWelcomeText = 256;

class FramedProtocolHandler : public CommandHandler {
 public:
  // flash_write_ms: the display's time to write a received block before it asks for the next;
  // max_link_rate: the highest rate the link speed switch takes (a higher one is ignored).
  explicit FramedProtocolHandler(HandshakeKeys keys = KeysFromConfig(), int flash_write_ms = 0,
                                 int max_link_rate = kMaxLinkRate);

  Decoded Decode(const ByteString& pending, DisplayState& state, DisplayLink& link) override;

 private:
  struct Transfer {
    bool active = false;
    uint32_t store_key = 0;  // flash address, or kFirmwareStoreKey
    uint32_t length = 0;
    uint32_t block_count = 0;
    uint32_t next_block = 0;
    int retries = 0;
    ByteString data;
  };

  Decoded DecodeStx(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded DecodeDeviceCommand(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded DecodeDisplaySetting(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded WelcomeLine(const ByteString& pending, DisplayState& state, const DisplayLink& link);
  Decoded DecodeWakeUp(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded DecodeActFrame(const ByteString& pending, DisplayState& state, DisplayLink& link);

  Decoded Handshake(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded ModelQuery(DisplayState& state, DisplayLink& link);
  Decoded SpeedSwitch(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded ServiceSetup(const ByteString& pending, DisplayState& state, DisplayLink& link);
  Decoded StartDownload(DisplayState& state, DisplayLink& link);
  Decoded Announcement(const ByteString& frame, DisplayState& state, DisplayLink& link);
  Decoded BlockFrame(const ByteString& frame, DisplayState& state, DisplayLink& link);
  Decoded Detour(const BlockDetour& detour, const ByteString& frame, DisplayState& state,
                 DisplayLink& link);

  void BeginTransfer(uint32_t store_key, uint32_t length, DisplayState& state, DisplayLink& link);
  void RequestBlock(uint32_t index, DisplayState& state, DisplayLink& link);
  void CompleteTransfer(DisplayState& state, DisplayLink& link);
  void GiveUpTransfer(DisplayState& state, DisplayLink& link);

  HandshakeKeys keys_;
  int flash_write_ms_;
  int max_link_rate_;
  bool setup_valid_ = false;  // a download service set-up waits for its start command
  uint32_t setup_address_ = 0;
  uint32_t setup_length_ = 0;
  Transfer transfer_;
  FaultLayer faults_;      // what the display's fault modes make of its frames and of those it gets
  int restarts_seen_ = 0;  // the display's restarts when this handler last looked
};

}  // namespace vistrel::vdisplay
