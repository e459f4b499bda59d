// The line trace pane against a virtual display on a pty: hidden it traces nothing; shown (Ctrl+T)
// it lists what went out and came in, and its saved file holds a welcome Setting's bytes and never
// a secret of the settings.

#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <utility>

#include "VirtualDisplayFixture.h"
#include "WindowDisplayTest.h"
#include "WindowTestSupport.h"
#include "serial/PortHandles.h"
#include "support/LineTrace.h"
#include "support/VistrelConfig.h"
#include "window/LineTracePane.h"
#include "window/PortDetection.h"

namespace vistrel::testing {

using namespace std::chrono_literals;

class LineTracePaneTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    UseOnlyVirtualPorts(folder_);
  }
  void init() {
    display_ = std::make_unique<TestDisplay>();
    QVERIFY2(display_->started(), display_->error().c_str());
    window_ = MakeWindow(dialogs_);
    QVERIFY(window_->SelectPort(QString::fromStdString((*display_)->Name())));
  }
  void cleanup() { EndWindowAndDisplay(window_, display_); }

  void hiddenPaneTracesNothing() {
    LineTracePane& pane = window_->TracePane();
    QVERIFY(!pane.isVisible());
    QVERIFY(!LineTraceAttached());
    Click(Find<QPushButton>(window_, "btn_TextSend"));
    QVERIFY(display_->WaitForBytes(20).size() == 20);
    QCOMPARE(pane.Text(), QString());
    pane.show();
    QVERIFY(LineTraceAttached());
    pane.hide();
    QVERIFY(!LineTraceAttached());
  }

  void savedTraceHoldsTheWelcomeSettingAndNoSecret() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_T, Qt::ControlModifier);
    LineTracePane& pane = window_->TracePane();
    QVERIFY(pane.isVisible());

    Click(Find<QPushButton>(window_, "btn_DownloadSetting"));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Done!"));
    const QString path = folder_.filePath(QStringLiteral("trace.txt"));
    dialogs_.paths.push_back(path.toStdString());
    Click(pane.findChild<QPushButton*>(QStringLiteral("btn_TraceSave")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The trace file is its owner's alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // The handshake both ways, the two lines and the scroll byte, with the protocol's lines.
    for (const char* part :
         {" --> 02 07 13 ", " <-- ", "|....*** LCM DISPLAY *** .|",
          " --> 02 07 16 07 2A 2A 48 41 56 45", " --> 02 07 16 09 04", "  #  ----> 020713"}) {
      QVERIFY2(saved.contains(part), part);
    }
    const VistrelConfig& config = Config();
    for (const std::string_view secret :
         {config.key_a.view(), config.key_b.view(), config.iv.view(), config.service_code.view()}) {
      const QByteArray bytes(secret.data(), static_cast<qsizetype>(secret.size()));
      QVERIFY(!bytes.isEmpty());
      QVERIFY(!saved.contains(bytes));
      QVERIFY(!saved.contains(bytes.toHex().toUpper()));
      QVERIFY(!saved.contains(bytes.toHex(' ').toUpper()));
    }

    pane.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    QTest::keyClick(&pane, Qt::Key_T, Qt::ControlModifier);  // Ctrl+T there hides it again
    QVERIFY(!pane.isVisible());
    QVERIFY(!LineTraceAttached());
  }

  // Shown, the pane is docked below the pages and the bottom row, covering neither, and the window
  // grows by it (hidden again, it shrinks back); its trace starts with the program, its version and
  // the date; a command's bytes come between the lines of its port's opening (name and rate) and
  // closing, and Detect's probes name their port and rate.
  void traceSaysWhenAndWhere() {
    LineTracePane& pane = window_->TracePane();
    const QSize before = window_->size();
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(window_->height() > before.height());
    QCOMPARE(pane.parentWidget(), window_.get());
    QVERIFY(!pane.isFloating());
    const auto in_window = [this](const QWidget* widget) {
      return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
    };
    QTRY_VERIFY(in_window(&pane).top() >= in_window(Find<QWidget>(window_, "BottomRow")).bottom());
    QVERIFY(!in_window(&pane).intersects(in_window(Find<QWidget>(window_, "PageControl1_Scroll"))));
    const QStringList header = pane.Text().split(QLatin1Char('\n'));
    QCOMPARE(header.size(), 1);
    QVERIFY2(header[0].startsWith(QStringLiteral("Vistrel v" VISTREL_VERSION_TEXT " line trace, ") +
                                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
             qPrintable(header[0]));

    const QString name = QString::fromStdString((*display_)->Name());
    Click(Find<QPushButton>(window_, "btn_RestartDisplay"));
    QTRY_VERIFY_WITH_TIMEOUT(pane.Text().contains(QStringLiteral("port %1 closed").arg(name)),
                             3000);
    const QString text = pane.Text();
    const qsizetype opened = text.indexOf(QStringLiteral("port %1 opened at 9600 baud").arg(name));
    const qsizetype sent = text.indexOf(QStringLiteral(" --> 02 1D AA 55"));
    const qsizetype closed = text.indexOf(QStringLiteral("port %1 closed").arg(name));
    QVERIFY2(opened > 0 && opened < sent && sent < closed, qPrintable(text));

    QSignalSpy finished(&window_->Detection(), &PortDetection::Finished);
    Click(window_->Detection().DetectButton());
    QVERIFY(finished.wait(15000));
    QVERIFY2(pane.Text().contains(QStringLiteral("Detect: probing %1 at ").arg(name)),
             qPrintable(pane.Text()));
    pane.hide();
    QTRY_COMPARE(window_->size(), before);
  }

  // Tab goes through the pane as it is on the screen: the trace, Clear, Save.
  void tabFollowsThePane() {
    window_->TracePane().show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QWidget* lines = Find<QWidget>(window_, "mem_LineTrace");
    lines->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), lines);
    QStringList walked;
    for (int presses = 0; presses < 3; ++presses) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked.mid(0, 2), (QStringList{"btn_TraceClear", "btn_TraceSave"}));
    window_->TracePane().hide();
  }

  // A wait that ends without an answer says so: the handshake with a display that answers nothing.
  void aWaitWithoutAnAnswerIsTraced() {
    vdisplay::VirtualDisplayOptions options;
    options.faults.silent = true;
    auto silent = std::make_unique<TestDisplay>(options);
    QVERIFY2(silent->started(), silent->error().c_str());
    silent->ExpectUndecodedBytes();  // the silence makes the tool look at 115200 baud
    window_ = MakeWindow(dialogs_);  // one that lists the silent display's port
    QVERIFY(window_->SelectPort(QString::fromStdString((*silent)->Name())));
    LineTracePane& pane = window_->TracePane();
    pane.show();
    Click(Find<QPushButton>(window_, "btn_commandSet"));
    QVERIFY(!presenter_.boxes.empty());
    QVERIFY2(pane.Text().contains(QStringLiteral("wait ended without an answer")),
             qPrintable(pane.Text()));
    pane.hide();
    window_.reset();
    CloseCommandPort();
  }

  // A save is a save once its bytes are on the disk: a full disk (or a link at the name) is an
  // error box, never taken for a saved file.
  void aTraceThatCannotBeSavedSaysWhy() {
    LineTracePane& pane = window_->TracePane();
    pane.show();
    Click(Find<QPushButton>(window_, "btn_TextSend"));
    const QString link = folder_.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(folder_.filePath(QStringLiteral("elsewhere.txt")), link));
    for (const auto& [path, reason] :
         {std::pair{QStringLiteral("/dev/full"), QStringLiteral("No space left on device")},
          std::pair{link, QStringLiteral("Too many levels of symbolic links")}}) {
      presenter_.boxes.clear();
      dialogs_.paths.push_back(path.toStdString());
      Click(pane.findChild<QPushButton*>(QStringLiteral("btn_TraceSave")));
      QCOMPARE(presenter_.boxes.size(), size_t{1});
      QCOMPARE(presenter_.boxes[0].text,
               QStringLiteral("Cannot save the trace to %1: %2").arg(path, reason));
      QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
    }
    QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("elsewhere.txt"))));
    pane.hide();
  }

 private:
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  QTemporaryDir folder_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_DISPLAY_TEST_MAIN(vistrel::testing::LineTracePaneTest)
#include "LineTracePane_test.moc"
