#include "protocol/TimeLeft.h"

#include <algorithm>
#include <cstdio>

#include "protocol/TransferFrames.h"

namespace vistrel {

void TimeLeftEstimate::Begin(uint64_t total_bytes, std::chrono::nanoseconds now) {
  *this = TimeLeftEstimate();
  total_ = total_bytes;
  began_ = now;
  running_ = true;
}

void TimeLeftEstimate::FileBegins(uint64_t file_bytes) {
  file_bytes_ = file_bytes;
  file_done_ = 0;
}

void TimeLeftEstimate::BlockSent(uint64_t block) {
  const uint64_t through = std::min((block + 1) * uint64_t{kBlockSize}, file_bytes_);
  file_done_ = std::max(file_done_, through);
}

void TimeLeftEstimate::FileEnds() {
  done_before_file_ += file_bytes_;
  file_bytes_ = 0;
  file_done_ = 0;
}

std::optional<int64_t> TimeLeftEstimate::SecondsLeft(std::chrono::nanoseconds now) const {
  const uint64_t sent = BytesSent();
  const auto measured = std::chrono::duration_cast<std::chrono::milliseconds>(now - began_);
  if (!running_ || sent == 0 || measured < kLeastMeasured) return std::nullopt;
  const uint64_t left = total_ > sent ? total_ - sent : 0;
  // left / (sent / measured), in whole seconds rounded up.
  const uint64_t left_ms = (left * static_cast<uint64_t>(measured.count()) + sent - 1) / sent;
  return static_cast<int64_t>((left_ms + 999) / 1000);
}

std::optional<int64_t> TimeLeftEstimate::BytesPerSecond(std::chrono::nanoseconds now) const {
  const uint64_t sent = BytesSent();
  const auto measured = std::chrono::duration_cast<std::chrono::milliseconds>(now - began_);
  if (!running_ || sent == 0 || measured < kLeastMeasured) return std::nullopt;
  return static_cast<int64_t>(sent * 1000 / static_cast<uint64_t>(measured.count()));
}

JobFigures TimeLeftEstimate::Figures(int elapsed_seconds, std::chrono::nanoseconds now) const {
  JobFigures figures;
  figures.elapsed_seconds = elapsed_seconds;
  figures.seconds_left = SecondsLeft(now);
  figures.bytes_per_second = BytesPerSecond(now);
  return figures;
}

std::string TimeLeftText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

}  // namespace vistrel
