#include "FaultLayer.h"

#include <algorithm>

#include "protocol/TransferFrames.h"

namespace vistrel::vdisplay {
namespace {

// The frames a display that plays dead sends go nowhere.
void SendPlain(const ByteString& bytes, const Faults& faults, DisplayLink& link) {
  if (!faults.silent) link.Send(bytes);
}

// Noise goes in front of the frames whose readers skip leading bytes: the transfer frames and
// the loader's "A"; split, a frame comes in two pieces with the line quiet between them.
void SendAfterNoise(const ByteString& bytes, const Faults& faults, DisplayLink& link) {
  if (!faults.split_frames) return SendPlain(faults.noise + bytes, faults, link);
  constexpr size_t kFirstPiece = 7;
  SendPlain(faults.noise + bytes.substr(0, kFirstPiece), faults, link);
  link.HoldQuiet(kSplitFrameGapMs);
  SendPlain(bytes.substr(std::min(kFirstPiece, bytes.size())), faults, link);
}

}  // namespace

void FaultLayer::Send(Reply what, const ByteString& bytes, const DisplayState& state,
                      DisplayLink& link, uint32_t blocks) const {
  const Faults& faults = state.faults;
  switch (what) {
    case Reply::kHandshakeAnswer:
      return SendPlain(faults.babble + bytes, faults, link);
    case Reply::kModelAnswer:
      return SendPlain(bytes, faults, link);
    case Reply::kSetupEcho: {
      ByteString echo = bytes;
      if (faults.wrong_setup_echo) echo.back() = static_cast<char>(echo.back() ^ 0x01);
      return SendPlain(echo, faults, link);
    }
    case Reply::kLoaderReady:
    case Reply::kTransferGivenUp:
      return SendAfterNoise(bytes, faults, link);
    case Reply::kBlockRequest:
      return SendAfterNoise(faults.repeat_frames ? bytes + bytes : bytes, faults, link);
    case Reply::kDownloadComplete:
      break;
  }
  ByteString reply = bytes;
  if (faults.repeat_frames) reply += reply;
  if (faults.completion_after_request && blocks > 0) reply = BuildBlockRequest(blocks - 1) + reply;
  SendAfterNoise(reply, faults, link);
  if (faults.late_completion_ms > 0 && !faults.silent) {
    link.SendLater(faults.noise + bytes, faults.late_completion_ms);
  }
}

FasterRate FaultLayer::AtFasterRate(int rate, const Faults& faults) const {
  constexpr int kTransferRate = 115200;
  if (faults.ignore_link_rate) return {kTransferRate, false};
  return {rate, faults.deaf_at_link_rate};
}

const ByteString& FaultLayer::AnswerKey(const ByteString& key_a, const ByteString& key_b,
                                        const Faults& faults) const {
  return faults.wrong_key ? key_a : key_b;
}

uint16_t FaultLayer::ReportedCrc(uint16_t crc, const Faults& faults) const {
  return faults.wrong_crc ? static_cast<uint16_t>(crc ^ 0xFFFF) : crc;
}

std::optional<BlockDetour> FaultLayer::BeforeCheck(uint32_t index, const Faults& faults) const {
  if (faults.stop_after_first_request)
    return BlockDetour{true, std::nullopt, "BlockFrame (ignored)"};
  // A display in a request loop: nothing is stored, and the next request is no step forward.
  if (faults.ask_two_blocks || (faults.ask_same_block && index > 0)) {
    const uint32_t again = faults.ask_same_block ? index : (index == 0 ? 1 : 0);
    return BlockDetour{
        false, again,
        "BlockFrame (asked for block " + std::to_string(again) + " again, in a loop)"};
  }
  return std::nullopt;
}

std::optional<BlockDetour> FaultLayer::BeforeStore(uint32_t index, const Faults& faults) {
  // A flash write of the second block that fails: the display asks for it again.
  if (index == 1 && reasks_ < faults.reask_block_times) {
    ++reasks_;
    return BlockDetour{false, 1, "BlockFrame (flash write failed, asked again)"};
  }
  return std::nullopt;
}

void FaultLayer::AsStored(uint32_t index, ByteString& block, const Faults& faults) const {
  if (faults.corrupt_block && index == 0) block[0] = static_cast<char>(block[0] ^ 0x01);
}

bool FaultLayer::GivesUp(uint32_t stored, Faults& faults) const {
  if (faults.give_up_after_blocks <= 0 || static_cast<int>(stored) != faults.give_up_after_blocks)
    return false;
  if (faults.give_up_transfers > 1) {
    --faults.give_up_transfers;
  } else {
    faults.give_up_after_blocks = 0;  // the last transfer to give up
  }
  return true;
}

int LineRateAtStart(const Faults& faults, int kept_rate) {
  return faults.start_baud_rate > 0 ? faults.start_baud_rate : kept_rate;
}

}  // namespace vistrel::vdisplay
