#pragma once
// The flash file catalogue: the files a display keeps in its flash memory, with the flash address
// the display stores each at, a picture's thumbnail address and the conventional file name.
// Rows are addressed by position 1..93; position 94 ends a download queue and has no row.
// DeviceModels lists the display models the model query accepts.

#include <array>
#include <string_view>
#include <vector>

#include "support/types.h"

namespace vistrel {

struct TFlashFiles {
  std::string_view DisplayName;
  std::string_view FlashAddr;  // "0x" and eight upper-case hex digits; "0xFFFFFFFF": not accepted
  std::string_view ThumbAddr;
  std::string_view FileName;
};

inline constexpr int kFlashFileCount = 93;
inline constexpr int kQueueEndPosition = 94;
inline constexpr int kLastFontPosition = 76;
inline constexpr int kFirmwarePosition = 93;

extern const std::array<TFlashFiles, kFlashFileCount> FlashFileTable;
extern const std::array<std::string_view, 7> DeviceModels;

// The row at position 1..93; any other position gives an empty row that the display does not
// accept.
const TFlashFiles& FlashFileAt(int position);
// True unless FlashAddr is exactly "0xFFFFFFFF" (a text comparison).
bool IsAcceptedByDisplay(const TFlashFiles& row);
// Characters 3 to 10 of FlashAddr: the eight hex digits without "0x".
ByteString FlashAddressDigits(const TFlashFiles& row);
// Positions 1..76.
bool IsFontRow(int position);
// The 93 DisplayNames in table order, trimmed: the items of the Download File list.
std::vector<ByteString> FlashFileListItems();
// Index 0..6 of the equal DeviceModels entry, or -1.
int IndexOfDeviceModel(const ByteString& model);

}  // namespace vistrel
