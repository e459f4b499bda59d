// A settings file between the window, the command-line tool and a virtual display on a pty: a file
// the record check refuses changes no control and sends nothing, and for a file it takes, apply
// sends what the window's Setting buttons send and settings write saves what Save Setting saves.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <fstream>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "catalogue/DisplaySettings.h"
#include "cli/CliRunner.h"
#include "support/untUtils.h"
#include "window/RadioGroup.h"

namespace vistrel::testing {
namespace {

using namespace std::chrono_literals;

void WriteFile(const QString& path, const QByteArray& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes.toStdString();
}

// Everything the controls that mirror the settings record show.
QStringList ControlsShown(const std::unique_ptr<TfrmVistrelMain>& window) {
  QStringList shown;
  for (const char* list : {"cbb_down_BaudRate", "cbb_down_CommandMode", "cbb_CodePage"}) {
    shown << QString::number(Find<QComboBox>(window, list)->currentIndex());
  }
  for (const char* group : {"rg_Down_InterChar", "rg_Down_CodePage", "rg_brightness"}) {
    shown << QString::number(Find<RadioGroup>(window, group)->itemIndex());
  }
  for (const char* box : {"chk_Scroll1", "chk_Scroll2"}) {
    shown << QString::number(Find<QCheckBox>(window, box)->isChecked());
  }
  for (const char* edit : {"edt_line1", "edt_line2"})
    shown << Find<QLineEdit>(window, edit)->text();
  return shown;
}

// The settings the display took, without the handshakes.
std::vector<vdisplay::LogEntry> SettingsReceived(const vdisplay::DisplayState& state, size_t from) {
  std::vector<vdisplay::LogEntry> settings;
  for (size_t i = from; i < state.log.size(); ++i) {
    if (state.log[i].command != "DeviceHandshake") settings.push_back(state.log[i]);
  }
  return settings;
}

QString Described(const std::vector<vdisplay::LogEntry>& entries) {
  QStringList lines;
  for (const auto& entry : entries) {
    lines << QString::fromStdString(entry.command + " " + BytesToHex(entry.bytes));
  }
  return lines.join('\n');
}

}  // namespace

class SettingsOnTheDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    QVERIFY(files_.isValid());
    UseOnlyVirtualPorts(sysfs_);
  }
  void init() {
    display_ = std::make_unique<TestDisplay>();
    QVERIFY2(display_->started(), display_->error().c_str());
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(QString::fromStdString((*display_)->Name())));
    presenter_.boxes.clear();
  }
  void cleanup() { EndWindowAndDisplay(window_, display_); }

  // A file the record check refuses: the box names the key and why, so do the log (in red) and
  // the status bar; no control and no field of the record changes, nothing goes to the display,
  // and the welcome Setting afterwards sends the lines the window showed, not the file's.
  void aRefusedFileChangesNothingAndSendsNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("escape sequence, bell and 43 characters")
        << QByteArray(
               "{\"wel_mess1\": \"\\u001b[2J\\u0007HELLO WORLD TOO LONG LINE MORE THAN 20\","
               " \"wel_mess2\": 5}")
        << "Settings key \"wel_mess1\": the line holds 43 characters, at most 20 fit";
    QTest::newRow("escape sequence in 20 characters")
        << QByteArray("{\"Comm_No\": 1, \"wel_mess1\": \"\\u001b[2JHI\"}")
        << "Settings key \"wel_mess1\": character 1 is \\u001b, a control character";
    QTest::newRow("zero byte") << QByteArray("{\"wel_mess2\": \"AB\\u0000CD\"}")
                               << "Settings key \"wel_mess2\": character 3 is \\u0000, a zero byte";
    QTest::newRow("delete") << QByteArray("{\"wel_mess2\": \"x\\u007fy\"}")
                            << "Settings key \"wel_mess2\": character 2 is \\u007f";
    QTest::newRow("line 2 of 61 characters")
        << QByteArray("{\"wel_mess2\": \"") + QByteArray(61, 'x') + "\"}"
        << "Settings key \"wel_mess2\": the line holds 61 characters, at most 60 fit";
    QTest::newRow("baud-rate code 7") << QByteArray("{\"Comm_No\": 1, \"Baud_Rate\": 7}")
                                      << "Settings key \"Baud_Rate\": baud-rate code 7 is not";
    QTest::newRow("character set 250")
        << QByteArray("{\"Char_No\": 250}") << "Settings key \"Char_No\": character set 250";
    QTest::newRow("code page 251")
        << QByteArray("{\"Expand_Char_No\": 251}") << "Settings key \"Expand_Char_No\": code";
    QTest::newRow("command mode 14")
        << QByteArray("{\"Comm_No\": 14}") << "Settings key \"Comm_No\": command mode 14";
    QTest::newRow("string for a number") << QByteArray("{\"Comm_No\": 1, \"back_light\": \"5\"}")
                                         << "Settings key \"back_light\" needs a whole number";
    QTest::newRow("fraction") << QByteArray("{\"back_light\": 5.0}")
                              << "Settings key \"back_light\" needs a whole number";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "not a JSON object";
  }
  void aRefusedFileChangesNothingAndSendsNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    ChooseText(Find<QComboBox>(window_, "cbb_down_CommandMode"), "EPSON Esc/POS");
    Find<QLineEdit>(window_, "edt_line1")->setText("Before");
    window_->Settings().DisplayInfoChange();  // as Load Setting does first: the edits padded
    const QStringList before = ControlsShown(window_);
    const TDisplayInfo record = DisplayInfo;

    const QString path = files_.filePath("refused.ini");
    WriteFile(path, content);
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    const QString box = presenter_.boxes[0].text;
    QVERIFY2(box.startsWith(QStringLiteral("Load Settings Error!\n")) && box.contains(reason),
             qPrintable(box));
    QCOMPARE(box.count('\n'), 1);  // one line of reasons
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconWarning});
    const QString problem = box.section('\n', 1);
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), problem);
    QVERIFY(Find<QTextEdit>(window_, "redt_log")->toPlainText().endsWith(problem));
    QVERIFY(!box.contains(QChar(0x1B)) && !box.contains(QChar(0x07)));

    QCOMPARE(ControlsShown(window_), before);
    QVERIFY(DisplayInfo == record);
    QTest::qWait(200);
    QCOMPARE((*display_)->State().log.size(), size_t{0});

    presenter_.boxes.clear();
    Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    QVERIFY((*display_)->WaitFor([](const auto& s) { return s.welcome_scroll.has_value(); }, 3s));
    QCOMPARE(QString::fromStdString((*display_)->State().welcome_line1),
             QStringLiteral("Before").leftJustified(20, ' '));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done!"));
  }

  // A control character that reaches an edit all the same (pasted) is not sent either.
  void aWelcomeLineWithAControlCharacterIsNotSent() {
    Find<QLineEdit>(window_, "edt_line1")->setText(QStringLiteral("A\x1b[2J"));
    Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QVERIFY2(presenter_.boxes[0].text.startsWith(
                 QStringLiteral("Settings key \"wel_mess1\": character 2 is \\u001b")),
             qPrintable(presenter_.boxes[0].text));
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), presenter_.boxes[0].text);
    QTest::qWait(200);
    QCOMPARE((*display_)->State().log.size(), size_t{0});
  }

  // The same file through both: the window loads it and presses each Setting in the order apply
  // sends (command mode, baud rate, welcome message, brightness, character set and code page),
  // then vistrel-cli apply sends it; the display takes the same commands with the same bytes. Save
  // Setting and vistrel-cli settings write --from write the same file.
  void applySendsAndWriteSavesWhatTheWindowDoes_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("short lines, lines fixed") << QByteArray(
        "{\"Comm_No\": 7, \"Baud_Rate\": 1, \"temp2\": 5, \"wel_mess1\": \"Hi\","
        " \"wel_mess2\": \"There\", \"back_light\": 1, \"Char_No\": 2,"
        " \"Expand_Char_No\": 19}");
    QTest::newRow("raw flags and AUTO")
        << QByteArray("{\"temp2\": 243, \"Comm_No\": 255, \"back_light\": 3, \"Baud_Rate\": 4}");
    QTest::newRow("bit 4 set, an empty line 2")
        << QByteArray("{\"temp2\": 8, \"wel_mess2\": \"\", \"back_light\": 4, \"Comm_No\": 0}");
    // The file is read in the ANSI code page 1252; its characters are the GBK bytes of 中文.
    QTest::newRow("double-byte code page") << QByteArray(
        "{\"Expand_Char_No\": 25, \"Char_No\": 0, \"wel_mess1\": \"\xD6\xD0\xCE\xC4\","
        " \"back_light\": 6}");
    QTest::newRow("defaults as the tool once wrote them")
        << QByteArray::fromStdString(WideToUtf8(DefaultSettingsJson()));
  }
  void applySendsAndWriteSavesWhatTheWindowDoes() {
    QFETCH(QByteArray, content);
    const QString path = files_.filePath("shop.ini");
    WriteFile(path, content);
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Load Settings Success!"));

    for (const char* button : {"btn_commandSet", "btn_baudrateSet", "btn_DownloadSetting",
                               "btn_brightness_set", "btn_DownloadCodePage"}) {
      Click(Find<QPushButton>(window_, button));
      QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done!"));
    }
    constexpr size_t kSettings = 8;  // the commands both send, the handshakes aside
    QVERIFY((*display_)->WaitFor(
        [](const auto& s) { return SettingsReceived(s, 0).size() >= kSettings; }, 5s));
    const size_t window_log = (*display_)->State().log.size();
    const std::vector<vdisplay::LogEntry> by_window = SettingsReceived((*display_)->State(), 0);

    const clitest::CliRun apply = clitest::RunCli(
        {"--port", (*display_)->Name(), "apply", path.toStdString()}, "VISTREL_ANSI_CODEPAGE=1252");
    QVERIFY2(apply.exit_code == 0, apply.err.c_str());
    QVERIFY((*display_)->WaitFor(
        [window_log](const auto& s) { return SettingsReceived(s, window_log).size() >= kSettings; },
        5s));
    const std::vector<vdisplay::LogEntry> by_apply =
        SettingsReceived((*display_)->State(), window_log);
    QCOMPARE(Described(by_apply), Described(by_window));
    QCOMPARE(by_window.size(), kSettings);

    const QString saved = files_.filePath("saved.ini");
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    const QString written = files_.filePath("written.ini");
    const clitest::CliRun write =
        clitest::RunCli({"settings", "write", written.toStdString(), "--from", path.toStdString()},
                        "VISTREL_ANSI_CODEPAGE=1252");
    QVERIFY2(write.exit_code == 0, write.err.c_str());
    QCOMPARE(ReadFileBytes(written.toStdString()), ReadFileBytes(saved.toStdString()));
  }

 private:
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  QTemporaryDir files_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::SettingsOnTheDisplayTest)
#include "SettingsOnTheDisplay_test.moc"
