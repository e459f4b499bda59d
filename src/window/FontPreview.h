#pragma once
// The preview beside the Download File list: a built-in font drawn as a grid of its glyphs, or a
// picked picture. The fonts are runs of 1-bit glyph cells (docs/font-format.md): rows top to
// bottom, the most significant bit of each byte the leftmost pixel, 1 = lit.

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <string>
#include <string_view>

#include "support/types.h"

namespace vistrel {

// A glyph cell of a built-in font.
struct GlyphCell {
  int width = 0;
  int height = 0;

  int BytesPerRow() const { return (width + 7) / 8; }
  int BytesPerGlyph() const { return BytesPerRow() * height; }
};

// 24 x 48 for the mini_ rows, 40 x 80 for the other font rows.
GlyphCell GlyphCellOf(std::string_view display_name);

// Where the glyphs of a font go in its preview image: 16 to a grid row for a code-page font, 6
// for a character-set font (12 glyphs), each cell framed by a gap of kGap pixels.
class GlyphGrid {
 public:
  static constexpr int kGap = 2;

  GlyphGrid(GlyphCell cell, int glyph_count);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  QSize ImageSize() const;
  // The cell of glyph n in the image.
  QRect CellRect(int glyph) const;

 private:
  GlyphCell cell_;
  int columns_ = 1;
  int rows_ = 0;
};

// Colours of the preview image.
inline constexpr QRgb kInkColour = 0xFF000000;
inline constexpr QRgb kPaperColour = 0xFFFFFFFF;
inline constexpr QRgb kGapColour = 0xFFC8C8C8;

// The whole glyphs of the font laid out by GlyphGrid: lit pixels in ink, unlit ones on paper.
// A trailing part of a glyph is left out; a null image when not one whole glyph is there.
QImage GlyphGridImage(const ByteString& font, GlyphCell cell);

// The preview of the row's built-in font; a null image when the row has none.
QImage BuiltinFontPreview(std::string_view display_name);

// True for a file name of a picture (.jpg or .jpeg, any case).
bool IsPictureFileName(const std::string& path);

// The image scaled to fit the area, its proportions kept: smoothed when it shrinks, pixel for
// pixel in whole multiples when it grows (so glyph pixels stay sharp).
QPixmap FitIntoArea(const QImage& image, QSize area);
// The image fitted into an area given in the window's units, drawn with the screen's own pixels
// at that device pixel ratio (150 %: 1.5), so that at any scaling the whole image shows, sharp.
QPixmap PreviewPixmap(const QImage& image, QSize area, qreal device_pixel_ratio);

}  // namespace vistrel
