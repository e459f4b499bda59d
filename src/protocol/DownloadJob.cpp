// The download jobs: starting a job, the queue step and the ends of a job.

#include "protocol/DownloadJob.h"

#include <string>

#include "catalogue/FlashCatalogue.h"
#include "catalogue/FlashSpace.h"
#include "protocol/CRC16.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/ExchangeStop.h"
#include "protocol/ReceivePath.h"
#include "protocol/StrandedDisplay.h"
#include "protocol/TransferFrames.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/BoundedFileRead.h"
#include "support/DebugTrace.h"
#include "support/clock.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

constexpr int kAnnouncePauseMs = 100;
constexpr int kStartPauseMs = 100;
constexpr int kEndPauseMs = 100;
constexpr int kFailurePauseMs = 300;

WideText Wide(std::string_view text) { return Utf8ToWide(std::string(text)); }

ByteString CountText(int count, int total) {
  return std::to_string(count) + " of  " + std::to_string(total);
}

void Pause(int ms) { CurrentClock().SleepMs(ms); }
// A pause that a stop cuts short (a pause before a step the stop would not take anyway).
void StoppablePause(int ms) { SleepUnlessStopped(ms); }

}  // namespace

DownloadJob::DownloadJob(JobHost& host, DownloadJobOptions options)
    : host_(host),
      options_(std::move(options)),
      threads_(read_done_, [&host] { host.PostCommNotify(); }) {}

// A job still running when its owner goes (the window closing, the program ending) gives the
// display back its rate, so the display is not left at the transfer's rate.
DownloadJob::~DownloadJob() {
  if (state_.Active) {
    host_.DisarmWatchdog();
    ReleaseLink(kFailurePauseMs);
  }
  threads_.KillReceiveThread();
}

void DownloadJob::SetDownListNull() {
  state_.DownList.fill(false);
  state_.DownList[kQueueEndPosition] = true;
}

int DownloadJob::GetDownListTrueTotal() const {
  int total = 0;
  for (int p = 0; p < kQueueEndPosition; ++p) total += state_.DownList[p] ? 1 : 0;
  return total;
}

void DownloadJob::BeginProgress(const ByteString& status, int maximum, int mode) {
  state_.Fwait = 0;
  host_.BeginProgress(status, maximum, mode);
  host_.StartSecondsTicker();
  // A display the handshake found at a download's rate and brought back, a link rate the display
  // did not answer at: the job's first lines.
  for (const WideText& note : opening_notes_) host_.ShowNotice(note, false);
  opening_notes_.clear();
}

void DownloadJob::EndProgress() {
  host_.StopSecondsTicker();
  host_.EndProgress();
}

// The opening steps every job shares: prove the display, hold LinkPort, find the display and move
// the link to its rate. False (with the message shown) when the job cannot start; a stop asked
// for meanwhile shows its reason instead, once the port is let go.
bool DownloadJob::OpenJobLink() {
  WideText message;
  WideText brought_back;
  opening_notes_.clear();
  transfer_rate_ = 0;
  const bool proved = HandshakeBringingBack(message, brought_back, Pace());
  if (!brought_back.empty()) opening_notes_.push_back(brought_back);
  if (!proved || StopAsked()) {
    ShowMessageBox(StopAsked() ? TakeStop() : message, kBoxIconError);
    return false;
  }
  if (LinkPort == 0 && OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    ShowMessageBox(message, kBoxIconError);
    return false;
  }
  link_rate_.Opened(CurrentBaudRate);
  ByteString model;
  if (!FindDevice(true, message, model, Pace()) || StopAsked()) {
    CloseLinkPort();  // no job holds the port, so it is not left locked
    ShowMessageBox(StopAsked() ? TakeStop() : u"Not found the devies!" + message, kBoxIconError);
    return false;
  }
  return SwitchLink();
}

// The switch to the job's rate: the transfer rate as the protocol has it, or a faster link rate
// (fast transfer only), verified. A display that answers at no rate after the switch gets the way
// back at the rate it was told to go to, and the job does not start: the failure of a display
// not found, then the line that says where it was looked for.
bool DownloadJob::SwitchLink() {
  const int rate = options_.fast_transfer ? options_.link_rate : kTransferBaudRate;
  if (rate <= kTransferBaudRate) {
    link_rate_.SwitchTo(kTransferBaudRate);
    transfer_rate_ = kTransferBaudRate;
    return true;
  }
  const LinkSwitch result = link_rate_.SwitchVerified(rate, Pace());
  if (StopAsked()) {
    ReleaseLink(kFailurePauseMs);
    ShowMessageBox(TakeStop(), kBoxIconError);
    return false;
  }
  if (result.rate == 0) {
    ReleaseLink(kFailurePauseMs);
    ShowMessageBox(u"Not found the devies!" + result.message, kBoxIconError);
    host_.ShowNotice(result.note, false);
    return false;
  }
  if (!result.note.empty()) opening_notes_.push_back(result.note);
  transfer_rate_ = result.rate;
  return true;
}

