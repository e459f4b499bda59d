// The Download File page through the window's own controls: choosing a row and a file, the
// preview beside the list, and the download jobs end to end against a virtual display on a pty
// (a single download, a row the display does not accept, Format's question, the watchdog). A
// whole Font Download of every built-in font is left to the job engine's own tests: it is slow.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <fstream>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/FlashSpace.h"
#include "protocol/DownloadJob.h"
#include "serial/PortHandles.h"
#include "support/untPublic.h"
#include "window/ExitQuestion.h"
#include "window/JobStatusBar.h"

namespace vistrel::testing {
namespace {

using namespace std::chrono_literals;

// Bounds of the waits for a job: the opening steps take about a second, a small file little more.
constexpr int kJobEndMs = 30000;

// The filter is compared whole with what Select File passes to the dialog. Qt separates the
// entries with two semicolons, so spacing and order count here too.
const QString kQtFilter = QStringLiteral("Bin Files(*.bin);;JPEG Image File (*.jpg)");

// What the operator does with the Exit question.
enum ExitAction { kPressReturn, kClickYes, kLeaveOpen };

// Row indexes of the list (position - 1).
constexpr int kRowCP437 = 0;
// The display does not accept this row: its address shows as 0xFFFFFFFF, it has no preview, and a
// job started on it ends at once. Tests use it wherever a refusal is wanted.
constexpr int kRowCP437_40x40 = 1;
constexpr int kRowCP850 = 5;
constexpr int kRowMiniCP437 = 26;
constexpr int kRowUSA = 50;
constexpr int kRowPicture1 = 79;
// A picture row the display refuses. A picked picture is still previewed on it, so the preview
// does not depend on the row being accepted.
constexpr int kRowPicGuest = 89;
// This row shows address 0x00000000, the same as CP437's row, so an address alone does not tell
// which row a file came from.
constexpr int kRowFirmware = 92;

// Makes repeatable bytes that differ from block to block. Since 13 * 256 is a multiple of 256, i *
// 13 alone would repeat in each 256-byte block; i / 256 shifts each block by one. With seed 5,
// byte 0 is 5 and byte 256 is (3328 + 1 + 5) & 0xFF = 6, so a block sent twice or out of order
// changes the content.
ByteString FileContent(size_t size, int seed) {
  ByteString bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 256 + seed) & 0xFF);
  return bytes;
}

// Gives the key under which the virtual display's flash map holds the row's file. FlashFileAt
// counts from 1 and the list from 0, hence row + 1: CP850 at row 5 is position 6, whose address
// the page shows as 0x00032000.
uint32_t AddressOfRow(int row) {
  return static_cast<uint32_t>(HexToInt(FlashAddressDigits(FlashFileAt(row + 1))));
}

// True when every character of the log's line is drawn in red.
bool LineIsRed(const QTextEdit* log, int line) {
  const QTextBlock block = log->document()->findBlockByNumber(line);
  // Without this test a missing or empty line would pass as red, because the loop below would find
  // nothing to object to.
  if (!block.isValid() || block.text().isEmpty()) return false;
  // A fragment is a run of text with one format, so checking each fragment's colour covers each
  // character of the line.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().charFormat().foreground().color() != QColor(Qt::red)) return false;
  }
  return true;
}

// True when some character of the log's line is drawn in red.
bool LineHasRed(const QTextEdit* log, int line) {
  // This is not the opposite of LineIsRed: a line of mixed colours is false there and true here. A
  // missing line has no fragments and gives false, so callers compare the line's text before they
  // trust a negative answer.
  const QTextBlock block = log->document()->findBlockByNumber(line);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().charFormat().foreground().color() == QColor(Qt::red)) return true;
  }
  return false;
}

// Scans row by row and stops at the first pixel the predicate accepts. A null image has no pixels
// and gives false.
bool HasColour(const QImage& image, const std::function<bool(QColor)>& wanted) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (wanted(image.pixelColor(x, y))) return true;
    }
  }
  return false;
}

}  // namespace

class DownloadPageTest : public QObject {
  Q_OBJECT

