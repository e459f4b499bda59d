/*
 * Paints rows of bytes the way a dot-matrix display shows them. SetCodePage chooses a built-in
 * font and SetRows the bytes, and both ask for a repaint only when something changed. Painting
 * looks up each cell's byte in a set of 256 ready-made images, which is sampled from the font when
 * first needed and then kept under the font's name. The byte value is the index into that set, so
 * it has to stay complete even where a font has no glyph.
 */
#include "window/DisplayPreview.h"

#include <QPainter>

#include "fonts/BuiltinFonts.h"
#include "window/FontPreview.h"

namespace vistrel {
namespace {

constexpr int kSample = 4;  // font pixels per dot, each way: 24 x 48 -> 6 x 12 dots
constexpr int kDotPitch = 3;
constexpr int kDotSize = 2;
constexpr int kCellGap = 4;
constexpr int kMargin = 8;
constexpr QRgb kGlass = 0xFF0E1A16;
constexpr QRgb kLitDot = 0xFF7CFFC8;
constexpr QRgb kUnlitDot = 0xFF1C2E28;
const QString kFallbackFont = QStringLiteral("mini_CP437");

constexpr GlyphCell kFontCell{24, 48};
constexpr int kDotsWide = kFontCell.width / kSample;
constexpr int kDotsHigh = kFontCell.height / kSample;
constexpr int kCellWidth = kDotsWide * kDotPitch;
constexpr int kCellHeight = kDotsHigh * kDotPitch;

bool FontPixel(const ByteString& font, size_t glyph_start, int x, int y) {
  // The leftmost pixel is a byte's highest bit: x = 10 lies in byte 1 of its row under the mask
  // 0x20. A pixel beyond the end of the font counts as unlit.
  const size_t index = glyph_start + static_cast<size_t>(y * kFontCell.BytesPerRow() + x / 8);
  return index < font.size() && (static_cast<unsigned char>(font[index]) & (0x80u >> (x % 8)));
}

// A dot is lit when at least a third of the font pixels it stands for are.
bool DotLit(const ByteString& font, size_t glyph_start, int dot_x, int dot_y) {
  int lit = 0;
  for (int y = 0; y < kSample; ++y) {
    for (int x = 0; x < kSample; ++x) {
      lit += FontPixel(font, glyph_start, dot_x * kSample + x, dot_y * kSample + y) ? 1 : 0;
    }
  }
  // Of the 16 pixels sampled, 6 light the dot (18 >= 16) and 5 do not (15). Multiplying avoids a
  // rounded third.
  return lit * 3 >= kSample * kSample;
}

QImage CellOfDots(const std::function<bool(int, int)>& lit) {
  QImage cell(kCellWidth, kCellHeight, QImage::Format_ARGB32_Premultiplied);
  cell.fill(kGlass);
  QPainter painter(&cell);
  // With the default pen, drawRect would add an outline that widens each 2-pixel dot by one and
  // closes the gap to the next.
  painter.setPen(Qt::NoPen);
  for (int y = 0; y < kDotsHigh; ++y) {
    for (int x = 0; x < kDotsWide; ++x) {
      painter.setBrush(QColor::fromRgb(lit(x, y) ? kLitDot : kUnlitDot));
      painter.drawRect(x * kDotPitch, y * kDotPitch, kDotSize, kDotSize);
    }
  }
  return cell;
}

std::vector<QImage> MakeGlyphs(const QString& font_name) {
  const ByteString font = BuiltinFontFor(font_name.toStdString());
  const size_t glyph_size = static_cast<size_t>(kFontCell.BytesPerGlyph());
  std::vector<QImage> glyphs;
  glyphs.reserve(256);
  for (size_t byte = 0; byte < 256; ++byte) {
    const size_t start = byte * glyph_size;
    // Control bytes are commands to the display, never characters: a blank cell.
    const bool drawn = byte >= 0x20 && start + glyph_size <= font.size();
    // A byte that is not drawn still gets an image of unlit dots, so the images keep matching the
    // byte values.
    glyphs.push_back(CellOfDots([&](int x, int y) { return drawn && DotLit(font, start, x, y); }));
  }
  return glyphs;
}

}  // namespace

DisplayPreview::DisplayPreview(QWidget* parent) : QWidget(parent), font_name_(kFallbackFont) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Qt then no longer clears the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayPreview::SetCodePage(const QString& display_name) {
  QString name = QStringLiteral("mini_") + display_name;
  if (BuiltinFontFor(name.toStdString()).empty()) name = kFallbackFont;
  // Compared after the fallback, so changing between two code pages that both lack a font causes
  // no repaint.
  if (name == font_name_) return;
  font_name_ = name;
  update();
}

void DisplayPreview::SetRows(const std::array<ByteString, kRows>& rows) {
  std::array<ByteString, kRows> cut;
  // A shorter row stays as it is, and bytes past the last column are dropped. Comparing the cut
  // rows means a change beyond the edge repaints nothing.
  for (size_t i = 0; i < rows.size(); ++i) cut[i] = rows[i].substr(0, kColumns);
  if (cut == rows_) return;
  rows_ = cut;
  update();
}

const std::vector<QImage>& DisplayPreview::Glyphs() const {
  auto found = glyphs_.find(font_name_);
  // The images are made on the first request for a font, so going back to an earlier code page
  // costs only a lookup.
  if (found == glyphs_.end()) found = glyphs_.emplace(font_name_, MakeGlyphs(font_name_)).first;
  return found->second;
}

QImage DisplayPreview::GlyphImage(unsigned char byte) const { return Glyphs()[byte]; }

QImage DisplayPreview::CellImage(int row, int column) const {
  const ByteString& bytes = rows_[static_cast<size_t>(row)];
  // Columns past the end of a row show as blanks. The cast to unsigned char keeps bytes from 0x80
  // up as indexes 128 to 255 instead of negative values. The row itself is not checked and has to
  // be below kRows.
  const auto byte = static_cast<size_t>(column) < bytes.size()
                        ? static_cast<unsigned char>(bytes[static_cast<size_t>(column)])
                        : static_cast<unsigned char>(' ');
  return GlyphImage(byte);
}

QRect DisplayPreview::CellRect(int row, int column) const {
  // A cell is 18 x 36 pixels, so with the gap of 4 the cell at row 1, column 1 starts at x = 8 +
  // 22 = 30 and y = 8 + 40 = 48.
  return {kMargin + column * (kCellWidth + kCellGap), kMargin + row * (kCellHeight + kCellGap),
          kCellWidth, kCellHeight};
}

QSize DisplayPreview::sizeHint() const {
  // There is one gap fewer than there are cells each way. Under the fixed size policy a layout
  // gives the widget exactly this size, so it has to agree with CellRect.
  return {2 * kMargin + kColumns * kCellWidth + (kColumns - 1) * kCellGap,
          2 * kMargin + kRows * kCellHeight + (kRows - 1) * kCellGap};
}

void DisplayPreview::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(kGlass));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      painter.drawImage(CellRect(row, column).topLeft(), CellImage(row, column));
    }
  }
}

}  // namespace vistrel
