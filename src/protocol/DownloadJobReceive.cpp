// The job's side of the receive path: the notification handler, the frame cutting and the action
// on each frame the display sends during a transfer.

#include <algorithm>
#include <climits>
#include <string>

#include "catalogue/FlashCatalogue.h"
#include "protocol/CRC16.h"
#include "protocol/DownloadJob.h"
#include "protocol/ExchangeStop.h"
#include "protocol/FrameTrace.h"
#include "protocol/ReceivePath.h"
#include "protocol/TransferFrames.h"
#include "serial/PortHandles.h"
#include "support/DebugTrace.h"
#include "support/clock.h"

namespace vistrel {

namespace {

constexpr size_t kIndexOffset = 12;    // bytes 13 to 16: the block index
constexpr size_t kFileCrcOffset = 14;  // bytes 15 and 16: the display's CRC of the file
// The display's CRCs of the last files kept for telling a late repeat (a few files back).
constexpr size_t kRememberedCrcs = 4;

// Signals ReadDoneEvent when the handling of a notification ends, however it ends.
class SignalOnExit {
 public:
  explicit SignalOnExit(ManualResetEvent& event) : event_(event) {}
  ~SignalOnExit() { event_.Set(); }
  SignalOnExit(const SignalOnExit&) = delete;
  SignalOnExit& operator=(const SignalOnExit&) = delete;

