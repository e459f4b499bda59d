// The settings record and the settings file: controls to record, default settings, save and
// load (round trip, name fixing, folder memory, partial, broken and wrong-typed files, cancel),
// and errors that reach the top-level error box while the window keeps working (a file that
// cannot be written).

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "WindowTestSupport.h"
#include "catalogue/DisplaySettings.h"
#include "cli_settings/AnsiPageCases.h"
#include "support/untUtils.h"
#include "window/RadioGroup.h"

namespace vistrel::testing {
namespace {

// Checks how the settings controls, the DisplayInfo record and the JSON settings file turn into
// one another. Many cases queue a path in dialogs_, click Save or Load, and then read the message
// box from presenter_ and the controls or the file's bytes. Others call DisplayInfoChange
// (controls to record) or ExpSettingsJSON (text to controls) directly. The path has to be queued
// before the click, since a dialog that finds none acts as cancelled. DisplayInfo and the code
// page variable outlive a window, so a case must set what it relies on.
QString Selected(RadioGroup* group) {
  return group->itemIndex() < 0 ? QString() : group->items().at(group->itemIndex());
}

// Writes the bytes unchanged, as no text mode is asked for, and replaces a file that earlier rows
// left. A failed check returns from this helper only: the case is marked as failed but runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = MakeWindow(dialogs_);
    // The members live through all the cases, so they are emptied for each one. This comes after
    // MakeWindow, so that a box shown at start-up would not count towards the sizes the cases
    // compare.
    presenter_.boxes.clear();
    dialogs_.paths.clear();
    dialogs_.open_requests.clear();
    dialogs_.save_requests.clear();
    QVERIFY(folder_.isValid());
  }
  // The variable belongs to the process and would carry over into the next case. Others count on
  // 1252, such as the one that expects é as the single byte E9.
  void cleanup() {
    window_.reset();
    qputenv("VISTREL_ANSI_CODEPAGE", "1252");
  }

