// The live preview of the display: on Display Testing the text's bytes at their row and column,
// a character the code page lacks drawn as the display draws its replacement; on Basic Setting the
// welcome lines, line 2 scrolling while Scroll is on. The cells the preview draws are compared
// with the font's glyphs, never pixels of the whole window.

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include "WindowTestSupport.h"
#include "fonts/BuiltinFonts.h"
#include "window/DisplayPreview.h"
#include "window/PreviewFeeds.h"

namespace vistrel::testing {

// The cell as the widget paints it.
QImage DrawnCell(const DisplayPreview& preview, int row, int column) {
  return const_cast<DisplayPreview&>(preview)
      .grab()
      .toImage()
      .copy(preview.CellRect(row, column))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class DisplayPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    setenv("VISTREL_SYSFS_ROOT", sysfs_.path().toLocal8Bit().constData(), 1);
  }
  void init() { window_ = MakeWindow(dialogs_); }
  void cleanup() { window_.reset(); }

  void testTextCellsShowTheBytesAtTheirPlace_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("positioned");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("row1");
    QTest::addColumn<QByteArray>("row2");
    const QByteArray blank(20, ' ');
    QTest::newRow("a character outside CP437 shows as ?")
        << "CP437" << QStringLiteral("A你B") << false << 1 << 1
        << QByteArray("A?B").leftJustified(20, ' ') << blank;
    QTest::newRow("the page's own character")
        << "WCP1252" << QStringLiteral("€5") << false << 1 << 1
        << QByteArray(
               "\x80"
               "5")
               .leftJustified(20, ' ')
        << blank;
    QTest::newRow("at row 2 column 19, wrapping to the first row")
        << "CP437" << QStringLiteral("WXYZ") << true << 2 << 19
        << QByteArray("YZ").leftJustified(20, ' ') << QByteArray(18, ' ') + "WX";
  }
  void testTextCellsShowTheBytesAtTheirPlace() {
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(bool, positioned);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArray, row1);
    QFETCH(QByteArray, row2);
    ChooseText(Find<QComboBox>(window_, "cbb_codepage_test"), codePage);
    Find<QCheckBox>(window_, "chk_PositionAt")->setChecked(positioned);
    Find<QSpinBox>(window_, "ud_Row")->setValue(row);
    Find<QSpinBox>(window_, "ud_Column")->setValue(column);
    Find<QLineEdit>(window_, "edt_Text")->setText(text);
    // The preview is drawn where its page shows.
    Find<QTabWidget>(window_, "PageControl1")->setCurrentWidget(&window_->DisplayTest());
    const DisplayPreview& preview = *window_->DisplayTest().Preview().Preview();
    QCOMPARE(preview.FontName(), QStringLiteral("mini_") + codePage);
    const std::array<QByteArray, 2> expected{row1, row2};
    for (int r = 0; r < DisplayPreview::kRows; ++r) {
      QCOMPARE(QByteArray::fromStdString(preview.Row(r)), expected[static_cast<size_t>(r)]);
      for (int c = 0; c < DisplayPreview::kColumns; ++c) {
        const auto byte = static_cast<unsigned char>(expected[static_cast<size_t>(r)][c]);
        QCOMPARE(DrawnCell(preview, r, c), preview.GlyphImage(byte));
      }
    }
  }

  // Different bytes draw differently, and a blank draws no lit dot.
  void glyphsComeFromTheFont() {
    const DisplayPreview& preview = *window_->DisplayTest().Preview().Preview();
    QVERIFY(preview.GlyphImage('A') != preview.GlyphImage('B'));
    QVERIFY(preview.GlyphImage('?') != preview.GlyphImage(' '));
    // Each character keeps the font's shape, so that each is recognisable: of the ink of font and
    // preview together, most is where both have it (a coarser matrix, where a B looked like an 8
    // and an A lost the hole in its top, kept little more than half).
    QVERIFY2(InkKept(preview) >= 0.75, qPrintable(QString::number(InkKept(preview))));
    QCOMPARE(preview.GlyphImage(' '), preview.GlyphImage(0x01));
  }

  // A double-byte code page has no built-in font: its characters are drawn over the two cells
  // their bytes take, never as CP437's glyphs of those bytes (box-drawing signs); ASCII keeps
  // CP437's glyphs; a single-byte character of its own (CP932's half-width katakana) takes one
  // cell; a lead byte with no room for its second cell at the row's end draws a blank.
  void doubleByteCodePagesDrawTheirCharacters_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("characterCells");  // 'C' a character's cell, 'A' CP437's glyph
    QTest::newRow("GBK") << "CP936_GBK" << QStringLiteral("中文A")
                         << QByteArray(
                                "\xD6\xD0\xCE\xC4"
                                "A")
                         << QByteArray("CCCCA");
    QTest::newRow("Big5") << "CP950_BIG5" << QStringLiteral("A中") << QByteArray("A\xA4\xA4")
                          << QByteArray("ACC");
    QTest::newRow("half-width katakana") << "CP932" << QStringLiteral("ｱ1")
                                         << QByteArray(
                                                "\xB1"
                                                "1")
                                         << QByteArray("CA");
    QTest::newRow("cut at the row's end")
        << "CP936_GBK" << QStringLiteral("1234567890123456789中")
        << QByteArray("1234567890123456789\xD6") << QByteArray("AAAAAAAAAAAAAAAAAAA ");
  }
  void doubleByteCodePagesDrawTheirCharacters() {
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, characterCells);
    ChooseText(Find<QComboBox>(window_, "cbb_codepage_test"), codePage);
    Find<QLineEdit>(window_, "edt_Text")->setMaxLength(40);
    Find<QLineEdit>(window_, "edt_Text")->setText(text);
    Find<QTabWidget>(window_, "PageControl1")->setCurrentWidget(&window_->DisplayTest());
    const DisplayPreview& preview = *window_->DisplayTest().Preview().Preview();
    QVERIFY(preview.DoubleByteCodePage() != 0);
    QCOMPARE(QByteArray::fromStdString(preview.Row(0)).left(bytes.size()), bytes);
    for (int c = 0; c < characterCells.size(); ++c) {
      const auto byte = static_cast<unsigned char>(bytes[c]);
      const QImage drawn = DrawnCell(preview, 0, c);
      QCOMPARE(drawn, preview.CellImage(0, c));
      switch (characterCells[c]) {
        case 'A':
          QCOMPARE(drawn, preview.GlyphImage(byte));
          break;
        case 'C':
          QVERIFY2(drawn != preview.GlyphImage(byte), qPrintable(QString::number(c)));
          break;
        default:
          QCOMPARE(drawn, preview.GlyphImage(' '));
      }
    }
    ChooseText(Find<QComboBox>(window_, "cbb_codepage_test"), "CP437");
    QCOMPARE(preview.DoubleByteCodePage(), 0);
  }

  // The share of the ink of the printable characters of mini_CP437, in the font and in the preview
  // (each font pixel looked up in the middle of where the preview's cell draws it), that both have.
  static double InkKept(const DisplayPreview& preview) {
    const ByteString font = BuiltinFontFor("mini_CP437");
    constexpr int kWidth = 24;
    constexpr int kHeight = 48;
    const size_t glyph = font.size() / 256;
    int both = 0;
    int either = 0;
    for (int byte = 0x21; byte < 0x7F; ++byte) {
      const QImage cell = preview.GlyphImage(static_cast<unsigned char>(byte));
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const auto bits = static_cast<unsigned char>(font[byte * glyph + y * 3 + x / 8]);
          const bool in_font = (bits & (0x80u >> (x % 8))) != 0;
          const QColor shown = cell.pixelColor((2 * x + 1) * cell.width() / (2 * kWidth),
                                               (2 * y + 1) * cell.height() / (2 * kHeight));
          const bool in_preview = shown.lightness() > 128;
          either += in_font || in_preview ? 1 : 0;
          both += in_font && in_preview ? 1 : 0;
        }
      }
    }
    return either > 0 ? static_cast<double>(both) / either : 0.0;
  }

  void welcomeLine2ScrollsWhileScrollIsOn() {
    const QByteArray line2("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Find<QLineEdit>(window_, "edt_line1")->setText("HELLO");
    Find<QLineEdit>(window_, "edt_line2")->setText(QString::fromLatin1(line2));
    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(true);
    const WelcomePreview& feed = window_->BasicSettings().Preview();
    const DisplayPreview& preview = *feed.Preview();
    QCOMPARE(QByteArray::fromStdString(preview.Row(0)), QByteArray("HELLO").leftJustified(20));
    const QByteArray round = line2.leftJustified(60, ' ').repeated(2);
    QTRY_VERIFY_WITH_TIMEOUT(feed.ScrollOffset() >= 2, 5 * WelcomePreview::kScrollStepMs);
    const int offset = feed.ScrollOffset();
    QCOMPARE(QByteArray::fromStdString(preview.Row(1)), round.mid(offset, 20));
    QCOMPARE(DrawnCell(preview, 1, 0),
             preview.GlyphImage(static_cast<unsigned char>(round[offset])));

    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(false);
    QTest::qWait(3 * WelcomePreview::kScrollStepMs);
    QCOMPARE(feed.ScrollOffset(), 0);
    QCOMPARE(QByteArray::fromStdString(preview.Row(1)), line2.left(20));
  }

 private:
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::DisplayPreviewTest)
#include "DisplayPreview_test.moc"
