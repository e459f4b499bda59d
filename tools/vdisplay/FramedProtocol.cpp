/*
 * Decodes the display's framed commands from the front of the pending bytes and carries them out.
 * Decode branches on the first byte and the decoders below it on the bytes that follow; they
 * answer No to leave the bytes alone, More to wait, or Took with the length used up. A transfer
 * begins with an announcement frame, or with a service set-up and then a start command. The
 * handler then asks for one block at a time, and BlockFrame moves transfer_ forward until
 * CompleteTransfer or GiveUpTransfer stores the data. Replies go out through faults_, which can
 * also turn a block frame aside.
 */
#include "FramedProtocol.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "DisplayState.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/untDefine.h"
#include "protocol/CRC16.h"
#include "protocol/TransferFrames.h"
#include "support/AES.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {

namespace {

constexpr char kStx = 0x02;
constexpr char kBell = 0x07;
constexpr size_t kHandshakeSize = 35;  // 02 07 13, 32 bytes of ciphertext
// Two AES blocks of 16 bytes.
constexpr size_t kHandshakeCipherSize = 32;
constexpr size_t kWelcomeTextStart = 4;  // after 02 07 16 06 / 07
constexpr size_t kScrollSize = 5;
constexpr size_t kFormatSize = 4;
// 02 07 04 and a four-byte rate.
constexpr size_t kSpeedSwitchSize = 7;
// 02 10, a four-byte address and a four-byte length.
constexpr size_t kServiceSetupSize = 10;
constexpr std::string_view kHandshakePrefix("\x02\x07\x13", 3);
constexpr std::string_view kWakeUp("\x07\x07\x07\x07", 4);
constexpr std::string_view kStartDownload("\x02\x07\x27\x27\x27", 5);
constexpr std::string_view kBlockFrameHeader("ACT=0,L=100,");
constexpr std::string_view kAnnouncementHeader("ACT=1,L=002,");
constexpr char kLoaderReady = 'A';

enum class Match { None, Partial, Full };

// Full when pending starts with the prefix, Partial when it is a shorter start of it.
Match MatchPrefix(const ByteString& pending, std::string_view prefix) {
  // Only the part both have is compared: "ACT" is a partial match of "ACT=0,L=100,", while "ACT=1"
  // already differs in its fifth byte and is none.
  const size_t n = std::min(pending.size(), prefix.size());
  if (std::string_view(pending).substr(0, n) != prefix.substr(0, n)) return Match::None;
  return pending.size() >= prefix.size() ? Match::Full : Match::Partial;
}

// The start of a command that is not complete yet: wait for the rest, unless the line has gone
// quiet, when the bytes are not ours after all (a lone "A" is text).
Decoded AwaitPrefix(const DisplayLink& link) {
  return link.LineIdle() ? Decoded::No() : Decoded::More();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "02 43" / "02 42", then an optional '-' and digits up to the first other byte or a quiet line.
struct DecimalCommand {
  // False while more digits may still come; length and value mean nothing until it is true.
  bool complete = false;
  // Bytes to consume, the two command bytes included.
  size_t length = 0;
  // Empty when there are no digits or the number does not fit an int; the command is consumed all
  // the same.
  std::optional<int> value;
};

// The caller has already seen the two command bytes, so parsing starts at offset 2. For example,
// 02 43 31 32 0C gives length 4 and value 12, and the 0C stays pending.
DecimalCommand ParseDecimal(const ByteString& pending, bool line_idle) {
  size_t end = 2;
  if (end < pending.size() && pending[end] == '-') ++end;
  const size_t digits = end;
  while (end < pending.size() && IsDigit(pending[end])) ++end;
  // Digits that reach the end of the input may go on: a "12" seen now could turn out to be "120".
  if (end == pending.size() && !line_idle) return {};
  DecimalCommand command{true, end, std::nullopt};
  int value = 0;
  const char* first = pending.data() + 2;
  const char* last = pending.data() + end;
  const auto [stop, error] = std::from_chars(first, last, value);
  // A lone '-' fails the first test and an overflowing number the second, so neither yields a
  // value.
  if (end > digits && error == std::errc{} && stop == last) command.value = value;
  return command;
}

// 02 42 n: the rate the display comes back at after its next restart (the line keeps its rate until
// then). A code that names no row of the rate table changes nothing.
std::string KeepBaudRate(std::optional<int> code, DisplayState& state) {
  // A command without a usable number takes the same path as a code the table does not have.
  const int row = code ? IndexOfBaudRate(BaudRates, LastRow(BaudRates), *code) : -1;
  if (row < 0) return "SetDisplayBaudRate (no such rate, ignored)";
  // std::stoi needs the row's name to begin with the rate's digits; it throws otherwise.
  state.power_on_baud_rate = std::stoi(std::string(BaudRates[row].BaudRateName));
  return "SetDisplayBaudRate";
}

}  // namespace

HandshakeKeys KeysFromConfig() {
  const VistrelConfig& config = Config();
  // The virtual display plays the display, which holds its keys in its own memory: a copy.
  return {ByteString(config.key_a.view()), ByteString(config.key_b.view()),
          ByteString(config.iv.view())};
}

FramedProtocolHandler::FramedProtocolHandler(HandshakeKeys keys, int flash_write_ms,
                                             int max_link_rate)
    : keys_(std::move(keys)), flash_write_ms_(flash_write_ms), max_link_rate_(max_link_rate) {}

Decoded FramedProtocolHandler::Decode(const ByteString& pending, DisplayState& state,
                                      DisplayLink& link) {
  if (pending.empty()) return Decoded::No();
  // A restart ends a transfer and forgets a download service set-up, as a power cycle would.
  if (state.restarts != restarts_seen_) {
    // The restart command itself is taken by OneShotHandler, which raises the count; this handler
    // notices the change at its next call with pending bytes, before it decodes them.
    restarts_seen_ = state.restarts;
    transfer_ = Transfer{};
    setup_valid_ = false;
  }
  switch (pending[0]) {
    case kStx:
      return DecodeStx(pending, state, link);
    case kBell:
      return DecodeWakeUp(pending, state, link);
    // An 'A' can also begin ordinary text; DecodeActFrame then answers No and the bytes are left
    // for the text decoder.
    case 'A':
      return DecodeActFrame(pending, state, link);
    default:
      return Decoded::No();
  }
}

Decoded FramedProtocolHandler::DecodeStx(const ByteString& pending, DisplayState& state,
                                         DisplayLink& link) {
  if (pending.size() < 2) return AwaitPrefix(link);
  switch (pending[1]) {
    case 0x07:
      return DecodeDeviceCommand(pending, state, link);
    case 0x10:
      return ServiceSetup(pending, state, link);
    case 'C':
    case 'B': {
      const DecimalCommand command = ParseDecimal(pending, link.LineIdle());
      if (!command.complete) return Decoded::More();
      if (pending[1] == 'C') {
        if (command.value) state.command_mode = *command.value;
        return Decoded::Took(command.length, "SetCommandMode");
      }
      // The code is recorded whether or not the rate table has it; only power_on_baud_rate depends
      // on the table.
      if (command.value) state.baud_code = *command.value;
      return Decoded::Took(command.length, KeepBaudRate(command.value, state));
    }
    // Other 02 commands, such as the restart 02 1D or the code page 02 06, belong to
    // OneShotHandler.
    default:
      return Decoded::No();
  }
}

Decoded FramedProtocolHandler::DecodeDeviceCommand(const ByteString& pending, DisplayState& state,
                                                   DisplayLink& link) {
  if (pending.size() < 3) return AwaitPrefix(link);
  switch (pending[2]) {
    case 0x13:
      return Handshake(pending, state, link);
    case 0x04:
      return SpeedSwitch(pending, state, link);
    case 0x16:
      return DecodeDisplaySetting(pending, state, link);
    case 0x27:
      switch (MatchPrefix(pending, kStartDownload)) {
        case Match::None:
          return Decoded::No();
        case Match::Partial:
          return AwaitPrefix(link);
        case Match::Full:
          return StartDownload(state, link);
      }
      return Decoded::No();
    case 0x05:
      if (pending.size() < kFormatSize) return AwaitPrefix(link);
      if (pending[3] != 0x00) return Decoded::No();
      ++state.formats;
      // Files and their rows go together, because a finished transfer writes both under the same
      // key.
      state.flash.clear();
      state.flash_rows.clear();
      return Decoded::Took(kFormatSize, "FormatFlash");
    default:
      return Decoded::No();
  }
}

// 02 07 16 and the setting: 01 model query, 06 / 07 welcome line, 09 scroll byte.
Decoded FramedProtocolHandler::DecodeDisplaySetting(const ByteString& pending, DisplayState& state,
                                                    DisplayLink& link) {
  if (pending.size() < 4) return AwaitPrefix(link);
  switch (pending[3]) {
    case 0x01:
      return ModelQuery(state, link);
    case 0x06:
    case 0x07:
      return WelcomeLine(pending, state, link);
    case 0x09:
      // Four bytes already identify the command, so the argument is awaited even on a quiet line,
      // unlike in AwaitPrefix.
      if (pending.size() < kScrollSize) return Decoded::More();
      state.welcome_scroll = static_cast<uint8_t>(pending[4]);
      return Decoded::Took(kScrollSize, "SetWelcomeScroll");
    default:
      return Decoded::No();
  }
}

// The text up to its 00; one that never ends is dropped once the line is quiet or it is too long.
Decoded FramedProtocolHandler::WelcomeLine(const ByteString& pending, DisplayState& state,
                                           const DisplayLink& link) {
  const bool first = pending[3] == 0x06;
  const char* name = first ? "SetWelcomeLine1" : "SetWelcomeLine2";
  // With 02 07 16 06 'H' 'i' 00 the end is 6: the text is the two bytes from offset 4, and seven
  // bytes are consumed.
  const size_t end = pending.find('\0', kWelcomeTextStart);
  if (end == ByteString::npos) {
    // 256 text bytes without a 00 still wait on a busy line; the 257th makes the command be
    // dropped. The subtraction cannot wrap, since the caller has checked for four bytes.
    if (pending.size() - kWelcomeTextStart <= kMaxWelcomeText && !link.LineIdle()) {
      return Decoded::More();
    }
    // All pending bytes go, and the stored welcome line keeps its old text.
    return Decoded::Took(pending.size(), std::string(name) + " (unterminated, dropped)",
                         LogKind::kDropped);
  }
  (first ? state.welcome_line1 : state.welcome_line2) =
      pending.substr(kWelcomeTextStart, end - kWelcomeTextStart);
  return Decoded::Took(end + 1, name);
}

Decoded FramedProtocolHandler::DecodeWakeUp(const ByteString& pending, DisplayState& state,
                                            DisplayLink& link) {
  switch (MatchPrefix(pending, kWakeUp)) {
    case Match::None:
      return Decoded::No();
    case Match::Partial:
      return AwaitPrefix(link);
    case Match::Full:
      break;
  }
  // The reply is a single 'A'; a running transfer or a waiting set-up is left as it is.
  faults_.Send(Reply::kLoaderReady, ByteString(1, kLoaderReady), state, link);
  return Decoded::Took(kWakeUp.size(), "WakeFirmwareLoader");
}

Decoded FramedProtocolHandler::DecodeActFrame(const ByteString& pending, DisplayState& state,
                                              DisplayLink& link) {
  // Both headers begin with "ACT=", so a shorter start matches both partially and the fifth byte
  // decides between them.
  const Match block = MatchPrefix(pending, kBlockFrameHeader);
  const Match announcement = MatchPrefix(pending, kAnnouncementHeader);
  if (block == Match::Full) {
    if (pending.size() < kBlockFrameSize) return Decoded::More();
    // Exactly one frame is cut off; bytes that arrived behind it stay pending for the next call.
    return BlockFrame(pending.substr(0, kBlockFrameSize), state, link);
  }
  if (announcement == Match::Full) {
    if (pending.size() < kAnnouncementSize) return Decoded::More();
    return Announcement(pending.substr(0, kAnnouncementSize), state, link);
  }
  if (block == Match::Partial || announcement == Match::Partial) return AwaitPrefix(link);
  return Decoded::No();
}

Decoded FramedProtocolHandler::Handshake(const ByteString& pending, DisplayState& state,
                                         DisplayLink& link) {
  if (pending.size() < kHandshakeSize) return Decoded::More();
  // The AES helpers work on hex text, so the raw ciphertext is converted here and the answer
  // converted back before it is sent.
  const ByteString cipher_hex =
      BytesToHex(pending.substr(kHandshakePrefix.size(), kHandshakeCipherSize));
  const ByteString challenge =
      Pkcs7Unpad(AesDecryptFromHex(cipher_hex, keys_.key_a, keys_.iv, kAes128));
  // The challenge was decrypted with key_a; the fault layer is given both keys and supplies the
  // one for the answer.
  const ByteString& answer_key = faults_.AnswerKey(keys_.key_a, keys_.key_b, state.faults);
  // The padding was stripped from the challenge, so it must be put back before encryption: a
  // 16-byte challenge pads to 32 bytes, which makes the answer as long as the request, 35 bytes
  // with its prefix.
  const ByteString answer_hex = AesEncryptToHex(Pkcs7Pad(challenge), answer_key, keys_.iv, kAes128);
  ++state.handshakes;
  faults_.Send(Reply::kHandshakeAnswer, ByteString(kHandshakePrefix) + HexToBytes(answer_hex),
               state, link);
  return Decoded::Took(kHandshakeSize, "DeviceHandshake");
}

Decoded FramedProtocolHandler::ModelQuery(DisplayState& state, DisplayLink& link) {
  ++state.model_queries;
  // A display with no model set answers as the first entry of DeviceModels.
  const ByteString model = state.model.empty() ? ByteString(DeviceModels[0]) : state.model;
  // The closing 00 is part of the answer and marks its end.
  faults_.Send(Reply::kModelAnswer, model + '\0', state, link);
  return Decoded::Took(4, "QueryDeviceModel");
}

// The rate named in 02 07 04: taken up to the display's highest rate, a higher one ignored (the
// line stays where it is); a rate above 115200 as the faults have it.
Decoded FramedProtocolHandler::SpeedSwitch(const ByteString& pending, DisplayState& state,
                                           DisplayLink& link) {
  constexpr int kTransferRate = 115200;
  if (pending.size() < kSpeedSwitchSize) return Decoded::More();
  // A value above 2147483647 turns negative in the cast, so it skips the fault layer and is
  // refused below by the test for asked <= 0.
  const int asked = static_cast<int>(BytesToUint32(pending, 3));
  const FasterRate taken =
      asked > kTransferRate ? faults_.AtFasterRate(asked, state.faults) : FasterRate{asked, false};
  // The limit applies only when the fault layer left the rate alone. If 921600 is asked for and
  // 115200 taken, this test is skipped and the line goes to 115200.
  if (taken.rate == asked && (asked > max_link_rate_ || asked <= 0)) {
    return Decoded::Took(kSpeedSwitchSize, "SwitchLinkBaudRate (no such rate, ignored)");
  }
  link.SetBaudRate(taken.rate);
  if (taken.rate != asked)
    return Decoded::Took(kSpeedSwitchSize, "SwitchLinkBaudRate (taken as 115200)");
  if (!taken.deaf) return Decoded::Took(kSpeedSwitchSize, "SwitchLinkBaudRate");
  // Reached only when the line really went to the rate asked for; a rate the fault layer replaced
  // has returned above.
  state.deaf = true;
  return Decoded::Took(kSpeedSwitchSize, "SwitchLinkBaudRate (and deaf there)");
}

Decoded FramedProtocolHandler::ServiceSetup(const ByteString& pending, DisplayState& state,
                                            DisplayLink& link) {
  if (pending.size() < kServiceSetupSize) return Decoded::More();
  const ByteString echo = pending.substr(0, kServiceSetupSize);
  // The address is in bytes 2 to 5 and the length in bytes 6 to 9. Both are kept until
  // StartDownload uses them.
  setup_address_ = BytesToUint32(echo, 2);
  setup_length_ = BytesToUint32(echo, 6);
  setup_valid_ = true;
  // A new set-up abandons a running transfer; the blocks received so far are not stored.
  transfer_ = Transfer{};
  faults_.Send(Reply::kSetupEcho, echo, state, link);
  return Decoded::Took(kServiceSetupSize, "SetupDownloadService");
}

Decoded FramedProtocolHandler::StartDownload(DisplayState& state, DisplayLink& link) {
  // The command is consumed without a reply, so the sender sees no block request.
  if (!setup_valid_) return Decoded::Took(kStartDownload.size(), "CmdStartDownload (no set-up)");
  // One set-up serves one start: a second start command does nothing until a new set-up arrives.
  setup_valid_ = false;
  BeginTransfer(setup_address_, setup_length_, state, link);
  return Decoded::Took(kStartDownload.size(), "CmdStartDownload");
}

Decoded FramedProtocolHandler::Announcement(const ByteString& frame, DisplayState& state,
                                            DisplayLink& link) {
  // A damaged announcement gets no reply and leaves a waiting set-up and a running transfer
  // untouched.
  if (!FrameCrcValid(frame)) return Decoded::Took(frame.size(), "FirmwareAnnouncement (bad CRC)");
  setup_valid_ = false;
  // The length is the first field after the frame header. An announcement carries no address here,
  // so the fixed key takes its place.
  BeginTransfer(kFirmwareStoreKey, BytesToUint32(frame, kFrameHeaderSize), state, link);
  return Decoded::Took(frame.size(), "FirmwareAnnouncement");
}

Decoded FramedProtocolHandler::BlockFrame(const ByteString& frame, DisplayState& state,
                                          DisplayLink& link) {
  // The frame is still consumed whole, so its bytes do not reach the next handler.
  if (!transfer_.active) return Decoded::Took(frame.size(), "BlockFrame (not asked for)");
  const bool intact = FrameCrcValid(frame);
  // The index is read even from a frame whose CRC failed, so it may be garbage until intact has
  // been tested.
  const uint32_t index = BytesToUint32(frame, kFrameHeaderSize);
  // Asked before the CRC result counts, so a damaged or repeated frame can be turned aside too.
  if (auto detour = faults_.BeforeCheck(index, state.faults)) {
    return Detour(*detour, frame, state, link);
  }
  // The answer to a request the display repeated: that block is stored already.
  if (intact && index < transfer_.next_block)
    return Decoded::Took(frame.size(), "BlockFrame (repeat)");
  // With next_block at 5, an intact block 5 goes on to be stored, an intact 4 was passed over
  // above as a repeat, and an intact 7 ends up here.
  if (!intact || index != transfer_.next_block) {
    const char* what = intact ? "BlockFrame (wrong block" : "BlockFrame (bad CRC";
    // Counts failures since the last stored block: the first three ask again, the fourth ends the
    // transfer without a reply or a stored file.
    if (++transfer_.retries > kMaxBlockRetries) {
      transfer_.active = false;
      return Decoded::Took(frame.size(), std::string(what) + ", transfer given up)");
    }
    RequestBlock(transfer_.next_block, state, link);
    return Decoded::Took(frame.size(), std::string(what) + ", asked again)");
  }
  // Only the intact block that was asked for gets this far.
  if (auto detour = faults_.BeforeStore(index, state.faults)) {
    return Detour(*detour, frame, state, link);
  }
  ByteString block = frame.substr(kShortFrameSize, kBlockSize);
  // Runs after the CRC check and before the append, so a change it makes to the block ends up in
  // the file and in the CRC computed over it.
  faults_.AsStored(index, block, state.faults);
  transfer_.data += block;
  transfer_.retries = 0;
  link.HoldQuiet(flash_write_ms_);  // the block goes into flash before the display speaks again
  // The index is raised before the comparison: with three blocks, storing block 2 makes it 3 and
  // completes the file. The last block therefore completes the transfer without GivesUp being
  // asked.
  if (++transfer_.next_block == transfer_.block_count) {
    CompleteTransfer(state, link);
  } else if (faults_.GivesUp(transfer_.next_block, state.faults)) {
    GiveUpTransfer(state, link);
    return Decoded::Took(frame.size(), "BlockFrame (transfer given up after it)");
  } else {
    RequestBlock(transfer_.next_block, state, link);
  }
  return Decoded::Took(frame.size(), "BlockFrame");
}

// A block frame the fault layer turned aside: the transfer ends, or the display asks for a block.
Decoded FramedProtocolHandler::Detour(const BlockDetour& detour, const ByteString& frame,
                                      DisplayState& state, DisplayLink& link) {
  // Ending and asking are independent of each other, and neither moves next_block or the retry
  // count.
  if (detour.end_transfer) transfer_.active = false;
  if (detour.ask_for) RequestBlock(*detour.ask_for, state, link);
  return Decoded::Took(frame.size(), detour.log);
}

void FramedProtocolHandler::BeginTransfer(uint32_t store_key, uint32_t length, DisplayState& state,
                                          DisplayLink& link) {
  // Whatever an earlier transfer had gathered is discarded, so blocks of two files cannot mix.
  transfer_ = Transfer{};
  faults_.TransferBegins();
  transfer_.active = true;
  transfer_.store_key = store_key;
  transfer_.length = length;
  // Rounds up, so a file one byte longer than kBlockSize takes two blocks. The sum is done in 64
  // bits because a length near the 32-bit limit would wrap to a tiny count.
  transfer_.block_count = static_cast<uint32_t>((uint64_t{length} + kBlockSize - 1) / kBlockSize);
  // An empty file has no block to ask for: it is complete at once.
  if (transfer_.block_count == 0) {
    CompleteTransfer(state, link);
  } else {
    RequestBlock(0, state, link);
  }
}

// A display that gives up on a file keeps what came and reports the file complete, with the CRC of
// those bytes, which is not the file's.
void FramedProtocolHandler::GiveUpTransfer(DisplayState& state, DisplayLink& link) {
  const uint16_t crc = Crc16Of(transfer_.data);
  // The size must be read before the data is moved out on the next line. The data is whole blocks,
  // not cut to the announced length, since the last block has not come.
  state.flash_rows[transfer_.store_key] = {static_cast<uint32_t>(transfer_.data.size()), crc};
  state.flash[transfer_.store_key] = std::move(transfer_.data);
  transfer_ = Transfer{};
  faults_.Send(Reply::kTransferGivenUp, BuildDownloadComplete(crc), state, link);
}

void FramedProtocolHandler::RequestBlock(uint32_t index, DisplayState& state, DisplayLink& link) {
  faults_.Send(Reply::kBlockRequest, BuildBlockRequest(index), state, link);
}

void FramedProtocolHandler::CompleteTransfer(DisplayState& state, DisplayLink& link) {
  // Blocks arrive at full size, so whatever the last one holds beyond the announced length is cut
  // off here, before the CRC is taken.
  ByteString file = transfer_.data.substr(0, transfer_.length);
  // The row and the reply carry this same value, which is the fault layer's answer and may differ
  // from the file's own CRC.
  const uint16_t crc = faults_.ReportedCrc(Crc16Of(file), state.faults);
  state.flash_rows[transfer_.store_key] = {static_cast<uint32_t>(file.size()), crc};
  state.flash[transfer_.store_key] = std::move(file);
  ++state.downloads_completed;
  // Saved because the reset on the next line clears the count that the reply still needs.
  const uint32_t blocks = transfer_.block_count;
  transfer_ = Transfer{};
  faults_.Send(Reply::kDownloadComplete, BuildDownloadComplete(crc), state, link, blocks);
}

}  // namespace vistrel::vdisplay
