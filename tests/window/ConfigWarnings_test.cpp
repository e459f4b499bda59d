// The settings' warnings in the window's log: a file of keys that other users may read is named
// in a red line, and nothing is written when the files are private.

#include <grp.h>
#include <unistd.h>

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
    QTest::addColumn<QString>("group");  // empty: the group the file was made with
    QTest::addColumn<bool>("warned");
    QTest::newRow("readable by others") << 0644 << QString() << true;
    QTest::newRow("writable by the group") << 0660 << QString() << true;
    QTest::newRow("readable by another group") << 0640 << QString("users") << true;
    QTest::newRow("owner and dialout only") << 0640 << QString("dialout") << false;
  }
  void aLooseFileOfKeysIsARedLogLine() {
    QFETCH(int, mode);
    QFETCH(QString, group);
    QFETCH(bool, warned);
    QTemporaryDir home;
    const fs::path file = fs::path(home.path().toStdString()) / "vistrel" / "vistrel.ini";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[vistrel]\nkey_a=" << Config().key_a.view() << "\n";
    fs::permissions(file, fs::perms(mode));
    if (!group.isEmpty()) {
      const struct group* entry = ::getgrnam(group.toStdString().c_str());
      if (entry == nullptr || ::chown(file.c_str(), ::geteuid(), entry->gr_gid) != 0) {
        QSKIP("this user may not give the file that group");
      }
    }
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ReloadConfig();

    ScriptedFileDialogs dialogs;
    auto window = MakeWindow(dialogs);
    LogConfigWarnings(*window);
    qunsetenv("XDG_CONFIG_HOME");
    ReloadConfig();

    const QString log = Find<QTextEdit>(window, "redt_log")->toPlainText();
    if (!warned) {
      QVERIFY2(log.isEmpty(), qPrintable(log));
      return;
    }
    QVERIFY2(log.startsWith(QStringLiteral("Warning: %1 holds handshake keys and is ")
                                .arg(QString::fromStdString(file.string()))),
             qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("Warning: ")), 1);
    const QTextBlock line = Find<QTextEdit>(window, "redt_log")->document()->firstBlock();
    QCOMPARE(line.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
  }
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::ConfigWarningsTest)
#include "ConfigWarnings_test.moc"
