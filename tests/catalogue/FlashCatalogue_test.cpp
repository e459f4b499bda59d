/*
 * Pins the table of files for the display's flash memory and the list of device models. Positions
 * count from 1, and several tests walk the whole table through FlashFileAt, asking
 * IsAcceptedByDisplay which rows can be sent. Addresses are kept as text, so their spelling is
 * checked as well as their value; only the spacing test turns them into numbers. The remaining
 * tests cover the grouping of rows by position, the names offered as list items and the exact
 * lookup of a model name.
 */
#include "catalogue/FlashCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// Skips the "0x" and reads the rest as hexadecimal: "0x00019000" gives 102400. Eight digits always
// fit in 32 bits.
uint32_t AddressOf(std::string_view text) {
  return static_cast<uint32_t>(std::stoul(std::string(text.substr(2)), nullptr, 16));
}

TEST(FlashCatalogueTest, ExactlyFiveRowsAreNotAccepted) {
  std::vector<int> refused;
  for (int position = 1; position <= kFlashFileCount; ++position) {
    if (!IsAcceptedByDisplay(FlashFileAt(position))) refused.push_back(position);
  }
  EXPECT_EQ(refused, (std::vector<int>{2, 17, 90, 91, 92}));
}

// Zero in FlashAddr is a real target, shared by the first font and the firmware, so it must not be
// taken to mean "no address". In ThumbAddr the same text does mean that there is no thumbnail.
TEST(FlashCatalogueTest, AddressZeroIsAnOrdinaryAcceptedAddress) {
  for (int position : {1, kFirmwarePosition}) {
    const TFlashFiles& row = FlashFileAt(position);
    EXPECT_EQ(row.FlashAddr, "0x00000000");
    EXPECT_TRUE(IsAcceptedByDisplay(row));
    EXPECT_EQ(FlashAddressDigits(row), "00000000");
  }
  EXPECT_EQ(FlashFileAt(1).DisplayName, "CP437");
  EXPECT_EQ(FlashFileAt(kFirmwarePosition).DisplayName, "firmware");
}

TEST(FlashCatalogueTest, AcceptanceComparesTextNotNumber) {
  // Lower-case digits name the same number but are not the marker text.
  TFlashFiles row{"x", "0xffffffff", "0x00000000", "x.bin"};
  EXPECT_TRUE(IsAcceptedByDisplay(row));
  row.FlashAddr = "0xFFFFFFFF";
  EXPECT_FALSE(IsAcceptedByDisplay(row));
}

// A position below 1 or past the last row still yields a row that can be inspected: its name is
// empty and it is refused, so a caller that tests acceptance skips it.
TEST(FlashCatalogueTest, PositionsOutsideTheTableGiveARowNotAccepted) {
  for (int position : {0, -1, kQueueEndPosition, 1000}) {
    EXPECT_FALSE(IsAcceptedByDisplay(FlashFileAt(position))) << position;
    EXPECT_TRUE(FlashFileAt(position).DisplayName.empty()) << position;
  }
}

TEST(FlashCatalogueTest, ThumbnailsOnlyForPictures77To89) {
  for (int position = 1; position <= kFlashFileCount; ++position) {
    const bool has_thumb = FlashFileAt(position).ThumbAddr != "0x00000000";
    EXPECT_EQ(has_thumb, position >= 77 && position <= 89) << position;
  }
  EXPECT_EQ(FlashFileAt(90).DisplayName, "Pic_Guest");
}

// Upper-case digits matter because acceptance and the thumbnail checks compare the text itself; a
// lower-case spelling of the marker would count as accepted.
TEST(FlashCatalogueTest, AddressesAreWellFormed) {
  for (const TFlashFiles& row : FlashFileTable) {
    for (std::string_view address : {row.FlashAddr, row.ThumbAddr}) {
      ASSERT_EQ(address.size(), 10u) << row.DisplayName;
      EXPECT_EQ(address.substr(0, 2), "0x") << row.DisplayName;
      EXPECT_TRUE(std::all_of(address.begin() + 2, address.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      })) << row.DisplayName;
    }
  }
  EXPECT_EQ(FlashAddressDigits(FlashFileAt(26)), "00019000");
  EXPECT_EQ(FlashAddressDigits(FlashFileAt(78)), "00F43000");
}

TEST(FlashCatalogueTest, FontRowsArePositions1To76) {
  EXPECT_FALSE(IsFontRow(0));
  EXPECT_TRUE(IsFontRow(1));
  EXPECT_TRUE(IsFontRow(kLastFontPosition));
  EXPECT_FALSE(IsFontRow(77));
  EXPECT_FALSE(IsFontRow(kQueueEndPosition));
  int attempted = 0;
  for (int position = 1; position <= kFlashFileCount; ++position) {
    if (IsFontRow(position) && IsAcceptedByDisplay(FlashFileAt(position))) ++attempted;
  }
  // Of the 76 font positions, 2 and 17 are refused, which leaves 74.
  EXPECT_EQ(attempted, 74);
}

