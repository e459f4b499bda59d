// The job's side of the receive path: the notification handler, the frame cutting and the action
// on each frame the display sends during a transfer.

#include <algorithm>
#include <climits>

#include "catalogue/FlashCatalogue.h"
#include "protocol/DownloadJob.h"
#include "protocol/FrameTrace.h"
#include "protocol/ReceivePath.h"
#include "protocol/TransferFrames.h"
#include "serial/PortHandles.h"
#include "support/DebugTrace.h"

namespace vistrel {

namespace {

constexpr size_t kIndexOffset = 12;    // bytes 13 to 16: the block index
constexpr size_t kFileCrcOffset = 14;  // bytes 15 and 16: the display's CRC of the file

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

}  // namespace

void DownloadJob::OnCommNotify() {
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
      // Before the last block has gone out this cannot be the file's completion: a late repeat
      // of the file before it (whose CRC may be this one's) is dropped and the transfer goes on.
      if (!watch_.LastBlockSent()) {
        TraceDropped(S);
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
  const uint32_t index = FrameField(S);
  if (!watch_.Request(index)) return GiveUpFile(index);
  const uint64_t start = uint64_t{index} * kBlockSize;
  const ByteString& file = state_.TransferData;
  const ByteString data = start < file.size() ? file.substr(start, kBlockSize) : ByteString();
  WideText message;
  SendBlockFrame(S.substr(kIndexOffset, 4), data, message);
  time_left_.BlockSent(index);
  host_.SetProgress(static_cast<int>(std::min<uint64_t>(uint64_t{index} + 1, INT_MAX)));
  host_.ArmWatchdog(options_.watchdog_interval_ms);
}

void DownloadJob::CompleteFile(const ByteString& S) {
  host_.DisarmWatchdog();
  threads_.SuspendReceiveThread();
  state_.FileInTransfer = false;
  time_left_.FileEnds();
  const int p = state_.JobPosition;
  const WideText name = Utf8ToWide(std::string(FlashFileAt(p).DisplayName));
  if (S.substr(kFileCrcOffset, 2) == state_.TransferCrcBytes) {
    if (IsFontRow(p)) host_.ShowLogOnRichEdit(name + u" [" + u"Succeed" + u"]", false);
    ++state_.Statistics_S;
  } else {
    if (IsFontRow(p))
      host_.ShowLogOnRichEdit(name + u" [" + u"Failed" + u"]:CRC check error", true);
    ++state_.Statistics_F;
  }
  state_.JobPosition = p + 1;
  NextDownload();
}

// The display keeps asking without headway: the file fails (a red log line for every row, as the
// operator must see which file and block), and the job ends through its failure exit, which gives
// the display back its rate and closes the port.
void DownloadJob::GiveUpFile(uint32_t block) {
  host_.DisarmWatchdog();
  const WideText name = Utf8ToWide(std::string(FlashFileAt(state_.JobPosition).DisplayName));
  const WideText reason =
      u"the display keeps asking for block " + Utf8ToWide(std::to_string(block));
  host_.ShowLogOnRichEdit(name + u" [" + u"Failed" + u"]:" + reason, true);
  ++state_.Statistics_F;
  FailureExit(u"Download stopped: " + reason + u" of " + name);
}

}  // namespace vistrel
