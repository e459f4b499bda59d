// The port bar's list following the machine: a virtual display started after the window appears
// without a restart, the selection stays put, a selected one that ends is marked missing (and the
// next operation gives the usual open error), the drop-down looks again as it opens, and a port
// this user may not open carries the dialout hint.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "serial/PortDirectory.h"
#include "serial/PortHandles.h"
#include "serial/PortWatcher.h"
#include "window/PortListWatcher.h"
#include "window/WrappingNote.h"

namespace vistrel::testing {

namespace fs = std::filesystem;
constexpr int kNoticedWithinMs = 5000;  // the watcher looks at least once a second

class PortListWatcherTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    UseOnlyVirtualPorts(sysfs_);
    fs::create_directories(fs::path(sysfs_.path().toStdString()) / "class/tty");
  }
  void init() {
    first_ = std::make_unique<TestDisplay>();
    QVERIFY2(first_->started(), first_->error().c_str());
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(Name(*first_)));
    presenter_.boxes.clear();
  }
  void cleanup() {
    SetPortAccessCheckForTests(nullptr);
    window_.reset();
    CloseCommandPort();
    second_.reset();
    first_.reset();
  }

  void aDisplayStartedLaterIsListedAndTheSelectionStays() {
    second_ = std::make_unique<TestDisplay>();
    QVERIFY2(second_->started(), second_->error().c_str());
    QComboBox* ports = Find<QComboBox>(window_, "cbb_SerialPort");
    QTRY_VERIFY_WITH_TIMEOUT(ports->findText(Name(*second_)) >= 0, kNoticedWithinMs);
    QCOMPARE(ports->currentText(), Name(*first_));
    QCOMPARE(ToQ(CurrentPortName), Name(*first_));
    // Its description in the drop-down, and in the note once it is chosen.
    const int row = ports->findText(Name(*second_));
    QCOMPARE(ports->itemData(row, Qt::ToolTipRole).toString(), QStringLiteral("virtual display"));
    QVERIFY(window_->SelectPort(Name(*second_)));
    QCOMPARE(Note()->text(), QStringLiteral("virtual display"));
  }

  void aSelectedDisplayThatEndsIsMarkedMissingNotReplaced() {
    second_ = std::make_unique<TestDisplay>();
    QVERIFY2(second_->started(), second_->error().c_str());
    const QString gone = Name(*second_);
    QTRY_VERIFY_WITH_TIMEOUT(Find<QComboBox>(window_, "cbb_SerialPort")->findText(gone) >= 0,
                             kNoticedWithinMs);
    QVERIFY(window_->SelectPort(gone));
    second_.reset();
    QTRY_COMPARE_WITH_TIMEOUT(Note()->text(),
                              QStringLiteral("missing: the port is gone (unplugged or closed)"),
                              kNoticedWithinMs);
    QCOMPARE(Find<QComboBox>(window_, "cbb_SerialPort")->currentText(), gone);
    QCOMPARE(ToQ(CurrentPortName), gone);
    Click(Find<QPushButton>(window_, "btn_TextSend"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QVERIFY2(presenter_.boxes[0].text.contains(QStringLiteral("Error opening serial port")),
             qPrintable(presenter_.boxes[0].text));
    // Once another port is chosen, the missing one leaves the list at the next look.
    QVERIFY(window_->SelectPort(Name(*first_)));
    window_->PortList().Refresh();
    QCOMPARE(Find<QComboBox>(window_, "cbb_SerialPort")->findText(gone), -1);
  }

  void openingTheDropDownLooksAgain() {
    // A USB adapter the kernel lists; the click that opens the list finds it at once.
    const fs::path root(sysfs_.path().toStdString());
    const fs::path usb = root / "devices/usb1/1-2";
    fs::create_directories(usb / "1-2:1.0/ttyUSB7");
    std::ofstream(usb / "idVendor") << "0403\n";
    std::ofstream(usb / "manufacturer") << "FTDI\n";
    std::ofstream(usb / "product") << "FT232R USB UART\n";
    std::ofstream(usb / "serial") << "A50285BI\n";
    fs::create_directories(root / "class/tty/ttyUSB7");
    fs::create_directory_symlink(usb / "1-2:1.0/ttyUSB7", root / "class/tty/ttyUSB7/device");
    QComboBox* ports = Find<QComboBox>(window_, "cbb_SerialPort");
    QTest::mouseClick(ports, Qt::LeftButton);
    const int row = ports->findText(QStringLiteral("ttyUSB7"));
    ports->hidePopup();
    fs::remove_all(root / "class/tty/ttyUSB7");
    fs::remove_all(root / "devices");
    QVERIFY(row >= 0);
    QCOMPARE(ports->itemData(row, Qt::ToolTipRole).toString(),
             QStringLiteral("FTDI FT232R USB UART (A50285BI)"));
    QCOMPARE(ports->currentText(), Name(*first_));
  }

  void aPortThisUserMayNotOpenCarriesTheDialoutHint() {
    const std::string device = AdvertisedPortPath(Name(*first_).toStdString());
    QVERIFY(!device.empty());
    SetPortAccessCheckForTests([device](const std::string& path) { return path != device; });
    QTRY_VERIFY_WITH_TIMEOUT(Note()->text().contains(QStringLiteral("dialout")), kNoticedWithinMs);
    QVERIFY(Note()->toolTip().contains(Name(*first_)));
    QVERIFY(Note()->toolTip().contains(QStringLiteral("sudo usermod -aG dialout $USER")));
    // All of it shows in the port bar at the window's designed size, the command whole.
    const WrappingNote::Layout shown = Note()->LaidOut();
    QVERIFY2(shown.whole, qPrintable(shown.lines.join(QLatin1Char('|'))));
    QVERIFY2(shown.lines.join(QLatin1Char(' ')).contains(QStringLiteral("sudo usermod -aG")),
             qPrintable(shown.lines.join(QLatin1Char('|'))));
  }

 private:
  static QString Name(TestDisplay& display) { return QString::fromStdString(display->Name()); }
  WrappingNote* Note() { return window_->PortList().Note(); }

  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  std::unique_ptr<TestDisplay> first_;
  std::unique_ptr<TestDisplay> second_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::PortListWatcherTest)
#include "PortListWatcher_test.moc"
