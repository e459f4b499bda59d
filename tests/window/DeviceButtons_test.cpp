// The buttons that talk to the display, end to end against a virtual display on a pty: the bytes
// it received and the message shown, with the handshake passing, failing (wrong key) or without
// a port; the selection rules of the code page groups, Center, the range tests and the service
// code.

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <functional>
#include <optional>
#include <string>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "display/OneShotCommands.h"
#include "protocol/FramedSettings.h"
#include "serial/PortHandles.h"
#include "support/LineTrace.h"
#include "support/VistrelConfig.h"
#include "support/clock.h"
#include "window/BusyState.h"
#include "window/RadioGroup.h"

namespace vistrel::testing {
namespace {

using namespace std::chrono_literals;

// Reads the code from Config() on every call, so the result follows the last ReloadConfig(). The
// size is passed along with the pointer because a string_view need not end in a zero byte.
QString ServiceCode() {
  const std::string_view code = Config().service_code.view();
  return QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
}

// A group without a selection has index -1, which items().at() must not be given; an empty string
// stands for that case, so a comparison with a page name simply fails.
QString Selected(RadioGroup* group) {
  return group->itemIndex() < 0 ? QString() : group->items().at(group->itemIndex());
}

// The explicit size keeps zero bytes inside the data. The welcome lines end in 00 and an empty
// text is the single byte 00, so a conversion that stopped at the first zero would lose what these
// tests compare.
QByteArray Bytes(const ByteString& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The handshake failure text after the handshake's own message, as the operator must see it.
const QString kFailureReasons = QStringLiteral(
    "\r\rCustomer monitor handshake failed. There may be the following reasons:\r"
    "1. The customer display model is not supported\r"
    "2. Wrong connection of serial port cable \r"
    "3. RX pin is not connected to the serial port \r"
    "4. Communication baud rate does not match \r"
    "\r"
    "Click OK to continue. ");

// The real clock, with a look into every pause the window's thread takes (the display's own
// threads sleep past the hook).
class GuiSleepHook final : public Clock {
 public:
  explicit GuiSleepHook(std::function<void(int64_t)> hook) : hook_(std::move(hook)) {}
  std::chrono::nanoseconds Now() override { return real_.Now(); }
  // The hook runs before the real pause and on the same thread, so it sees the window exactly as
  // it stays during the pause. The thread check matters because the hooks here read widgets, which
  // may only be touched from the application's own thread. SleepFor has no hook.
  void SleepMs(int64_t ms) override {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) hook_(ms);
    real_.SleepMs(ms);
  }
  void SleepFor(std::chrono::nanoseconds span) override { real_.SleepFor(span); }

 private:
  SystemClock real_;
  std::function<void(int64_t)> hook_;
};

}  // namespace

// Qt Test calls a function's _data slot first and then the function once per row, with init()
// before and cleanup() after each run. A test that needs the line calls StartDisplayAndWindow();
// one that only looks at controls calls MakeWindow() and leaves display_ empty. The presenter and
// the dialogs are shared by all runs, so what they recorded has to be reset between them.
class DeviceButtonsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test. The directory is a member because QTemporaryDir deletes it
  // when destroyed, and it has to last for all tests of the class.
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    UseOnlyVirtualPorts(sysfs_);
  }
  // presenter_ outlives the single test, so without this the box counts would include boxes of the
  // row before.
  void init() { presenter_.boxes.clear(); }
  // Runs after a failed check too. A failing QVERIFY or QCOMPARE returns from the test at once, so
  // taking down the window and the display at the end of a test body would be skipped in that
  // case.
  void cleanup() { EndWindowAndDisplay(window_, display_); }

  // "prepare" is a step name for Prepare(), empty for the window as it starts. "handshake" also
  // decides how strictly the bytes are compared, and an empty "message" means that no box may
  // appear.
  void settingButtonsSendTheirBytes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("handshake");
    QTest::addColumn<QString>("message");
    // Exactly 20 characters with the closing space, so it needs no padding. The second line has 33
    // characters and gets 27 spaces to reach its 60.
    const QByteArray line1 = QByteArray("*** LCM DISPLAY *** ");
    const QByteArray line2 = QByteArray("**HAVE A NICE DAY AND THANK YOU**").leftJustified(60, ' ');
    QTest::newRow("command mode AUTO sends its list index")
        << "btn_commandSet"
        << "" << QByteArray::fromHex("02433134") << true << "Done!";
    // The last byte, 34, is the ASCII digit 4. The display reports the same choice as baud_code 4
    // in baudRateSettingKeepsThePortBarRate.
    QTest::newRow("display baud rate 115200")
        << "btn_baudrateSet"
        << "baud115200" << QByteArray::fromHex("024234") << true << "Done!";
    // The last byte is the index in rg_brightness plus one: "bright100" selects item 3 and gives
    // 04, "bright20" below selects item 0 and gives 01.
    QTest::newRow("brightness 100%")
        << "btn_brightness_set"
        << "bright100" << QByteArray::fromHex("1F5804") << true << "Done!";
    QTest::newRow("brightness 20%")
        << "btn_brightness_set"
        << "bright20" << QByteArray::fromHex("1F5801") << true << "Done!";
    // Prepare() selects only the character set, item 2, which returns as the third byte. The code
    // page in the second group of three bytes comes from the page list following that choice, so
    // this row fails if the link between the two groups breaks.
    QTest::newRow("Germany with CP858")
        << "btn_DownloadCodePage"
        << "germany" << QByteArray::fromHex("020502020613") << true << "Done!";
    QTest::newRow("welcome message")
        << "btn_DownloadSetting"
        << ""
        << QByteArray::fromHex("02071606") + line1 + QByteArray(1, '\0') +
               QByteArray::fromHex("02071607") + line2 + QByteArray(1, '\0') +
               QByteArray::fromHex("0207160904")
        << true << "Done!";
    QTest::newRow("restart") << "btn_RestartDisplay"
                             << "" << QByteArray::fromHex("021DAA55") << false << "";
    QTest::newRow("clear") << "btn_ClearDisplay"
                           << "" << QByteArray::fromHex("0C") << false << "";
    QTest::newRow("text") << "btn_TextSend"
                          << "" << QByteArray("1234567890ABCDEFGHIJ") << false << "";
    // The column goes out before the row: Prepare() sets row 2 and column 3, and the bytes after
    // 1F 24 are 03 02.
    QTest::newRow("text at row 2 column 3")
        << "btn_TextSend"
        << "position" << QByteArray::fromHex("1F240302") + QByteArray("1234567890ABCDEFGHIJ")
        << false << "";
    QTest::newRow("empty text") << "btn_TextSend"
                                << "empty" << QByteArray(1, '\0') << false << "";
    // Prepare() fills the field with twenty times U+4E2D, which is D6 D0 in GBK. The hex text is
    // repeated before it is converted, so 40 bytes are expected for 20 characters.
    QTest::newRow("twenty Chinese characters in GBK")
        << "btn_TextSend"
        << "chinese" << QByteArray::fromHex(QByteArray("D6D0").repeated(20)) << false << "";
  }
  void settingButtonsSendTheirBytes() {
    QFETCH(QString, button);
    QFETCH(QString, prepare);
    QFETCH(QByteArray, expected);
    QFETCH(bool, handshake);
    QFETCH(QString, message);
    StartDisplayAndWindow();
    // An empty text goes out as the single byte 00, which the display knows no command for.
    if (expected == QByteArray(1, '\0')) display_->ExpectUndecodedBytes();
    // Must follow StartDisplayAndWindow(), which makes the window whose controls are set here, and
    // come before the click that reads them.
    Prepare(prepare);
    Click(window_->findChild<QPushButton*>(button));

    // The display receives on its own threads, so the bytes have to be waited for. Only the end of
    // the stream is compared, since handshake bytes may come before the command; on failure the
    // whole stream is printed in hex.
    QVERIFY2(WaitForTail(expected), Bytes(ReceivedBytes()).toHex().constData());
    // With a handshake the stream holds more than the command, so the display's count of
    // handshakes is checked instead. Without one the stream must be the command and nothing else,
    // which also shows that no handshake was sent.
    if (handshake) {
      QCOMPARE((*display_)->State().handshakes, 1);
    } else {
      QCOMPARE(Bytes(ReceivedBytes()), expected);
    }
    if (message.isEmpty()) {
      QVERIFY(presenter_.boxes.empty());
    } else {
      QCOMPARE(presenter_.boxes.size(), size_t{1});
      QCOMPARE(presenter_.boxes[0].text, message);
      QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconInformation});
    }
  }

  // Every form of the one-shot table that names a window button is sent by it: the button puts
  // the form's leading bytes on the line (the form chosen as the page chooses it: Position at
  // for a text at a position).
  void everyOneShotFormWithAButtonIsSentByIt_data() {
    QTest::addColumn<int>("form");
    for (const OneShotCommand& row : kOneShotCommands) {
      // newRow() takes a C string, so the names in the table must end in a zero byte. The id
      // travels as an int because that needs no metatype registration.
      if (!row.window_button.empty()) QTest::newRow(row.name.data()) << static_cast<int>(row.id);
    }
  }
  void everyOneShotFormWithAButtonIsSentByIt() {
    QFETCH(int, form);
    // The id serves as the index, so the rows of kOneShotCommands must stand in the order of their
    // ids. A row out of place would make the test press another row's button.
    const OneShotCommand& row = kOneShotCommands[static_cast<size_t>(form)];
    StartDisplayAndWindow();
    // Several forms can share a button, and the state of the page decides which one goes out.
    // Without this step the button would send the plain text and the leading bytes of the position
    // form would not appear.
    if (row.argument == OneShotArgument::kPositionText) Prepare("position");
    const QString name = QString::fromLatin1(row.window_button.data(),
                                             static_cast<qsizetype>(row.window_button.size()));
    auto* button = window_->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    Click(button);
    const std::string leading(row.leading);
    const bool sent = (*display_)->WaitFor(
        [&leading](const vdisplay::DisplayState& state) {
          // find() with an empty string succeeds even on an empty stream. The check for received
          // bytes therefore carries the proof for a form without leading bytes: something must
          // have arrived.
          const ByteString received = vdisplay::ReceivedBytes(state);
          return !received.empty() && received.find(leading) != std::string::npos;
        },
        3s);
    QVERIFY2(sent, Bytes(ReceivedBytes()).toHex().constData());
  }

  // Every setting of the settings table that names a window button is sent by it, from the page
  // the row names: the display logs the row's commands in their order, after the handshake when
  // the row asks for it and with no handshake at all when it does not.
  void everyFramedSettingWithAButtonIsSentByIt_data() {
    QTest::addColumn<int>("setting");
    for (const FramedSettingRow& row : kFramedSettings) {
      if (!row.window_button.empty()) QTest::newRow(row.name.data()) << static_cast<int>(row.id);
    }
  }
  void everyFramedSettingWithAButtonIsSentByIt() {
    QFETCH(int, setting);
    // As with the one-shot table, the id is the index, so kFramedSettings must be kept in the
    // order of its ids.
    const FramedSettingRow& row = kFramedSettings[static_cast<size_t>(setting)];
    StartDisplayAndWindow();
    // Has to come before the search for the page: until it is revealed, the service page is no
    // part of the window, and rows may name buttons that sit on it.
    RevealServicePage(*window_);
    presenter_.answers = {kAnswerYes};  // a setting that asks first (Format) is confirmed
    // The copy into a std::string supplies the closing zero that a string_view does not promise.
    // The button is then searched for inside this page only, so a row that names the wrong page
    // fails even if the window has such a button elsewhere.
    auto* page = Find<QWidget>(window_, std::string(row.window_page).c_str());
    const QString name = QString::fromLatin1(row.window_button.data(),
                                             static_cast<qsizetype>(row.window_button.size()));
    auto* button = page->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    Click(button);
    QStringList expected;
    if (row.handshake_first) expected << QStringLiteral("DeviceHandshake");
    for (const SettingCommand& command : row.commands) {
      expected << QString::fromLatin1(command.name.data(),
                                      static_cast<qsizetype>(command.name.size()));
    }
    QStringList logged;
    const bool sent = (*display_)->WaitFor(
        [&](const vdisplay::DisplayState& state) {
          // The predicate can run many times, once for each state it is shown, so the list is
          // rebuilt from the start; otherwise entries would pile up and the wait would end too
          // early.
          logged.clear();
          for (const auto& entry : state.log) logged << QString::fromStdString(entry.command);
          // Waiting only for the number lets a wrong command end the wait. The QCOMPARE below then
          // shows both lists, which tells more than a timeout, and it fails on a wrong order or on
          // an entry too many.
          return logged.size() >= expected.size();
        },
        5s);
    QVERIFY2(sent, Bytes(ReceivedBytes()).toHex().constData());
    QCOMPARE(logged, expected);
  }

  void baudRateSettingKeepsThePortBarRate() {
    StartDisplayAndWindow();
    ChooseText(Find<QComboBox>(window_, "cbb_down_BaudRate"), "115200");
    Click(Find<QPushButton>(window_, "btn_baudrateSet"));
    // The setting changes the rate stored in the display, not the rate the program talks at. If
    // the port bar followed the list, the next command would go out at 115200.
    QCOMPARE(CurrentBaudRate, 9600);
    // The display takes the digits as complete once the line has gone quiet.
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.baud_code.has_value(); }, 3s));
    QCOMPARE((*display_)->State().baud_code, std::optional<int>(4));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done!"));
  }

  // Shows that the click writes the padded text back into the fields: "Hi" grows from 2 to 20
  // characters and the untouched second line from 33 to 60, and the counter labels follow.
  void welcomeSettingLeavesThePaddedLines() {
    StartDisplayAndWindow();
    Find<QLineEdit>(window_, "edt_line1")->setText("Hi");
    Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    QCOMPARE(Find<QLabel>(window_, "lbl_mess1_count")->text(), QStringLiteral("20"));
    QCOMPARE(Find<QLabel>(window_, "lbl_mess2_count")->text(), QStringLiteral("60"));
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.welcome_scroll.has_value(); }, 3s));
    QCOMPARE(Bytes((*display_)->State().welcome_line1), QByteArray("Hi").leftJustified(20, ' '));
  }

  // No row prepares anything, so the expected bytes are those of the selections the window starts
  // with.
  void failedHandshakeIsShownAndTheSettingSentAllTheSame_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("command mode") << "btn_commandSet" << QByteArray::fromHex("02433134");
    QTest::newRow("baud rate") << "btn_baudrateSet" << QByteArray::fromHex("024230");
    QTest::newRow("brightness") << "btn_brightness_set" << QByteArray::fromHex("1F5802");
    QTest::newRow("code page") << "btn_DownloadCodePage" << QByteArray::fromHex("020500020600");
  }
  void failedHandshakeIsShownAndTheSettingSentAllTheSame() {
    QFETCH(QString, button);
    QFETCH(QByteArray, expected);
    vdisplay::VirtualDisplayOptions options;
    // The fault has to be in the options before the display is made, as StartDisplayAndWindow()
    // hands them to its constructor.
    options.faults.wrong_key = true;
    StartDisplayAndWindow(options);
    Click(window_->findChild<QPushButton*>(button));
    QVERIFY(WaitForTail(expected));
    // The order is part of the check: first the handshake's error, then the "Done!" of the
    // setting, which is sent in spite of it.
    QCOMPARE(presenter_.boxes.size(), size_t{2});
    const QString failure = presenter_.boxes[0].text;
    QVERIFY2(failure.endsWith(kFailureReasons), qPrintable(failure));
    QVERIFY(failure.size() > kFailureReasons.size());  // the handshake's own message comes first
    // The text breaks its lines with carriage returns alone. A line feed here would mean that the
    // handshake's own message came in with other line ends.
    QVERIFY(!failure.contains('\n'));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
    QCOMPARE(presenter_.boxes[1].text, QStringLiteral("Done!"));
  }

  // A display that a download left at 115200 baud: the Setting's handshake meets silence at the
  // operator's rate, brings the display back and passes; the log and the status bar say so.
  void aDisplayLeftAtTheTransferRateIsBroughtBack() {
    vdisplay::VirtualDisplayOptions options;
    options.faults.start_baud_rate = 115200;
    StartDisplayAndWindow(options);
    // Must stand between the start, which creates display_, and the click, which sends the bytes
    // that cannot be decoded.
    display_->ExpectUndecodedBytes();  // the first handshake reaches it at the wrong rate
    Click(Find<QPushButton>(window_, "btn_brightness_set"));
    QVERIFY(WaitForTail(QByteArray::fromHex("1F5802")));
    const QString note = QStringLiteral(
        "The display VT-C220A1 answered at 115200 baud, where a download that did not end leaves "
        "it; it is back at 9600 baud");
    // One box only: the recovery counts as a passed handshake, so the failure text must not
    // appear, and the operator learns of it from the log and the status bar.
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done!"));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), note);
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), note);
    QCOMPARE((*display_)->State().baud_rate, 9600);
  }

  void withoutAPortEverySettingFails_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("portText");  // the second box is the port's own error text
    QTest::newRow("command mode") << "btn_commandSet" << false;
    QTest::newRow("baud rate") << "btn_baudrateSet" << false;
    QTest::newRow("brightness") << "btn_brightness_set" << false;
    QTest::newRow("welcome message") << "btn_DownloadSetting" << true;
    QTest::newRow("code page") << "btn_DownloadCodePage" << true;
  }
  void withoutAPortEverySettingFails() {
    QFETCH(QString, button);
    QFETCH(bool, portText);
    StartDisplayAndWindow();
    // Set after StartDisplayAndWindow() has selected the virtual port, which replaces that choice.
    // The display keeps running, so the last check can show that not one byte reached it.
    CurrentPortName = u"VISTREL_NO_SUCH_PORT";
    Click(window_->findChild<QPushButton*>(button));
    QCOMPARE(presenter_.boxes.size(), size_t{2});
    QVERIFY(presenter_.boxes[0].text.endsWith(kFailureReasons));
    // The first box is the port's error followed by the fixed list of reasons. Cutting off that
    // list leaves the error alone, which lets the second box be compared without writing the
    // system's wording into the test.
    const QString port_error = presenter_.boxes[0].text.chopped(kFailureReasons.size());
    QVERIFY(!port_error.isEmpty());
    if (portText) {
      QCOMPARE(presenter_.boxes[1].text, port_error);
      QCOMPARE(presenter_.boxes[1].flags, unsigned{kBoxIconError});
    } else {
      QCOMPARE(presenter_.boxes[1].text, QStringLiteral("Fail!"));
      QCOMPARE(presenter_.boxes[1].flags, unsigned{kBoxIconWarning});
    }
    QVERIFY(ReceivedBytes().empty());
  }

  void rangeButtonsSendTheirCodes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("firstCode");
    QTest::newRow("0x20") << "btn_203F" << 101 << 0x20;
    QTest::newRow("0x40") << "btn_405F" << 102 << 0x40;
    QTest::newRow("0x60") << "btn_607F" << 103 << 0x60;
    QTest::newRow("0x80") << "btn_809F" << 201 << 0x80;
    QTest::newRow("0xA0") << "btn_A0BF" << 202 << 0xA0;
    QTest::newRow("0xC0") << "btn_C0DF" << 203 << 0xC0;
    QTest::newRow("0xE0") << "btn_E0FF" << 204 << 0xE0;
  }
  void rangeButtonsSendTheirCodes() {
    QFETCH(QString, button);
    QFETCH(int, tag);
    QFETCH(int, firstCode);
    // Builds the 41 bytes of a range: 0B, then twice 16 codes and 4 spaces. For 0x20 that is 0B,
    // 20 to 2F, four spaces, 30 to 3F, four spaces. The codes from 0x80 up keep their bits in the
    // cast to char.
    QByteArray expected(1, '\x0B');
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < 16; ++i) expected += static_cast<char>(firstCode + half * 16 + i);
      expected += "    ";
    }
    StartDisplayAndWindow();
    QPushButton* range = window_->findChild<QPushButton*>(button);
    QCOMPARE(range->property("tag").toInt(), tag);
    Click(range);
    QVERIFY(WaitForTail(expected));
    // WaitForTail() would accept bytes in front of the range; this comparison does not, so a
    // handshake or a second command would be noticed.
    QCOMPARE(Bytes(ReceivedBytes()), expected);
    QVERIFY(presenter_.boxes.empty());
  }

  // A list or group left without a selection (after settings whose numbers no table row holds)
  // sends nothing: a warning in the interface language instead.
  void noSelectionMeansNothingIsSent_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("code page setting")
        << "btn_DownloadCodePage"
        << "rg_Down_CodePage" << kEnglish
        << "No character set or code page is selected. Select both and try again.";
    QTest::newRow("display text")
        << "btn_TextSend"
        << "rg_Down_CodePage" << kEnglish
        << "No code page is selected for the test text. Select one and try again.";
    QTest::newRow("command mode") << "btn_commandSet"
                                  << "cbb_down_CommandMode" << kEnglish
                                  << "No command mode is selected. Select one and try again.";
    QTest::newRow("baud rate") << "btn_baudrateSet"
                               << "cbb_down_BaudRate" << kEnglish
                               << "No baud rate is selected. Select one and try again.";
    QTest::newRow("command mode, Chinese")
        << "btn_commandSet"
        << "cbb_down_CommandMode" << kChinese << "未选择指令集。请选择后重试。";
    QTest::newRow("baud rate, Chinese")
        << "btn_baudrateSet"
        << "cbb_down_BaudRate" << kChinese << "未选择波特率。请选择后重试。";
    QTest::newRow("code page setting, Chinese")
        << "btn_DownloadCodePage"
        << "rg_Down_CodePage" << kChinese << "未选择国家或代码页。请选择后重试。";
  }
  void noSelectionMeansNothingIsSent() {
    QFETCH(QString, button);
    QFETCH(QString, emptied);
    QFETCH(int, language);
    QFETCH(QString, message);
    StartDisplayAndWindow({}, language);
    // The test text's page is emptied through the group rather than directly, so the "display
    // text" row also depends on the list following the group to -1. The other rows empty the combo
    // box they name.
    if (emptied == "rg_Down_CodePage") {
      Find<RadioGroup>(window_, "rg_Down_CodePage")
          ->setItemIndex(-1);  // the test code page list follows
      QCOMPARE(Find<QComboBox>(window_, "cbb_codepage_test")->currentIndex(), -1);
    } else {
      window_->findChild<QComboBox*>(emptied)->setCurrentIndex(-1);
    }
    Click(window_->findChild<QPushButton*>(button));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, message);
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconWarning});
    // Nothing is expected, so there is no condition to wait for. The pause gives bytes sent by
    // mistake time to arrive before the stream is found empty.
    QTest::qWait(300);
    QVERIFY(ReceivedBytes().empty());
    QCOMPARE((*display_)->State().handshakes, 0);
  }

  // Enter and the keypad's Enter click a focused button, as Space does.
  void enterOnAFocusedButtonClicksIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("keypad Enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
    QTest::newRow("Space") << int{Qt::Key_Space} << int{Qt::NoModifier};
  }
  void enterOnAFocusedButtonClicksIt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    StartDisplayAndWindow();
    // Keyboard focus takes effect only in an active window, so activation comes before setFocus().
    window_->activateWindow();
    Find<QPushButton>(window_, "btn_RestartDisplay")->setFocus();
    QTest::keyClick(Find<QPushButton>(window_, "btn_RestartDisplay"), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QVERIFY(WaitForTail(QByteArray::fromHex("021DAA55")));
    QCOMPARE((*display_)->State().restarts, 1);
    // Enter with Ctrl held is no click.
    QTest::keyClick(Find<QPushButton>(window_, "btn_RestartDisplay"), Qt::Key_Return,
                    Qt::ControlModifier);
    // A second restart would come late if at all. After the pause the stream must still hold the
    // four bytes of the first one.
    QTest::qWait(300);
    QCOMPARE(Bytes(ReceivedBytes()), QByteArray::fromHex("021DAA55"));
  }

  // While an operation blocks the window: the wait cursor, its button held down, the controls
  // disabled; a click that arrives meanwhile is refused and said so, not lost in silence; a box
  // the operation shows gets the normal cursor. Afterwards everything is as before.
  void welcomeSettingRunsInTheBusyState() {
    StartDisplayAndWindow();
    std::optional<BusyLook> during_pause;
    std::optional<BusyLook> during_box;
    // The callback runs inside Click(), in the middle of the operation. during_pause doubles as
    // the flag for "already done", so only the first 500 ms pause takes the look and posts the
    // click; a later one would otherwise post it again.
    GuiSleepHook clock([&](int64_t ms) {
      if (ms != 500 || during_pause) return;  // the first pause between the welcome lines
      during_pause = LookNow();
      PostClick(Find<QPushButton>(
          window_, "btn_RestartDisplay"));  // the operator clicks into the frozen window
    });
    presenter_.on_show = [&](const ShownBox&) { during_box = LookNow(); };
    {
      // The hooked clock is in force for this one click only and is taken out before the checks,
      // so their waits do not run into the hook.
      ScopedClock use(clock);
      Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    }
    // presenter_ outlives this function while the callback refers to during_box, a local. It is
    // removed before the first check that could return early.
    presenter_.on_show = nullptr;

    QVERIFY(during_pause.has_value());
    QCOMPARE(during_pause->cursor, int{Qt::WaitCursor});
    QVERIFY(during_pause->pressed_down);
    QVERIFY(during_pause->disabled.contains("btn_RestartDisplay"));
    QVERIFY(during_pause->disabled.contains("btn_commandSet"));
    QVERIFY(during_pause->disabled.contains("btn_Exit"));
    QVERIFY(during_pause->disabled.contains("cbb_SerialPort"));
    QVERIFY(during_box.has_value());
    // The box has the arrow cursor while the controls beneath it are still disabled, so showing a
    // box does not end the busy state.
    QCOMPARE(during_box->cursor, int{Qt::ArrowCursor});
    QVERIFY(during_box->disabled.contains("btn_RestartDisplay"));

    const BusyLook after = LookNow();
    QCOMPARE(after.cursor, -1);  // no cursor of the window's own any more
    QVERIFY(!after.pressed_down);
    QVERIFY2(after.disabled.isEmpty(), qPrintable(after.disabled.join(' ')));
    QVERIFY(!window_->Busy().IsBusy());
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done!"));
    // The message names the refused button by its caption, not by its object name.
    const QString said = Find<QStatusBar>(window_, "StatusBar1")->currentMessage();
    QVERIFY2(said.contains(QStringLiteral("\"Restart Display\" was not carried out")),
             qPrintable(said));

    // The display has to have taken in the setting before the restarts are counted; a count read
    // earlier would be zero whether or not the click had got through.
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.welcome_scroll.has_value(); }, 3s));
    QTest::qWait(300);
    QCOMPARE((*display_)->State().restarts, 0);
    QVERIFY(!Bytes(ReceivedBytes()).contains(QByteArray::fromHex("021DAA55")));
    Click(Find<QPushButton>(
        window_, "btn_RestartDisplay"));  // clicked again once the window is ready, it works
    QVERIFY(WaitForTail(QByteArray::fromHex("021DAA55")));
  }

  // Operations that show no box refuse the input that arrives while they block as well, and say
  // so: the operator clicks Default Setting while the command's bytes go out.
  void inputRefusedInAnOperationWithoutABox_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("Display Text") << "btn_TextSend" << QByteArray("1234567890ABCDEFGHIJ");
    QTest::newRow("Clear Display") << "btn_ClearDisplay" << QByteArray::fromHex("0C");
    QTest::newRow("Restart Display") << "btn_RestartDisplay" << QByteArray::fromHex("021DAA55");
    QTest::newRow("InterChar 0x20~0x3F") << "btn_203F" << QByteArray::fromHex("0B2021");
  }
  void inputRefusedInAnOperationWithoutABox() {
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    StartDisplayAndWindow();
    Find<QTabWidget>(window_, "PageControl1")->setCurrentIndex(2);
    // Declared outside the block so that "posted" can still be read once the sink is detached. It
    // proves that a click did arrive during the operation; without it the test could pass with
    // nothing to refuse.
    ClickWhileBytesGoOut click(Find<QPushButton>(window_, "btn_Default"));
    {
      // Attached only around the click, so the first sent bytes the sink sees are those of the
      // button under test.
      ScopedLineTraceSink attached(click);
      Click(Find<QPushButton>(window_, qPrintable(button)));
    }
    QVERIFY(click.posted);
    QVERIFY(presenter_.boxes.empty());
    QVERIFY((*display_)->WaitFor(
        [&sent](const auto& state) { return Bytes(vdisplay::ReceivedBytes(state)).contains(sent); },
        3s));
    const QString said = Find<QStatusBar>(window_, "StatusBar1")->currentMessage();
    QVERIFY2(said.contains(QStringLiteral("\"Default Setting\" was not carried out")),
             qPrintable(said));
  }

  void characterSetChoosesTheCodePage_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("codePage");
    QTest::newRow("France") << 1 << "CP858";
    QTest::newRow("Japan") << 8 << "CP932";
    QTest::newRow("Russia") << 12 << "CP866";
    QTest::newRow("Lithuania") << 15 << "WCP1257";
    QTest::newRow("Other") << 19 << "CP437";
  }
  void characterSetChoosesTheCodePage() {
    QFETCH(int, row);
    QFETCH(QString, codePage);
    window_ = MakeWindow(dialogs_);
    Find<RadioGroup>(window_, "rg_Down_CodePage")
        ->setItemIndex(4);  // CP850, so every row is a change
    // A mouse click on the row's own button rather than setItemIndex(), so the test takes the
    // operator's way. The one click must then reach three places: the page group and both page
    // lists.
    QTest::mouseClick(Find<RadioGroup>(window_, "rg_Down_InterChar")->button(row), Qt::LeftButton);
    QCOMPARE(Find<RadioGroup>(window_, "rg_Down_InterChar")->itemIndex(), row);
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_CodePage")), codePage);
    QCOMPARE(Find<QComboBox>(window_, "cbb_CodePage")->currentText(), codePage);
    QCOMPARE(Find<QComboBox>(window_, "cbb_codepage_test")->currentText(), codePage);
  }

  // The link goes one way. Choosing row 16 in the group sets both lists, but CP850 chosen in one
  // list changes neither the group nor the other list. A link back would let the page of a text
  // field alter the setting meant for the display.
  void codePageListsFollowOnlyTheGroup() {
    window_ = MakeWindow(dialogs_);
    QTest::mouseClick(Find<RadioGroup>(window_, "rg_Down_CodePage")->button(16), Qt::LeftButton);
    QCOMPARE(Find<QComboBox>(window_, "cbb_CodePage")->currentText(), QStringLiteral("CP936_GBK"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_codepage_test")->currentText(),
             QStringLiteral("CP936_GBK"));
    ChooseText(Find<QComboBox>(window_, "cbb_CodePage"), "CP850");
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_CodePage")), QStringLiteral("CP936_GBK"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_codepage_test")->currentText(),
             QStringLiteral("CP936_GBK"));
  }

  void centerPutsTextInTheMiddleOfTwentyColumns_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Twenty columns less three characters leave 17 spaces: 8 go to the left and the odd one to
    // the right, which makes 9.
    const QString abc = QString(8, ' ') + "ABC" + QString(9, ' ');
    const QString thirty = QString("0123456789").repeated(3);
    QTest::newRow("test text") << "edt_Text"
                               << "btn_textText_center"
                               << "ABC" << abc;
    QTest::newRow("full test text") << "edt_Text"
                                    << "btn_textText_center"
                                    << "1234567890ABCDEFGHIJ"
                                    << "1234567890ABCDEFGHIJ";
    QTest::newRow("line 1") << "edt_line1"
                            << "btn_welText_center"
                            << "ABC" << abc;
    QTest::newRow("line 2 in the first twenty columns") << "edt_line2"
                                                        << "btn_welText_center"
                                                        << "ABC" << abc.leftJustified(60, ' ');
    // Thirty characters do not fit in twenty columns, so the text keeps its place and only gets 30
    // spaces behind it.
    QTest::newRow("long line 2") << "edt_line2"
                                 << "btn_welText_center" << thirty << thirty.leftJustified(60, ' ');
    // Pressing Center again must not move the text, so the spaces already there must not push it
    // further to the right.
    QTest::newRow("centred line 1 stays") << "edt_line1"
                                          << "btn_welText_center" << abc << abc;
  }
  void centerPutsTextInTheMiddleOfTwentyColumns() {
    QFETCH(QString, edit);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    window_ = MakeWindow(dialogs_);
    auto* field = window_->findChild<QLineEdit*>(edit);
    field->setText(text);
    Click(window_->findChild<QPushButton*>(button));
    QCOMPARE(field->text(), expected);
  }

  // Until the code is typed the service page is no tab of the window and no part of it; then it
  // is the fourth tab, for good. The Firmware Updates page never joins.
  void serviceCodeRevealsTheDownloadPage() {
    window_ = MakeWindow(dialogs_);
    QTabWidget* pages = Find<QTabWidget>(window_, "PageControl1");
    QWidget* download = Find<QWidget>(window_, "tsDownloadFile");
    QWidget* firmware = Find<QWidget>(window_, "tsFirmwareUpdates");
    // Asks in two ways: whether the page is a descendant, and whether a search by its name finds
    // anything in the window. Find() returns the page even while it is outside the window, so
    // finding it proves nothing about membership.
    const auto in_window = [this](QWidget* page) {
      return window_->isAncestorOf(page) || window_->findChild<QWidget*>(page->objectName());
    };
    Find<QLineEdit>(window_, "edt_Text")->clear();
    QTest::keyClicks(Find<QLineEdit>(window_, "edt_Text"), "1234");
    QCOMPARE(pages->count(), 3);
    QVERIFY(!in_window(download));
    QVERIFY(window_->findChild<QPushButton*>(QStringLiteral("btn_Format")) == nullptr);
    Find<QLineEdit>(window_, "edt_Text")->clear();
    // The keys come one at a time, so the field passes through the beginnings of the code. The
    // page has to appear with the last character, without Enter or a button.
    QTest::keyClicks(Find<QLineEdit>(window_, "edt_Text"), ServiceCode());
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->indexOf(download), 3);
    QVERIFY(pages->isTabVisible(3));
    QCOMPARE(pages->tabText(3), QStringLiteral("Download File"));
    QTest::keyClicks(Find<QLineEdit>(window_, "edt_Text"),
                     "9");  // no longer the code: the page stays
    QCOMPARE(pages->indexOf(download), 3);
    QCOMPARE(pages->indexOf(firmware), -1);
    QVERIFY(!in_window(firmware));
  }

  // The code leaves the field once it has shown the page, so Display Text cannot send it.
  void serviceCodeLeavesTheFieldAndIsNeverSent() {
    StartDisplayAndWindow();
    display_->ExpectUndecodedBytes();  // the empty text's byte 00
    Find<QLineEdit>(window_, "edt_Text")->clear();
    QTest::keyClicks(Find<QLineEdit>(window_, "edt_Text"), ServiceCode());
    QCOMPARE(Find<QTabWidget>(window_, "PageControl1")
                 ->indexOf(Find<QWidget>(window_, "tsDownloadFile")),
             3);
    QCOMPARE(Find<QLineEdit>(window_, "edt_Text")->text(), QString());
    // Nor does the field's undo bring it back (the code would stay in memory for the whole run).
    QVERIFY(!Find<QLineEdit>(window_, "edt_Text")->isUndoAvailable());
    Click(Find<QPushButton>(window_, "btn_TextSend"));
    QVERIFY(WaitForTail(QByteArray(1, '\0')));  // the empty text
    // Repeated with the page already shown, because the clearing must not depend on the page being
    // revealed at that moment.
    QTest::keyClicks(Find<QLineEdit>(window_, "edt_Text"),
                     ServiceCode());  // again: cleared again
    QCOMPARE(Find<QLineEdit>(window_, "edt_Text")->text(), QString());
    QTest::qWait(300);
    // The whole stream is compared, so it covers both times the code was typed: the only byte ever
    // sent is the 00 of the empty text.
    QCOMPARE(Bytes(ReceivedBytes()), QByteArray(1, '\0'));
  }

  void serviceCodeIsASettingOfTheProgram() {
    // The variable is set before ReloadConfig(), which makes the configuration pick it up, and the
    // window is made after that.
    setenv("VISTREL_SERVICE_CODE", "7777777", 1);
    ReloadConfig();
    window_ = MakeWindow(dialogs_);
    QTabWidget* pages = Find<QTabWidget>(window_, "PageControl1");
    QWidget* download = Find<QWidget>(window_, "tsDownloadFile");
    Find<QLineEdit>(window_, "edt_Text")->setText("5290373");
    // Both results are stored and checked only after the environment is restored. A failed QVERIFY
    // returns at once and would otherwise leave the changed code in place for the tests that
    // follow.
    const bool shown_by_default_code = pages->indexOf(download) >= 0;
    Find<QLineEdit>(window_, "edt_Text")->setText("7777777");
    const bool shown_by_setting = pages->indexOf(download) >= 0;
    unsetenv("VISTREL_SERVICE_CODE");
    ReloadConfig();
    QVERIFY(!shown_by_default_code);
    QVERIFY(shown_by_setting);
  }

 private:
  // The display comes first because the window needs its port name for SelectPort(). The boxes are
  // cleared last, so one shown during the start does not count in a test. A test that changes the
  // port or expects undecoded bytes does so after this call.
  void StartDisplayAndWindow(vdisplay::VirtualDisplayOptions options = {},
                             int language = kEnglish) {
    display_ = std::make_unique<TestDisplay>(options);
    QVERIFY2(display_->started(), display_->error().c_str());
    window_ = MakeWindow(dialogs_, language);
    QVERIFY(window_->SelectPort(QString::fromStdString((*display_)->Name())));
    QCOMPARE(CurrentBaudRate, 9600);
    presenter_.boxes.clear();
  }

  // Puts the controls into the state a row asks for. An empty or unknown step changes nothing, so
  // a misspelt name shows up only as wrong bytes.
  void Prepare(const QString& step) {
    if (step == "baud115200") ChooseText(Find<QComboBox>(window_, "cbb_down_BaudRate"), "115200");
    if (step == "bright100") Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(3);
    if (step == "bright20") Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(0);
    if (step == "germany") Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(2);
    if (step == "empty") Find<QLineEdit>(window_, "edt_Text")->clear();
    if (step == "position") {
      Find<QCheckBox>(window_, "chk_PositionAt")->setChecked(true);
      Find<QSpinBox>(window_, "ud_Row")->setValue(2);
      Find<QSpinBox>(window_, "ud_Column")->setValue(3);
    }
    if (step == "chinese") {
      ChooseText(Find<QComboBox>(window_, "cbb_codepage_test"), "CP936_GBK");
      Find<QLineEdit>(window_, "edt_Text")->setText(QString(20, QChar(0x4E2D)));
    }
  }

  // The qualified name is needed: inside the class, this member hides the function of the same
  // name in vdisplay.
  ByteString ReceivedBytes() { return vdisplay::ReceivedBytes((*display_)->State()); }

  // How the window looks at a moment of an operation.
  struct BusyLook {
    int cursor = -1;  // the application's override cursor; -1 for none
    // Looks at btn_DownloadSetting only, the button that welcomeSettingRunsInTheBusyState presses.
    bool pressed_down = false;
    QStringList disabled;  // the buttons and lists that cannot be used
  };
  BusyLook LookNow() const {
    BusyLook look;
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) look.cursor = cursor->shape();
    look.pressed_down = Find<QPushButton>(window_, "btn_DownloadSetting")->isDown();
    for (QWidget* control : window_->findChildren<QWidget*>()) {
      const bool operable = qobject_cast<QPushButton*>(control) != nullptr ||
                            qobject_cast<QComboBox*>(control) != nullptr;
      // Controls hidden within the window are left out. One that is disabled for a reason of its
      // own while hidden would otherwise keep the list from being empty after the operation.
      if (operable && control->isVisibleTo(window_.get()) && !control->isEnabled()) {
        look.disabled << control->objectName();
      }
    }
    return look;
  }

  // Posts a click on its target the first time bytes go out on the window's thread.
  struct ClickWhileBytesGoOut final : LineTraceSink {
    explicit ClickWhileBytesGoOut(QWidget* target) : target(target) {}
    void OnLineTrace(const LineTraceEntry& entry) override {
      // Other kinds of trace entry and bytes sent by the display's threads do not count. The click
      // must arrive while the window's own thread is busy sending.
      if (posted || entry.kind != LineTraceKind::kSent ||
          QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return;
      }
      // Set before the click is posted and never reset, so the later bytes of the same operation
      // add no further clicks.
      posted = true;
      PostClick(target);
    }
    QWidget* target;
    bool posted = false;
  };

  // A click as the window system queues it: delivered once the window's thread takes input.
  static void PostClick(QWidget* target) {
    const QPointF centre = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(centre);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          target, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier));
    }
  }

  // Succeeds as soon as the whole stream ends in these bytes and gives up after three seconds.
  // Zero bytes in the tail are kept, since toStdString() copies by size. Bytes in front of the
  // tail are ignored, so a test that allows none compares the full stream as well.
  bool WaitForTail(const QByteArray& tail) {
    const std::string expected = tail.toStdString();
    return (*display_)->WaitFor(
        [&](const vdisplay::DisplayState& state) {
          return vdisplay::ReceivedBytes(state).ends_with(expected);
        },
        3s);
  }

  // Members are destroyed in reverse order. With window_ last it goes first, while the display,
  // the dialogs it was made with and the presenter still exist; keep it at the end.
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::DeviceButtonsTest)
#include "DeviceButtons_test.moc"
