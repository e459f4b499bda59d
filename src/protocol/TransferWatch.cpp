/*
 * Start clears the counts for a new file; Request then judges each block request before counting
 * its frame.
 */
#include "protocol/TransferWatch.h"

#include "protocol/TransferFrames.h"

namespace vistrel {

void TransferWatch::Start(size_t file_size) {
  *this = TransferWatch{};
  // Rounds up: 257 bytes make 2 blocks.
  block_count_ = (uint64_t{file_size} + kBlockSize - 1) / kBlockSize;
}

bool TransferWatch::Request(uint32_t index) {
  same_in_a_row_ = frames_sent_ > 0 && index == last_index_ ? same_in_a_row_ + 1 : 1;
  last_index_ = index;
  if (same_in_a_row_ > kMaxSameBlockRequests) return false;
  // Two blocks allow 4 x 2 + 8 = 16 frames.
  if (frames_sent_ >= kMaxFramesPerBlock * block_count_ + kMaxSameBlockRequests) return false;
  ++frames_sent_;
  if (block_count_ > 0 && index == block_count_ - 1) last_block_sent_ = true;
  return true;
}

}  // namespace vistrel
