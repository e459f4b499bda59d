// The code-page check under the text fields: the note names the characters the chosen code page
// cannot hold as the person types or picks another page, in both interface languages; a text
// that goes out logs its replacements, and goes out byte for byte as before.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "serial/PortHandles.h"

namespace vistrel::testing {

using namespace std::chrono_literals;

class CodePageCheckNoteTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(sysfs_.isValid());
    UseOnlyVirtualPorts(sysfs_);
  }
  void cleanup() { EndWindowAndDisplay(window_, display_); }

  void noteNamesTheCharactersThePageLacks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("note");
    QTest::newRow("test text, each character once")
        << "edt_Text"
        << "CP437" << QStringLiteral("A你?好b你") << kEnglish
        << QStringLiteral("Not in CP437: 你 好");
    QTest::newRow("test text that fits")
        << "edt_Text"
        << "CP936_GBK" << QStringLiteral("你好 OK") << kEnglish << QString();
    QTest::newRow("welcome line 1 in Chinese")
        << "edt_line1"
        << "CP437" << QStringLiteral("€ 5") << kChinese << QStringLiteral("CP437 中没有：€");
    QTest::newRow("welcome line 2") << "edt_line2"
                                    << "CP437" << QStringLiteral("Señor € Ā") << kEnglish
                                    << QStringLiteral("Not in CP437: € Ā");
  }
  void noteNamesTheCharactersThePageLacks() {
    QFETCH(QString, field);
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(int, language);
    QFETCH(QString, note);
    window_ = MakeWindow(dialogs_, language);
    auto* edit = window_->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    const bool welcome = field != QStringLiteral("edt_Text");
    QComboBox* list = welcome ? Find<QComboBox>(window_, "cbb_CodePage")
                              : Find<QComboBox>(window_, "cbb_codepage_test");
    // A page that holds nothing of the text first: the note follows the list as well as the field.
    ChooseText(list, "CP936_GBK");
    edit->setText(text);
    ChooseText(list, codePage);
    auto* label = window_->findChild<QLabel*>(QString(field).replace("edt_", "lbl_") +
                                              QStringLiteral("_NotInCodePage"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), note);
    edit->clear();
    QCOMPARE(label->text(), QString());
  }

  void sentTextLogsItsReplacementsAndGoesOutUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("log");
    QTest::newRow("mixed") << QStringLiteral("A你B") << QByteArray("A?B")
                           << QStringLiteral("Sent as replacements (not in CP437): 你");
    QTest::newRow("fits") << QStringLiteral("AB") << QByteArray("AB") << QString();
  }
  void sentTextLogsItsReplacementsAndGoesOutUnchanged() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, log);
    display_ = std::make_unique<TestDisplay>();
    QVERIFY2(display_->started(), display_->error().c_str());
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(QString::fromStdString((*display_)->Name())));
    ChooseText(Find<QComboBox>(window_, "cbb_codepage_test"), "CP437");
    Find<QLineEdit>(window_, "edt_Text")->setText(text);
    Click(Find<QPushButton>(window_, "btn_TextSend"));
    const std::string expected = bytes.toStdString();
    QVERIFY((*display_)->WaitFor(
        [&](const auto& state) { return vdisplay::ReceivedBytes(state) == expected; }, 3s));
    QCOMPARE(Find<QTextEdit>(window_, "redt_log")->toPlainText(), log);
    // The log sits on the service page: the notice is in the status bar as well.
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), log);
  }

 private:
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir sysfs_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::CodePageCheckNoteTest)
#include "CodePageCheckNote_test.moc"
