#pragma once
// What the tool has sent of the file in transfer, as the display's block requests drive it. It
// tells the download job what the frames alone do not:
//   - whether the display has asked for and been sent the file's last block, before which a
//     download-complete frame is either a late repeat or a display that gave up on the file;
//   - which block went out last, of how many, for the line that says what a failed file left in
//     the display's flash;
//   - whether the display still makes headway. A display asks again for a block whose frame failed
//     its check, or whose flash write failed, as often as it needs: that alone ends nothing. What
//     ends the file is no headway: requests that go on for the stall limit (the watchdog's 10 s)
//     without one for a block not sent before, or more frames in all than kMaxFramesPerBlock times
//     the file's blocks and kFrameAllowance besides.
// Each request would otherwise re-arm the watchdog, so a display in a loop would be answered
// forever.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vistrel {

// A sound line takes one frame a block; a line that doubles the display's frames two; a display
// that asks again after each of its three retries on a noisy line up to four, eight on a doubling
// noisy line. A file that has taken more than eight frames for each of its blocks has gone to
// repeats more than to progress.
inline constexpr uint64_t kMaxFramesPerBlock = 8;
// A short file may meet one block whose flash write fails again and again (twenty times and
// more) and still go through: its bound is raised by this many frames.
inline constexpr uint64_t kFrameAllowance = 64;

enum class RequestVerdict {
  kSend,           // answer the request (it is counted as sent)
  kNoHeadway,      // requests for the stall limit without a new block: the file fails
  kTooManyFrames,  // the frames sent for the file have passed their bound: the file fails
};

class TransferWatch {
 public:
  // A new file of file_size bytes is about to be transferred; stall_limit is how long requests
  // may go on without a new block.
  void Start(size_t file_size, std::chrono::nanoseconds stall_limit);

  // The display asks for the block at the time `now` (the clock seam's).
  RequestVerdict Request(uint32_t index, std::chrono::nanoseconds now);

  // True once the file's last block has been asked for and sent.
  bool LastBlockSent() const { return last_block_sent_; }
  // The number, from 1, of the block last sent (0 before any), and the file's blocks.
  uint64_t LastSentNumber() const { return frames_sent_ == 0 ? 0 : uint64_t{last_index_} + 1; }
  uint64_t BlockCount() const { return block_count_; }
  uint64_t FramesSent() const { return frames_sent_; }
  uint64_t FrameBound() const { return kMaxFramesPerBlock * block_count_ + kFrameAllowance; }

 private:
  uint64_t block_count_ = 0;
  uint64_t frames_sent_ = 0;
  uint32_t last_index_ = 0;
  bool last_block_sent_ = false;
  std::vector<bool> sent_;  // one flag a block of the file
  std::chrono::nanoseconds stall_limit_{0};
  std::optional<std::chrono::nanoseconds> stalled_since_;  // first request since the last new one
};

}  // namespace vistrel
