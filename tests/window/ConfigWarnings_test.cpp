// The warnings of start-up where they are seen: a file of keys that other users may read is named
// in a red line of the log, in the status bar and behind the warnings button, which lists every
// warning; a system code page the program cannot convert with is warned of too; nothing is shown
// when the files are private.

#include <grp.h>
#include <unistd.h>

#include <QPushButton>
#include <QStatusBar>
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
    presenter_.boxes.clear();
    ShowStartupWarnings(*window);
    qunsetenv("XDG_CONFIG_HOME");
    ReloadConfig();

    const QString log = Find<QTextEdit>(window, "redt_log")->toPlainText();
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btn_StartupWarnings"));
    if (!warned) {
      QVERIFY2(log.isEmpty(), qPrintable(log));
      QVERIFY(button == nullptr);
      return;
    }
    // Seen on every page: the status bar, and the button that lists the warnings.
    QCOMPARE(Find<QStatusBar>(window, "StatusBar1")->currentMessage(), log);
    QVERIFY(button != nullptr && button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("1"));
    Click(button);
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, log);
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconWarning});
    QVERIFY2(log.startsWith(QStringLiteral("Warning: %1 holds handshake keys and is ")
                                .arg(QString::fromStdString(file.string()))),
             qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("Warning: ")), 1);
    const QTextBlock line = Find<QTextEdit>(window, "redt_log")->document()->firstBlock();
    QCOMPARE(line.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
  }

  void aCodePageTheProgramCannotConvertIsWarnedOf_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("warning");
    QTest::newRow("English") << kEnglish
                             << "Warning: the system's ANSI code page 12345 cannot be converted; "
                                "settings files are read and written in code page 1252 instead.";
    QTest::newRow("Chinese") << kChinese
                             << QStringLiteral(
                                    "警告：无法转换系统的 ANSI 代码页 12345；设置文件改用代码页 "
                                    "1252 读写。");
  }
  void aCodePageTheProgramCannotConvertIsWarnedOf() {
    QFETCH(int, language);
    QFETCH(QString, warning);
    ScriptedFileDialogs dialogs;
    auto window = MakeWindow(dialogs, language);
    qputenv("VISTREL_ANSI_CODEPAGE", "12345");
    ShowStartupWarnings(*window);
    qputenv("VISTREL_ANSI_CODEPAGE", "1252");
    QCOMPARE(Find<QTextEdit>(window, "redt_log")->toPlainText(), warning);
    QCOMPARE(Find<QStatusBar>(window, "StatusBar1")->currentMessage(), warning);
    QCOMPARE(Find<QPushButton>(window, "btn_StartupWarnings")->text(), QStringLiteral("1"));
  }

 private:
  RecordingPresenter presenter_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::ConfigWarningsTest)
#include "ConfigWarnings_test.moc"
