#include "catalogue/FlashSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/FlashCatalogue.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

uint32_t AddressOf(std::string_view text) {
  return static_cast<uint32_t>(std::stoul(std::string(text.substr(2)), nullptr, 16));
}

// Every row's space, worked out by hand from the catalogue's addresses: the next address in its
// region (FlashSpace.h), or the region's end. Rows the display does not take have none.
const std::map<std::string, uint32_t> kSpaces = {
    // Large code-page fonts: 0x19000 apart; two apart where a place between is unnamed; CP874 to
    // the region's end at 0x2A3000, WCP1256 one place on its own.
    {"CP437", 0x19000},
    {"CP437_40x40", 0},
    {"CP737", 0x19000},
    {"CP737_S", 0x19000},
    {"CP737_S1", 0x19000},
    {"CP850", 0x19000},
    {"CP852", 0x19000},
    {"CP857", 0x32000},
    {"CP858", 0x32000},
    {"CP860", 0x19000},
    {"CP863", 0x19000},
    {"CP864", 0x19000},
    {"CP865", 0x32000},
    {"CP866", 0x19000},
    {"CP866_AT", 0x19000},
    {"CP874", 0x19000},
    {"CP936_GBK", 0},
    {"WCP1250", 0x19000},
    {"WCP1251", 0x19000},
    {"WCP1252", 0x19000},
    {"WCP1253", 0x19000},
    {"WCP1255", 0x19000},
    {"WCP1256", 0x19000},
    {"WCP1257", 0x19000},
    {"WCP1258", 0x32000},
    {"Katakana", 0x19000},
    // Small code-page fonts: 0xA000 apart, mini_WCP1256 to the region's end at 0x3D9000.
    {"mini_CP437", 0xA000},
    {"mini_CP737", 0xA000},
    {"mini_CP737_S", 0xA000},
    {"mini_CP737_S1", 0xA000},
    {"mini_CP850", 0x1E000},
    {"mini_CP852", 0xA000},
    {"mini_CP857", 0x14000},
    {"mini_CP858", 0x14000},
    {"mini_CP860", 0xA000},
    {"mini_CP863", 0xA000},
    {"mini_CP864", 0xA000},
    {"mini_CP865", 0x14000},
    {"mini_CP866", 0xA000},
    {"mini_CP866_AT", 0xA000},
    {"mini_CP874", 0xA000},
    {"mini_WCP1250", 0xA000},
    {"mini_WCP1251", 0xA000},
    {"mini_WCP1252", 0xA000},
    {"mini_WCP1253", 0xA000},
    {"mini_WCP1255", 0xA000},
    {"mini_WCP1256", 0x14000},
    {"mini_WCP1257", 0xA000},
    {"mini_WCP1258", 0x14000},
    {"mini_Katakana", 0xA000},
    // Character-set fonts, large and small: 0x2000 apart, the last to its region's end.
    {"USA", 0x2000},
    {"FRANCE", 0x2000},
    {"GERMANY", 0x2000},
    {"UK", 0x2000},
    {"DENMARK_I", 0x2000},
    {"SWEDEN", 0x2000},
    {"ITALY", 0x2000},
    {"SPAIN", 0x2000},
    {"JAPAN", 0x2000},
    {"NORWAY", 0x2000},
    {"DENMARK_II", 0x2000},
    {"SLAVONIC", 0x2000},
    {"RUSSIA", 0x2000},
    {"mini_USA", 0x2000},
    {"mini_FRANCE", 0x2000},
    {"mini_GERMANY", 0x2000},
    {"mini_UK", 0x2000},
    {"mini_DENMARK_I", 0x2000},
    {"mini_SWEDEN", 0x2000},
    {"mini_ITALY", 0x2000},
    {"mini_SPAIN", 0x2000},
    {"mini_JAPAN", 0x2000},
    {"mini_NORWAY", 0x2000},
    {"mini_DENMARK_II", 0x2000},
    {"mini_SLAVONIC", 0x2000},
    {"mini_RUSSIA", 0x2000},
    // Pictures 0xBC000 apart (Picture_10 to the region's end at 0xD0F000); logo_Head up to
    // Pic_Head's thumbnail at 0xF78000, Pic_Head up to the flash's end.
    {"Logo_Start", 0xBC000},
    {"logo_Head", 0x35000},
    {"Pic_Head", 0x46000},
    {"Picture_1", 0xBC000},
    {"Picture_2", 0xBC000},
    {"Picture_3", 0xBC000},
    {"Picture_4", 0xBC000},
    {"Picture_5", 0xBC000},
    {"Picture_6", 0xBC000},
    {"Picture_7", 0xBC000},
    {"Picture_8", 0xBC000},
    {"Picture_9", 0xBC000},
    {"Picture_10", 0xBC000},
    {"Pic_Guest", 0},
    {"system", 0},
    {"big52gbk", 0},
    // The loader's file: the stated cap, the flash's size.
    {"firmware", 0x1000000},
};

TEST(FlashSpaceTest, EveryRowHasTheSpaceWorkedOutByHand) {
  ASSERT_EQ(kSpaces.size(), static_cast<size_t>(kFlashFileCount));
  for (int position = 1; position <= kFlashFileCount; ++position) {
    const std::string name(FlashFileAt(position).DisplayName);
    ASSERT_EQ(kSpaces.count(name), 1u) << name;
    EXPECT_EQ(FlashRowSpace(position), kSpaces.at(name)) << name;
  }
  EXPECT_EQ(FlashRowSpace(0), 0u);
  EXPECT_EQ(FlashRowSpace(kQueueEndPosition), 0u);
}

// Whatever the table says, a row's space never reaches an address another row or a thumbnail
// has, nor past the flash's end.
TEST(FlashSpaceTest, NoRowsSpaceReachesAnotherNamedAddress) {
  std::vector<uint32_t> named;
  for (int position = 1; position < kFirmwarePosition; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (!IsAcceptedByDisplay(row)) continue;
    named.push_back(AddressOf(row.FlashAddr));
    if (AddressOf(row.ThumbAddr) != 0) named.push_back(AddressOf(row.ThumbAddr));
  }
  for (int position = 1; position < kFirmwarePosition; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (!IsAcceptedByDisplay(row)) continue;
    const uint64_t begin = AddressOf(row.FlashAddr);
    const uint64_t end = begin + FlashRowSpace(position);
    EXPECT_GT(end, begin) << row.DisplayName;
    EXPECT_LE(end, kFlashSize) << row.DisplayName;
    for (const uint32_t other : named) {
      EXPECT_FALSE(other > begin && other < end)
          << row.DisplayName << " reaches 0x" << std::hex << other;
    }
  }
}

TEST(FlashSpaceTest, TheRefusalNamesFileSizeRowAndSpace) {
  EXPECT_EQ(WideToUtf8(FileTooLargeForRow(1, "big.bin", 200000)),
            "big.bin has 200000 bytes, more than CP437 holds in the display's flash (102400 "
            "bytes); nothing was sent");
  EXPECT_EQ(WideToUtf8(FileTooLargeForRow(80, "/tmp/p\x1b]0;x\a 1.jpg", 770049)),
            "/tmp/p\\u001b]0;x\\u0007 1.jpg has 770049 bytes, more than Picture_1 holds in the "
            "display's flash (770048 bytes); nothing was sent");
}

}  // namespace
}  // namespace vistrel
