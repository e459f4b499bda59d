// Detect beside the port bar, against virtual displays on ptys: the search runs while the window
// stays live with its controls disabled, selects the found port and rate (which the next command
// then uses), can be cancelled, and says what it tried when nothing answers.

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "serial/PortHandles.h"
#include "window/PortDetection.h"

namespace vistrel::testing {

using namespace std::chrono_literals;

// Runs the search end to end through the window's own buttons. A case starts its displays with
// StartDisplay, builds the window after them so that its port list holds them, and puts a spy on
// Finished before it starts Detect. Waiting on the spy turns the event loop, which lets the search
// go on; afterwards the case reads the outcome from the port bar, the log or the status bar. The
// displays stay in displays_ until cleanup, which takes the window down before the displays it
// talks to.
class PortDetectionTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once, ahead of the cases; a failed check here keeps them from running at
  // all.
  void initTestCase() {
    QVERIFY(sysfs_.isValid());  // no system ports: only this program's virtual displays are listed
    UseOnlyVirtualPorts(sysfs_);
  }
  // Runs after a failed case too, so it may meet a window whose search has not ended. The displays
  // go last: both the window and the command port may still be using their ptys.
  void cleanup() {
    window_.reset();
    CloseCommandPort();
    displays_.clear();
  }

  // The selected port stays silent and the answering display runs at 38400, so neither the port
  // nor the rate set beforehand can pass for the result. The search has to leave the first port
  // and change both.
  void detectSelectsThePortAndRateTheNextCommandUses() {
    TestDisplay& silent = StartDisplay(9600, /*silent=*/true);
    TestDisplay& display = StartDisplay(38400);
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(Name(silent)));
    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);

    Click(window_->Detection().DetectButton());
    // Looked at straight after the click, before any wait: the controls must be locked by the time
    // Detect's handler returns. A disabled widget disables its descendants as well, so Cancel can
    // work only from outside the central widget.
    QVERIFY(!window_->centralWidget()->isEnabled());
    QVERIFY(window_->Detection().CancelButton()->isVisible());
    // QSignalSpy::wait counts only emissions that come while it waits. A Finished emitted during
    // the click itself would be missed, and this would run into its timeout.
    QVERIFY(finished.wait(15000));

    QCOMPARE(Find<QComboBox>(window_, "cbb_SerialPort")->currentText(), Name(display));
    QCOMPARE(Find<QComboBox>(window_, "cbb_BaudRate")->currentText(), QStringLiteral("38400"));
    // The port bar only shows the rate; this variable, which lives outside the window, is checked
    // as well, so that display and state cannot drift apart.
    QCOMPARE(CurrentBaudRate, 38400);
    // QString::arg fills both places of %1 with the found port, and %2 with the silent one.
    const QString found =
        QStringLiteral(
            "Display found: VT-G240A1 on %1 at 38400 baud. %1 is now selected; no display "
            "answered on %2.")
            .arg(Name(display), Name(silent));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), found);
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), found);
    QVERIFY(window_->centralWidget()->isEnabled());
    QVERIFY(!window_->Detection().CancelButton()->isVisible());

    Click(Find<QPushButton>(window_, "btn_RestartDisplay"));
    const ByteString restart("\x02\x1D\xAA\x55", 4);
    // The probes have already left bytes in the display's record, so only its end is compared. The
    // four bytes arrive intact only if the command went out at 38400.
    QVERIFY(display->WaitFor(
        [&](const vdisplay::DisplayState& state) {
          return vdisplay::ReceivedBytes(state).ends_with(restart);
        },
        3s));
  }

  // With two displays connected, the one on the selected port is the one found, wherever the port
  // stands in the list, and the search says it kept the selection.
  void detectBeginsWithTheSelectedPort() {
    // The two rates differ so that the rate shown at the end tells which display was found.
    StartDisplay(9600);
    StartDisplay(19200);
    window_ = MakeWindow(dialogs_);
    QComboBox* ports = Find<QComboBox>(window_, "cbb_SerialPort");
    QCOMPARE(ports->count(), 2);
    const QString selected = ports->itemText(1);  // not the first in the list
    QVERIFY(window_->SelectPort(selected));
    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);

    Click(window_->Detection().DetectButton());
    QVERIFY(finished.wait(15000));
    QCOMPARE(ports->currentText(), selected);
    // The order of the list need not be the order of starting, so the display behind row 1 is
    // looked up by its name, and the expected rate is taken from its options.
    TestDisplay& chosen = Name(*displays_[0]) == selected ? *displays_[0] : *displays_[1];
    const QString rate = QString::number(chosen.options().baud_rate);
    QCOMPARE(Find<QComboBox>(window_, "cbb_BaudRate")->currentText(), rate);
    QCOMPARE(
        Find<QStatusBar>(window_, "StatusBar1")->currentMessage(),
        QStringLiteral("Display found: VT-G240A1 on %1 at %2 baud. It is on the selected port.")
            .arg(selected, rate));
  }

  void cancelStopsTheSearchAndKeepsThePortBar() {
    // Both displays are silent, so no answer can end the search before Cancel does.
    TestDisplay& first = StartDisplay(9600, /*silent=*/true);
    StartDisplay(9600, /*silent=*/true);
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(Name(first)));
    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);

    Click(window_->Detection().DetectButton());
    // Cancel must meet a search that is already probing; the status text is the sign of that.
    QTRY_VERIFY_WITH_TIMEOUT(Find<QStatusBar>(window_, "StatusBar1")
                                 ->currentMessage()
                                 .startsWith(QStringLiteral("Detecting: ")),
                             5000);
    Click(window_->Detection().CancelButton());
    // A cancelled search emits Finished too, so whoever waits for the signal is released either
    // way.
    QVERIFY(finished.wait(5000));

    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(),
             QStringLiteral("Detection cancelled."));
    QCOMPARE(Find<QComboBox>(window_, "cbb_SerialPort")->currentText(), Name(first));
    QCOMPARE(Find<QComboBox>(window_, "cbb_BaudRate")->currentText(), QStringLiteral("9600"));
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(),
             QStringLiteral("Detection cancelled."));
    QVERIFY(window_->centralWidget()->isEnabled());
    // Ten probes were due; the search ended within the first port's rates.
    QVERIFY2(first->State().log.size() < 5, qPrintable(QString::number(first->State().log.size())));
  }

  // Detect takes Return and the keypad's Enter like the other buttons; Escape, which reaches the
  // window from the focused Cancel, cancels the search.
  void keysStartAndCancelTheSearch_data() {
    // Key and modifier travel as plain int and are cast back where the key is sent. Qt has
    // separate codes for Return and the keypad's Enter, hence a row for each.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("keypad Enter") << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
  }
  void keysStartAndCancelTheSearch() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TestDisplay& first = StartDisplay(9600, /*silent=*/true);
    StartDisplay(9600, /*silent=*/true);
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(Name(first)));
    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);

    QTest::keyClick(window_->Detection().DetectButton(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    // No wait comes before this check: the key press itself must start the search.
    QVERIFY(window_->Detection().Running());
    QTRY_VERIFY_WITH_TIMEOUT(Find<QStatusBar>(window_, "StatusBar1")
                                 ->currentMessage()
                                 .startsWith(QStringLiteral("Detecting: ")),
                             5000);
    QTest::keyClick(window_->Detection().CancelButton(), Qt::Key_Escape);
    QVERIFY(finished.wait(5000));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(),
             QStringLiteral("Detection cancelled."));
    QVERIFY(first->State().log.size() < 5);
  }

  void nothingFoundSaysWhatEachPortDidInTheInterfaceLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("log");
    QTest::newRow("English") << kEnglish << "Detect"
                             << "No display found. %1: no answer at any baud rate";
    QTest::newRow("Chinese") << kChinese << QStringLiteral("检测")
                             << QStringLiteral("未找到客显。%1: 各波特率均无应答");
  }
  // The port's name is known only once the display runs, so the rows keep %1 in the text and it is
  // filled in here. Log and status bar must show the same sentence.
  void nothingFoundSaysWhatEachPortDidInTheInterfaceLanguage() {
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, log);
    TestDisplay& silent = StartDisplay(9600, /*silent=*/true);
    window_ = MakeWindow(dialogs_, language);
    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);
    QCOMPARE(window_->Detection().DetectButton()->text(), caption);

    Click(window_->Detection().DetectButton());
    QVERIFY(finished.wait(15000));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), log.arg(Name(silent)));
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), log.arg(Name(silent)));
    QCOMPARE(Find<QComboBox>(window_, "cbb_SerialPort")->currentText(), Name(silent));
  }

 private:
  // The returned reference stays valid until cleanup: displays_ holds pointers, so a later
  // StartDisplay may move those but not the displays themselves.
  TestDisplay& StartDisplay(int baud_rate, bool silent = false) {
    vdisplay::VirtualDisplayOptions options;
    options.baud_rate = baud_rate;
    options.model = "VT-G240A1";
    options.faults.silent = silent;
    displays_.push_back(std::make_unique<TestDisplay>(options));
    // QVERIFY2 leaves its function with a plain return, which a function returning a reference
    // does not allow; the lambda gives it a void one. A failed start is therefore recorded, but
    // StartDisplay goes on.
    [&] { QVERIFY2(displays_.back()->started(), displays_.back()->error().c_str()); }();
    // Probes at the other rates reach a display as line garbage.
    displays_.back()->ExpectUndecodedBytes();
    return *displays_.back();
  }
  static QString Name(TestDisplay& display) { return QString::fromStdString(display->Name()); }

  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  std::vector<std::unique_ptr<TestDisplay>> displays_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::PortDetectionTest)
#include "PortDetection_test.moc"
