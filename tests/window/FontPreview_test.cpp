// The preview's decoding of the built-in fonts' 1-bit glyph cells: each lit bit lands on its own
// pixel of its glyph's cell (rows top to bottom, most significant bit leftmost), the grid's
// shape, partial glyphs, and the fitting of an image into the preview's area.

#include <QColor>
#include <QImage>
#include <QPixmap>

#include "WindowTestSupport.h"
#include "window/FontPreview.h"

namespace vistrel::testing {
namespace {

// Checks the font preview by building small inputs in memory and comparing the resulting images
// with the geometry that GlyphGrid reports. Each check is a pair of slots: the one ending in _data
// fills a table, and Qt Test runs its partner once for each row. Decoding checks go from raw bytes
// through GlyphGridImage to a count of ink-coloured pixels, so stray ink shows up as well as
// missing ink. The remaining checks cover cell sizes chosen by name, fonts looked up by name,
// scaling into an area and picture file names. No slot depends on another's result.
int InkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == kInkColour ? 1 : 0;
  }
  return count;
}

}  // namespace

// Qt Test finds the slots through moc, so each data slot must keep its partner's exact name plus
// _data. The class is defined in a .cpp file, which is why the generated .moc is included at the
// end.
class FontPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void cellsFollowTheRowName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("code page") << "CP437" << 40 << 80;
    // The mini_ prefix selects the 24 by 48 cell for code pages and character sets alike.
    QTest::newRow("mini code page") << "mini_CP437" << 24 << 48;
    QTest::newRow("character set") << "USA" << 40 << 80;
    QTest::newRow("mini character set") << "mini_RUSSIA" << 24 << 48;
  }
  void cellsFollowTheRowName() {
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    const GlyphCell cell = GlyphCellOf(name.toStdString());
    QCOMPARE(cell.width, width);
    QCOMPARE(cell.height, height);
  }

  void oneLitBitLandsOnItsPixel_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("first pixel is the top bit") << 40 << 80 << 256 << 0 << 0 << 0;
    QTest::newRow("eighth pixel is the low bit") << 40 << 80 << 256 << 0 << 7 << 0;
    QTest::newRow("ninth pixel starts the next byte") << 40 << 80 << 256 << 0 << 8 << 0;
    QTest::newRow("second row") << 40 << 80 << 256 << 0 << 0 << 1;
    // Glyph 17 ends at byte 17 * 400 + 79 * 5 + 4 = 7199, where x = 39 leaves the lowest bit,
    // 0x01.
    QTest::newRow("last pixel of a large glyph") << 40 << 80 << 256 << 17 << 39 << 79;
    // With 16 columns, glyph 16 is the first one in the second grid row.
    QTest::newRow("second grid row") << 40 << 80 << 256 << 16 << 20 << 40;
    QTest::newRow("last glyph of a mini font") << 24 << 48 << 256 << 255 << 23 << 47;
    QTest::newRow("mini row of three bytes") << 24 << 48 << 256 << 3 << 16 << 2;
    QTest::newRow("character set, second grid row") << 40 << 80 << 12 << 11 << 5 << 3;
    QTest::newRow("mini character set") << 24 << 48 << 12 << 6 << 12 << 30;
  }
  void oneLitBitLandsOnItsPixel() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, glyphs);
    QFETCH(int, glyph);
    QFETCH(int, x);
    QFETCH(int, y);
    const GlyphCell cell{width, height};
    // All other bits stay zero, so the single bit set below is the only possible source of ink.
    ByteString font(static_cast<size_t>(glyphs * cell.BytesPerGlyph()), '\0');
    const size_t byte =
        static_cast<size_t>(glyph * cell.BytesPerGlyph() + y * cell.BytesPerRow() + x / 8);
    // The row's byte is x / 8 and the bit counts down from the top: x = 7 gives 0x01 in byte 0, x
    // = 8 gives 0x80 in byte 1.
    font[byte] = static_cast<char>(0x80 >> (x % 8));

    const QImage image = GlyphGridImage(font, cell);
    const GlyphGrid grid(cell, glyphs);
    QCOMPARE(image.size(), grid.ImageSize());
    const QPoint lit = grid.CellRect(glyph).topLeft() + QPoint(x, y);
    QCOMPARE(image.pixel(lit), kInkColour);
    // An exact count catches a bit drawn twice or smeared into a neighbour, which the single-pixel
    // check above would miss.
    QCOMPARE(InkPixels(image), 1);
    // The pixel diagonally before the first cell must be gap, so the grid has a margin at its top
    // left too.
    QCOMPARE(image.pixel(grid.CellRect(0).topLeft() - QPoint(1, 1)), kGapColour);
  }

  void gridShape_data() {
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("code page font") << 256 << 16 << 16;
    QTest::newRow("character-set font") << 12 << 6 << 2;
    QTest::newRow("a single glyph") << 1 << 1 << 1;
  }
  void gridShape() {
    QFETCH(int, glyphs);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const GlyphGrid grid(GlyphCell{40, 80}, glyphs);
    QCOMPARE(grid.Columns(), columns);
    QCOMPARE(grid.Rows(), rows);
    const QRect last = grid.CellRect(glyphs - 1);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before adding the
    // closing gap.
    QCOMPARE(last.bottom() + 1 + GlyphGrid::kGap, grid.ImageSize().height());
    QVERIFY(last.right() + 1 + GlyphGrid::kGap <= grid.ImageSize().width());
  }

  void partialGlyphsAreLeftOut_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<int>("columns");
    QTest::newRow("empty") << 0 << false << 0;
    QTest::newRow("less than a glyph") << 399 << false << 0;
    // A 40 by 80 glyph takes 400 bytes, so 810 bytes hold two glyphs and the 10 left over must not
    // add a cell.
    QTest::newRow("two glyphs and a part") << 810 << true << 2;
  }
  void partialGlyphsAreLeftOut() {
    QFETCH(int, bytes);
    QFETCH(bool, drawn);
    QFETCH(int, columns);
    const GlyphCell cell{40, 80};
    const QImage image = GlyphGridImage(ByteString(static_cast<size_t>(bytes), '\xFF'), cell);
    QCOMPARE(!image.isNull(), drawn);
    // Without one whole glyph the image is null, and there is no size or ink left to compare.
    if (!drawn) return;
    QCOMPARE(image.size(), GlyphGrid(cell, columns).ImageSize());
    // Every bit is set, so both cells must be solid ink: 2 * 40 * 80 = 6400 pixels.
    QCOMPARE(InkPixels(image), columns * cell.width * cell.height);
  }

  void builtinFontsDrawAllTheirGlyphs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("glyphs");
    QTest::newRow("CP437") << "CP437" << 256;
    QTest::newRow("mini_CP850") << "mini_CP850" << 256;
    QTest::newRow("GERMANY") << "GERMANY" << 12;
    // An unaccepted name must give a null image, which the zero glyph count stands for.
    QTest::newRow("not accepted, no font") << "CP437_40x40" << 0;
  }
  void builtinFontsDrawAllTheirGlyphs() {
    QFETCH(QString, name);
    QFETCH(int, glyphs);
    const QImage image = BuiltinFontPreview(name.toStdString());
    QCOMPARE(!image.isNull(), glyphs > 0);
    if (glyphs == 0) return;
    QCOMPARE(image.size(), GlyphGrid(GlyphCellOf(name.toStdString()), glyphs).ImageSize());
    // Only the presence of ink is checked here; the glyphs' shapes are not compared.
    QVERIFY(InkPixels(image) > 0);
  }

  void imagesFitTheArea_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("fitted");
    // The height limits the scale: 441 / 1314 is about 0.336, and 674 times that is about 226.
    QTest::newRow("tall font grid shrinks to the height")
        << QSize(674, 1314) << QSize(380, 441) << QSize(226, 441);
    QTest::newRow("wide picture shrinks to the width")
        << QSize(600, 200) << QSize(380, 441) << QSize(380, 127);
    // Doubling would need 508 pixels of width where 380 are available, so the size stays as it is.
    QTest::newRow("small grid grows by whole multiples")
        << QSize(254, 166) << QSize(380, 441) << QSize(254, 166);
    // Twice fits at 300 by 200, while three times would be 450 wide.
    QTest::newRow("tiny image grows twice")
        << QSize(150, 100) << QSize(380, 441) << QSize(300, 200);
  }
  void imagesFitTheArea() {
    QFETCH(QSize, image);
    QFETCH(QSize, area);
    QFETCH(QSize, fitted);
    QImage source(image, QImage::Format_RGB32);
    source.fill(Qt::white);
    const QPixmap pixmap = FitIntoArea(source, area);
    // One pixel of difference is allowed for rounding, but the area itself is a hard limit,
    // checked without tolerance below.
    QVERIFY(qAbs(pixmap.width() - fitted.width()) <= 1);
    QVERIFY(qAbs(pixmap.height() - fitted.height()) <= 1);
    QVERIFY(pixmap.width() <= area.width() && pixmap.height() <= area.height());
  }

  void pictureNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture");
    QTest::newRow("jpg") << "/tmp/P1.jpg" << true;
    QTest::newRow("upper-case JPG") << "/tmp/P1.JPG" << true;
    QTest::newRow("jpeg") << "/tmp/P1.jpeg" << true;
    QTest::newRow("bin") << "/tmp/437_80x40.bin" << false;
    // Only the file name's own ending counts, so a match anywhere in the path would be wrong.
    QTest::newRow("jpg in a folder name only") << "/tmp/x.jpg/firmware.bin" << false;
    QTest::newRow("empty") << "" << false;
  }
  void pictureNames() {
    QFETCH(QString, path);
    QFETCH(bool, picture);
    QCOMPARE(IsPictureFileName(path.toStdString()), picture);
  }
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::FontPreviewTest)
#include "FontPreview_test.moc"
