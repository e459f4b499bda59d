#pragma once
// The download jobs of the service page: write one picked file into a catalogue row of the
// display's flash, write every built-in font at once (Font Download), or format the flash.
//
// A job is a queue of catalogue positions worked through one file at a time. For each file the job
// announces address and length (or wakes the firmware loader), starts a receive thread and the
// transfer, and arms the watchdog; from then on the display drives the transfer. Its frames come
// back through OnCommNotify -> TransmitSwap -> TransmitExp, which answer block requests and, when a
// file is complete, count the outcome and call NextDownload for the next file. A completion before
// the file's last block has gone out is a late repeat of an earlier file's when it carries a CRC
// the display has reported for it (dropped), else a display that gave up on this file (which fails,
// and the queue goes on); a display that keeps asking without headway ends the job through its
// failure exit (TransferWatch.h). Whenever a file ends unconfirmed, one more line after the
// failure's own texts says what its flash row now holds.
//
// A display the opening handshake finds silent at the operator's rate is looked for at the
// transfer rate, where a download that did not end leaves it, and brought back
// (StrandedDisplay.h); the job's log and notice say so.
//
// Everything here runs on the host's thread (JobHost.h); the Download File page's methods of the
// same names are thin calls into this class. No Qt here.

#include <array>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/FlashCatalogue.h"
#include "protocol/AnswerPace.h"
#include "protocol/ExchangeStop.h"
#include "protocol/JobHost.h"
#include "protocol/LinkRate.h"
#include "protocol/TimeLeft.h"
#include "protocol/TransferWatch.h"
#include "protocol/TransmitThread.h"
#include "support/ManualResetEvent.h"
#include "support/types.h"

namespace vistrel {

// One flag per catalogue position and the queue's end, indexed by position (index 0 unused).
inline constexpr int kDownListSize = kQueueEndPosition + 1;
inline constexpr int kWatchdogIntervalMs = 10000;

// A built-in font by the row's DisplayName; nullptr when the row has none.
using BuiltinFontSource = std::function<std::unique_ptr<std::istream>(std::string_view)>;

struct DownloadJobOptions {
  BuiltinFontSource builtin_fonts;
  // The watchdog's interval; tests shorten it, the program keeps 10 s.
  int watchdog_interval_ms = kWatchdogIntervalMs;
  // Fast transfer: no fixed pause before each wait for the display's frames (TransmitThread.h),
  // and the answers of the handshake, the model queries and the set-up are waited for on
  // arrival (AnswerPace.h). The pauses that give the display time of its own stay.
  bool fast_transfer = false;
  // The line's rate for the files, with fast transfer only (without it the transfer rate): a
  // rate above the transfer rate is verified at the switch, and the job goes on at the first rate
  // the display answers at (LinkRate.h).
  int link_rate = kTransferBaudRate;
};

// The job's state; window-wide, it keeps its values after a job until the next start resets them.
struct DownloadJobState {
  std::array<bool, kDownListSize>
      DownList{};  // flag p queues catalogue position p; kQueueEndPosition ends
  int JobPosition = 0;
  int DownTotal = 0;
  int DownCount = 0;
  ByteString TransferData;
  ByteString TransferCrcBytes;  // Crc16Of(TransferData), high byte first
  ByteString DownAddr;          // eight hex digits of the row's FlashAddr
  ByteString DownLenHex;        // the length, eight upper-case hex digits
  WideText JobLogText;          // "Download: " CR LF CR LF once a Font Download has started
  int Statistics_S = 0;
  int Statistics_F = 0;
  bool CharSetAll = false;
  int Fwait = 0;
  ByteString sReadBuff;         // received bytes that do not yet make a frame
  std::string PickedFile;       // the file of a single download (pnlCharsetFilename)
  ByteString PickedContent;     // its bytes, read once when the download was started
  bool Active = false;          // from the start of a job to its end, failure or time-out
  bool FileInTransfer = false;  // from a file's start command to its completion or the job's end
};

class DownloadJob {
 public:
  DownloadJob(JobHost& host, DownloadJobOptions options);
  ~DownloadJob();
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  // "Download": the picked file into the row at cbbCharset's item_index (position item_index + 1).
  // The file is read once, before the port is opened; a file larger than the row's space in the
  // display's flash (FlashSpace.h) is refused then, with nothing sent.
  void btn_CharacterSetDownSingleClick(int item_index, const std::string& picked_file);
  // "Font Download": the built-in fonts into font rows 1 to 76.
  void btn_CharacterSetDownAllClick();
  // "Format": asks (No the default; `what_is_erased`, when given, follows the question after a
  // blank line), then formats the flash.
  void btn_FormatClick(const WideText& what_is_erased = {});
  // The fast transfer mode for the files started from now on (the window's check box).
  void SetFastTransfer(bool fast) { options_.fast_transfer = fast; }
  bool FastTransfer() const { return options_.fast_transfer; }
  // The link rate asked for the files started from now on (the window's list beside it).
  void SetLinkRate(int rate) { options_.link_rate = rate; }
  // The rate the last job's files went at (after a fall-back, the rate the display answered at);
  // 0 when no job got as far as the switch.
  int TransferRate() const { return transfer_rate_; }
  // Ends a running job at once through its failure exit: the display back at the operator's
  // rate, the port closed, the reason shown as the failure's message. Nothing when no job runs.
  void StopJob(const WideText& reason);
  // Ends a running job like StopJob but shows no box: the reason becomes an error line of the log
  // and a line of the trace. For a stop the operator asked for (Exit during a download).
  void StopJobQuietly(const WideText& reason);
  // Thread-safe: asks the job to stop (an interruption of the command-line tool). The waits of the
  // step the job is in end within kStopSliceMs (ExchangeStop.h) and the job ends through its
  // failure exit with `reason` as the failure's message; a job that is only waiting for the
  // display's frames is stopped by StopJob, which the caller queues to the host's thread as well.
  // A stop that comes once the last file has been confirmed changes nothing.
  void RequestStop(const WideText& reason);
  // True when the last job ended by a stop (RequestStop, StopJob, StopJobQuietly).
  bool EndedByStop() const { return ended_by_stop_; }
  // Called at every end of a job (its end, a failure, the watchdog, a stop) before the job shows
  // its box; the window closes a question that the end has answered. Empty: nobody listens.
  void SetEndListener(std::function<void()> listener) { end_listener_ = std::move(listener); }