TEST(FlashCatalogueTest, GroupsFollowTheirFileNames) {
  for (int position = 1; position <= kFlashFileCount; ++position) {
    const std::string name(FlashFileAt(position).DisplayName);
    const std::string file(FlashFileAt(position).FileName);
    const auto ends_with = [&](const std::string& tail) {
      // The size test must come first, since the subtraction after it would wrap round for a name
      // shorter than the tail.
      return file.size() >= tail.size() &&
             file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (position <= 26) {
      EXPECT_TRUE(ends_with("_80x40.bin") || ends_with("_40x40.bin")) << file;
    } else if (position <= 50) {
      EXPECT_EQ(name.rfind("mini_", 0), 0u) << name;
      EXPECT_TRUE(ends_with("_48x24.bin")) << file;
    } else if (position <= 63) {
      EXPECT_EQ(file.rfind("40x80_fxChar_", 0), 0u) << file;
    } else if (position <= 76) {
      EXPECT_EQ(name.rfind("mini_", 0), 0u) << name;
      EXPECT_EQ(file.rfind("24x48_fxChar_", 0), 0u) << file;
    } else if (position <= 90) {
      EXPECT_TRUE(ends_with(".jpg")) << file;
    }
  }
  EXPECT_EQ(FlashFileAt(91).FileName, "system.ini");
  EXPECT_EQ(FlashFileAt(92).FileName, "big52gbk.bin");
  EXPECT_EQ(FlashFileAt(93).FileName, "firmware.bin");
}

// A font written at its address must not run into the next file the display keeps: large
// code-page fonts are 102,400 bytes, small ones 36,864.
TEST(FlashCatalogueTest, CodePageFontsFitBeforeTheNextAddress) {
  // Holds the start addresses of accepted files and of thumbnails in ascending order, so the
  // neighbour of a font may be either kind. The firmware row is left out of the walk.
  std::set<uint32_t> used;
  for (int position = 1; position < kFirmwarePosition; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (IsAcceptedByDisplay(row)) used.insert(AddressOf(row.FlashAddr));
    if (row.ThumbAddr != "0x00000000") used.insert(AddressOf(row.ThumbAddr));
  }
  for (int position = 1; position <= 50; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (!IsAcceptedByDisplay(row)) continue;
    const uint32_t address = AddressOf(row.FlashAddr);
    // Finds the first strictly greater address, so a font is not measured against itself. CP437
    // starts at 0 and needs 102400 bytes; the font at position 26 starts at exactly 102400, so the
    // two just fit.
    const auto next = used.upper_bound(address);
    // Stops the test here because the end iterator must not be dereferenced below.
    ASSERT_NE(next, used.end()) << row.DisplayName;
    const uint32_t size = position <= 26 ? 102400 : 36864;
    EXPECT_GE(*next - address, size) << row.DisplayName;
  }
}

// Items count from 0 and positions from 1, so items[77] is the row at position 78. Distinct names
// keep each list entry unambiguous.
TEST(FlashCatalogueTest, ListItemsAreTheNamesInOrder) {
  const std::vector<ByteString> items = FlashFileListItems();
  ASSERT_EQ(items.size(), static_cast<size_t>(kFlashFileCount));
  EXPECT_EQ(items[0], "CP437");
  EXPECT_EQ(items[77], "logo_Head");
  EXPECT_EQ(items[92], "firmware");
  EXPECT_EQ(std::set<ByteString>(items.begin(), items.end()).size(), items.size());
}

TEST(DeviceModelsTest, NamesHaveTheModelForm) {
  for (std::string_view model : DeviceModels) {
    EXPECT_GE(model.size(), 8u) << model;
    EXPECT_LE(model.size(), 10u) << model;
    EXPECT_TRUE(std::all_of(model.begin(), model.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    })) << model;
  }
  EXPECT_EQ(std::set<std::string_view>(DeviceModels.begin(), DeviceModels.end()).size(), 7u);
}

// Each model maps to its own index, while a change of case, a missing hyphen, an altered start, a
// trailing blank or an empty name gives -1.
TEST(DeviceModelsTest, LookupIsExact) {
  for (int i = 0; i < 7; ++i) EXPECT_EQ(IndexOfDeviceModel(ByteString(DeviceModels[i])), i);
  const ByteString first(DeviceModels[0]);
  ByteString lower = first;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  ByteString no_hyphen = first;
  no_hyphen.erase(std::remove(no_hyphen.begin(), no_hyphen.end(), '-'), no_hyphen.end());
  // Without a hyphen in the first model, the stripped variant would equal the original and be
  // found, so the test checks this first.
  ASSERT_NE(no_hyphen, first);
  for (const ByteString& other :
       {lower, no_hyphen, ByteString("VT--") + first.substr(3), first + " ", ByteString()}) {
    EXPECT_EQ(IndexOfDeviceModel(other), -1) << other;
  }
}

}  // namespace
}  // namespace vistrel