 private:
  ManualResetEvent& event_;
};

// "10 s", "1.5 s".
std::string SecondsText(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
  return text + " s";
}

}  // namespace

void DownloadJob::OnCommNotify() {
  const ScopedExchangeStop stop(stop_);
  SignalOnExit done(read_done_);
  // CommRead asks for the bytes waiting and reads at most one read buffer's worth; what stays
  // queued makes the thread's next wait end at once. A closed port reads nothing.
  ByteString received;
  WideText message;
  if (!CommRead(LinkPort, received, message)) return;
  TransmitSwap(received);
  threads_.SetBytesWanted(BytesToCompleteFrame(state_.sReadBuff));
}

bool DownloadJob::TransmitSwap(const ByteString& sRead) {
  state_.sReadBuff += sRead;
  // Every complete frame is handled now, in order: the thread posts again only when new bytes
  // come, so a frame left here could wait for bytes the display never sends. A completed file
  // empties the buffer before the next file starts, which ends the loop.
  while (std::optional<ByteString> frame = CutFrame(state_.sReadBuff)) TransmitExp(*frame);
  return true;
}

bool DownloadJob::TransmitExp(const ByteString& S) {
  if (!state_.FileInTransfer) {
    // A late frame of a file that is no longer being sent (its job has ended or failed).
    TraceDropped(S);
    return true;
  }
  switch (S.size() > 4 ? S[4] : '\0') {
    case kFrameBlockRequest:
      AnswerBlockRequest(S);
      break;
    case kFrameDownloadComplete:
      // Before the last block has gone out this is no completion of the file. One with the CRC of
      // an earlier file's completion may be a late repeat of it: dropped, and held until the
      // display shows which it was (it asks for a block: a repeat; it asks for nothing more: it
      // gave up on this file, see TakeHeldCompletion). Any other is a display that gave up on the
      // file, which fails.
      if (!watch_.LastBlockSent() && IsLateRepeat(S)) {
        TraceDropped(S);
        held_completion_ = S;
        break;
      }
      CompleteFile(S);
      break;
    case kFrameUploadedBlock:
    case kFrameUploadComplete:
      DebugTrace(u"upload frame ignored");  // the tool never asks for an upload
      break;
    default:
      break;
  }
  return true;
}

void DownloadJob::AnswerBlockRequest(const ByteString& S) {
  held_completion_.reset();  // the display goes on with the file: that completion was a repeat
  const uint32_t index = FrameField(S);
  const RequestVerdict verdict = watch_.Request(index, CurrentClock().Now());
  if (verdict != RequestVerdict::kSend) return GiveUpFile(verdict, index);
  ++frames_taken_;
  const uint64_t start = uint64_t{index} * kBlockSize;
  const ByteString& file = state_.TransferData;
  const ByteString data = start < file.size() ? file.substr(start, kBlockSize) : ByteString();
  WideText message;
  SendBlockFrame(S.substr(kIndexOffset, 4), data, message);
  time_left_.BlockSent(index);
  host_.SetProgress(static_cast<int>(std::min<uint64_t>(uint64_t{index} + 1, INT_MAX)));
  host_.ArmWatchdog(options_.watchdog_interval_ms);
}

// The CRC of the file in transfer (an earlier file of the same content), or one the display
// reported at the end of a file before it.
bool DownloadJob::IsLateRepeat(const ByteString& S) const {
  const ByteString crc = S.substr(kFileCrcOffset, 2);
  return crc == state_.TransferCrcBytes ||
         std::find(reported_crcs_.begin(), reported_crcs_.end(), crc) != reported_crcs_.end();
}

// The watchdog's time passed and the display's last word on the file was a held completion: it
// gave up on the file (the CRC of what it holds was an earlier file's too, as fonts of one first
// part give when given up early). The file fails and the queue goes on.
bool DownloadJob::TakeHeldCompletion() {
  if (!state_.FileInTransfer || !held_completion_) return false;
  DebugTrace(u"watchdog: no request after a completion before the last block: a file given up");
  const ByteString S = *held_completion_;
  CompleteFile(S);
  return true;
}

void DownloadJob::CompleteFile(const ByteString& S) {
  held_completion_.reset();
  host_.DisarmWatchdog();
  threads_.SuspendReceiveThread();
  state_.FileInTransfer = false;
  time_left_.FileEnds();
  ++frames_taken_;
  const ByteString crc = S.substr(kFileCrcOffset, 2);
  reported_crcs_.push_back(crc);
  if (reported_crcs_.size() > kRememberedCrcs) reported_crcs_.pop_front();
  const int p = state_.JobPosition;
  const WideText name = Utf8ToWide(std::string(FlashFileAt(p).DisplayName));
  // Before the last block has gone out the display cannot hold the file, whatever its CRC.
  const bool confirmed = crc == state_.TransferCrcBytes && watch_.LastBlockSent();
  if (confirmed) {
    if (IsFontRow(p)) host_.ShowLogOnRichEdit(name + u" [" + u"Succeed" + u"]", false);
    ++state_.Statistics_S;
  } else {
    if (IsFontRow(p))
      host_.ShowLogOnRichEdit(name + u" [" + u"Failed" + u"]:CRC check error", true);
    ++state_.Statistics_F;
  }
  ReportFile(static_cast<uint16_t>(BytesToUint32(ByteString(2, '\0') + crc)));
  if (!confirmed) SayWhatTheFlashHolds(watch_.LastBlockSent());
  state_.JobPosition = p + 1;
  NextDownload();
}

// The display keeps asking without headway: the file fails (a red log line for every row, as the
// operator must see which file and block), and the job ends through its failure exit, which gives
// the display back its rate, closes the port and says what the file's row now holds.
void DownloadJob::GiveUpFile(RequestVerdict verdict, uint32_t block) {
  host_.DisarmWatchdog();
  const WideText name = Utf8ToWide(std::string(FlashFileAt(state_.JobPosition).DisplayName));
  const std::string why = verdict == RequestVerdict::kNoHeadway
                              ? "no new block in " + SecondsText(options_.watchdog_interval_ms)
                              : std::to_string(watch_.FramesSent()) + " frames sent for " +
                                    std::to_string(watch_.BlockCount()) + " blocks";
  const WideText reason =
      Utf8ToWide("the display keeps asking for block " + std::to_string(block) + " (" + why + ")");
  host_.ShowLogOnRichEdit(name + u" [" + u"Failed" + u"]:" + reason, true);
  ++state_.Statistics_F;
  FailureExit(u"Download stopped: " + reason + u" of " + name);
}

void DownloadJob::ReportFile(std::optional<uint16_t> display_crc) {
  FileReport report;
  report.position = state_.JobPosition;
  report.bytes = state_.TransferData.size();
  report.crc = Crc16Of(state_.TransferData);
  report.display_crc = display_crc;
  report.confirmed = display_crc && *display_crc == report.crc && watch_.LastBlockSent();
  report.last_block = watch_.LastSentNumber();
  report.block_count = watch_.BlockCount();
  host_.FileEnded(report);
}

// After the texts of a file's failure: which block went out last, and that the file's row (the
// firmware: the display's firmware) is not what was sent, so the operator downloads it again. In
// the log in red, and in the status bar until the next job.
void DownloadJob::SayWhatTheFlashHolds(bool all_blocks_sent) {
  const std::string name(FlashFileAt(state_.JobPosition).DisplayName);
  const std::string holder = state_.JobPosition == kFirmwarePosition
                                 ? "the display's firmware is now"
                                 : "its flash row now holds";
  const std::string count = std::to_string(watch_.BlockCount());
  std::string line;
  if (all_blocks_sent) {
    line = name + ": all " + count +
           " blocks were sent, but the display's CRC is not the file's; " + holder +
           " a damaged file: download it again";
  } else if (watch_.LastSentNumber() == 0) {
    line = name + ": the transfer ended before block 1 of " + count + " was sent; " + holder +
           " a partial file: download it again";
  } else {
    line = name + ": the transfer ended after block " + std::to_string(watch_.LastSentNumber()) +
           " of " + count + "; " + holder + " a partial file: download it again";
  }
  const WideText text = Utf8ToWide(line);
  host_.ShowLogOnRichEdit(text, true);
  host_.ShowNotice(text, true);
}

}  // namespace vistrel
