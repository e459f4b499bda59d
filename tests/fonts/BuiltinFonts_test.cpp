/*
 * Checks the built-in fonts as raw bitmaps, without any reference images. Sizes are compared with
 * the flash table, single glyphs are judged by their pixels, and the national sets are compared
 * glyph by glyph with other fonts. Glyph cuts one cell out of a font, using the cell size that
 * CellOf derives from the font's name, and Pixel, InkCount and LooksLikeBox examine that cut. The
 * last test bypasses the finished fonts and asks the renderer directly for a character its font
 * file lacks.
 */
#include "fonts/BuiltinFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FontLayout.h"
#include "GlyphRenderer.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/FlashSpace.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

using fontgen::CellSize;
using fontgen::kLargeCell;
using fontgen::kMiniCell;

// With a start position of 0, rfind can match only at the beginning, which makes this a prefix
// test.
bool IsMini(std::string_view name) { return name.rfind("mini_", 0) == 0; }
CellSize CellOf(std::string_view name) { return IsMini(name) ? kMiniCell : kLargeCell; }

// Fonts have no header, so glyph n starts at n times the glyph size: at 400 bytes a large glyph,
// "A" (65) starts at byte 26000. An index past the end of the font makes substr throw, and a font
// cut short yields a shorter glyph.
ByteString Glyph(const ByteString& font, CellSize cell, int index) {
  const size_t size = static_cast<size_t>(cell.BytesPerGlyph());
  return font.substr(static_cast<size_t>(index) * size, size);
}

// Rows are stored top to bottom, with the leftmost pixel in the highest bit. For x = 10 that is
// the second byte of the row and mask 0x20. Nothing is range checked, so x and y must lie inside
// the cell.
bool Pixel(const ByteString& glyph, CellSize cell, int x, int y) {
  const auto byte =
      static_cast<uint8_t>(glyph[static_cast<size_t>(y * cell.BytesPerRow() + x / 8)]);
  return (byte & (0x80u >> (x % 8))) != 0;
}

int InkCount(const ByteString& glyph) {
  int count = 0;
  // Without the cast a signed char of 0x80 would widen to a negative int and count 25 bits instead
  // of 1.
  for (char c : glyph) count += __builtin_popcount(static_cast<uint8_t>(c));
  return count;
}

// A box: an outline whose rows and columns are either full between its edges or set only at them.
bool LooksLikeBox(const ByteString& glyph, CellSize cell) {
  // Finds the smallest rectangle around the ink. The start values lie outside the cell, so the
  // first set pixel replaces them, and top stays -1 for a blank glyph.
  int top = -1, bottom = -1, left = cell.width, right = -1;
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      if (!Pixel(glyph, cell, x, y)) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // Anything under five pixels in either direction is no box. This also guarantees that the centre
  // probed below is at least two pixels away from every edge.
  if (top < 0 || bottom - top < 4 || right - left < 4) return false;
  for (int x = left; x <= right; ++x) {
    if (!Pixel(glyph, cell, x, top) || !Pixel(glyph, cell, x, bottom)) return false;
  }
  for (int y = top; y <= bottom; ++y) {
    if (!Pixel(glyph, cell, left, y) || !Pixel(glyph, cell, right, y)) return false;
  }
  // For edges at 2 and 6 the centre is 4. A filled block passes both edge loops and is turned down
  // only here.
  const int cx = (left + right) / 2;
  const int cy = (top + bottom) / 2;
  return !Pixel(glyph, cell, cx, cy);  // hollow
}

