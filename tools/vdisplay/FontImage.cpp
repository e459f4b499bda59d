/*
 * Recognises a font by its byte count alone, then copies each set glyph bit into a grid image
 * behind a PBM header. An unknown size returns an empty result before a glyph is read, which keeps
 * PixelOf's unchecked index inside the font.
 */
#include "FontImage.h"

namespace vistrel::vdisplay {

namespace {
constexpr int kGap = 2;  // blank pixels between cells, so the glyphs stand apart

bool PixelOf(const ByteString& font, const FontGeometry& g, int glyph, int x, int y) {
  const int row_bytes = (g.cell_width + 7) / 8;
  // With 40 x 80 cells a row is 5 bytes and a glyph 400, so glyph 2, x 10, y 3 is byte 2 * 400 + 3
  // * 5 + 1 = 816, bit 5.
  const size_t at = static_cast<size_t>(glyph) * row_bytes * g.cell_height +
                    static_cast<size_t>(y) * row_bytes + x / 8;
  return (static_cast<unsigned char>(font[at]) >> (7 - x % 8)) & 1;
}
}  // namespace

std::optional<FontGeometry> FontGeometryForSize(size_t bytes) {
  // The four sizes differ (102400, 36864, 4800 and 1728 bytes), so a size names one geometry.
  static constexpr FontGeometry kFonts[] = {
      {40, 80, 256, 16}, {24, 48, 256, 16}, {40, 80, 12, 6}, {24, 48, 12, 6}};
  for (const auto& g : kFonts) {
    if (bytes == static_cast<size_t>((g.cell_width + 7) / 8) * g.cell_height * g.glyphs) return g;
  }
  return std::nullopt;
}

ByteString FontImagePbm(const ByteString& font) {
  const auto geometry = FontGeometryForSize(font.size());
  if (!geometry) return {};
  const FontGeometry& g = *geometry;
  const int rows = (g.glyphs + g.columns - 1) / g.columns;
  const int width = g.columns * (g.cell_width + kGap);
  const int height = rows * (g.cell_height + kGap);
  const int line_bytes = (width + 7) / 8;
  ByteString image = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const size_t header = image.size();
  // P4 pads each line to whole bytes, so 156 pixels take 20; 0 is white, so only ink needs
  // setting.
  image.resize(header + static_cast<size_t>(line_bytes) * height, '\0');
  for (int glyph = 0; glyph < g.glyphs; ++glyph) {
    const int left = (glyph % g.columns) * (g.cell_width + kGap);
    const int top = (glyph / g.columns) * (g.cell_height + kGap);
    for (int y = 0; y < g.cell_height; ++y) {
      for (int x = 0; x < g.cell_width; ++x) {
        if (!PixelOf(font, g, glyph, x, y)) continue;
        const int px = left + x;
        image[header + static_cast<size_t>(top + y) * line_bytes + px / 8] |=
            static_cast<char>(0x80 >> (px % 8));
      }
    }
  }
  return image;
}

}  // namespace vistrel::vdisplay
