#pragma once
// What the tool has sent of the file in transfer, as the display's block requests drive it. It
// tells the download job two things the frames alone do not:
//   - whether the display has asked for and been sent the file's last block, before which a
//     download-complete frame cannot be this file's (a late repeat of the file before it, whose
//     CRC may well be the same, is not taken for this one);
//   - whether the display has stopped making headway: it asks for the same block more than
//     kMaxSameBlockRequests times in a row, or for more block frames than kMaxFramesPerBlock
//     times the file's block count (kMaxSameBlockRequests more for a file of a few blocks).
// Each request would otherwise re-arm the watchdog, so such a display would be answered forever.

#include <cstddef>
#include <cstdint>

namespace vistrel {

// A display asks again for a block whose frame failed its check, a few times before it gives up
// (the virtual display three times); on a line that doubles the display's frames every request
// comes twice. A transfer still making headway thus asks for one block at most 2 x (1 + 3) = 8
// times in a row; a ninth request is a display in a loop.
inline constexpr int kMaxSameBlockRequests = 8;
// Doubled requests take two frames a block and retries on a noisy line some more; a file that has
// taken four frames for each of its blocks has gone to repeats more than to progress.
inline constexpr int kMaxFramesPerBlock = 4;

class TransferWatch {
 public:
  // A new file of file_size bytes is about to be transferred.
  void Start(size_t file_size);

  // The display asks for the block: true when it is to be sent (and is counted as sent), false
  // when the display keeps asking without headway and the file must be given up.
  bool Request(uint32_t index);

  // True once the file's last block has been asked for and sent.
  bool LastBlockSent() const { return last_block_sent_; }

 private:
  uint64_t block_count_ = 0;
  uint64_t frames_sent_ = 0;
  uint32_t last_index_ = 0;
  int same_in_a_row_ = 0;
  bool last_block_sent_ = false;
};

}  // namespace vistrel
