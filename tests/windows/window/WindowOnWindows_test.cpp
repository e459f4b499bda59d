// The window built for Windows, on the offscreen platform, against the virtual display that
// scripts/test-windows.sh maps to a COM port (VISTREL_WINDOWS_TEST_PORT). What reached the display
// is read from its byte log (VISTREL_WINDOWS_TEST_BYTE_LOG, one command a line with its bytes in
// hex) and its kept state (VISTREL_WINDOWS_TEST_STATE); the language the window must choose comes
// from VISTREL_EXPECT_LANGUAGE_ID and the ANSI code page from VISTREL_EXPECT_ANSI_CODEPAGE, set
// with the locale Wine starts in.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "WindowTestSupport.h"
#include "catalogue/FlashCatalogue.h"
#include "cli_settings/AnsiPageCases.h"
#include "protocol/CRC16.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/UiLanguage.h"
#include "support/untPublic.h"
#include "window/ExitQuestion.h"
#include "window/RadioGroup.h"
#include "window/WindowDialogs.h"

namespace vistrel::testing {
namespace {

constexpr int kJobEndMs = 60000;
constexpr int kRowCP850 = 5;
constexpr int kRowPicture1 = 79;

QString TestPort() { return qEnvironmentVariable("VISTREL_WINDOWS_TEST_PORT"); }

// The display's byte log: the lines written since the test's mark.
class ByteLog {
 public:
  void Mark() { mark_ = AllLines().size(); }
  std::vector<std::string> LinesSinceMark() const {
    std::vector<std::string> lines = AllLines();
    lines.erase(lines.begin(),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, lines.size())));
    return lines;
  }
  // The hex of every command since the mark, joined.
  std::string HexSinceMark() const {
    std::string hex;
    for (const std::string& line : LinesSinceMark()) hex += line.substr(line.find('\t') + 1);
    return hex;
  }
  // Waits (bounded) until the hex since the mark holds the wanted hex.
  bool WaitForHex(const std::string& hex, int timeout_ms = 10000) const {
    return QTest::qWaitFor([&] { return HexSinceMark().find(hex) != std::string::npos; },
                           timeout_ms);
  }
  // Waits (bounded) until a line since the mark was decoded as the command.
  bool WaitForCommand(const std::string& command, int timeout_ms = 10000) const {
    return QTest::qWaitFor(
        [&] {
          for (const std::string& line : LinesSinceMark()) {
            if (line.rfind(command + "\t", 0) == 0) return true;
          }
          return false;
        },
        timeout_ms);
  }
  bool WaitForLine(const std::string& line, int timeout_ms = 10000) const {
    return QTest::qWaitFor(
        [&] {
          const auto lines = LinesSinceMark();
          return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeout_ms);
  }

 private:
  static std::vector<std::string> AllLines() {
    std::ifstream in(qEnvironmentVariable("VISTREL_WINDOWS_TEST_BYTE_LOG").toStdString());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  size_t mark_ = 0;
};

std::string Hex(const ByteString& bytes) { return BytesToHex(bytes); }

// The flash row the display keeps for an address, or an empty object.
nlohmann::json KeptFlashRow(uint32_t address) {
  std::ifstream in(qEnvironmentVariable("VISTREL_WINDOWS_TEST_STATE").toStdString());
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!state.is_object() || !state.contains("flash")) return nlohmann::json::object();
  for (const nlohmann::json& row : state["flash"]) {
    if (row["address"].is_string() &&
        static_cast<uint32_t>(HexToInt(row["address"].get<std::string>())) == address) {
      return row;
    }
  }
  return nlohmann::json::object();
}

uint32_t AddressOfRow(int row) {
  return static_cast<uint32_t>(HexToInt(FlashAddressDigits(FlashFileAt(row + 1))));
}

ByteString FileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return ByteString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class WindowOnWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(files_.isValid());
    language_ = qEnvironmentVariableIntValue("VISTREL_EXPECT_LANGUAGE_ID");
    QVERIFY2(language_ != 0, "VISTREL_EXPECT_LANGUAGE_ID names the language Wine starts in");
  }
  void init() {
    presenter_.boxes.clear();
    presenter_.answers.clear();
    dialogs_.paths.clear();
  }
  void cleanup() {
    window_.reset();
    CloseCommandPort();
    CloseLinkPort();
  }

  // The language comes from the system's language id, the title from the version resource, and
  // the ports from the system's serial port list, by their COM names.
  void startsInTheSystemLanguageWithTheComPorts() {
    window_ = std::make_unique<TfrmVistrelMain>(dialogs_);
    window_->show();
    QCOMPARE(UiLanguageId, language_);
    const bool chinese = language_ == kChinese;
    QCOMPARE(Find<QTabWidget>(window_, "PageControl1")->tabText(0),
             QString::fromUtf8(chinese ? " 基本设置 " : " Basic Setting"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Vistrel v1.0"));
    const QMessageBox box(QMessageBox::Question, QStringLiteral("Vistrel"), QStringLiteral("?"),
                          QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::No)->text(),
             QString::fromUtf8(chinese ? "否(&N)" : "&No"));  // Qt's catalogue beside Qt

    QComboBox* ports = Find<QComboBox>(window_, "cbb_SerialPort");
    QVERIFY(ports->count() > 0);
    const QRegularExpression com_name(QStringLiteral("^COM[0-9]+$"));
    for (int i = 0; i < ports->count(); ++i) {
      QVERIFY2(com_name.match(ports->itemText(i)).hasMatch(), qPrintable(ports->itemText(i)));
    }
    if (!TestPort().isEmpty()) QVERIFY(ports->findText(TestPort()) >= 0);
  }

  // A one-shot command goes out as its bytes, with the handshake first where it has one.
  void oneShotCommandsSendTheirBytes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("brightness");  // rg_brightness row, -1: left as it is
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("handshake");
    QTest::newRow("brightness 20%") << "btn_brightness_set" << 0 << QByteArray("1F5801") << true;
    QTest::newRow("brightness 100%") << "btn_brightness_set" << 3 << QByteArray("1F5804") << true;
    QTest::newRow("clear") << "btn_ClearDisplay" << -1 << QByteArray("0C") << false;
    QTest::newRow("restart") << "btn_RestartDisplay" << -1 << QByteArray("021DAA55") << false;
  }
  void oneShotCommandsSendTheirBytes() {
    QFETCH(QString, button);
    QFETCH(int, brightness);
    QFETCH(QByteArray, hex);
    QFETCH(bool, handshake);
    OpenWindowOnTheTestPort();
    if (brightness >= 0) Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(brightness);
    log_.Mark();
    Click(Find<QPushButton>(window_, qPrintable(button)));
    QVERIFY2(log_.WaitForHex(hex.toStdString()), log_.HexSinceMark().c_str());
    const std::vector<std::string> lines = log_.LinesSinceMark();
    QCOMPARE(lines.back().substr(lines.back().find('\t') + 1), hex.toStdString());
    if (handshake) {
      QVERIFY2(lines.front().rfind("DeviceHandshake\t", 0) == 0, lines.front().c_str());
      QCOMPARE(presenter_.boxes.size(), size_t{1});  // "Done!", and no "Handshake failed"
      QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done!"));
    } else {
      QCOMPARE(lines.size(), size_t{1});
      QVERIFY(presenter_.boxes.empty());
    }
  }

  // The welcome Setting: the handshake, then both lines padded and the scroll flags.
  void welcomeSettingGoesOutAfterTheHandshake() {
    OpenWindowOnTheTestPort();
    Find<QLineEdit>(window_, "edt_line1")->setText(QStringLiteral("Hi"));
    Find<QLineEdit>(window_, "edt_line2")->setText(QStringLiteral("Windows"));
    log_.Mark();
    Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    const std::string expected = "02071606" + Hex(ByteString("Hi").append(18, ' ')) + "00" +
                                 "02071607" + Hex(ByteString("Windows").append(53, ' ')) + "00";
    QVERIFY2(log_.WaitForHex(expected), log_.HexSinceMark().c_str());
    QVERIFY(log_.WaitForHex("0207160904"));
    // The handshake came first, and was answered: "Done!" alone, no "Handshake failed" box.
    const std::vector<std::string> lines = log_.LinesSinceMark();
    QVERIFY2(lines.front().rfind("DeviceHandshake\t", 0) == 0, lines.front().c_str());
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done!"));
  }

  // Load and Save Setting in the system's ANSI code page: a line with characters above 0x7F
  // loads as the display's code page shows it and is saved again byte for byte.
  void settingsFileRoundTripsInTheAnsiCodePage() {
    const QByteArray ansi = qgetenv("VISTREL_EXPECT_ANSI_CODEPAGE");
    const AnsiPageCase* found = nullptr;
    for (const AnsiPageCase& c : AnsiPageCases()) {
      if (ansi == c.ansi_code_page && found == nullptr) found = &c;
    }
    QVERIFY2(found != nullptr, ansi.constData());
    window_ = MakeWindow(dialogs_, language_);
    const QString shown = QString::fromUtf8(found->shown);
    const std::string line1 = found->line_bytes + std::string(20 - shown.size(), ' ');
    const std::string line2(60, '*');
    const std::string content =
        SettingsFileBytes(4, 0, found->display_code_page, 255, line1, line2, 5);
    const QString loaded = files_.filePath(QStringLiteral("loaded.ini"));
    std::ofstream(loaded.toStdString(), std::ios::binary) << content;
    dialogs_.paths.push_back(loaded.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text().trimmed(), shown);

    const QString saved = files_.filePath(QStringLiteral("saved.ini"));
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QCOMPARE(Hex(FileBytes(saved)), Hex(content));
  }

  // Save Setting's first dialog opens in the user's Documents folder, never the program's; the
  // name the dialog pre-fills, saved in the program's folder, is the program's own vistrel.ini
  // (Windows names ignore case) and is refused with the reason, the file left as it was.
  void saveSettingStartsInDocumentsAndNeverReplacesTheProgramsFile() {
    const QString documents = QtFileDialogs().folders().StartFolder(QString());
    QVERIFY2(documents.endsWith(QStringLiteral("/Documents")), qPrintable(documents));
    QVERIFY(QFileInfo(documents).isDir());
    QVERIFY(documents.compare(QCoreApplication::applicationDirPath(), Qt::CaseInsensitive) != 0);

    window_ = MakeWindow(dialogs_, language_);
    const QString own = QCoreApplication::applicationDirPath() + QStringLiteral("/Vistrel");
    dialogs_.paths.push_back(QDir::toNativeSeparators(own).toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QVERIFY(!QFileInfo::exists(own + QStringLiteral(".ini")));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QVERIFY2(presenter_.boxes[0].text.contains(QStringLiteral("the program's own settings file")),
             qPrintable(presenter_.boxes[0].text));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
  }

  // A picture through Single Download: the log lines of the transfer and the job's summary, and
  // the display keeps the file whole.
  void pictureDownloadSucceeds() {
    OpenWindowOnTheTestPort();
    OpenTheDownloadPage();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = files_.filePath(QStringLiteral("P1.jpg"));
    QVERIFY(picture.save(path, "JPG"));  // Qt's JPEG plugin, found beside Qt
    const ByteString content = FileBytes(path);
    PickFile(kRowPicture1, path);
    QVERIFY(!Find<QLabel>(window_, "img_CharsetPreview")->pixmap().isNull());  // shown as read
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(QTest::qWaitFor([this] { return !window_->DownloadFile().Job().Active(); }, kJobEndMs));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, QStringLiteral("Done! [Succeed 1 / Failed 0]"));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), QString());
    QCOMPARE(LinkPort, PortHandle{0});
    QVERIFY(QTest::qWaitFor(
        [&] { return KeptFlashRow(AddressOfRow(kRowPicture1)).contains("length"); }, 5000));
    const nlohmann::json row = KeptFlashRow(AddressOfRow(kRowPicture1));
    QCOMPARE(row["length"].get<uint64_t>(), uint64_t{content.size()});
    QCOMPARE(static_cast<uint16_t>(HexToInt(row["crc"].get<std::string>())), Crc16Of(content));
  }

  // Exit while a download runs, answered Yes: the job stops through its failure exit, the stop in
  // the log, the window closes, and the display is back at the rate it runs at (a command sent
  // at that rate afterwards is understood).
  void exitDuringADownloadLeavesTheDisplayAtItsRate() {
    OpenWindowOnTheTestPort();
    OpenTheDownloadPage();
    const QString path = files_.filePath(QStringLiteral("cp850.bin"));
    std::ofstream(path.toStdString(), std::ios::binary) << std::string(1500, '\x5A');
    PickFile(kRowCP850, path);
    log_.Mark();
    Click(Find<QPushButton>(window_, "btn_CharacterSetDownSingle"));
    QVERIFY(window_->DownloadFile().Job().Active());
    QVERIFY(log_.WaitForCommand("BlockFrame"));  // the transfer runs

    QString asked;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->objectName() != QLatin1String(kExitQuestionName)) return;
      look.stop();
      asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    look.start();
    Click(Find<QPushButton>(window_, "btn_Exit"));
    QVERIFY(!asked.isEmpty());
    QVERIFY(!window_->isVisible());
    QVERIFY(!window_->DownloadFile().Job().Active());
    QVERIFY(presenter_.boxes.empty());
    // The stop's line, then what the file's row now holds.
    QTextEdit* log = Find<QTextEdit>(window_, "redt_log");
    QCOMPARE(log->document()->lastBlock().previous().text(),
             QString::fromUtf8(language_ == kChinese
                                   ? "程序正在退出，下载已停止。"
                                   : "The download was stopped because the program is closing."));
    QVERIFY(log->document()->lastBlock().text().startsWith(
        QStringLiteral("CP850: the transfer ended ")));
    QCOMPARE(LinkPort, PortHandle{0});

    PortHandle port = 0;
    QCOMPARE(int{CommOpen(port, ToWide(TestPort()), 9600)}, int{kCommOpened});
    log_.Mark();
    WideText message;
    QVERIFY(CommWrite(port, ByteString("\x0C", 1), message));
    const bool understood = log_.WaitForLine("ClearDisplay\t0C");
    CommClose(port);
    QVERIFY2(understood, log_.HexSinceMark().c_str());
  }

 private:
  void OpenWindowOnTheTestPort() {
    if (TestPort().isEmpty()) QSKIP("VISTREL_WINDOWS_TEST_PORT names no mapped port");
    window_ = MakeWindow(dialogs_, language_);
    QVERIFY2(window_->SelectPort(TestPort()), qPrintable(TestPort()));
    presenter_.boxes.clear();
  }

  void OpenTheDownloadPage() { RevealServicePage(*window_); }

  void PickFile(int row, const QString& path) {
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(row);
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_CharacterSetSelectFile"));
    QCOMPARE(Find<QLabel>(window_, "pnlCharsetFilename")->text(), path);
  }

  int language_ = 0;
  QTemporaryDir files_;
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  std::unique_ptr<TfrmVistrelMain> window_;
  ByteLog log_;
};

}  // namespace vistrel::testing

// The program's application object on the offscreen platform (a screen of an operator's size),
// the system's own ANSI code page: nothing here overrides what Windows reports.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("VISTREL_ANSI_CODEPAGE");
  const std::string screen_config = vistrel::testing::UseFullHdOffscreenScreen();
  vistrel::VistrelApplication app(argc, argv);
  if (!screen_config.empty()) std::filesystem::remove(screen_config);
  vistrel::testing::WindowOnWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowOnWindows_test.moc"
