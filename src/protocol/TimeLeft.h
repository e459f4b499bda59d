#pragma once
// The pace of a download job: the rate it sends at and the time it still needs (the bytes still to
// send over the rate measured so far in the job). The job feeds it as it goes (the bytes of its
// whole queue when it starts, each file as it is announced, the blocks the display asks for, each
// file's end) and once a second gives its hosts the figures (JobFigures), which every host shows
// as they are: the window's status bar, the command-line tool's progress line. The rate counts
// from the job's start, so each file's set-up is part of it. Until the rate has been measured for a
// while there is no estimate: the first seconds are one file's set-up, not the transfer's pace.
//
// A new figure of a job's progress: a field here, worked out in Figures (TimeLeft.cpp), and shown
// by the hosts that show it (window/JobStatusBar.cpp, the command-line tool's download commands).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vistrel {

// What a job gives of its progress once a second.
struct JobFigures {
  int elapsed_seconds = 0;                  // the seconds the job has run (Fwait)
  std::optional<int64_t> seconds_left;      // the time it still needs, once measured
  std::optional<int64_t> bytes_per_second;  // the rate it sends at, once measured
};

class TimeLeftEstimate {
 public:
  static constexpr std::chrono::milliseconds kLeastMeasured{3000};

  // A job starts that will send `total_bytes` in all.
  void Begin(uint64_t total_bytes, std::chrono::nanoseconds now);
  // A file of that size is being sent.
  void FileBegins(uint64_t file_bytes);
  // The display has been sent block `block` (of 256 bytes) of the file; a block asked again
  // changes nothing.
  void BlockSent(uint64_t block);
  // The file is done (confirmed or not, its bytes went out).
  void FileEnds();

  uint64_t BytesTotal() const { return total_; }
  uint64_t BytesSent() const { return done_before_file_ + file_done_; }
  // Whole seconds still needed, rounded up; nothing before kLeastMeasured has passed since Begin
  // or while nothing has been sent.
  std::optional<int64_t> SecondsLeft(std::chrono::nanoseconds now) const;
  // The bytes sent a second since Begin, whole; nothing when SecondsLeft gives nothing.
  std::optional<int64_t> BytesPerSecond(std::chrono::nanoseconds now) const;
  // The figures of a job that has run `elapsed_seconds`.
  JobFigures Figures(int elapsed_seconds, std::chrono::nanoseconds now) const;

 private:
  uint64_t total_ = 0;
  uint64_t done_before_file_ = 0;
  uint64_t file_bytes_ = 0;
  uint64_t file_done_ = 0;
  std::chrono::nanoseconds began_{0};
  bool running_ = false;
};

// "m:ss" (and "h:mm:ss" from an hour on): how the status bar shows a time left.
std::string TimeLeftText(int64_t seconds);

}  // namespace vistrel
