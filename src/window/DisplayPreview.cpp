/*
 * Turns rows of bytes into pictures of dot cells and paints them on a fixed grid. SetCodePage
 * settles how a row is drawn: with a double-byte code page of 0 each byte picks one of the 256
 * cells of the current font, otherwise DoubleByteCells walks the row from its start and pairs the
 * bytes. Both ways end in CellOfDots, so the cells share one size and one set of colours. The
 * pictures are cached in two mutable maps on first use, which lets the const drawing methods fill
 * them. SetCodePage and SetRows ask for a repaint only when something changed.
 */
#include "window/DisplayPreview.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

#include "catalogue/untDefine.h"
#include "fonts/BuiltinFonts.h"
#include "support/untPublic.h"
#include "window/FontPreview.h"

namespace vistrel {
namespace {

// Font pixels per dot, each way: 24 x 48 -> 12 x 24 dots, each of them two screen pixels. The
// font's strokes are four pixels wide, so every stroke keeps two dots and every glyph its shape
// (coarser, a B became an 8 and an A lost the hole in its top).
constexpr int kSample = 2;
// Pitch and size are equal, so neighbouring dots touch; a larger pitch would let the glass show
// between them.
constexpr int kDotPitch = 2;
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
// 12 dots of 2 pixels make a cell 24 pixels wide, and 24 dots make it 48 high.
constexpr int kCellWidth = kDotsWide * kDotPitch;
constexpr int kCellHeight = kDotsHigh * kDotPitch;

// The highest bit of a byte is its leftmost pixel: x = 10 lies in the second byte of its row,
// under the mask 0x20. An index past the end of the font counts as an unlit pixel and is not read.
bool FontPixel(const ByteString& font, size_t glyph_start, int x, int y) {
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
  // Of the four pixels of a dot, one lit gives 3, which is below 4, and the dot stays dark; two
  // give 6 and light it.
  return lit * 3 >= kSample * kSample;
}

QImage CellOfDots(const std::function<bool(int, int)>& lit) {
  QImage cell(kCellWidth, kCellHeight, QImage::Format_ARGB32_Premultiplied);
  cell.fill(kGlass);
  QPainter painter(&cell);
  painter.setPen(Qt::NoPen);
  for (int y = 0; y < kDotsHigh; ++y) {
    for (int x = 0; x < kDotsWide; ++x) {
      painter.setBrush(QColor::fromRgb(lit(x, y) ? kLitDot : kUnlitDot));
      painter.drawRect(x * kDotPitch, y * kDotPitch, kDotSize, kDotSize);
    }
  }
  return cell;
}

// The code pages whose characters take two bytes, and two cells, on the display.
constexpr int kDoubleByteCodePages[] = {932, 936, 949, 950};

int WindowsCodePageOfRow(const QString& display_name) {
  for (const TCodePages& row : CodePages) {
    if (display_name == QLatin1String(row.DisplayName)) return row.CodePageName;
  }
  return 0;
}

bool IsDoubleByte(int code_page) {
  return std::find(std::begin(kDoubleByteCodePages), std::end(kDoubleByteCodePages), code_page) !=
         std::end(kDoubleByteCodePages);
}

// The one character the bytes are in the code page, or 0 when they are not exactly one.
char16_t CharacterOf(const ByteString& bytes, int code_page) {
  // Two bytes that are two characters fail the size test. U+FFFD and the question mark are taken
  // as failed conversions; a real question mark is below 80, and DoubleByteCells draws it without
  // asking here.
  const WideText text = CodePageToWide(bytes, code_page);
  if (text.size() != 1 || text[0] < 0x20 || text[0] == 0xFFFD || text[0] == u'?' ||
      (text[0] >= 0xD800 && text[0] <= 0xDFFF)) {
    return 0;
  }
  return text[0];
}

// The result has 256 cells whatever the font holds, so it can be indexed with any byte. A glyph
// that the font is too short for becomes a blank cell.
std::vector<QImage> MakeGlyphs(const QString& font_name) {
  const ByteString font = BuiltinFontFor(font_name.toStdString());
  const size_t glyph_size = static_cast<size_t>(kFontCell.BytesPerGlyph());
  std::vector<QImage> glyphs;
  glyphs.reserve(256);
  for (size_t byte = 0; byte < 256; ++byte) {
    const size_t start = byte * glyph_size;
    // Control bytes are commands to the display, never characters: a blank cell.
    const bool drawn = byte >= 0x20 && start + glyph_size <= font.size();
    glyphs.push_back(CellOfDots([&](int x, int y) { return drawn && DotLit(font, start, x, y); }));
  }
  return glyphs;
}

}  // namespace

DisplayPreview::DisplayPreview(QWidget* parent) : QWidget(parent), font_name_(kFallbackFont) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The widget promises Qt to paint every pixel itself, which is why paintEvent fills the whole
  // rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayPreview::SetCodePage(const QString& display_name) {
  QString name = QStringLiteral("mini_") + display_name;
  int double_byte = 0;
  if (BuiltinFontFor(name.toStdString()).empty()) {
    name = kFallbackFont;
    const int code_page = WindowsCodePageOfRow(display_name);
    if (IsDoubleByte(code_page)) double_byte = code_page;
  }
  // Both values have to be compared: CP437 and a double-byte page share the fallback font's name
  // and differ only in the code page number.
  if (name == font_name_ && double_byte == double_byte_code_page_) return;
  font_name_ = name;
  double_byte_code_page_ = double_byte;
  update();
}

