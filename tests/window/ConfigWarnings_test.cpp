// The settings' warnings in the window's log: a file of keys that other users may read is named
// in a red line, and nothing is written when the files are private.

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <filesystem>
#include <fstream>

#include "WindowTestSupport.h"
#include "support/VistrelConfig.h"
#include "window/ConfigWarnings.h"

namespace vistrel::testing {

namespace fs = std::filesystem;

class ConfigWarningsTest : public QObject {
  Q_OBJECT

 private slots:
  void aLooseFileOfKeysIsARedLogLine_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warned");
    QTest::newRow("readable by others") << 0644 << true;
    QTest::newRow("writable by the group") << 0660 << true;
    QTest::newRow("owner and group only") << 0640 << false;
  }
  void aLooseFileOfKeysIsARedLogLine() {
    QFETCH(int, mode);
    QFETCH(bool, warned);
    QTemporaryDir home;
    const fs::path file = fs::path(home.path().toStdString()) / "vistrel" / "vistrel.ini";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[vistrel]\nkey_a=" << Config().key_a << "\n";
    fs::permissions(file, fs::perms(mode));
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ReloadConfig();

    ScriptedFileDialogs dialogs;
    auto window = MakeWindow(dialogs);
    LogConfigWarnings(*window);
    qunsetenv("XDG_CONFIG_HOME");
    ReloadConfig();

    const QString log = window->redt_log->toPlainText();
    if (!warned) {
      QVERIFY2(log.isEmpty(), qPrintable(log));
      return;
    }
    QVERIFY2(log.startsWith(QStringLiteral("Warning: %1 holds handshake keys and is ")
                                .arg(QString::fromStdString(file.string()))),
             qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("Warning: ")), 1);
    const QTextBlock line = window->redt_log->document()->firstBlock();
    QCOMPARE(line.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
  }
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::ConfigWarningsTest)
#include "ConfigWarnings_test.moc"
