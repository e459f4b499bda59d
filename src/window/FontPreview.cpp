/*
 * Turns 1-bit font data into an image of its glyphs and scales images to a preview area. The cell
 * size follows from the row's name, the glyph count from the data's length, and GlyphGrid turns
 * both into pixel positions. PreviewPixmap does its fitting in device pixels and marks the result
 * with the ratio.
 */
#include "window/FontPreview.h"

#include <QString>
#include <algorithm>

#include "fonts/BuiltinFonts.h"

namespace vistrel {
namespace {

constexpr GlyphCell kLargeCell{40, 80};
constexpr GlyphCell kMiniCell{24, 48};
constexpr int kCodePageColumns = 16;
constexpr int kCharacterSetColumns = 6;

bool IsLit(const ByteString& font, size_t glyph_start, const GlyphCell& cell, int x, int y) {
  // In a 24-wide cell (3 bytes a row) the pixel x = 10, y = 2 is in byte 2 * 3 + 1 = 7, under the
  // mask 0x80 >> 2 = 0x20.
  const size_t index = glyph_start + static_cast<size_t>(y * cell.BytesPerRow() + x / 8);
  return (static_cast<unsigned char>(font[index]) & (0x80u >> (x % 8))) != 0;
}

}  // namespace

GlyphCell GlyphCellOf(std::string_view display_name) {
  return display_name.starts_with("mini_") ? kMiniCell : kLargeCell;
}

GlyphGrid::GlyphGrid(GlyphCell cell, int glyph_count) : cell_(cell) {
  // Columns stay at 1 here, so CellRect never divides by zero.
  if (glyph_count <= 0) return;
  columns_ = glyph_count >= kCodePageColumns ? kCodePageColumns
                                             : std::min(glyph_count, kCharacterSetColumns);
  // Rounded up for a last row partly filled: 12 glyphs make 6 columns and 2 rows, 20 glyphs make
  // 16 columns and 2 rows.
  rows_ = (glyph_count + columns_ - 1) / columns_;
}

QSize GlyphGrid::ImageSize() const {
  return {columns_ * (cell_.width + kGap) + kGap, rows_ * (cell_.height + kGap) + kGap};
}

QRect GlyphGrid::CellRect(int glyph) const {
  const int column = glyph % columns_;
  const int row = glyph / columns_;
  return {kGap + column * (cell_.width + kGap), kGap + row * (cell_.height + kGap), cell_.width,
          cell_.height};
}

QImage GlyphGridImage(const ByteString& font, GlyphCell cell) {
  // An empty cell would make the glyph size 0 and the division below invalid.
  if (cell.width <= 0 || cell.height <= 0) return {};
  const size_t glyph_size = static_cast<size_t>(cell.BytesPerGlyph());
  const int glyph_count = static_cast<int>(font.size() / glyph_size);
  if (glyph_count == 0) return {};
  const GlyphGrid grid(cell, glyph_count);
  QImage image(grid.ImageSize(), QImage::Format_RGB32);
  image.fill(kGapColour);
  for (int glyph = 0; glyph < glyph_count; ++glyph) {
    const QRect rect = grid.CellRect(glyph);
    const size_t start = static_cast<size_t>(glyph) * glyph_size;
    for (int y = 0; y < cell.height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(rect.top() + y)) + rect.left();
      for (int x = 0; x < cell.width; ++x) {
        line[x] = IsLit(font, start, cell, x, y) ? kInkColour : kPaperColour;
      }
    }
  }
  return image;
}

QImage BuiltinFontPreview(std::string_view display_name) {
  return GlyphGridImage(BuiltinFontFor(display_name), GlyphCellOf(display_name));
}

bool IsPictureFileName(const std::string& path) {
  const QString name = QString::fromStdString(path);
  return name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
         name.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
}

QPixmap FitIntoArea(const QImage& image, QSize area) {
  if (image.isNull() || area.isEmpty()) return {};
  if (image.width() <= area.width() && image.height() <= area.height()) {
    // Whole division keeps the factor an integer, at least 1 as the image fits: 300 x 200 in 1000
    // x 500 gives min(3, 2) = 2.
    const int factor = std::min(area.width() / image.width(), area.height() / image.height());
    return QPixmap::fromImage(
        image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  return QPixmap::fromImage(image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap PreviewPixmap(const QImage& image, QSize area, qreal device_pixel_ratio) {
  const qreal ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
  const QSize pixels(static_cast<int>(area.width() * ratio),
                     static_cast<int>(area.height() * ratio));
  QPixmap pixmap = FitIntoArea(image, pixels);
  // An area 400 units wide at 1.5 is fitted as 600 pixels and still takes up 400 units.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace vistrel
