#pragma once
// A live picture of the display: two rows of twenty character cells drawn as the display draws
// them, lit dots on dark glass, each byte from the built-in font of the chosen code page (its
// mini_ font, 24 x 48 pixels, drawn as a 12 x 24 dot matrix). The glyphs of a font are made
// once and kept, so that typing only redraws cells.
//
// The double-byte code pages (CP932, CP936_GBK, CP949, CP950_BIG5) have no built-in font: there a
// byte below 80 is drawn with CP437's glyph, and a character of two bytes over the two cells its
// bytes take, as a 24 x 24 dot matrix drawn from the system's CJK font (a single byte above 7F
// that is a character of its own, CP932's half-width katakana, in its one cell).
//
// DisplayPreview only draws the bytes it is given; TestTextPreview and WelcomePreview feed it from
// the Display Testing and Basic Setting pages.

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "support/types.h"

namespace vistrel {

class DisplayPreview final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 2;
  static constexpr int kColumns = 20;

  explicit DisplayPreview(QWidget* parent = nullptr);

  // The font of the CodePages row's display name ("CP437"); a code page without a built-in
  // font is drawn with CP437's, a double-byte one as above.
  void SetCodePage(const QString& display_name);
  // The bytes of each row, one a cell; missing cells are blank, more than twenty are cut.
  void SetRows(const std::array<ByteString, kRows>& rows);
  // What assistive technology hears the picture show (its accessible description).
  void SetTextAlternative(const QString& text);

  const ByteString& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  // Where a cell is drawn in the widget; the picture of one cell, and the picture of a byte in
  // the current font (for comparing cells).
  QRect CellRect(int row, int column) const;
  QImage CellImage(int row, int column) const;
  QImage GlyphImage(unsigned char byte) const;
  QString FontName() const { return font_name_; }
  // The Windows code page whose characters of two bytes are drawn from the system's font; 0 for
  // a code page with a built-in font.
  int DoubleByteCodePage() const { return double_byte_code_page_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const std::vector<QImage>& Glyphs() const;
  // A double-byte page's row: each cell's picture.
  std::vector<QImage> DoubleByteCells(const ByteString& bytes) const;
  // A character drawn as dots, one cell wide or two; cut into its cells.
  const std::vector<QImage>& CharacterCells(char16_t character, int cells) const;

  QString font_name_;
  int double_byte_code_page_ = 0;
  std::array<ByteString, kRows> rows_;
  // Made on first use of each font and kept for the run.
  mutable std::map<QString, std::vector<QImage>> glyphs_;
  mutable std::map<std::pair<char16_t, int>, std::vector<QImage>> characters_;
};

}  // namespace vistrel
