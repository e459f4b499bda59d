/*
 * Looks up rows of the flash file table by position from 1 and answers questions about them. A
 * position outside the table yields one shared placeholder row, so callers get a valid reference
 * without checking the range first.
 */
#include "catalogue/FlashCatalogue.h"

#include "support/untPublic.h"

namespace vistrel {
namespace {

constexpr std::string_view kNotAccepted = "0xFFFFFFFF";

// What a position outside the table yields: a row the display does not accept, so no caller ever
// announces it.
constexpr TFlashFiles kNoRow{"", kNotAccepted, "0x00000000", ""};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

ByteString Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return ByteString(text.substr(begin, end - begin));
}

}  // namespace

const TFlashFiles& FlashFileAt(int position) {
  // Position 3 reads index 2, CP737; 0 and 94, the queue end, get the placeholder.
  if (position < 1 || position > kFlashFileCount) return kNoRow;
  return FlashFileTable[position - 1];
}

bool IsAcceptedByDisplay(const TFlashFiles& row) { return row.FlashAddr != kNotAccepted; }

ByteString FlashAddressDigits(const TFlashFiles& row) {
  // Guards substr, which throws when its start lies past the end; "0x001A9000" gives "001A9000".
  if (row.FlashAddr.size() <= 2) return {};
  return ByteString(row.FlashAddr.substr(2, 8));
}

bool IsFontRow(int position) { return position >= 1 && position <= kLastFontPosition; }

std::vector<ByteString> FlashFileListItems() {
  std::vector<ByteString> items;
  items.reserve(FlashFileTable.size());
  for (const TFlashFiles& row : FlashFileTable) items.push_back(Trimmed(row.DisplayName));
  return items;
}

int IndexOfDeviceModel(const ByteString& model) {
  // Built on the first call and reused by later ones.
  static const std::vector<ByteString> models(DeviceModels.begin(), DeviceModels.end());
  return IndexOfText(models, static_cast<int>(models.size()) - 1, model);
}

}  // namespace vistrel
