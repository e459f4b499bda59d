#pragma once
// The frames of the block transfer ("ACT=" frames, 256-byte blocks, CRC-16 high byte first):
// the tool's block frame and firmware announcement, and the display's requests and reports.

#include <cstdint>

#include "support/types.h"

namespace vistrel {

inline constexpr int kBlockSize = 256;

// "ACT=0,L=100," index(4) data(256, zero-filled) crc(2): 274 bytes.
ByteString BuildBlockFrame(const ByteString& index_bytes, const ByteString& data);
// "ACT=1,L=002," length(4) file-crc(2) crc(2): 20 bytes.
ByteString BuildFirmwareAnnouncement(uint32_t file_length, uint16_t file_crc);

// Builds the block frame and writes it to LinkPort; false with "Serial Port Not Opened!" when
// LinkPort is closed. The write's outcome is not tested.
bool SendBlockFrame(const ByteString& index_bytes, const ByteString& data, WideText& message);

}  // namespace vistrel