void DownloadJob::RequestStop(const WideText& reason) {
  {
    std::lock_guard lock(stop_mutex_);
    stop_reason_ = reason;
  }
  stop_.Request();
}

bool DownloadJob::StopAsked() const { return stop_.Requested(); }

// The stop is taken: the job ends by it, and the next job starts without it.
WideText DownloadJob::TakeStop() {
  ended_by_stop_ = true;
  stop_.Clear();
  std::lock_guard lock(stop_mutex_);
  return stop_reason_;
}

// A stop asked for while a job runs its steps: the job ends through its failure exit at once.
bool DownloadJob::StopTaken() {
  if (!StopAsked() || !state_.Active) return false;
  host_.DisarmWatchdog();
  FailureExit(TakeStop());
  return true;
}

// What is announced, sent and compared with the display's CRC is what this one read took, however
// the file changes afterwards (a file still being copied). A file that cannot be read leaves the
// content empty, which the queue step passes over.
bool DownloadJob::TakePickedFile(int position, const std::string& path) {
  state_.PickedFile = path;
  state_.PickedContent.clear();
  if (!IsAcceptedByDisplay(FlashFileAt(position))) return true;  // the queue step says so
  uint64_t size = 0;
  if (ReadFileAtMost(path, FlashRowSpace(position), state_.PickedContent, size) ==
      BoundedRead::kTooLarge) {
    ShowMessageBox(FileTooLargeForRow(position, path, size), kBoxIconError);
    return false;
  }
  return true;
}

void DownloadJob::btn_CharacterSetDownSingleClick(int item_index, const std::string& picked_file) {
  const ScopedExchangeStop stop(stop_);
  if (item_index < 0 || item_index >= kFlashFileCount) return;  // no row selected
  ended_by_stop_ = false;
  const int position = item_index + 1;
  if (!TakePickedFile(position, picked_file)) return;
  if (!OpenJobLink()) return;
  SetDownListNull();
  state_.DownList[position] = true;
  state_.DownTotal = GetDownListTrueTotal();
  state_.Statistics_S = 0;
  state_.Statistics_F = 0;
  state_.DownCount = 0;
  state_.CharSetAll = false;
  BeginProgress("", 100, 1);
  host_.DisableControls();
  StartJob(position);
}

void DownloadJob::btn_CharacterSetDownAllClick() {
  const ScopedExchangeStop stop(stop_);
  ended_by_stop_ = false;
  if (!OpenJobLink()) return;
  state_.CharSetAll = true;
  BeginProgress("", 100, 1);
  state_.JobLogText = u"Download: \r\n\r\n";
  host_.DisableControls();
  SetDownListNull();
  for (int p = 1; p <= kLastFontPosition; ++p) state_.DownList[p] = true;
  state_.Statistics_S = 0;
  state_.Statistics_F = 0;
  state_.DownTotal = GetDownListTrueTotal();
  state_.DownCount = 0;
  StartJob(1);
}

void DownloadJob::StartJob(int first_position) {
  time_left_.Begin(QueuedBytes(), CurrentClock().Now());
  state_.Active = true;
  state_.sReadBuff.clear();  // nothing of an earlier job is taken as this one's answer
  state_.JobPosition = first_position;
  NextDownload();
}

void DownloadJob::btn_FormatClick(const WideText& what_is_erased) {
  WideText question = u"Are you sure you want to format the storage?";
  if (!what_is_erased.empty()) question += u"\n\n" + what_is_erased;
  const int answer =
      host_.AskQuestion(question, u"Ask", kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo);
  if (answer != kAnswerYes) return;
  WideText message;
  FormatFlash(message);  // nothing is shown afterwards, whatever the outcome
}

// The content of the file at the position: a built-in font during a Font Download, otherwise the
// picked file as it was read at the start. Empty when there is none or it could not be read.
ByteString DownloadJob::LoadContent(int position) const {
  if (IsFontRow(position) && state_.CharSetAll) {
    if (!options_.builtin_fonts) return {};
    return StreamToBytes(options_.builtin_fonts(FlashFileAt(position).DisplayName).get());
  }
  return state_.PickedContent;
}

