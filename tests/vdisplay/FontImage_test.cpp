#include "FontImage.h"

#include <gtest/gtest.h>

namespace vistrel::vdisplay {
namespace {

TEST(FontImageTest, RecognisesTheFourFontSizesOnly) {
  struct Case {
    size_t bytes;
    int width, height, glyphs;
  };
  const Case cases[] = {
      {102400, 40, 80, 256}, {36864, 24, 48, 256}, {4800, 40, 80, 12}, {1728, 24, 48, 12}};
  for (const auto& c : cases) {
    const auto g = FontGeometryForSize(c.bytes);
    ASSERT_TRUE(g.has_value()) << c.bytes;
    EXPECT_EQ(g->cell_width, c.width);
    EXPECT_EQ(g->cell_height, c.height);
    EXPECT_EQ(g->glyphs, c.glyphs);
  }
  EXPECT_FALSE(FontGeometryForSize(102399).has_value());
  EXPECT_TRUE(FontImagePbm(ByteString(300, '\x55')).empty());
}

TEST(FontImageTest, PlacesEachGlyphInItsCellWithTheLeftmostPixelFirst) {
  // A 12-glyph mini font (24 x 48, 3 bytes a row): glyph 7 has only its top-left pixel lit.
  ByteString font(1728, '\0');
  font[7 * 144] = '\x80';
  const ByteString image = FontImagePbm(font);
  // Six glyphs a row with a 2-pixel gap: 156 x 100 pixels, 20 bytes a line.
  const ByteString header = "P4\n156 100\n";
  ASSERT_EQ(image.substr(0, header.size()), header);
  ASSERT_EQ(image.size(), header.size() + 20u * 100u);
  // Glyph 7 is the second of the second row: left 26, top 50.
  size_t lit = 0;
  for (size_t i = header.size(); i < image.size(); ++i) lit += image[i] != 0;
  EXPECT_EQ(lit, 1u);
  EXPECT_EQ(static_cast<unsigned char>(image[header.size() + 50 * 20 + 26 / 8]), 0x80 >> (26 % 8));
}

}  // namespace
}  // namespace vistrel::vdisplay
