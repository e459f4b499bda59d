#include "protocol/TransferWatch.h"

#include "protocol/TransferFrames.h"

namespace vistrel {

void TransferWatch::Start(size_t file_size, std::chrono::nanoseconds stall_limit) {
  *this = TransferWatch{};
  block_count_ = (uint64_t{file_size} + kBlockSize - 1) / kBlockSize;
  sent_.assign(static_cast<size_t>(block_count_), false);
  stall_limit_ = stall_limit;
}

RequestVerdict TransferWatch::Request(uint32_t index, std::chrono::nanoseconds now) {
  // A block past the file's end is answered (with zeros) but is no headway.
  const bool new_block = index < block_count_ && !sent_[index];
  if (new_block) {
    stalled_since_.reset();
  } else if (!stalled_since_) {
    stalled_since_ = now;
  } else if (now - *stalled_since_ >= stall_limit_) {
    return RequestVerdict::kNoHeadway;
  }
  if (frames_sent_ >= FrameBound()) return RequestVerdict::kTooManyFrames;
  ++frames_sent_;
  last_index_ = index;
  if (new_block) sent_[index] = true;
  if (block_count_ > 0 && index == block_count_ - 1) last_block_sent_ = true;
  return RequestVerdict::kSend;
}

}  // namespace vistrel
