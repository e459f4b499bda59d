// What assistive technology is told of the window's controls, through Qt's accessibility
// interfaces in the program itself (the AT-SPI walk in accessibility/ checks them as a client
// sees them): names in the interface language, a drop-down list named by its purpose and valued
// by its entry, the welcome counters with their meaning, the previews as described pictures and
// the service page's read-only fields as text that is not editable.

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "WindowTestSupport.h"
#include "window/DisplayPreview.h"

namespace vistrel::testing {

class AccessibleNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { window_.reset(); }

  void namesSayWhatEachControlIs_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("port bar's rate") << kEnglish << "cbb_BaudRate"
                                     << "Baud rate of the serial port"
                                     << "9600";
    QTest::newRow("display's rate") << kEnglish << "cbb_down_BaudRate"
                                    << "Baud rate of the display"
                                    << "9600";
    QTest::newRow("display's rate, Chinese")
        << kChinese << "cbb_down_BaudRate" << QStringLiteral("客显波特率") << "9600";
    QTest::newRow("welcome line 1") << kEnglish << "edt_line1"
                                    << "Welcome line 1"
                                    << "*** LCM DISPLAY *** ";
    QTest::newRow("a Setting button") << kEnglish << "btn_brightness_set"
                                      << "Setting: brightness"
                                      << "";
    QTest::newRow("line 2's counter") << kEnglish << "lbl_mess2_count"
                                      << "33 of 60 characters"
                                      << "";
    QTest::newRow("line 1's counter, Chinese")
        << kChinese << "lbl_mess1_count" << QStringLiteral("20 / 20 个字符") << "";
  }
  void namesSayWhatEachControlIs() {
    QFETCH(int, language);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, value);
    window_ = MakeWindow(dialogs_, language);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(Find<QWidget>(window_, qPrintable(control)));
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (!value.isEmpty()) QCOMPARE(accessible->text(QAccessible::Value), value);
  }

  // The drop-down list is one control whose entries are its child; it opens by its action.
  void aListOpensByItsAction() {
    window_ = MakeWindow(dialogs_);
    auto* list = Find<QComboBox>(window_, "cbb_CodePage");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->childCount(), 1);
    QCOMPARE(accessible->child(0)->object(), list->view());
    QVERIFY(accessible->actionInterface() != nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(list->view()->isVisible());
    QVERIFY(accessible->state().expanded);
    list->hidePopup();
  }

  void previewsArePicturesOfTheirText() {
    window_ = MakeWindow(dialogs_);
    Find<QLineEdit>(window_, "edt_Text")->setText(QStringLiteral("HELLO"));
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(Find<DisplayPreview>(window_, "pnl_TestPreview"));
    QCOMPARE(accessible->role(), QAccessible::Graphic);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Preview of the test text"));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("HELLO\n"));
    QAccessibleInterface* welcome =
        QAccessible::queryAccessibleInterface(Find<DisplayPreview>(window_, "pnl_WelcomePreview"));
    QCOMPARE(welcome->text(QAccessible::Description),
             QStringLiteral("*** LCM DISPLAY ***\n**HAVE A NICE DAY AND THANK YOU**"));
  }

  void readOnlyFieldsAreTextNotEditable() {
    window_ = MakeWindow(dialogs_);
    RevealServicePage(*window_);
    Find<QComboBox>(window_, "cbbCharset")->setCurrentIndex(0);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(Find<QLineEdit>(window_, "edt_addr"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Flash address of the row"));
    QVERIFY(accessible->state().readOnly);
    QVERIFY(!accessible->state().editable);
    QVERIFY(accessible->editableTextInterface() == nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("0x00000000"));
    // An editable field stays Qt's own.
    QVERIFY(QAccessible::queryAccessibleInterface(Find<QLineEdit>(window_, "edt_line1"))
                ->state()
                .editable);
  }

 private:
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::AccessibleNamesTest)
#include "AccessibleNames_test.moc"