  // Every ANSI code page a system may have (UTF-8 and one nothing converts with among them):
  // the window starts, Default Setting and Save give the default file, and a file with lines as
  // long as the display's loads whole and is saved again byte for byte.
  void everyAnsiCodePageLoadsAndSavesWithoutLoss_data() {
    // The rows carry only an index into AnsiPageCases, which spares the struct from being
    // registered as a Qt metatype.
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < AnsiPageCases().size(); ++i) {
      QTest::newRow(AnsiPageCases()[i].label) << static_cast<int>(i);
    }
  }
  void everyAnsiCodePageLoadsAndSavesWithoutLoss() {
    QFETCH(int, row);
    const AnsiPageCase& c = AnsiPageCases()[static_cast<size_t>(row)];
    // Must be set before the window is built, because start-up already converts the default texts.
    // The window from init was made under the earlier page and is of no use here.
    qputenv("VISTREL_ANSI_CODEPAGE", c.ansi_code_page);
    window_ = MakeWindow(dialogs_);  // start-up loads the defaults in this code page

    Click(Find<QPushButton>(window_, "btn_Default"));
    const QString defaults = folder_.filePath("defaults.ini");
    dialogs_.paths.push_back(defaults.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    // The file always holds full-length lines: the second default text has 33 characters, and 27
    // blanks make it 60. The edit itself shows the text without them, so the padding is added by
    // Save.
    QCOMPARE(
        ReadFileBytes(defaults.toStdString()),
        SettingsFileBytes(4, 0, 0, 255, "*** LCM DISPLAY *** ",
                          std::string("**HAVE A NICE DAY AND THANK YOU**").append(27, ' '), 5));

    const QString shown = QString::fromUtf8(c.shown);
    // Counted in characters, not bytes: a text of 5 characters gets 15 blanks even where a
    // character takes two bytes in the page. The text must not exceed 20 characters, or the
    // unsigned cast would turn a negative number into a huge length.
    const std::string padding(static_cast<size_t>(20 - shown.size()), ' ');
    const std::string line1 = c.line_bytes + padding;
    const std::string line2(60, '*');
    // These bytes serve twice: as the file to load, and at the end as what Save must write again.
    const std::string content = SettingsFileBytes(4, 0, c.display_code_page, 255, line1, line2, 5);
    const QString loaded = folder_.filePath("loaded.ini");
    WriteFile(loaded, QByteArray::fromStdString(content));
    dialogs_.paths.push_back(loaded.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Load Settings Success!"));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text(),
             shown + QString::fromStdString(padding));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line2")->text(), QString::fromStdString(line2));
    // The labels count characters, so they show 20 even where the line takes more bytes.
    QCOMPARE(Find<QLabel>(window_, "lbl_mess1_count")->text(), QStringLiteral("20"));
    QCOMPARE(Find<QLabel>(window_, "lbl_mess2_count")->text(), QStringLiteral("60"));

    const QString saved = folder_.filePath("saved.ini");
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QCOMPARE(presenter_.boxes.back().text, "Save Settings File Success:" + saved);
    QCOMPARE(ReadFileBytes(saved.toStdString()), content);
  }

  void saveThenLoadGivesTheSavedStateBack() {
    ChooseText(Find<QComboBox>(window_, "cbb_down_CommandMode"), "EPSON Esc/POS");
    ChooseText(Find<QComboBox>(window_, "cbb_down_BaudRate"), "38400");
    // Only the character set is chosen here. The code page follows it, which is why CP858 is
    // expected below though the case never sets it.
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(2);  // Germany
    Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(3);      // 100%
    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(false);
    Find<QLineEdit>(window_, "edt_line1")->setText("Hello");
    Find<QLineEdit>(window_, "edt_line2")->setText("World");
    const QString saved = folder_.filePath("roundtrip.ini");
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, "Save Settings File Success:" + saved);
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconInformation});

    // Puts other values into the controls first; otherwise the checks after loading would pass on
    // what was still there. The command mode back at AUTO shows that the reset took place.
    Click(Find<QPushButton>(window_, "btn_Default"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_CommandMode")->currentText(),
             QStringLiteral("AUTO"));
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{2});
    QCOMPARE(presenter_.boxes[1].text, QStringLiteral("Load Settings Success!"));
    QCOMPARE(presenter_.boxes[1].flags, unsigned{kBoxIconInformation});
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_CommandMode")->currentText(),
             QStringLiteral("EPSON Esc/POS"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_BaudRate")->currentText(), QStringLiteral("38400"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_InterChar")), QStringLiteral("Germany"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_CodePage")), QStringLiteral("CP858"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_CodePage")->currentText(), QStringLiteral("CP858"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_brightness")), QStringLiteral("100%"));
    QVERIFY(Find<QCheckBox>(window_, "chk_Scroll1")->isChecked());
    QVERIFY(!Find<QCheckBox>(window_, "chk_Scroll2")->isChecked());
    // The lines come back as they were saved, padded: "Hello" with 15 blanks to 20 characters,
    // "World" with 55 to 60.
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text(),
             QStringLiteral("Hello").leftJustified(20, ' '));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line2")->text(),
             QStringLiteral("World").leftJustified(60, ' '));
  }

  // Save Setting and Load Setting give back each brightness, and Setting then sends its level.
  void everyBrightnessSurvivesSaveAndLoad_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("20%") << 0;
    QTest::newRow("40%") << 1;
    QTest::newRow("60%") << 2;
    QTest::newRow("100%") << 3;
  }
  void everyBrightnessSurvivesSaveAndLoad() {
    QFETCH(int, index);
    Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(index);
    const QString saved = folder_.filePath("brightness.ini");
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    Click(Find<QPushButton>(window_, "btn_Default"));
    dialogs_.paths.push_back(saved.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Load Settings Success!"));
    QCOMPARE(Find<RadioGroup>(window_, "rg_brightness")->itemIndex(), index);
    // Loading sets the control; this call then derives the record from it. For 100% the index is
    // 3, so the level is 4.
    window_->Settings().DisplayInfoChange();
    QCOMPARE(int{DisplayInfo.back_light_set}, index + 1);
  }

  void saveFixesTheExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("no extension") << "config";
    QTest::newRow("txt") << "config.txt";
    QTest::newRow("json") << "config.json";
    QTest::newRow("ini") << "config.ini";
  }
  void saveFixesTheExtension() {
    QFETCH(QString, typed);
    // The rows share the folder, and each ends with a config.ini. Without this, the file of an
    // earlier row would satisfy the check below.
    QFile::remove(folder_.filePath("config.ini"));
    dialogs_.paths.push_back(folder_.filePath(typed).toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QVERIFY(QFile::exists(folder_.filePath("config.ini")));
    // The name as typed must not be left on the disk beside the corrected one. In the last row the
    // two are the same, so there is nothing to check.
    if (typed != "config.ini") QVERIFY(!QFile::exists(folder_.filePath(typed)));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text,
             "Save Settings File Success:" + folder_.filePath("config.ini"));
  }

  // A name with control characters is shown escaped, as the command-line tool shows it.
  void saveNamesTheFileEscaped() {
    dialogs_.paths.push_back(folder_.filePath(QStringLiteral("shop\x1b[2J\x07.ini")).toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text,
             "Save Settings File Success:" + folder_.filePath("shop\\u001b[2J\\u0007.ini"));
  }

  void saveDialogRemembersItsFolder() {
    // Save does not create folders, as the next case shows, so this one has to exist beforehand.
    QVERIFY(QDir(folder_.path()).mkpath("sub"));
    dialogs_.paths.push_back(folder_.filePath("sub/one.ini").toStdString());
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    // No path is queued any more, so the dialog counts as cancelled. Its request is still
    // recorded, and that is what shows the remembered folder.
    Click(Find<QPushButton>(window_, "btn_savesettings"));  // cancelled
    QCOMPARE(dialogs_.save_requests.size(), size_t{2});
    // No folder of its own at first: the dialogs open in the user's Documents folder (never
    // the program's).
    QVERIFY(dialogs_.save_requests[0].folder.isEmpty());
    // The proposed name has no extension; Save adds .ini itself.
    QCOMPARE(dialogs_.save_requests[0].file_name, QStringLiteral("Vistrel"));
    QVERIFY(dialogs_.save_requests[0].filter.contains("*.ini"));
    QCOMPARE(dialogs_.save_requests[1].folder, folder_.filePath("sub"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});  // the cancelled save shows nothing
  }

  void saveToAFolderThatDoesNotExistShowsTheFileError() {
    const std::string path = folder_.filePath("missing/x.ini").toStdString();
    WideText expected;
    // The expected text comes from the writing function itself, called with the same path, so the
    // case does not depend on how the system words the error. The parent folder must be missing
    // for both calls.
    QVERIFY(!WriteSettingsFile(path, DisplayInfo, 1252, expected));
    dialogs_.paths.push_back(path);
    Click(Find<QPushButton>(window_, "btn_savesettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, ToQ(expected));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
  }

  // The padding does not depend on a file being chosen: "abc" gets 17 blanks and "de" 58, and the
  // counters follow. Text compared after a click on Load therefore has to be padded too, even when
  // nothing was loaded.
  void cancellingLoadStillPadsTheEdits() {
    Find<QLineEdit>(window_, "edt_line1")->setText("abc");
    Find<QLineEdit>(window_, "edt_line2")->setText("de");
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QVERIFY(presenter_.boxes.empty());
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text(),
             QStringLiteral("abc").leftJustified(20, ' '));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line2")->text(),
             QStringLiteral("de").leftJustified(60, ' '));
    QCOMPARE(Find<QLabel>(window_, "lbl_mess1_count")->text(), QStringLiteral("20"));
    QCOMPARE(Find<QLabel>(window_, "lbl_mess2_count")->text(), QStringLiteral("60"));
    QVERIFY(dialogs_.open_requests.at(0).filter.contains("*.ini"));
  }

  void fileWithOnlyCommandModeChangesOnlyThat() {
    // Each control is moved off its default first, so a load that quietly filled in defaults for
    // absent members would show.
    ChooseText(Find<QComboBox>(window_, "cbb_down_CommandMode"), "LD220");
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(8);  // Japan
    Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(0);
    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(false);
    // Load pads the edits in any case, so the text to compare with is padded in advance.
    const QString before1 = Find<QLineEdit>(window_, "edt_line1")->text().leftJustified(20, ' ');
    const QString path = folder_.filePath("comm.ini");
    WriteFile(path, R"({"Comm_No":255})");
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.at(0).text, QStringLiteral("Load Settings Success!"));
    // The file's 255 stands for AUTO and replaces LD220, the one change this load may make.
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_CommandMode")->currentText(),
             QStringLiteral("AUTO"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_InterChar")), QStringLiteral("Japan"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_CodePage")), QStringLiteral("CP932"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_brightness")), QStringLiteral("20%"));
    QVERIFY(!Find<QCheckBox>(window_, "chk_Scroll2")->isChecked());
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text(), before1);
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_BaudRate")->currentText(), QStringLiteral("9600"));
  }

  // A file of no bytes gives the same message as a missing one, while one with only blanks reaches
  // the parser and fails there. In the last row 13 bytes of JSON and 1,048,576 blanks put the file
  // 13 bytes over 1 MiB.
  void loadFailuresAreReported_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{ broken") << false << "Parsing failed!";
    QTest::newRow("only blanks") << QByteArray("   \r\n") << false << "Parsing failed!";
    QTest::newRow("empty file") << QByteArray() << false << "Load Settings Error!";
    QTest::newRow("missing file") << QByteArray() << true << "Load Settings Error!";
    // Valid JSON that the blanks make larger than any settings file: refused unread.
    QTest::newRow("larger than 1 MiB")
        << QByteArray(R"({"Comm_No":1})") + QByteArray(1024 * 1024, ' ') << false
        << QString::fromUtf16(kSettingsFileTooLarge);
  }
  void loadFailuresAreReported() {
    QFETCH(QByteArray, content);
    QFETCH(bool, missing);
    QFETCH(QString, message);
    const QString path = folder_.filePath("failing.ini");
    // The rows share this name, and the missing-file row needs it to be absent whatever ran
    // before.
    QFile::remove(path);
    if (!missing) WriteFile(path, content);
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text, message);
    // A load that fails warns, whereas a save that fails shows the error icon.
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconWarning});
  }

  // A member that cannot be read is refused as Load Setting refuses any file the record check
  // does not take (window_settings_display_test shows them all): nothing changes, and the window
  // goes on working.
  void unreadableMembersAreRefusedAndTheWindowGoesOn() {
    const QString path = folder_.filePath("typed.ini");
    // 5.0 is refused although its value is whole: the number must be written without a fraction.
    // Comm_No before it is valid, yet the mode stays at AUTO, so a refused record is not applied
    // in part.
    WriteFile(path, R"({"Comm_No":1,"back_light":5.0})");
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text,
             QStringLiteral("Load Settings Error!\nSettings key \"back_light\" needs a whole "
                            "number from -2147483648 to 2147483647, not 5.0."));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconWarning});
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_CommandMode")->currentText(),
             QStringLiteral("AUTO"));  // unchanged

    // The same path with a good record must load straight after the refusal, so no error state is
    // left behind. Comm_No 0 selects LD220.
    WriteFile(path, R"({"Comm_No":0})");
    dialogs_.paths.push_back(path.toStdString());
    Click(Find<QPushButton>(window_, "btn_loadsettings"));
    QCOMPARE(presenter_.boxes.back().text, QStringLiteral("Load Settings Success!"));
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_CommandMode")->currentText(),
             QStringLiteral("LD220"));
  }

  // Three refusals with a text each: valid JSON that is not an object, JSON that breaks off, and
  // no text at all. The caller gets false and the message, and decides itself how to show it.
  void directCallsReportTheRefusal() {
    WideText error;
    QVERIFY(!window_->Settings().ExpSettingsJSON(u"[1]", error));
    QCOMPARE(ToQ(error),
             QStringLiteral("Load Settings Error!\nThe settings text is not a JSON object."));
    QVERIFY(!window_->Settings().ExpSettingsJSON(u"{\"Comm_No\":", error));
    QCOMPARE(ToQ(error), QStringLiteral("Parsing failed!"));
    QVERIFY(!window_->Settings().ExpSettingsJSON(u"", error));
    QCOMPARE(ToQ(error), QStringLiteral("Get Settings Error!"));
  }

  // Several values share an item: 1, 2 and 3 all give 100%, so a file with 1 is saved again with
  // 3. Values outside 1 to 6 fall back to 60%, which differs from the 40% the window starts with,
  // so the fallback really sets the item.
  void loadedBrightnessMapsToItsLevel_data() {
    QTest::addColumn<int>("backLight");
    QTest::addColumn<QString>("item");
    QTest::newRow("1") << 1 << "100%";
    QTest::newRow("2") << 2 << "100%";
    QTest::newRow("3") << 3 << "100%";  // what 100% is saved as
    QTest::newRow("4") << 4 << "60%";
    QTest::newRow("5") << 5 << "40%";
    QTest::newRow("6") << 6 << "20%";
    QTest::newRow("0") << 0 << "60%";
    QTest::newRow("7") << 7 << "60%";
  }
  void loadedBrightnessMapsToItsLevel() {
    QFETCH(int, backLight);
    QFETCH(QString, item);
    WideText error;
    QVERIFY(window_->Settings().ExpSettingsJSON(
        Utf8ToWide("{\"back_light\":" + std::to_string(backLight) + "}"), error));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_brightness")), item);
  }

  // The two numbers run in opposite directions: level is index + 1 and back_light is 6 - index.
  // For 40%, index 1, that gives 2 and 5; in each row they add up to 7.
  void brightnessItemGivesLevelAndBackLight_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("backLight");
    QTest::newRow("20%") << 0 << 1 << 6;
    QTest::newRow("40%") << 1 << 2 << 5;
    QTest::newRow("60%") << 2 << 3 << 4;
    QTest::newRow("100%") << 3 << 4 << 3;
  }
  void brightnessItemGivesLevelAndBackLight() {
    QFETCH(int, index);
    QFETCH(int, level);
    QFETCH(int, backLight);
    Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(index);
    window_->Settings().DisplayInfoChange();
    QCOMPARE(int{DisplayInfo.back_light_set}, level);
    QCOMPARE(int{DisplayInfo.back_light}, backLight);
  }

  void recordFromControls() {
    // Values planted to show what the call overwrites. temp1 is replaced as a whole and ends at 0,
    // while temp2 keeps its upper four bits: F0 becomes F5.
    DisplayInfo.temp2 = 0xF0;
    DisplayInfo.temp1 = 9;
    Find<QCheckBox>(window_, "chk_Scroll1")->setChecked(false);
    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(true);
    ChooseText(Find<QComboBox>(window_, "cbb_down_CommandMode"), "AUTO");
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(19);  // Other
    window_->Settings().DisplayInfoChange();
    QCOMPARE(int{DisplayInfo.temp1}, 0);
    QCOMPARE(int{DisplayInfo.temp2}, 0xF5);
    // AUTO and Other are both stored as 255, although they sit at different positions in their
    // lists.
    QCOMPARE(int{DisplayInfo.Comm_No}, 255);
    QCOMPARE(int{DisplayInfo.Char_No}, 255);
    // The record holds a small number for the rate, not the rate itself: 9600, the default, is 0.
    QCOMPARE(int{DisplayInfo.Baud_Rate}, 0);
    // DisplayInfoChange stores the lines at full length, whatever the edits hold.
    QCOMPARE(DisplayInfo.wel_mess1.size(), size_t{20});
    QCOMPARE(DisplayInfo.wel_mess2.size(), size_t{60});
  }

  void controlsWithoutSelectionNeverIndexATable() {
    // Fills the record from a valid selection first. With nothing selected these two values must
    // stay as they are, so they are noted before the selections are removed.
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(8);  // Japan, CP932
    window_->Settings().DisplayInfoChange();
    const uint8_t char_no = DisplayInfo.Char_No;
    const uint8_t code_page = DisplayInfo.Expand_Char_No;
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(-1);
    Find<RadioGroup>(window_, "rg_Down_CodePage")->setItemIndex(-1);
    Find<QComboBox>(window_, "cbb_down_BaudRate")->setCurrentIndex(-1);
    Find<QComboBox>(window_, "cbb_CodePage")->setCurrentIndex(-1);
    Find<QLineEdit>(window_, "edt_line1")->setText(QString::fromUtf8("é"));
    window_->Settings().DisplayInfoChange();
    QCOMPARE(DisplayInfo.Char_No, char_no);
    QCOMPARE(DisplayInfo.Expand_Char_No, code_page);
    // The rate does not keep its earlier value as the other two do: no selection, index -1, is
    // stored as 255, which is -1 in one byte.
    QCOMPARE(int{DisplayInfo.Baud_Rate}, 255);
    // Under UTF-8 the first byte would be C3. The cast is needed where char is signed, as E9 would
    // otherwise compare as -23.
    QCOMPARE(int(static_cast<unsigned char>(DisplayInfo.wel_mess1[0])), 0xE9);  // ANSI 1252
  }

  // An empty member is not the same as an absent one: it clears the edit, while an absent one
  // leaves the text alone. Called directly, the loading adds no blanks either, so "x" stays one
  // character long.
  void emptyWelcomeLineLoadsAsAnEmptyEdit() {
    WideText error;
    QVERIFY(window_->Settings().ExpSettingsJSON(uR"({"wel_mess1":"","wel_mess2":"x"})", error));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line1")->text(), QString());
    QCOMPARE(Find<QLabel>(window_, "lbl_mess1_count")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QLineEdit>(window_, "edt_line2")->text(), QStringLiteral("x"));
  }

  void defaultSettingResetsTheControls() {
    // Each control gets a value other than its default, so that the click has something to reset.
    ChooseText(Find<QComboBox>(window_, "cbb_down_BaudRate"), "57600");
    Find<RadioGroup>(window_, "rg_Down_InterChar")->setItemIndex(12);
    Find<RadioGroup>(window_, "rg_brightness")->setItemIndex(3);
    Find<QCheckBox>(window_, "chk_Scroll2")->setChecked(false);
    Find<QLineEdit>(window_, "edt_line2")->setText("x");
    Click(Find<QPushButton>(window_, "btn_Default"));
    QVERIFY(presenter_.boxes.empty());
    QCOMPARE(Find<QComboBox>(window_, "cbb_down_BaudRate")->currentText(), QStringLiteral("9600"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_InterChar")), QStringLiteral("USA"));
    // No code page was chosen here: going back to USA brings CP437 with it.
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_Down_CodePage")), QStringLiteral("CP437"));
    QCOMPARE(Selected(Find<RadioGroup>(window_, "rg_brightness")), QStringLiteral("40%"));
    QVERIFY(Find<QCheckBox>(window_, "chk_Scroll2")->isChecked());
    // Default Setting shows the text at its own 33 characters; the blanks up to 60 come with Save
    // or Load.
    QCOMPARE(Find<QLineEdit>(window_, "edt_line2")->text(),
             QStringLiteral("**HAVE A NICE DAY AND THANK YOU**"));
  }

 private:
  RecordingPresenter presenter_;
  // The window goes on using this very object, as paths queued after MakeWindow still answer its
  // dialogs. It has to outlive window_, which is declared later and so destroyed earlier.
  ScriptedFileDialogs dialogs_;
  // One folder for the whole run: files written by a case or a row are still there for the next,
  // so a case that needs a name to be free must remove it first.
  QTemporaryDir folder_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

VISTREL_WINDOW_TEST_MAIN(vistrel::testing::SettingsFileTest)
#include "SettingsFileHandlers_test.moc"
