#include "catalogue/FlashSpace.h"

#include <array>
#include <optional>

#include "catalogue/FlashCatalogue.h"
#include "support/EscapedText.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

struct FlashRegion {
  uint32_t begin;
  uint32_t end;  // one past the region's last byte
};

// The regions of the flash map (FlashSpace.h), in address order.
constexpr auto kFlashRegions = std::to_array<FlashRegion>({
    {0x000000, 0x2A3000},    // large code-page fonts
    {0x2A3000, 0x3D9000},    // small code-page fonts
    {0x3D9000, 0x3F3000},    // small character-set fonts
    {0x47E000, 0x497000},    // WCP1256
    {0x4C9000, 0x4E3000},    // large character-set fonts
    {0x4FB000, 0xD0F000},    // start-up logo and pictures
    {0xE88000, 0xEE0000},    // their thumbnails
    {0xEF0000, kFlashSize},  // header pictures and their thumbnails
});

uint32_t AddressOf(std::string_view text) {
  return static_cast<uint32_t>(HexToInt(ByteString(text.substr(2))));
}

std::optional<FlashRegion> RegionOf(uint32_t address) {
  for (const FlashRegion& region : kFlashRegions) {
    if (address >= region.begin && address < region.end) return region;
  }
  return std::nullopt;
}

// The lowest address above `address` that the catalogue names before `limit`, or `limit`.
uint32_t NextNamedAddress(uint32_t address, uint32_t limit) {
  uint32_t next = limit;
  for (int position = 1; position <= kFlashFileCount; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (position == kFirmwarePosition || !IsAcceptedByDisplay(row)) continue;
    for (const std::string_view text : {row.FlashAddr, row.ThumbAddr}) {
      const uint32_t named = AddressOf(text);
      if (named > address && named < next) next = named;
    }
  }
  return next;
}

}  // namespace

uint32_t FlashRowSpace(int position) {
  const TFlashFiles& row = FlashFileAt(position);
  if (!IsAcceptedByDisplay(row)) return 0;
  if (position == kFirmwarePosition) return kFlashSize;
  const uint32_t address = AddressOf(row.FlashAddr);
  const std::optional<FlashRegion> region = RegionOf(address);
  if (!region) return 0;  // every accepted address lies in a region (tested)
  return NextNamedAddress(address, region->end) - address;
}

WideText FileTooLargeForRow(int position, const std::string& utf8_file_name, uint64_t file_size) {
  const std::string row(FlashFileAt(position).DisplayName);
  return Utf8ToWide(EscapeControls(utf8_file_name) + " has " + std::to_string(file_size) +
                    " bytes, more than " + row + " holds in the display's flash (" +
                    std::to_string(FlashRowSpace(position)) + " bytes); nothing was sent");
}

}  // namespace vistrel
