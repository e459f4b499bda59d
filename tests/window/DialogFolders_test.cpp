// Where the file dialogs open: the folder asked for, else the last one a file was chosen in, else
// the user's Documents folder (the home folder without one), and never the program's own folder.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "support/ScopedEnv.h"
#include "window/DialogFolders.h"

namespace vistrel::testing {

class DialogFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(home_.isValid());
    QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("work/sub")));
    // No user-dirs.dirs there: Documents is $HOME/Documents.
    env_.Set("HOME", home_.path().toStdString());
    env_.Set("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toStdString());
  }

  void startsWhereItShould_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("remembered");  // a file chosen before; empty for none
    QTest::addColumn<QString>("expected");
    QTest::newRow("first dialog of the run") << ""
                                             << ""
                                             << "Documents";
    QTest::newRow("after a file was chosen") << ""
                                             << "work/sub/shop.ini"
                                             << "work/sub";
    QTest::newRow("a folder asked for") << "work"
                                        << "work/sub/shop.ini"
                                        << "work";
    QTest::newRow("the folder asked for is gone") << "gone"
                                                  << ""
                                                  << "Documents";
    QTest::newRow("the last folder is gone") << ""
                                             << "gone/shop.ini"
                                             << "Documents";
  }
  void startsWhereItShould() {
    QFETCH(QString, requested);
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    DialogFolders folders;
    if (!remembered.isEmpty()) folders.Remember(home_.filePath(remembered));
    const QString asked = requested.isEmpty() ? QString() : home_.filePath(requested);
    QCOMPARE(folders.StartFolder(asked), home_.filePath(expected));
    QVERIFY(folders.StartFolder(asked) != QCoreApplication::applicationDirPath());
  }

  void withoutADocumentsFolderTheHomeFolder() {
    QVERIFY(QDir(home_.filePath(QStringLiteral("Documents"))).removeRecursively());
    QCOMPARE(DialogFolders().StartFolder(QString()), QDir(home_.path()).absolutePath());
  }

 private:
  QTemporaryDir home_;
  ScopedEnv env_;
};

}  // namespace vistrel::testing

QTEST_MAIN(vistrel::testing::DialogFoldersTest)
#include "DialogFolders_test.moc"