  bool NextDownload();
  void SetDownListNull();
  int GetDownListTrueTotal() const;

  // Timer ticks and the receive thread's notification, delivered by the host on its thread.
  void timOutTimer();
  void tmr1Timer();
  void OnCommNotify();
  bool TransmitSwap(const ByteString& sRead);
  bool TransmitExp(const ByteString& S);

  const DownloadJobState& State() const { return state_; }
  // What the job has sent of its queue, and the time it still needs.
  const TimeLeftEstimate& TimeLeft() const { return time_left_; }
  bool Active() const { return state_.Active; }
  // True while a receive thread exists; every end of a job ends it before the port is closed.
  bool HasReceiveThread() const { return threads_.HasThread(); }
  ManualResetEvent& ReadDoneEvent() { return read_done_; }

 private:
  AnswerPace Pace() const {
    return options_.fast_transfer ? AnswerPace::kOnArrival : AnswerPace::kFixedPauses;
  }
  bool TakePickedFile(int position, const std::string& path);
  bool OpenJobLink();
  bool SwitchLink();
  bool StopAsked() const;
  WideText TakeStop();
  bool StopTaken();
  void StartJob(int first_position);
  ByteString LoadContent(int position) const;
  uint64_t QueuedBytes() const;
  bool AnnounceFirmware(WideText& message);
  bool AnnounceFile(std::string_view display_name, WideText& message);
  void StartReceiving();
  void FailureExit(const WideText& message, bool show_box = true);
  void NotifyEnd();
  void EndJob();
  void ReleaseLink(int pause_ms);
  bool DisplaySpokeMeanwhile();
  void BeginProgress(const ByteString& status, int maximum, int mode);
  void EndProgress();
  void AnswerBlockRequest(const ByteString& S);
  bool IsLateRepeat(const ByteString& S) const;
  bool TakeHeldCompletion();
  void CompleteFile(const ByteString& S);
  void GiveUpFile(RequestVerdict verdict, uint32_t block);
  void ReportFile(std::optional<uint16_t> display_crc);
  void SayWhatTheFlashHolds(bool all_blocks_sent);

  JobHost& host_;
  DownloadJobOptions options_;
  std::function<void()> end_listener_;
  DownloadJobState state_;
  ManualResetEvent read_done_{true};
  ReceiveThreads threads_;
  TransferWatch watch_;  // the blocks sent of the file in transfer
  TimeLeftEstimate time_left_;
  LinkRate link_rate_;  // the rate the held line is at
  ExchangeStop stop_;
  std::mutex stop_mutex_;
  WideText stop_reason_;
  bool ended_by_stop_ = false;
  // The job's first lines: a display the handshake brought back to the operator's rate, a link
  // rate the display did not answer at.
  std::vector<WideText> opening_notes_;
  int transfer_rate_ = 0;
  // The display's frames acted on (requests answered, completions taken), for the watchdog.
  uint64_t frames_taken_ = 0;
  // The CRCs the display reported at the last files' ends (a late repeat carries one of them).
  std::deque<ByteString> reported_crcs_;
  // A completion before the file's last block dropped as a possible late repeat, until the display
  // asks for a block again.
  std::optional<ByteString> held_completion_;
};

}  // namespace vistrel
