// The message box as the operator sees it: the handshake failure message, whose parts are joined
// by lone CRs, shows one part a line; CR LF and LF stay line breaks; the text is never markup.

#include <QMessageBox>
#include <QTest>

#include "protocol/HandshakeMessage.h"
#include "window/WindowDialogs.h"

namespace vistrel::testing {

// Checks the text of a message box at two levels: one test builds a whole box from a handshake
// failure and reads back its lines, the other feeds single strings through the line end
// conversion, one table row at a time.
class WindowDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void handshakeFailureShowsOnePartALine() {
    const WideText text = HandshakeFailureMessage(u"Check failed : Time out !");
    const auto box = MakeMessageBox(text, u"Vistrel", kBoxIconError, nullptr);
    // The split keeps empty parts, so each blank line of the message shows up as an empty string
    // in the list.
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    QCOMPARE(lines, QStringList({"Check failed : Time out !", "",
                                 "Customer monitor handshake failed. There may be the following "
                                 "reasons:",
                                 "1. The customer display model is not supported",
                                 "2. Wrong connection of serial port cable ",
                                 "3. RX pin is not connected to the serial port ",
                                 "4. Communication baud rate does not match ", "",
                                 "Click OK to continue. "}));
    // Qt's default, AutoText, would guess from the content whether to render it as rich text.
    QCOMPARE(box->textFormat(), Qt::PlainText);
  }

  void lineEndsBecomeLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR") << "a\rb"
                        << "a\nb";
    // The pair must give one break: turning CR and LF into a break each would yield "a\n\nb".
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\nb";
    QTest::newRow("LF") << "a\nb"
                        << "a\nb";
    // Neighbouring CRs are not merged, which keeps blank lines between paragraphs.
    QTest::newRow("two CRs") << "a\r\rb"
                             << "a\n\nb";
    QTest::newRow("none") << "Save Settings File Success:C:\\Users\\ann\\Documents\\shop.ini"
                          << "Save Settings File Success:C:\\Users\\ann\\Documents\\shop.ini";
  }
  void lineEndsBecomeLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The length is passed along, so the conversion does not depend on a terminating null.
    QCOMPARE(MessageBoxText(WideText(reinterpret_cast<const char16_t*>(text.utf16()),
                                     static_cast<size_t>(text.size()))),
             shown);
  }
};

}  // namespace vistrel::testing

QTEST_MAIN(vistrel::testing::WindowDialogsTest)
#include "WindowDialogs_test.moc"
