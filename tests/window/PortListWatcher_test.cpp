// The port bar's list following the machine: a virtual display started after the window appears
// without a restart, the selection stays put, a selected one that ends is marked missing (and the
// next operation gives the usual open error), the drop-down looks again as it opens, a port
// this user may not open carries the dialout hint, and the open error of a port another program
// holds names the holder on a line of its own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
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

// Another program holding a port: a child that opens the device and takes its lock, as every
// opener of this program does, and waits until it is killed.
class PortHolderChild {
 public:
  explicit PortHolderChild(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) (void)!write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    pollfd locked{ready[0], POLLIN, 0};
    char byte = 0;
    holding_ = pid_ > 0 && poll(&locked, 1, kNoticedWithinMs) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~PortHolderChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  PortHolderChild(const PortHolderChild&) = delete;
  PortHolderChild& operator=(const PortHolderChild&) = delete;

  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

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

  void aPortAnotherProgramHoldsNamesTheHolderBelowTheOpenError_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("open_error");
    QTest::addColumn<QString>("hint");    // %1: the holder
    QTest::addColumn<bool>("says_more");  // the box goes on below the hint
    const QString english_error = QStringLiteral(" Error opening serial port!");
    const QString english_hint = QStringLiteral("hint: the serial port is in use by process %1");
    QTest::newRow("English") << kEnglish << QStringLiteral("btn_TextSend") << english_error
                             << english_hint << false;
    QTest::newRow("Chinese") << kChinese << QStringLiteral("btn_TextSend")
                             << QStringLiteral(" 打开串口出错，此串口不存在或被占用!")
                             << QStringLiteral("提示：此串口正被 进程 %1 占用") << false;
    // A Setting's failed handshake lists its reasons after the open error: the hint stays next to
    // the error it explains.
    QTest::newRow("before a handshake's reasons")
        << kEnglish << QStringLiteral("btn_brightness_set") << english_error << english_hint
        << true;
  }
  void aPortAnotherProgramHoldsNamesTheHolderBelowTheOpenError() {
    QFETCH(int, language);
    QFETCH(QString, button);
    QFETCH(QString, open_error);
    QFETCH(QString, hint);
    QFETCH(bool, says_more);
    window_.reset();
    window_ = MakeWindow(dialogs_, language);
    QVERIFY(window_->SelectPort(Name(*first_)));
    const PortHolderChild holder((*first_)->PortPath());
    QVERIFY(holder.holding());
    // The child is a copy of this program, under its name.
    std::ifstream comm("/proc/" + std::to_string(holder.pid()) + "/comm");
    std::string name;
    std::getline(comm, name);
    QVERIFY(!name.empty());
    Click(Find<QPushButton>(window_, button.toLatin1().constData()));
    QVERIFY(!presenter_.boxes.empty());
    const QStringList lines =
        presenter_.boxes[0].text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    QVERIFY2(lines.size() >= 2, qPrintable(presenter_.boxes[0].text));
    QCOMPARE(lines[0], open_error);
    QCOMPARE(lines[1], hint.arg(QString::number(holder.pid()) + QStringLiteral(" (") +
                                QString::fromStdString(name) + QLatin1Char(')')));
    QCOMPARE(lines.size() > 2, says_more);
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
