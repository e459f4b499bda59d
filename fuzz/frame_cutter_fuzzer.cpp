// libFuzzer target for the receive path's frame cutter: the display's bytes are outside input.
// Arbitrary bytes arrive in reads of arbitrary sizes and every complete frame is cut as the job
// does; each frame cut must be whole and well formed. Then a valid block request follows, behind
// enough filler to complete any frame the noise began: it must be the last frame found, and
// nothing may be left over.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/ReceivePath.h"
#include "protocol/TransferFrames.h"

namespace {

// The longest frame a header can announce: an uploaded block of L = FFF.
constexpr size_t kLongestFrame = 16 + 0xFFF + 2;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Cuts every complete frame, as the notification handler does; the last one cut, if any.
std::string CutAll(vistrel::ByteString& buffer) {
  std::string last;
  while (std::optional<vistrel::ByteString> frame = vistrel::CutFrame(buffer)) {
    Check(frame->size() >= vistrel::kShortFrameSize);
    Check(frame->compare(0, 3, "ACT") == 0);
    last = *frame;
  }
  return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint32_t index = input.ConsumeIntegral<uint32_t>();
  vistrel::ByteString buffer;
  while (input.remaining_bytes() > 0) {
    const size_t read_size = input.ConsumeIntegralInRange<size_t>(1, 4096);
    buffer += input.ConsumeBytesAsString(read_size);
    CutAll(buffer);
  }
  const vistrel::ByteString request = vistrel::BuildBlockRequest(index);
  buffer += std::string(kLongestFrame, 'x') + request;
  Check(CutAll(buffer) == request);
  Check(buffer.empty());
  return 0;
}
