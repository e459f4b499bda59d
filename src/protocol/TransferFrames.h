#pragma once
// The frames of the block transfer ("ACT=" frames, 256-byte blocks, CRC-16 high byte first):
// the tool's block frame and firmware announcement, and the display's requests and reports.
//
// Layout, bytes counted from 1: "ACT=", the type digit, ",L=", L as three hex digits, ",", a
// 32-bit field (block index, or the file length in an announcement), L data bytes, and the CRC-16
// of everything before it. The display's block request and download-complete report end after
// byte 16 and carry no CRC of their own.

#include <cstddef>
#include <cstdint>

#include "support/types.h"

namespace vistrel {

inline constexpr int kBlockSize = 256;
inline constexpr size_t kBlockFrameSize = 274;
inline constexpr size_t kAnnouncementSize = 20;
inline constexpr size_t kShortFrameSize = 16;   // block request, download complete
inline constexpr size_t kFrameHeaderSize = 12;  // "ACT=t,L=hhh,"

// "ACT=0,L=100," index(4) data(256, zero-filled) crc(2): 274 bytes.
ByteString BuildBlockFrame(const ByteString& index_bytes, const ByteString& data);
// "ACT=1,L=002," length(4) file-crc(2) crc(2): 20 bytes.
ByteString BuildFirmwareAnnouncement(uint32_t file_length, uint16_t file_crc);

// The display's frames. Block request: "ACT=0,L=000," index(4). Download complete:
// "ACT=9,L=000," 00 00 crc(2), the CRC-16 of the file as the display stored it.
ByteString BuildBlockRequest(uint32_t index);
ByteString BuildDownloadComplete(uint16_t file_crc);

// Four bytes, most significant first, and back (bytes at pos..pos+3; missing bytes count as 0).
ByteString Uint32ToBytes(uint32_t value);
uint32_t BytesToUint32(const ByteString& bytes, size_t pos = 0);

// True when the frame's last two bytes are the CRC-16 of the bytes before them.
bool FrameCrcValid(const ByteString& frame);

// Builds the block frame and writes it to LinkPort; false with "Serial Port Not Opened!" when
// LinkPort is closed. The write's outcome is not tested.
bool SendBlockFrame(const ByteString& index_bytes, const ByteString& data, WideText& message);

}  // namespace vistrel