 private slots:
  // A failure here keeps the tests from running at all, which is wanted: without the temporary
  // directories neither the port setup nor the written files would work.
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    QVERIFY(files_.isValid());
    UseOnlyVirtualPorts(sysfs_);
  }
  // The presenter and the dialogs live as long as the test class, so an answer or path left unused
  // by one run would otherwise be handed to the next, and its boxes would be counted there.
  void init() {
    presenter_.boxes.clear();
    presenter_.answers.clear();
    dialogs_.paths.clear();
    dialogs_.open_requests.clear();
  }
  // Runs after a failed check as well, so a test that returned early, even with a job under way,
  // does not leave its window or display to the next one.
  void cleanup() { EndWindowAndDisplay(window_, display_); }

  // --- Choosing a row and a file ---

  void rowSelectionShowsTheRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("filename");
    QTest::newRow("CP437, no file") << kRowCP437 << false << "0x00000000"
                                    << "437_80x40.bin";
    QTest::newRow("CP850, a file picked") << kRowCP850 << true << "0x00032000"
                                          << "850_80x40.bin";
    // Picking a file enables the download button even on a row the display refuses; the refusal
    // comes from the job, as rowTheDisplayDoesNotAcceptIsLoggedInRed shows.
    QTest::newRow("not accepted row") << kRowCP437_40x40 << true << "0xFFFFFFFF"
                                      << "437_40x40.bin";
    QTest::newRow("Picture_1") << kRowPicture1 << false << "0x005B7000"
                               << "P1.jpg";
    QTest::newRow("firmware, a file picked") << kRowFirmware << true << "0x00000000"
                                             << "firmware.bin";
  }
  // The picked file belongs to the page and not to a row, while address and file name follow the
  // row. The window starts with no row chosen, and PickFile goes back to that state, so choosing
  // the row below is a real change of selection.
  void rowSelectionShowsTheRow() {
    QFETCH(int, row);
    QFETCH(bool, picked);
    QFETCH(QString, addr);
    QFETCH(QString, filename);
    OpenWindowOnThePage();
    if (picked) PickFile(kRowUSA, "/tmp/picked.bin");  // picked on another row: it stays

    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    QVERIFY(Find<QPushButton>(window_, "btn_CharacterSetSelectFile")->isEnabled());
    // Sending needs both a row and a picked file, so with a row chosen the button's state follows
    // picked alone.
    QCOMPARE(Find<QPushButton>(window_, "btn_CharacterSetDownSingle")->isEnabled(), picked);
    QCOMPARE(Find<QLabel>(window_, "pnlCharsetFilename")->text(),
             picked ? QStringLiteral("/tmp/picked.bin") : QString());
    QCOMPARE(Find<QLineEdit>(window_, "edt_addr")->text(), addr);
    QCOMPARE(Find<QLineEdit>(window_, "edt_filename")->text(), filename);

    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(-1);  // no row: nothing to pick or send
    QVERIFY(!Find<QPushButton>(window_, "btn_CharacterSetSelectFile")->isEnabled());
    QVERIFY(!Find<QPushButton>(window_, "btn_CharacterSetDownSingle")->isEnabled());
    QVERIFY(Find<QLineEdit>(window_, "edt_addr")->text().isEmpty());
    QVERIFY(Find<QLineEdit>(window_, "edt_filename")->text().isEmpty());
  }

  void filePickingFollowsTheDialog_data() {
    QTest::addColumn<bool>("pickedBefore");
    QTest::addColumn<QString>("answer");  // empty: the operator cancels
    QTest::addColumn<bool>("download");
    QTest::newRow("confirm") << false << "/data/fonts/850_80x40.bin" << true;
    QTest::newRow("confirm another") << true << "/data/P1.jpg" << true;
    // Cancelling forgets the earlier file: the label becomes empty and the download button is
    // disabled, rather than the previous choice being kept.
    QTest::newRow("cancel after a pick") << true << "" << false;
    QTest::newRow("cancel with none") << false << "" << false;
  }
  void filePickingFollowsTheDialog() {
    QFETCH(bool, pickedBefore);
    QFETCH(QString, answer);
    QFETCH(bool, download);
    OpenWindowOnThePage();
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
    if (pickedBefore) PickFile(kRowCP850, "/data/earlier.bin");
    // PickFile opens the dialog itself. Its request is dropped here so that the count of one below
    // stands for this test's click alone.
    dialogs_.open_requests.clear();

    if (answer.isEmpty()) {
      // A nullopt is how the scripted dialog reports a cancel. An empty path would be a different
      // answer, so the empty cell of the table is translated here.
      dialogs_.paths.push_back(std::nullopt);
    } else {
      dialogs_.paths.push_back(answer.toStdString());
    }
    Click(Find<QPushButton>(window_, "btn_CharacterSetSelectFile"));
    QCOMPARE(dialogs_.open_requests.size(), size_t{1});
    QCOMPARE(dialogs_.open_requests[0].filter, kQtFilter);
    // One comparison serves both outcomes, because a cancelled dialog has to leave the label as
    // empty as the answer.
    QCOMPARE(Find<QLabel>(window_, "pnlCharsetFilename")->text(), answer);
    QCOMPARE(Find<QPushButton>(window_, "btn_CharacterSetDownSingle")->isEnabled(), download);
  }

  // The dialog opens on the filter of the row's kind of file; the other stays offered.
  void fileDialogOpensOnTheRowsFilter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("filter");
    const QString jpeg_first = QStringLiteral("JPEG Image File (*.jpg);;Bin Files(*.bin)");
    QTest::newRow("font row") << kRowCP437 << kQtFilter;
    QTest::newRow("character-set row") << kRowUSA << kQtFilter;
    QTest::newRow("firmware row") << kRowFirmware << kQtFilter;
    QTest::newRow("picture row") << kRowPicture1 << jpeg_first;
    QTest::newRow("guest picture row") << kRowPicGuest << jpeg_first;
  }
  void fileDialogOpensOnTheRowsFilter() {
    QFETCH(int, row);
    QFETCH(QString, filter);
    OpenWindowOnThePage();
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    dialogs_.paths.push_back(std::nullopt);
    Click(Find<QPushButton>(window_, "btn_CharacterSetSelectFile"));
    QCOMPARE(dialogs_.open_requests.size(), size_t{1});
    QCOMPARE(dialogs_.open_requests[0].filter, filter);
  }

  // --- The preview ---

  void previewShowsTheSelection_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("file");   // "jpg", "bin" or none
    QTest::addColumn<QString>("shows");  // "glyphs", "picture" or none
    QTest::newRow("font row") << kRowCP437 << ""
                              << "glyphs";
    QTest::newRow("mini font row") << kRowMiniCP437 << ""
                                   << "glyphs";
    QTest::newRow("character-set row") << kRowUSA << ""
                                       << "glyphs";
    QTest::newRow("font row with a picked file") << kRowCP850 << "bin"
                                                 << "glyphs";
    QTest::newRow("font row the display does not accept") << kRowCP437_40x40 << ""
                                                          << "";
    QTest::newRow("picture row, picture picked") << kRowPicture1 << "jpg"
                                                 << "picture";
    QTest::newRow("picture row, nothing picked") << kRowPicture1 << ""
                                                 << "";
    QTest::newRow("picture row, a bin picked") << kRowPicture1 << "bin"
                                               << "";
    QTest::newRow("firmware row") << kRowFirmware << "bin"
                                  << "";
    QTest::newRow("row without flash, picture picked") << kRowPicGuest << "jpg"
                                                       << "picture";
  }
  void previewShowsTheSelection() {
    QFETCH(int, row);
    QFETCH(QString, file);
    QFETCH(QString, shows);
    OpenWindowOnThePage();
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    if (file == "jpg") PickFile(row, PictureFile().toStdString());
    if (file == "bin") PickFile(row, WrittenFile(300, 1));

    const QPixmap pixmap = Find<QLabel>(window_, "img_CharsetPreview")->pixmap();
    QCOMPARE(!pixmap.isNull(), !shows.isEmpty());
    if (shows.isEmpty()) {  // a hint instead of an empty box
      QCOMPARE(Find<QLabel>(window_, "img_CharsetPreview")->text(),
               QStringLiteral(
                   "No preview for this row. A picture picked with Select File is shown here."));
      return;
    }
    QVERIFY(Find<QLabel>(window_, "img_CharsetPreview")->text().isEmpty());
    // Inside the preview's margins, so nothing of it is cut.
    const QLabel* label = Find<QLabel>(window_, "img_CharsetPreview");
    const int margins = 2 * label->margin();
    const QSize area = label->contentsRect().size() - QSize(margins, margins);
    QVERIFY(pixmap.width() <= area.width() && pixmap.height() <= area.height());
    const QImage image = pixmap.toImage();
    if (shows == "glyphs") {  // black ink on white paper
      QVERIFY(HasColour(image, [](QColor c) { return c.lightness() < 40; }));
      QVERIFY(HasColour(image, [](QColor c) { return c.lightness() > 240; }));
      QVERIFY(!HasColour(image, [](QColor c) { return c.red() > 200 && c.green() < 60; }));
    } else {  // the red 3:1 picture, shrunk to the area's width
      QCOMPARE(pixmap.width(), area.width());
      QVERIFY(qAbs(pixmap.height() * 3 - pixmap.width()) <= 3);
      const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
      QVERIFY2(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60,
               qPrintable(middle.name()));
    }
  }

  void previewHintsUntilARowIsChosen_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("hint");
    QTest::newRow("English") << kEnglish << "Choose a row in the list above to see its font here.";
    QTest::newRow("Chinese") << kChinese << "在上方列表中选择一行，即可在此预览其字体。";
  }
  void previewHintsUntilARowIsChosen() {
    QFETCH(int, language);
    QFETCH(QString, hint);
    OpenWindowOnThePage(language);
    QCOMPARE(Find<QComboBox>(window_, "cbbCharset")->currentIndex(), -1);
    QCOMPARE(Find<QLabel>(window_, "img_CharsetPreview")->text(), hint);
    QVERIFY(Find<QLabel>(window_, "img_CharsetPreview")->pixmap().isNull());
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP437);
    QVERIFY(!Find<QLabel>(window_, "img_CharsetPreview")->pixmap().isNull());
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(-1);
    QCOMPARE(Find<QLabel>(window_, "img_CharsetPreview")->text(), hint);
  }

  // Geometry is relative to the parent widget. The preview must therefore be a direct child of the
  // page before its rectangle can be compared with those of the other children.
  void previewSitsBesideTheOtherControls() {
    OpenWindowOnThePage();
    QWidget* page = Find<QWidget>(window_, "tsDownloadFile");
    const QRect preview = Find<QLabel>(window_, "img_CharsetPreview")->geometry();
    QCOMPARE(Find<QLabel>(window_, "img_CharsetPreview")->parentWidget(), page);
    QVERIFY(page->rect().contains(preview));
    for (QObject* child : page->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      // The page's children can include objects that are not widgets, such as a layout, and
      // include the preview itself, which would always overlap its own rectangle.
      if (control == nullptr || control == Find<QLabel>(window_, "img_CharsetPreview")) continue;
      QVERIFY2(!control->geometry().intersects(preview), qPrintable(control->objectName()));
    }
  }

  // --- Jobs against the virtual display ---

  void singleDownloadThroughTheButtons_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("fast");  // the Fast transfer check box
    QTest::addColumn<int>("rate");   // chosen in the list beside it (with fast transfer)
    QTest::newRow("font row, 300 bytes")
        << kRowCP850 << 300 << "CP850 [Succeed]" << false << 115200;
    QTest::newRow("picture row, 512 bytes") << kRowPicture1 << 512 << "" << false << 115200;
    QTest::newRow("font row, fast transfer")
        << kRowCP850 << 700 << "CP850 [Succeed]" << true << 115200;
    QTest::newRow("picture row, fast transfer at 921600")
        << kRowPicture1 << 3000 << "" << true << 921600;
  }
  void singleDownloadThroughTheButtons() {
    QFETCH(int, row);
    QFETCH(int, size);
    QFETCH(QString, log);
    QFETCH(bool, fast);
    QFETCH(int, rate);
    StartDisplayAndWindow();
    QVERIFY(!Find<QCheckBox>(window_, "chk_FastTransfer")
                 ->isChecked());  // vistrel.ini's fast_transfer=0
    Find<QCheckBox>(window_, "chk_FastTransfer")->setChecked(fast);
    if (fast) ChooseText(Find<QComboBox>(window_, "cbb_LinkRate"), QString::number(rate));
    const ByteString content = FileContent(static_cast<size_t>(size), row);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    PickFile(row, WrittenFile(static_cast<size_t>(size), row, content));
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));

    // Announced: the display drives the transfer from here, on the window's event loop.
    QVERIFY(window_->DownloadFile().Job().Active());
    QCOMPARE(window_->DownloadFile().Job().FastTransfer(), fast);
    const QString name = Find<QComboBox>(window_, "cbbCharset")->currentText();
    QCOMPARE(window_->JobStatus().PanelText(1), QStringLiteral("Download ") + name);
    QCOMPARE(window_->JobStatus().PanelText(2), QStringLiteral("1 of  1"));
    QCOMPARE(Find<QProgressBar>(window_, "cxProgressBar1")->maximum(), size / 256 + 1);
    QVERIFY(Find<QProgressBar>(window_, "cxProgressBar1")->isVisible());
    QVERIFY(Find<QTimer>(window_, "timOut")->isActive());
    QCOMPARE(Find<QTimer>(window_, "timOut")->interval(), 10000);
    VerifyJobControls(false);

    QVERIFY(QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done! [Succeed 1 / Failed 0]"));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconInformation});
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), log);
    if (!log.isEmpty()) QVERIFY(!LineIsRed(Find<QTextEdit>(window_, "redt_log"), 0));
    QCOMPARE(window_->DownloadFile().Job().State().Statistics_S, 1);
    QCOMPARE(window_->DownloadFile().Job().State().Statistics_F, 0);
    VerifyJobControls(true);
    VerifyIdleStatusBar();
    QCOMPARE(LinkPort, PortHandle{0});
    QCOMPARE(window_->DownloadFile().Job().TransferRate(), rate);
    const vdisplay::DisplayState state = (*display_)->State();
    QVERIFY(state.flash.count(AddressOfRow(row)) == 1);
    QVERIFY(state.flash.at(AddressOfRow(row)) == content);
  }

  // The link rate beside Fast transfer: 115200 and disabled while the box is clear (a download
  // then runs at 115200), the four rates to choose from while it is checked, and the rate chosen
  // comes back when the box is checked again.
  void linkRateListFollowsFastTransfer() {
    OpenWindowOnThePage();
    auto* fast = Find<QCheckBox>(window_, "chk_FastTransfer");
    auto* list = Find<QComboBox>(window_, "cbb_LinkRate");
    QStringList rates;
    for (int i = 0; i < list->count(); ++i) rates << list->itemText(i);
    QCOMPARE(rates, (QStringList{"115200", "230400", "460800", "921600"}));
    QVERIFY(!fast->isChecked());
    QCOMPARE(list->currentText(), QStringLiteral("115200"));
    QVERIFY(!list->isEnabled());
    fast->setChecked(true);
    QVERIFY(list->isEnabled());
    ChooseText(list, QStringLiteral("921600"));
    fast->setChecked(false);
    QCOMPARE(list->currentText(), QStringLiteral("115200"));
    QVERIFY(!list->isEnabled());
    // A job's end enables the page's controls again, the list only with the box checked.
    window_->actBtnDisableExecute();
    window_->actBtnEnableExecute();
    QVERIFY(!list->isEnabled());
    fast->setChecked(true);
    QCOMPARE(list->currentText(), QStringLiteral("921600"));
    QVERIFY(list->isEnabled());
  }

  void rowTheDisplayDoesNotAcceptIsLoggedInRed_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("font row CP437_40x40") << kRowCP437_40x40;
    QTest::newRow("picture row Pic_Guest") << kRowPicGuest;
  }
  // There is nothing to wait for in this test: the log, the summary and the enabled controls all
  // have to be there when the click returns.
  void rowTheDisplayDoesNotAcceptIsLoggedInRed() {
    QFETCH(int, row);
    StartDisplayAndWindow();
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    PickFile(row, WrittenFile(300, row));
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));

    // The queue holds nothing the display takes: the job ends within the click.
    QVERIFY(!window_->DownloadFile().Job().Active());
    const QString name = Find<QComboBox>(window_, "cbbCharset")->currentText();
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(),
             name + QStringLiteral(" [Failed]:not suport"));
    QVERIFY(LineIsRed(Find<QTextEdit>(window_, "redt_log"), 0));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    // A refused row counts neither as succeeded nor as failed. Both numbers stay 0 and the red log
    // line is the only trace of it.
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done! [Succeed 0 / Failed 0]"));
    VerifyJobControls(true);
    VerifyIdleStatusBar();
    QCOMPARE(LinkPort, PortHandle{0});
    QVERIFY((*display_)->State().flash.empty());
  }

  // A file larger than its row's space is refused when Download is clicked, before the port is
  // opened: one box names the file, its size, the row and its space; nothing reaches the display.
  void aFileLargerThanItsRowsSpaceIsRefused() {
    StartDisplayAndWindow();
    const size_t size = FlashRowSpace(kRowCP850 + 1) + 1;
    const std::string file = WrittenFile(size, 5);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
    PickFile(kRowCP850, file);
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(!window_->DownloadFile().Job().Active());
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, ToQ(FileTooLargeForRow(kRowCP850 + 1, file, size)));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
    VerifyJobControls(true);
    QCOMPARE(LinkPort, PortHandle{0});
    QVERIFY((*display_)->State().log.empty());
  }

  // A Font Download's log: its not accepted row in red, the rows around it in the normal colour.
  // The job is not awaited to its end (some 76 fonts); the window goes with it.
  void fontDownloadLogsEachLineInItsOwnColour() {
    StartDisplayAndWindow();
    Find<QCheckBox>(window_, "chk_FastTransfer")
        ->setChecked(true);  // two fonts at line speed: some 20 s
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownAll"));
    QVERIFY(window_->DownloadFile().Job().Active());
    QTextDocument* log = Find<QTextEdit>(window_, "redt_log")->document();
    // An empty document already has one block, and log lines are added without a trailing line
    // break, so three blocks mean that the third line has begun. The bound is doubled to 60
    // seconds because two whole fonts are transferred first.
    QVERIFY(QTest::qWaitFor([log] { return log->blockCount() >= 3; }, 2 * kJobEndMs));
    QCOMPARE(log->findBlockByNumber(0).text(), QStringLiteral("CP437 [Succeed]"));
    QCOMPARE(log->findBlockByNumber(1).text(), QStringLiteral("CP437_40x40 [Failed]:not suport"));
    QCOMPARE(log->findBlockByNumber(2).text(), QStringLiteral("CP737 [Succeed]"));
    // The two helpers make each check strict: a normal line may not have a single red character,
    // and the refused line may not have one that is not red. The texts compared above prove that
    // the lines exist.
    QVERIFY(!LineHasRed(Find<QTextEdit>(window_, "redt_log"), 0));
    QVERIFY(LineIsRed(Find<QTextEdit>(window_, "redt_log"), 1));
    QVERIFY(!LineHasRed(Find<QTextEdit>(window_, "redt_log"), 2));
  }

  // Exit while a download runs asks first, in the interface language, with No as the default
  // (Return answers No). No: the job goes on to its end. Yes: the job stops through its failure
  // exit (the display back at the operator's rate, the port closed) without another box, the stop
  // in the log, and the window closes. Left open: the question closes itself when the job ends,
  // before the job's summary shows, and the Exit goes on with no job running.
  void exitDuringADownloadAsksFirst_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("stopped");
    const QString question = QStringLiteral("A download is running. Stop it and exit?");
    const QString stopped =
        QStringLiteral("The download was stopped because the program is closing.");
    QTest::newRow("Return answers No") << kEnglish << int{kPressReturn} << question << "";
    QTest::newRow("Yes") << kEnglish << int{kClickYes} << question << stopped;
    QTest::newRow("Yes, Chinese") << kChinese << int{kClickYes} << "正在下载。要停止下载并退出吗？"
                                  << "程序正在退出，下载已停止。";
    QTest::newRow("left open") << kEnglish << int{kLeaveOpen} << question << "";
  }
  void exitDuringADownloadAsksFirst() {
    QFETCH(int, language);
    QFETCH(int, action);
    QFETCH(QString, question);
    QFETCH(QString, stopped);
    vdisplay::VirtualDisplayOptions options;
    options.flash_write_ms = 300;  // four blocks: the job runs for more than a second
    StartDisplayAndWindow(options, language);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
    PickFile(kRowCP850, WrittenFile(1000, 9));
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(window_->DownloadFile().Job().Active());
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.baud_rate == 115200; }, 3s));

    // The question is a real box: it is looked for while Exit waits on it.
    QString asked;
    bool no_is_default = false;
    QPointer<QMessageBox> question_box;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->objectName() != QLatin1String(kExitQuestionName)) return;
      look.stop();
      question_box = box;
      asked = box->text();
      no_is_default = box->defaultButton() == box->button(QMessageBox::No);
      if (action == kPressReturn) QTest::keyClick(box, Qt::Key_Return);
      if (action == kClickYes) box->button(QMessageBox::Yes)->click();
    });
    look.start();
    // A question that never closes would hold the test: No after the bound.
    QTimer::singleShot(2 * kJobEndMs, window_.get(), [&question_box] {
      if (question_box) question_box->button(QMessageBox::No)->click();
    });
    bool question_shown_with_summary = true;
    presenter_.on_show = [&question_box, &question_shown_with_summary](const ShownBox&) {
      question_shown_with_summary = question_box && question_box->isVisible();
    };
    Click(Find<QPushButton>(window_, "btn_Exit"));
    presenter_.on_show = nullptr;
    QCOMPARE(asked, question);
    QVERIFY(no_is_default);
    QTextEdit* log = Find<QTextEdit>(window_, "redt_log");
    if (action == kPressReturn) {
      QVERIFY(window_->isVisible());
      QVERIFY(window_->DownloadFile().Job().Active());
      QVERIFY(
          QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
      QCOMPARE(presenter_.boxes.size(), size_t{1});
      QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done! [Succeed 1 / Failed 0]"));
      QCOMPARE((*display_)->State().flash.count(AddressOfRow(kRowCP850)), size_t{1});
    } else if (action == kClickYes) {
      QVERIFY(!window_->isVisible());
      QVERIFY(!window_->DownloadFile().Job().Active());
      QVERIFY(presenter_.boxes.empty());  // no box after the operator's own Yes
      // The stop's line, then what the file's row now holds.
      const int last = log->document()->blockCount() - 1;
      QCOMPARE(log->document()->findBlockByNumber(last - 1).text(), stopped);
      QVERIFY(LineIsRed(log, last - 1));
      QVERIFY(log->document()->findBlockByNumber(last).text().startsWith(
          QStringLiteral("CP850: the transfer ended ")));
      QVERIFY(LineIsRed(log, last));
      QVERIFY((*display_)->State().flash.empty());
    } else {
      QVERIFY(!window_->isVisible());
      QVERIFY(!window_->DownloadFile().Job().Active());
      QCOMPARE(presenter_.boxes.size(), size_t{1});
      QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done! [Succeed 1 / Failed 0]"));
      QVERIFY(!question_shown_with_summary);
      QVERIFY(question_box.isNull() || !question_box->isVisible());
      QCOMPARE((*display_)->State().flash.count(AddressOfRow(kRowCP850)), size_t{1});
    }
    QCOMPARE(LinkPort, PortHandle{0});
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.baud_rate == 9600; }, 3s));
  }

  void formatAsksFirst_data() {
    QTest::addColumn<int>("firstAnswer");
    QTest::addColumn<int>("formats");
    // A second Format answered Yes follows each case, so "nothing sent" is seen in order rather
    // than by waiting.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("erased");  // what the question says is erased
    QTest::newRow("No sends nothing")
        << int{kAnswerNo} << 1 << kEnglish
        << "Everything in the display's flash memory is erased: its fonts, pictures and other "
           "files.";
    QTest::newRow("Yes formats, Chinese")
        << int{kAnswerYes} << 2 << kChinese
        << QStringLiteral("客显闪存中的全部内容将被擦除：字体、图片及其他文件。");
  }
  // The question names what is lost and has No as its default answer.
  void formatAsksFirst() {
    QFETCH(int, firstAnswer);
    QFETCH(int, formats);
    QFETCH(int, language);
    QFETCH(QString, erased);
    StartDisplayAndWindow({}, language);
    presenter_.answers = {firstAnswer, kAnswerYes};
    Click(Find<QPushButton>(window_, "btn_Format"));
    Click(Find<QPushButton>(window_, "btn_Format"));

    QCOMPARE(presenter_.boxes.size(), size_t{2});  // the questions only: nothing is shown after
    for (const ShownBox& box : presenter_.boxes) {
      QCOMPARE(box.text,
               QStringLiteral("Are you sure you want to format the storage?\n\n") + erased);
      QCOMPARE(box.caption, QStringLiteral("Ask"));
      QCOMPARE(box.flags, unsigned{kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo});
    }
    QVERIFY((*display_)->WaitFor(
        [formats](const vdisplay::DisplayState& s) { return s.formats == formats; }, 3s));
    const QByteArray expected = QByteArray::fromHex("02070500").repeated(formats);
    const ByteString received = vdisplay::ReceivedBytes((*display_)->State());
    QCOMPARE(QByteArray(received.data(), static_cast<qsizetype>(received.size())), expected);
    QCOMPARE(LinkPort, PortHandle{0});
  }

  // Stop ends the running download through its failure exit and the program goes on: the display
  // back at the operator's rate, the port closed, the stop in the log (in red, in the interface
  // language), no box, the controls enabled again and the next operation possible.
  void stopEndsTheDownloadAndTheProgramGoesOn() {
    vdisplay::VirtualDisplayOptions options;
    options.flash_write_ms = 150;  // four blocks: the job runs on while Stop is clicked
    StartDisplayAndWindow(options);
    QPushButton* stop = Find<QPushButton>(window_, "btn_StopDownload");
    QVERIFY(!stop->isEnabled());
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
    PickFile(kRowCP850, WrittenFile(1000, 9));
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(window_->DownloadFile().Job().Active());
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.baud_rate == 115200; }, 3s));
    QVERIFY(stop->isEnabled());

    Click(stop);
    QVERIFY(!window_->DownloadFile().Job().Active());
    QVERIFY(window_->isVisible());
    QVERIFY(presenter_.boxes.empty());
    // The stop's line, then what the file's row now holds (also in the status bar).
    QTextEdit* log = Find<QTextEdit>(window_, "redt_log");
    const int last = log->document()->blockCount() - 1;
    QCOMPARE(log->document()->findBlockByNumber(last - 1).text(),
             QStringLiteral("The download was stopped (Stop)."));
    QVERIFY(LineIsRed(log, last - 1));
    const QString holds = log->document()->findBlockByNumber(last).text();
    QVERIFY2(holds.startsWith(QStringLiteral("CP850: the transfer ended ")), qPrintable(holds));
    QVERIFY(LineIsRed(log, last));
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), holds);
    QCOMPARE(LinkPort, PortHandle{0});
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.baud_rate == 9600; }, 3s));
    VerifyJobControls(true);
    VerifyIdleStatusBar();
    QVERIFY((*display_)->State().flash.empty());

    // The display is there for the next download.
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done! [Succeed 1 / Failed 0]"));
    QVERIFY(Find<QStatusBar>(window_, "StatusBar1")->currentMessage().isEmpty());
  }

  // A log read to its end follows each new line; one the operator has scrolled back in stays.
  void logFollowsItsEndUnlessScrolledBack() {
    OpenWindowOnThePage();
    QTextEdit* log = Find<QTextEdit>(window_, "redt_log");
    for (int i = 0; i < 60; ++i) window_->ShowLogOnRichEdit(u"line", false);
    QScrollBar* bar = log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    window_->ShowLogOnRichEdit(u"while reading", true);
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum());
    window_->ShowLogOnRichEdit(u"at the end", false);
    QCOMPARE(bar->value(), bar->maximum());
  }

  // Writing the firmware asks first, naming the file, with No as the default: No sends nothing.
  void firmwareDownloadAsksFirst() {
    StartDisplayAndWindow();
    const std::string file = WrittenFile(1000, 3);
    PickFile(kRowFirmware, file);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowFirmware);
    presenter_.answers = {kAnswerNo};
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    const ShownBox& question = presenter_.boxes[0];
    QVERIFY2(question.text.startsWith(QStringLiteral("Write %1 into the display as its firmware?")
                                          .arg(QFileInfo(QString::fromStdString(file)).fileName())),
             qPrintable(question.text));
    QVERIFY(question.text.contains(QStringLiteral("present firmware is overwritten")));
    QCOMPARE(question.flags, unsigned{kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo});
    QVERIFY(!window_->DownloadFile().Job().Active());
    QTest::qWait(300);
    QVERIFY(vdisplay::ReceivedBytes((*display_)->State()).empty());

    // A font row is written without a question.
    PickFile(kRowCP850, WrittenFile(300, 1));
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(window_->DownloadFile().Job().Active());
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QVERIFY(QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
  }

  void silentDisplayEndsByTheWatchdog_data() {
    QTest::addColumn<bool>("fontDownload");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("holds");  // what the file's row now holds, after the box
    QTest::newRow("single download")
        << false << "Download CP850"
        << "1 of  1"
        << "Time Out!"
        << "CP850: the transfer ended after block 1 of 3; its flash row now holds a partial file: "
           "download it again";
    // The built-in CP437 goes first; the display asks for its first block, then falls silent.
    QTest::newRow("Font Download")
        << true << "Download CP437"
        << "1 of  76"
        << "Download: \r\n\r\nTime Out!"
        << "CP437: the transfer ended after block 1 of 400; its flash row now holds a partial "
           "file: download it again";
  }
  void silentDisplayEndsByTheWatchdog() {
    QFETCH(bool, fontDownload);
    QFETCH(QString, status);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, holds);
    vdisplay::VirtualDisplayOptions options;
    options.faults.stop_after_first_request = true;
    StartDisplayAndWindow(options);
    window_->DownloadFile().UseWatchdogIntervalForTests(1500);
    if (fontDownload) {
      Click(Find<QPushButton>(window_, "btn_CharacterSetDownAll"));
    } else {
      Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(kRowCP850);
      PickFile(kRowCP850, WrittenFile(600, 3));
      Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    }
    QVERIFY(window_->DownloadFile().Job().Active());
    QCOMPARE(window_->DownloadFile().Job().State().CharSetAll, fontDownload);
    QCOMPARE(window_->JobStatus().PanelText(1), status);
    QCOMPARE(window_->JobStatus().PanelText(2), count);
    QCOMPARE(Find<QTimer>(window_, "timOut")->interval(), 1500);
    VerifyJobControls(false);

    QVERIFY(QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, message);
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
    QVERIFY(!Find<QTimer>(window_, "timOut")->isActive());
    VerifyJobControls(true);
    VerifyIdleStatusBar();
    QCOMPARE(LinkPort, PortHandle{0});
    // The log keeps the line in red, and the status bar shows it until the next job.
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), holds);
    QVERIFY(LineIsRed(Find<QTextEdit>(window_, "redt_log"), 0));
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), holds);
    QCOMPARE(window_->DownloadFile().Job().State().Statistics_S +
                 window_->DownloadFile().Job().State().Statistics_F,
             0);
    QVERIFY((*display_)->State().flash.empty());
  }

  // --- Methods without a display ---

  void secondsTickerCountsInPanelThree() {
    OpenWindowOnThePage();
    window_->DownloadFile().tmr1Timer();
    window_->DownloadFile().tmr1Timer();
    window_->DownloadFile().tmr1Timer();
    QCOMPARE(window_->JobStatus().PanelText(3), QStringLiteral("3s"));
    QCOMPARE(window_->DownloadFile().Job().State().Fwait, 3);
  }

  // The queue is a row of flags closed by one at kQueueEndPosition that is always set. The total
  // must leave this end mark out, so a cleared list counts 0 although one flag is true.
  void downListIsClearedToItsEndMark() {
    OpenWindowOnThePage();
    window_->DownloadFile().SetDownListNull();
    QCOMPARE(window_->DownloadFile().GetDownListTrueTotal(), 0);
    const auto& list = window_->DownloadFile().Job().State().DownList;
    QVERIFY(list[kQueueEndPosition]);
    for (int p = 0; p < kQueueEndPosition; ++p) QVERIFY(!list[p]);
  }

  void receivedBytesWaitInTheWindowsBuffer_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("the start of a frame") << QByteArray("ACT=0,L=") << QByteArray("ACT=0,L=");
    // Twenty bytes come in and the last fifteen stay, so "01234" is lost. The shorter case above
    // is kept whole, since the rest of its frame may still arrive.
    QTest::newRow("noise is dropped down to fifteen bytes")
        << QByteArray("0123456789abcdefghij") << QByteArray("56789abcdefghij");
  }
  void receivedBytesWaitInTheWindowsBuffer() {
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, kept);
    OpenWindowOnThePage();
    // No job is running and no port is open; the bytes are handed in directly, and a new window's
    // buffer starts out empty.
    QVERIFY(window_->DownloadFile().TransmitSwap(received.toStdString()));
    QCOMPARE(QByteArray::fromStdString(window_->DownloadFile().Job().State().sReadBuff), kept);
  }

  // Disabling comes first: on a new window the controls could be enabled already, and a check of
  // the enabling action alone would prove nothing.
  void jobActionsSwitchTheControls() {
    OpenWindowOnThePage();
    window_->actBtnDisableExecute();
    VerifyJobControls(false);
    window_->actBtnEnableExecute();
    VerifyJobControls(true);
  }

 private:
  void OpenWindowOnThePage(int language = kEnglish) {
    window_ = MakeWindow(dialogs_, language);
    RevealServicePage(*window_);
    presenter_.boxes.clear();
  }

  void StartDisplayAndWindow(vdisplay::VirtualDisplayOptions options = {},
                             int language = kEnglish) {
    // The display comes first because its port has to exist before the window can select it by
    // name.
    display_ = std::make_unique<TestDisplay>(options);
    QVERIFY2(display_->started(), display_->error().c_str());
    OpenWindowOnThePage(language);
    QVERIFY(window_->SelectPort(QString::fromStdString((*display_)->Name())));
    // The operator's rate at the start; the job raises it for the transfer, and
    // exitDuringADownloadAsksFirst expects the display to return to it.
    QCOMPARE(CurrentBaudRate, 9600);
  }

  // Picks the file through Select File on the row (the dialog answers with the path).
  void PickFile(int row, const std::string& path) {
    // The selection is remembered, -1 included, and restored at the end, so a file can be picked
    // on one row without changing the row the test is working on.
    const int selected = Find<QComboBox>(window_, "cbbCharset")->currentIndex();
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    // Queued before the click, because the dialog is answered while the click is being handled.
    dialogs_.paths.push_back(path);
    Click(Find<QPushButton>(window_, "btn_CharacterSetSelectFile"));
    QCOMPARE(Find<QLabel>(window_, "pnlCharsetFilename")->text().toStdString(), path);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(selected);
  }

  // Without content the file gets FileContent(size, seed); an empty content means the same, so it
  // cannot ask for an empty file. The name is made from size and seed, so a second call with the
  // same pair overwrites the first file.
  std::string WrittenFile(size_t size, int seed, const ByteString& content = {}) {
    const std::string path =
        files_.filePath(QStringLiteral("file_%1_%2.bin").arg(size).arg(seed)).toStdString();
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before its path is handed to the window.
    std::ofstream(path, std::ios::binary) << (content.empty() ? FileContent(size, seed) : content);
    return path;
  }

  // A red picture three times as wide as high.
  QString PictureFile() {
    const QString path = files_.filePath(QStringLiteral("P1.jpg"));
    // 600 by 200 gives the 3:1 shape that previewShowsTheSelection measures.
    QImage picture(600, 200, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    if (!picture.save(path, "JPG")) qWarning("cannot write %s", qPrintable(path));
    return path;
  }

  // The controls of actBtnDisable / actBtnEnable: the tabs, the pages' controls, the port bar and
  // the bottom row. Exit always stays enabled; the log stays enabled to be scrolled, and Stop is
  // enabled exactly during a job.
  void VerifyJobControls(bool enabled) {
    QList<QWidget*> controls{Find<QTabWidget>(window_, "PageControl1")->tabBar(),
                             Find<QWidget>(window_, "tsBasicSet"),
                             Find<QWidget>(window_, "tsCodepageSet"),
                             Find<QWidget>(window_, "tsDisplayTest"),
                             Find<QComboBox>(window_, "cbbCharset"),
                             Find<QPushButton>(window_, "btn_CharacterSetDownAll"),
                             Find<QPushButton>(window_, "btn_Format"),
                             Find<QCheckBox>(window_, "chk_FastTransfer"),
                             Find<QGroupBox>(window_, "grp_Settings"),
                             Find<QPushButton>(window_, "btn_Default"),
                             Find<QPushButton>(window_, "btn_loadsettings"),
                             Find<QPushButton>(window_, "btn_savesettings"),
                             Find<QPushButton>(window_, "btn_GetSetting"),
                             Find<QPushButton>(window_, "btn_AllDownload"),
                             Find<QPushButton>(window_, "btn_ResetDisplay"),
                             Find<QPushButton>(window_, "btn_RestartDisplay")};
    for (QWidget* control : controls) {
      QVERIFY2(control->isEnabled() == enabled, qPrintable(control->objectName()));
    }
    const bool fast = Find<QCheckBox>(window_, "chk_FastTransfer")->isChecked();
    QCOMPARE(Find<QComboBox>(window_, "cbb_LinkRate")->isEnabled(), enabled && fast);
    QVERIFY(Find<QPushButton>(window_, "btn_Exit")->isEnabled());
    QVERIFY(Find<QTextEdit>(window_, "redt_log")->isEnabled());
    QCOMPARE(Find<QPushButton>(window_, "btn_StopDownload")->isEnabled(), !enabled);
  }

  void VerifyIdleStatusBar() {
    for (int panel = 1; panel <= 3; ++panel)
      QVERIFY(window_->JobStatus().PanelText(panel).isEmpty());
    QVERIFY(Find<QProgressBar>(window_, "cxProgressBar1")->isHidden());
    QVERIFY(!Find<QTimer>(window_, "tmr1")->isActive());
  }

  // Members are destroyed in reverse order, so the window goes first, then the display, and the
  // dialogs the window was built with outlive it. Keep window_ last.
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  QTemporaryDir files_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

// The .moc include below has to stay after the class: Q_OBJECT is used in a .cpp file, and the
// generated code needs the full class definition.
VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::DownloadPageTest)
#include "DownloadPage_test.moc"