// The bytes the queue will send: every queued row the display accepts that has content.
uint64_t DownloadJob::QueuedBytes() const {
  uint64_t total = 0;
  for (int p = 1; p < kQueueEndPosition; ++p) {
    if (state_.DownList[p] && IsAcceptedByDisplay(FlashFileAt(p))) total += LoadContent(p).size();
  }
  return total;
}

bool DownloadJob::NextDownload() {
  const ScopedExchangeStop stop(stop_);
  for (;;) {
    const int p = state_.JobPosition;
    // Past the end mark there is no queue left (a stray completion frame after a job's end).
    if (p < 0 || p > kQueueEndPosition) return true;
    if (!state_.DownList[p]) {
      state_.JobPosition = p + 1;
      continue;
    }
    // Once the last file has been confirmed the job ends by itself, stop or not.
    if (p != kQueueEndPosition && StopTaken()) return true;
    if (p != kFirmwarePosition) {
      WideText ignored;
      ByteString model;
      FindDevice(true, ignored, model, Pace());  // outcome ignored: it returns once answered
    }
    if (p == kQueueEndPosition) {
      EndJob();
      return true;
    }
    if (StopTaken()) return true;
    const TFlashFiles& row = FlashFileAt(p);
    if (!IsAcceptedByDisplay(row)) {
      host_.ShowLogOnRichEdit(Wide(row.DisplayName) + u" [" + u"Failed" + u"]:not suport", true);
      state_.JobPosition = p + 1;
      continue;
    }
    state_.TransferData = LoadContent(p);
    if (state_.TransferData.empty()) {
      state_.JobPosition = p + 1;
      continue;
    }
    // A content larger than the row's space would overwrite the rows after it: never sent.
    if (state_.TransferData.size() > FlashRowSpace(p)) {
      const std::string what = "the built-in font " + std::string(row.DisplayName);
      host_.ShowLogOnRichEdit(FileTooLargeForRow(p, what, state_.TransferData.size()), true);
      state_.JobPosition = p + 1;
      continue;
    }
    state_.DownAddr = FlashAddressDigits(row);
    state_.TransferCrcBytes = Crc16Bytes(Crc16Of(state_.TransferData));
    state_.DownLenHex = IntToHexText(static_cast<uint32_t>(state_.TransferData.size()), 8);
    StoppablePause(kAnnouncePauseMs);
    if (StopTaken()) return true;
    state_.sReadBuff.clear();  // frames of the file before are not this file's answers
    WideText message;
    const bool announced =
        p == kFirmwarePosition ? AnnounceFirmware(message) : AnnounceFile(row.DisplayName, message);
    if (!announced && !StopTaken()) FailureExit(message);
    return true;
  }
}

void DownloadJob::StartReceiving() {
  state_.FileInTransfer = true;
  held_completion_.reset();
  watch_.Start(state_.TransferData.size(),
               std::chrono::milliseconds(options_.watchdog_interval_ms));
  time_left_.FileBegins(state_.TransferData.size());
  threads_.CreateReceiveThread(LinkPort, options_.fast_transfer);
  threads_.ResumeReceiveThread();
  host_.SetProgressMax(static_cast<int>(state_.TransferData.size() / kBlockSize + 1));
}

bool DownloadJob::AnnounceFirmware(WideText& message) {
  if (!WakeFirmwareLoader(message)) return false;
  StartReceiving();
  host_.ShowStatus("Firmware Updating......", CountText(1, 1));
  const ByteString announcement = BuildFirmwareAnnouncement(
      static_cast<uint32_t>(state_.TransferData.size()), Crc16Of(state_.TransferData));
  WideText write_message;
  WriteFrame(LinkPort, announcement, write_message);
  host_.ArmWatchdog(options_.watchdog_interval_ms);
  return true;
}

bool DownloadJob::AnnounceFile(std::string_view display_name, WideText& message) {
  if (!SetupDownloadService(state_.DownAddr, state_.DownLenHex, message, Pace())) return false;
  StartReceiving();
  ++state_.DownCount;
  host_.ShowStatus("Download " + ByteString(display_name),
                   CountText(state_.DownCount, state_.DownTotal));
  StoppablePause(kStartPauseMs);
  WideText write_message;
  WriteFrame(LinkPort, CmdStartDownload, write_message);
  host_.ArmWatchdog(options_.watchdog_interval_ms);
  return true;
}