// The reference stays good while later characters are added, because a std::map does not move its
// elements.
const std::vector<QImage>& DisplayPreview::CharacterCells(char16_t character, int cells) const {
  const auto key = std::make_pair(character, cells);
  if (const auto found = characters_.find(key); found != characters_.end()) return found->second;
  // The character in the system's font on the built-in fonts' grid (24 x 48 pixels a cell),
  // sampled down to dots as they are: a 24 x 24 dot character over two cells.
  const int width = cells * kFontCell.width;
  QImage drawn(width, kFontCell.height, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read below.
    QPainter painter(&drawn);
    QFont font = this->font();
    font.setPixelSize(kFontCell.height - kSample);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width, kFontCell.height), Qt::AlignCenter,
                     QString(QChar(static_cast<ushort>(character))));
  }
  const auto lit = [&](int dot_x, int dot_y) {
    int pixels = 0;
    for (int y = 0; y < kSample; ++y) {
      for (int x = 0; x < kSample; ++x) {
        // The system font's smoothed edges have partial alpha; a pixel counts from half opacity
        // up.
        pixels += qAlpha(drawn.pixel(dot_x * kSample + x, dot_y * kSample + y)) >= 128 ? 1 : 0;
      }
    }
    return pixels * 3 >= kSample * kSample;
  };
  std::vector<QImage> parts;
  for (int cell = 0; cell < cells; ++cell) {
    // Cell 1 of a wide character starts at dot 12, which is pixel 24 of the drawing.
    parts.push_back(CellOfDots([&](int x, int y) { return lit(cell * kDotsWide + x, y); }));
  }
  return characters_.emplace(key, std::move(parts)).first->second;
}

std::vector<QImage> DisplayPreview::DoubleByteCells(const ByteString& bytes) const {
  const int code_page = double_byte_code_page_;
  std::vector<QImage> cells;
  // Each pass adds one cell, or two when there is room for both, so the row ends at exactly
  // twenty. Past the last byte the loop goes on with spaces.
  for (size_t at = 0; cells.size() < static_cast<size_t>(kColumns);) {
    const auto byte = at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : ' ';
    if (byte < 0x80) {
      cells.push_back(Glyphs()[byte]);
      ++at;
      continue;
    }
    // Two bytes that are one character, with room for both cells; else one byte on its own.
    const bool room = at + 1 < bytes.size() && cells.size() + 1 < static_cast<size_t>(kColumns);
    // With 19 cells filled there is no room for a pair, so its first byte is tried alone and is
    // drawn blank if it is no character.
    if (const char16_t wide = room ? CharacterOf(bytes.substr(at, 2), code_page) : 0; wide != 0) {
      for (const QImage& part : CharacterCells(wide, 2)) cells.push_back(part);
      at += 2;
      continue;
    }
    const char16_t narrow = CharacterOf(bytes.substr(at, 1), code_page);
    cells.push_back(narrow != 0 ? CharacterCells(narrow, 1).front() : Glyphs()[' ']);
    ++at;
  }
  return cells;
}

void DisplayPreview::SetTextAlternative(const QString& text) {
  if (accessibleDescription() != text) setAccessibleDescription(text);
}

void DisplayPreview::SetRows(const std::array<ByteString, kRows>& rows) {
  std::array<ByteString, kRows> cut;
  for (size_t i = 0; i < rows.size(); ++i) cut[i] = rows[i].substr(0, kColumns);
  if (cut == rows_) return;
  rows_ = cut;
  update();
}

const std::vector<QImage>& DisplayPreview::Glyphs() const {
  auto found = glyphs_.find(font_name_);
  // The key is the font's name, so going back to an earlier code page finds its glyphs already
  // made.
  if (found == glyphs_.end()) found = glyphs_.emplace(font_name_, MakeGlyphs(font_name_)).first;
  return found->second;
}

QImage DisplayPreview::GlyphImage(unsigned char byte) const { return Glyphs()[byte]; }

QImage DisplayPreview::CellImage(int row, int column) const {
  const ByteString& bytes = rows_[static_cast<size_t>(row)];
  // The whole row is worked out for one cell, because what a column shows depends on how the bytes
  // before it pair up. Row and column must lie within the grid.
  if (double_byte_code_page_ != 0) return DoubleByteCells(bytes)[static_cast<size_t>(column)];
  const auto byte = static_cast<size_t>(column) < bytes.size()
                        ? static_cast<unsigned char>(bytes[static_cast<size_t>(column)])
                        : static_cast<unsigned char>(' ');
  return GlyphImage(byte);
}

QRect DisplayPreview::CellRect(int row, int column) const {
  // Row 1, column 19 starts at x = 8 + 19 * 28 = 540 and y = 8 + 52 = 60.
  return {kMargin + column * (kCellWidth + kCellGap), kMargin + row * (kCellHeight + kCellGap),
          kCellWidth, kCellHeight};
}

QSize DisplayPreview::sizeHint() const {
  // This comes to 16 + 480 + 76 = 572 by 16 + 96 + 4 = 116 pixels, and the fixed size policy holds
  // the widget to it.
  return {2 * kMargin + kColumns * kCellWidth + (kColumns - 1) * kCellGap,
          2 * kMargin + kRows * kCellHeight + (kRows - 1) * kCellGap};
}

void DisplayPreview::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(kGlass));
  for (int row = 0; row < kRows; ++row) {
    const ByteString& bytes = rows_[static_cast<size_t>(row)];
    // A double-byte row is composed once here; going through CellImage would compose it again for
    // each of its twenty columns.
    const std::vector<QImage> cells =
        double_byte_code_page_ != 0 ? DoubleByteCells(bytes) : std::vector<QImage>();
    for (int column = 0; column < kColumns; ++column) {
      painter.drawImage(CellRect(row, column).topLeft(), cells.empty()
                                                             ? CellImage(row, column)
                                                             : cells[static_cast<size_t>(column)]);
    }
  }
}

}  // namespace vistrel