TEST(BuiltinFonts, EveryAcceptedFontRowHasAFontOfItsSize) {
  int fonts = 0;
  // Positions count from 1, and kLastFontPosition is itself a font row.
  for (int p = 1; p <= kLastFontPosition; ++p) {
    const TFlashFiles& row = FlashFileAt(p);
    const ByteString font = BuiltinFontFor(row.DisplayName);
    if (!IsAcceptedByDisplay(row)) {
      EXPECT_TRUE(font.empty()) << row.DisplayName;
      continue;
    }
    ++fonts;
    // A national set holds just the 12 characters that vary by country, while the other fonts have
    // a glyph for each of the 256 codes.
    const bool national = row.FileName.find("fxChar") != std::string_view::npos;
    const size_t glyphs = national ? 12 : 256;
    EXPECT_EQ(font.size(), glyphs * static_cast<size_t>(CellOf(row.DisplayName).BytesPerGlyph()))
        << row.DisplayName;
  }
  // Keeps the loop from passing when rows quietly stop being accepted. The two literal sizes
  // below, 256 times 400 and 256 times 144 bytes, do not go through BytesPerGlyph, so a wrong cell
  // size shows up too.
  EXPECT_EQ(fonts, 74);
  EXPECT_EQ(BuiltinFontFor("CP437").size(), 102400u);
  EXPECT_EQ(BuiltinFontFor("mini_CP437").size(), 36864u);
}

TEST(BuiltinFonts, RowsWithoutAFont) {
  // The two lookups report a missing font differently, one with an empty string and the other with
  // a null stream, which a caller has to check for.
  for (const char* name : {"CP437_40x40", "CP936_GBK", "Picture_1", "firmware", ""}) {
    EXPECT_TRUE(BuiltinFontFor(name).empty()) << name;
    EXPECT_EQ(BuiltinFontStream(name), nullptr) << name;
  }
}

// Each font fits its row's space in the display's flash, so a Font Download never reaches into
// the next row.
TEST(BuiltinFonts, EachFontFitsItsFlashSpace) {
  for (std::string_view name : BuiltinFontNames()) {
    const auto row = std::find_if(FlashFileTable.begin(), FlashFileTable.end(),
                                  [&](const TFlashFiles& r) { return r.DisplayName == name; });
    // Must stop the test, because the end iterator would give a position past the table.
    ASSERT_NE(row, FlashFileTable.end()) << name;
    const int position = static_cast<int>(row - FlashFileTable.begin()) + 1;
    EXPECT_LE(BuiltinFontFor(name).size(), FlashRowSpace(position)) << name;
  }
}

TEST(BuiltinFonts, StreamCarriesTheSameBytes) {
  const ByteString direct = BuiltinFontFor("mini_WCP1252");
  // Two empty results would also be equal, so the comparison below needs this first.
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(StreamToBytes(BuiltinFontStream("mini_WCP1252").get()), direct);
}

// The index is a glyph's place in its font: the character code in a 256-glyph font, but 0 to 11 in
// a national set, where 3 stands for 0x5B.
struct GlyphCase {
  std::string font;
  int index;
  enum { Ink, Blank, Box } expected;
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.font << " glyph " << c.index; }

class BuiltinGlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(BuiltinGlyphTest, DrawnAsExpected) {
  const GlyphCase& c = GetParam();
  const CellSize cell = CellOf(c.font);
  const ByteString glyph = Glyph(BuiltinFontFor(c.font), cell, c.index);
  ASSERT_EQ(glyph.size(), static_cast<size_t>(cell.BytesPerGlyph()));
  switch (c.expected) {
    case GlyphCase::Ink:
      EXPECT_GT(InkCount(glyph), cell.width);  // more than a stray line
      // A character the source fonts lack is drawn as a box, which has plenty of ink, so the count
      // alone would let it through.
      EXPECT_FALSE(LooksLikeBox(glyph, cell));
      break;
    case GlyphCase::Blank:
      EXPECT_EQ(InkCount(glyph), 0);
      break;
    case GlyphCase::Box:
      EXPECT_TRUE(LooksLikeBox(glyph, cell));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BuiltinFonts, BuiltinGlyphTest,
    ::testing::Values(GlyphCase{"CP437", 'A', GlyphCase::Ink},
                      GlyphCase{"mini_CP437", 'A', GlyphCase::Ink},
                      GlyphCase{"CP437", 0x00, GlyphCase::Blank},  // a control code
                      GlyphCase{"CP437", 0x1F, GlyphCase::Blank},
                      GlyphCase{"CP437", ' ', GlyphCase::Blank},
                      GlyphCase{"CP866", 0x80, GlyphCase::Ink},     // Cyrillic A
                      GlyphCase{"Katakana", 0xB1, GlyphCase::Ink},  // half-width A
                      GlyphCase{"Katakana", 0x81, GlyphCase::Box},  // a lead byte of 932
                      GlyphCase{"mini_Katakana", 0xE0, GlyphCase::Box},
                      GlyphCase{"GERMANY", 3, GlyphCase::Ink},  // 0x5B: A umlaut
                      GlyphCase{"mini_RUSSIA", 11, GlyphCase::Ink}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) {
      // GoogleTest requires unique names of letters, digits and underscores. The index separates
      // the four CP437 cases, for example CP437_65 and CP437_0.
      return info.param.font + "_" + std::to_string(info.param.index);
    });

// The national character sets differ from the USA set exactly where their country's letters are.
TEST(BuiltinFonts, NationalSetsReplaceTheirOwnPositions) {
  const ByteString usa = BuiltinFontFor("USA");
  const ByteString germany = BuiltinFontFor("GERMANY");
  const ByteString uk = BuiltinFontFor("UK");
  // GERMANY: 0x23 and 0x24 as in the USA set, 0x40 and the brackets replaced.
  EXPECT_EQ(Glyph(germany, kLargeCell, 0), Glyph(usa, kLargeCell, 0));
  EXPECT_EQ(Glyph(germany, kLargeCell, 1), Glyph(usa, kLargeCell, 1));
  // Indexes 6 and 7 are left out, so nothing is claimed about them.
  for (int i : {2, 3, 4, 5, 8, 9, 10, 11}) {
    EXPECT_NE(Glyph(germany, kLargeCell, i), Glyph(usa, kLargeCell, i)) << i;
  }
  // UK: only 0x23 (the pound sign) differs.
  EXPECT_NE(Glyph(uk, kLargeCell, 0), Glyph(usa, kLargeCell, 0));
  for (int i = 1; i < 12; ++i) EXPECT_EQ(Glyph(uk, kLargeCell, i), Glyph(usa, kLargeCell, i)) << i;
}

// The USA character set draws the same characters as the ASCII part of the CP437 font.
TEST(BuiltinFonts, UsaSetMatchesAsciiOfTheCodePageFont) {
  const ByteString usa = BuiltinFontFor("mini_USA");
  const ByteString cp437 = BuiltinFontFor("mini_CP437");
  for (int i = 0; i < 12; ++i) {
    // The table turns a place in the set into a character code, which is the index in the code
    // page font. Glyph 3 of the set, at byte 432, is compared with glyph 0x5B, at byte 13104.
    EXPECT_EQ(Glyph(usa, kMiniCell, i), Glyph(cp437, kMiniCell, fontgen::kNationalPositions[i]))
        << i;
  }
}

// 0xE123 lies in Unicode's private use area, which has no standard characters. The font is read
// from a fixed system path, so the result depends on that file being installed.
TEST(GlyphRenderer, CharacterNoSourceFontHasIsABox) {
  fontgen::GlyphRenderer renderer({"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"});
  for (CellSize cell : {kLargeCell, kMiniCell}) {
    const ByteString glyph = renderer.Render({fontgen::GlyphSource::Character, 0xE123}, cell);
    EXPECT_TRUE(LooksLikeBox(glyph, cell));
  }
  // One per Render call: the same character is counted again for the second cell size.
  EXPECT_EQ(renderer.missing_count(), 2);
}

}  // namespace
}  // namespace vistrel