void DownloadJob::StopJob(const WideText& reason) {
  if (!state_.Active) return;
  stop_.Clear();  // this is the stop
  ended_by_stop_ = true;
  host_.DisarmWatchdog();
  FailureExit(reason);
}

void DownloadJob::StopJobQuietly(const WideText& reason) {
  if (!state_.Active) return;
  stop_.Clear();
  ended_by_stop_ = true;
  host_.DisarmWatchdog();
  FailureExit(reason, false);
}

void DownloadJob::NotifyEnd() {
  if (end_listener_) end_listener_();
}

// The announcement failed, the display made no headway, or the job was stopped: the rest of the
// queue is dropped. A file cut off in its transfer is reported, and what its row now holds said.
void DownloadJob::FailureExit(const WideText& message, bool show_box) {
  const bool mid_file = state_.FileInTransfer;
  NotifyEnd();
  ReleaseLink(kFailurePauseMs);
  state_.Active = false;
  if (show_box) {
    ShowMessageBox(message, kBoxIconError);
  } else {
    host_.ShowLogOnRichEdit(message, true);
    DebugTrace(message);
  }
  host_.EnableControls();
  EndProgress();
  if (mid_file) {
    ReportFile(std::nullopt);
    SayWhatTheFlashHolds(false);
  }
}

void DownloadJob::EndJob() {
  stop_.Clear();  // a stop that came after the last file was confirmed changes nothing
  NotifyEnd();
  ReleaseLink(kEndPauseMs);
  host_.StopSecondsTicker();
  const std::string summary = "Done! [Succeed " + std::to_string(state_.Statistics_S) +
                              " / Failed " + std::to_string(state_.Statistics_F) + "]";
  ShowMessageBox(Utf8ToWide(summary), kBoxIconInformation);
  state_.Active = false;
  host_.EnableControls();
  EndProgress();
}

// Gives the display back the operator's rate and closes the link. The receive thread is ended
// first: once that returns the thread has left its wait on the port, so the port is never closed
// under it, whatever pauses come before.
void DownloadJob::ReleaseLink(int pause_ms) {
  threads_.KillReceiveThread();
  state_.FileInTransfer = false;
  state_.sReadBuff.clear();
  link_rate_.BackToOperatorRate(pause_ms);
  CloseLinkPort();
}

// The watchdog's tick: 10 s without a frame from the display. The port is looked at first: bytes
// waiting there (the tool itself was stopped or the computer slept, and the receive thread has not
// posted them yet) are the display speaking, not silence. Silence after a completion held as a
// possible late repeat is the display's give-up of the file: the queue goes on.
void DownloadJob::timOutTimer() {
  const ScopedExchangeStop stop(stop_);
  if (DisplaySpokeMeanwhile() || TakeHeldCompletion()) return;
  const bool mid_file = state_.FileInTransfer;
  NotifyEnd();
  host_.DisarmWatchdog();
  threads_.SuspendReceiveThread();
  Pause(137);
  threads_.KillReceiveThread();
  Pause(120);
  // The display may still listen: like the failure exit, the watchdog gives it back the
  // operator's rate, or the next operation could not reach it.
  ReleaseLink(kFailurePauseMs);
  state_.Active = false;
  host_.EnableControls();
  EndProgress();
  ShowMessageBox(state_.JobLogText + u"Time Out!", kBoxIconError);
  if (mid_file) {
    ReportFile(std::nullopt);
    SayWhatTheFlashHolds(false);
  }
}

// Reads what waits on the port and hands it to the receive path; true when a frame of the
// display's was acted on (a request answered re-arms the watchdog, a completion moves the queue).
bool DownloadJob::DisplaySpokeMeanwhile() {
  if (!state_.FileInTransfer || LinkPort == 0 || CommBytesWaiting(LinkPort) <= 0) return false;
  const uint64_t taken = frames_taken_;
  ByteString received;
  WideText message;
  while (state_.FileInTransfer && frames_taken_ == taken && CommRead(LinkPort, received, message)) {
    TransmitSwap(received);
    threads_.SetBytesWanted(BytesToCompleteFrame(state_.sReadBuff));
  }
  if (frames_taken_ == taken) return false;
  DebugTrace(u"watchdog: the display had spoken, its frames were waiting on the port");
  return true;
}

void DownloadJob::tmr1Timer() {
  ++state_.Fwait;
  host_.ShowFigures(time_left_.Figures(state_.Fwait, CurrentClock().Now()));
}

}  // namespace vistrel
