#pragma once
// The receive path of a block transfer: while a file goes to the display, a receive thread
// (TransmitThread.h) waits for the display's bytes and notifies the window's thread, which reads
// them into sReadBuff; CutFrame takes the display's frames out of that buffer one at a time and
// the download job (DownloadJob.h) acts on each.
//
// The display's frames: "ACT=" type(1 digit) ",L=" L(3 hex digits) "," field(4) ...
//   type 0 block request, 16 bytes       type 9 download complete, 16 bytes
//   type 8 upload complete, 18 bytes     type 3 uploaded block, L + 18 bytes

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/TransferFrames.h"
#include "support/types.h"

namespace vistrel {

enum FrameType : char {
  kFrameBlockRequest = '0',
  kFrameUploadedBlock = '3',
  kFrameUploadComplete = '8',
  kFrameDownloadComplete = '9',
};

// Takes the first complete frame off the front of buffer and returns it; bytes in front of it
// that cannot start a frame (noise, a header with bad length digits or type, a frame type the
// tool does not know) are dropped one at a time. Returns nothing when no complete frame is at the
// front yet; the bytes that may still become one stay in the buffer.
std::optional<ByteString> CutFrame(ByteString& buffer);

// How many more bytes would complete the frame at the front of a buffer CutFrame has left: the
// rest of a short frame's 16 bytes, or the rest of the frame whose length its header gives. At
// least 1.
size_t BytesToCompleteFrame(const ByteString& buffer);

// Bytes 13 to 16 of a frame as a number, most significant first (a block index).
uint32_t FrameField(const ByteString& frame);

}  // namespace vistrel
