// Start-up of the main window: lists, default selections, captions in both languages, hidden
// pages and buttons, the port bar with and without ports, and the progress, status and log
// methods the download jobs use.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "WindowTestSupport.h"
#include "catalogue/untDefine.h"
#include "serial/PortDirectory.h"
#include "serial/PortHandles.h"
#include "window/InterfaceLanguage.h"
#include "window/JobStatusBar.h"
#include "window/RadioGroup.h"

namespace vistrel::testing {
namespace {

// Answers the next message box the window shows by clicking one of its buttons; the box's
// caption and icon are kept for the test.
struct BoxAnswerer {
  // Ok suits the boxes without a question; a test of a Yes/No box sets the button before Arm(). It
  // must be one the box has, because button() gives null for a standard button that was not added.
  QMessageBox::StandardButton button = QMessageBox::Ok;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;

  // Call this before the code that shows the box: that call blocks in the box's own event loop,
  // and the timer fires inside that loop. One call answers one box, so a second box needs a second
  // Arm(). The object must stay alive until the timer has fired, since the lambda holds this.
  void Arm() {
    QTimer::singleShot(10, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // The main window and other top-level widgets are passed over, and so is a box that has
        // been created but is not on the screen yet.
        if (box == nullptr || !box->isVisible()) continue;
        // Caption and icon are read before the click, because the click ends the box.
        caption = box->windowTitle();
        icon = box->icon();
        box->button(button)->click();
        return;
      }
      // Tries again 10 ms later, and goes on until a visible box has been answered.
      Arm();  // not shown yet
    });
  }
};

// A machine whose ports are exactly the given names: an empty device tree and a private
// runtime folder where this process advertises each name (linked to /dev/null, which always
// exists), as a running virtual display would. A stale name is a link whose owner is gone.
class FakePorts {
 public:
  // Must be built before the window, which reads the ports while it starts. The two variables
  // belong to the whole process and are not restored; a later FakePorts simply overwrites them
  // with its own folders.
  explicit FakePorts(const QStringList& names, const QStringList& stale = {}) {
    setenv("VISTREL_SYSFS_ROOT", QDir(sysfs_.path()).absolutePath().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
    for (const QString& name : names) {
      std::string error;
      adverts_.push_back(std::make_unique<AdvertisedPort>());
      // A failure only prints a warning here; the test then fails where it compares the port list.
      if (!adverts_.back()->Advertise(name.toStdString(), "/dev/null", error)) {
        qWarning("cannot advertise %s: %s", qPrintable(name), error.c_str());
      }
    }
    // The link is made directly, with no AdvertisedPort to own it, which is what makes the name
    // stale. This form of create_symlink throws when it fails, for example when the name is
    // already taken by a live port.
    for (const QString& name : stale) {
      std::filesystem::create_symlink(
          "/dev/null", std::filesystem::path(AdvertisedPortsDir()) / name.toStdString());
    }
  }

 private:
  // The folders are declared before the adverts, so the adverts are destroyed first, while the
  // folder holding their links still exists.
  QTemporaryDir sysfs_;
  QTemporaryDir runtime_;
  std::vector<std::unique_ptr<AdvertisedPort>> adverts_;
};

// Lets one data table serve both kinds of list. A null control, another type of control or a list
// without a selection gives an empty string, so a misspelt name fails the comparison instead of
// crashing.
QString SelectedText(QObject* control) {
  if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
  auto* group = qobject_cast<RadioGroup*>(control);
  if (group == nullptr || group->itemIndex() < 0) return {};
  return group->items().at(group->itemIndex());
}

int ItemCount(QObject* control) {
  if (auto* list = qobject_cast<QComboBox*>(control)) return list->count();
  if (auto* group = qobject_cast<RadioGroup*>(control))
    return static_cast<int>(group->items().size());
  // No expected count is negative, so a control of the wrong type, or a null one, fails the count
  // check.
  return -1;
}

// The controls of the window that show a caption and what they show: buttons, check boxes,
// labels, group titles and the tab pages' tab texts. The items of a radio group are not
// captions: each list fills them from its own table (the character-set names from the
// language's column of theirs).
std::vector<std::pair<QWidget*, QString>> CaptionedControls(QWidget& window) {
  std::vector<std::pair<QWidget*, QString>> captioned;
  // The search is recursive and includes hidden controls, so captions on hidden pages are
  // collected too.
  for (QWidget* control : window.findChildren<QWidget*>()) {
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      // A radio button directly inside a RadioGroup is an item of that group, not a caption of its
      // own.
      if (qobject_cast<RadioGroup*>(button->parentWidget()) != nullptr) continue;
      caption = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      caption = label->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      caption = group->title();
    }
    // Controls without text, such as edits or empty status panels, are left out here, so the
    // caller never has to explain them.
    if (!caption.isEmpty()) captioned.emplace_back(control, caption);
  }
  // A tab's text belongs to the tab widget, not to the page. It is paired with the page so that
  // the page's object name, such as tsBasicSet, is the key for the table lookup. count() includes
  // hidden tabs.
  for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
    for (int tab = 0; tab < pages->count(); ++tab)
      captioned.emplace_back(pages->widget(tab), pages->tabText(tab));
  }
  return captioned;
}

// The controls that show a text outside the caption table: captions the same in every language,
// and texts a unit sets.
const QSet<QString> kKeptCaptions = {
    // The range buttons of Display Testing.
    QStringLiteral("btn_203F"),
    QStringLiteral("btn_405F"),
    QStringLiteral("btn_607F"),
    QStringLiteral("btn_809F"),
    QStringLiteral("btn_A0BF"),
    QStringLiteral("btn_C0DF"),
    QStringLiteral("btn_E0FF"),
    // The Download File page's own controls.
    QStringLiteral("lbl_addr"),
    QStringLiteral("lbl_filename"),
    QStringLiteral("btn_CharacterSetSelectFile"),
    QStringLiteral("btn_CharacterSetDownSingle"),
    QStringLiteral("btn_CharacterSetDownAll"),
    QStringLiteral("btn_Format"),
    // Texts their units set, not captions: the welcome lines' character counts, the port's note
    // and the font preview's hint (the last two from the table's txt_ rows).
    QStringLiteral("lbl_mess1_count"),
    QStringLiteral("lbl_mess2_count"),
    QStringLiteral("lbl_PortNote"),
    QStringLiteral("btn_StartupWarnings"),
    QStringLiteral("img_CharsetPreview"),
};

// The name Tab's walk gives a control: a radio button stands for its group, the tab bar for its
// page control.
QString WalkName(const QWidget& control) {
  if (qobject_cast<const QRadioButton*>(&control) != nullptr ||
      qobject_cast<const QTabBar*>(&control) != nullptr) {
    return control.parent()->objectName();
  }
  return control.objectName();
}

// True for a widget inside a control made of several (the edit of an up-down or a list), which
// Tab reaches as the control.
bool InsideACompoundControl(const QWidget& widget, const QWidget& window) {
  for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window;
       up = up->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(up) != nullptr ||
        qobject_cast<const QComboBox*>(up) != nullptr) {
      return true;
    }
  }
  return false;
}

// The controls Tab can reach now (shown, enabled, taking focus by Tab), in the order they stand on
// the screen: in rows from the top (a control whose height overlaps the row's first is in its
// row), each row from the left; a radio group's items once, as the group.
QStringList ScreenOrder(const QWidget& window) {
  struct Place {
    QRect rect;
    QString name;
  };
  std::vector<Place> places;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || widget->focusProxy() != nullptr ||
        (widget->focusPolicy() & Qt::TabFocus) == 0 || InsideACompoundControl(*widget, window)) {
      continue;
    }
    places.push_back(
        {QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()), WalkName(*widget)});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.rect.center().y() < b.rect.center().y();
  });
  QStringList order;
  for (size_t first = 0; first < places.size();) {
    size_t end = first + 1;
    while (end < places.size() && places[end].rect.top() <= places[first].rect.bottom()) ++end;
    std::sort(places.begin() + static_cast<std::ptrdiff_t>(first),
              places.begin() + static_cast<std::ptrdiff_t>(end),
              [](const Place& a, const Place& b) { return a.rect.left() < b.rect.left(); });
    for (size_t i = first; i < end; ++i) {
      if (order.isEmpty() || order.back() != places[i].name) order << places[i].name;
    }
    first = end;
  }
  return order;
}

// Captions of the window in each interface language, written out here.
struct Captions {
  const char* first_tab;
  const char* save;
  const char* welcome;
  const char* hint;
  const char* first_character_set;
  const char* last_character_set;
};

const Captions* CaptionsIn(const QString& code) {
  static const std::vector<std::pair<QString, Captions>> captions = {
      {"en",
       {" Basic Setting", "Save Setting", "Welcome Message Set",
        "(For text encoding conversion only)", "USA", "Other"}},
      {"zh", {" 基本设置 ", "保存设置", "欢迎语设置", "（仅为文本做编码转换）", "美国", "其他"}},
  };
  for (const auto& [language, shown] : captions) {
    if (language == code) return &shown;
  }
  return nullptr;
}

}  // namespace

class VistrelMainTest : public QObject {
  Q_OBJECT

 private slots:
  // The presenter lives as long as the test object, so boxes recorded by an earlier test are
  // dropped first. The names are given out of order on purpose: sorted as text they become COM1,
  // COM10, COM2, which neither the given order nor a numeric sort would produce.
  void init() {
    presenter_.boxes.clear();
    ports_ = std::make_unique<FakePorts>(QStringList{"COM2", "COM10", "COM1"});
  }
  // The window goes before the ports it was started with. For tests that keep their window in a
  // local variable, window_ is already null and the reset does nothing.
  void cleanup() {
    window_.reset();
    ports_.reset();
  }

  void listsHoldTheTablesInOrder_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("port bar baud rates") << "cbb_BaudRate" << 5 << "9600"
                                         << "115200";
    QTest::newRow("display baud rates") << "cbb_down_BaudRate" << 5 << "9600"
                                        << "115200";
    QTest::newRow("command modes") << "cbb_down_CommandMode" << 15 << "LD220"
                                   << "AUTO";
    QTest::newRow("character sets") << "rg_Down_InterChar" << 20 << "USA"
                                    << "Other";
    QTest::newRow("code page group") << "rg_Down_CodePage" << 27 << "CP437"
                                     << "WCP1258";
    QTest::newRow("welcome code page") << "cbb_CodePage" << 27 << "CP437"
                                       << "WCP1258";
    QTest::newRow("test code page") << "cbb_codepage_test" << 27 << "CP437"
                                    << "WCP1258";
    QTest::newRow("flash files") << "cbbCharset" << 93 << ""
                                 << "";
    QTest::newRow("ports in text order") << "cbb_SerialPort" << 3 << "COM1"
                                         << "COM2";
  }
  void listsHoldTheTablesInOrder() {
    QFETCH(QString, control);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    auto window = MakeWindow(dialogs_);
    QObject* found = Find<QWidget>(window, qPrintable(control));
    QCOMPARE(ItemCount(found), count);
    if (auto* list = qobject_cast<QComboBox*>(found)) {
      QVERIFY(!list->isEditable());
      if (!first.isEmpty()) QCOMPARE(list->itemText(0), first);
      if (!last.isEmpty()) QCOMPARE(list->itemText(count - 1), last);
    } else {
      QStringList items = qobject_cast<RadioGroup*>(found)->items();
      QCOMPARE(items.first(), first);
      QCOMPARE(items.last(), last);
    }
  }

  void defaultsAreSelectedAtStart_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("selected");
    // AUTO is the last of the 15 command modes, so this row fails if start-up merely selects the
    // first item.
    QTest::newRow("command mode") << "cbb_down_CommandMode"
                                  << "AUTO";
    QTest::newRow("display baud rate") << "cbb_down_BaudRate"
                                       << "9600";
    QTest::newRow("port bar baud rate") << "cbb_BaudRate"
                                        << "9600";
    QTest::newRow("character set") << "rg_Down_InterChar"
                                   << "USA";
    QTest::newRow("code page group") << "rg_Down_CodePage"
                                     << "CP437";
    QTest::newRow("welcome code page") << "cbb_CodePage"
                                       << "CP437";
    QTest::newRow("test code page") << "cbb_codepage_test"
                                    << "CP437";
    QTest::newRow("brightness") << "rg_brightness"
                                << "40%";
    // COM1 was advertised last by init(), so it is selected only because the list is sorted before
    // its first entry is taken.
    QTest::newRow("first port") << "cbb_SerialPort"
                                << "COM1";
  }
  void defaultsAreSelectedAtStart() {
    QFETCH(QString, control);
    QFETCH(QString, selected);
    auto window = MakeWindow(dialogs_);
    QCOMPARE(SelectedText(window->findChild<QObject*>(control)), selected);
  }

  void startStateOfTheEditsAndPortSettings() {
    auto window = MakeWindow(dialogs_);
    // This text is 20 characters long with its trailing space, exactly the limit of edt_line1.
    // Losing the space would change the count label below to 19.
    QCOMPARE(Find<QLineEdit>(window, "edt_line1")->text(), QStringLiteral("*** LCM DISPLAY *** "));
    QCOMPARE(Find<QLineEdit>(window, "edt_line2")->text(),
             QStringLiteral("**HAVE A NICE DAY AND THANK YOU**"));
    QCOMPARE(Find<QLabel>(window, "lbl_mess1_count")->text(), QStringLiteral("20"));
    // The second line has 33 characters of the 60 allowed, so the label shows the current length
    // and not the limit.
    QCOMPARE(Find<QLabel>(window, "lbl_mess2_count")->text(), QStringLiteral("33"));
    QVERIFY(Find<QCheckBox>(window, "chk_Scroll1")->isChecked());
    QVERIFY(Find<QCheckBox>(window, "chk_Scroll2")->isChecked());
    // isHidden() reports an explicit hide and does not need the window on the screen; isVisible()
    // is false for every control of a window that has not been shown. The box is still checked
    // although the user cannot see it.
    QVERIFY(Find<QCheckBox>(window, "chk_Scroll1")->isHidden());
    QCOMPARE(Find<QLineEdit>(window, "edt_line1")->maxLength(), 20);
    QCOMPARE(Find<QLineEdit>(window, "edt_line2")->maxLength(), 60);
    // The default test text fills its limit of 20 characters completely.
    QCOMPARE(Find<QLineEdit>(window, "edt_Text")->text(), QStringLiteral("1234567890ABCDEFGHIJ"));
    QCOMPARE(Find<QLineEdit>(window, "edt_Text")->maxLength(), 20);
    QVERIFY(!Find<QCheckBox>(window, "chk_PositionAt")->isChecked());
    QCOMPARE(Find<QSpinBox>(window, "ud_Row")->minimum(), 1);
    QCOMPARE(Find<QSpinBox>(window, "ud_Row")->maximum(), 2);
    QCOMPARE(Find<QSpinBox>(window, "ud_Column")->maximum(), 20);
    QCOMPARE(window->findChild<QLineEdit*>("edt_Row"), Find<QLineEdit>(window, "edt_Row"));
    QCOMPARE(Find<QLineEdit>(window, "edt_Row")->text(), QStringLiteral("1"));
    // The current port and baud rate are globals that the window sets while it starts; they have
    // to agree with the selections in the port bar.
    QCOMPARE(ToQ(CurrentPortName), QStringLiteral("COM1"));
    QCOMPARE(CurrentBaudRate, 9600);
    QVERIFY(Find<QTextEdit>(window, "redt_log")->isReadOnly());
    // The list is filled with 93 entries but none is chosen, and the two buttons checked next
    // start disabled.
    QCOMPARE(Find<QComboBox>(window, "cbbCharset")->currentIndex(), -1);
    QVERIFY(!Find<QPushButton>(window, "btn_CharacterSetSelectFile")->isEnabled());
    QVERIFY(!Find<QPushButton>(window, "btn_CharacterSetDownSingle")->isEnabled());
  }

  void captionCarriesTheVersion() {
    auto window = MakeWindow(dialogs_);
    // The version macro expands to a string literal that joins the text before it, so the expected
    // title follows a change of version.
    QCOMPARE(window->windowTitle(), QStringLiteral("Vistrel v" VISTREL_VERSION_TEXT));
  }

  // On a screen with room the window opens at its designed size, which is also its smallest; it
  // can be made larger (no maximise box), and the pages then take the room.
  void windowOpensAtItsDesignedSizeAndGrows() {
    auto window = MakeWindow(dialogs_);
    // A precondition of the test: on a smaller screen the designed size checked below is not
    // promised, so the test stops here with a clear cause.
    QVERIFY(window->screen()->availableGeometry().height() >= 1000);
    QCOMPARE(window->size(), QSize(856, 671));
    QCOMPARE(window->minimumSize(), QSize(856, 671));
    QVERIFY(window->maximumSize().width() > 856 && window->maximumSize().height() > 671);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QTabWidget* pages = Find<QTabWidget>(window, "PageControl1");
    QCOMPARE(pages->geometry(), QRect(0, 0, 841, 515));
    // The tab widget sits at 0,0 in its parent, so its place is checked in window coordinates. The
    // settings group ends at y 8 + 64 = 72 and the pages start at 78; they end at 78 + 515 = 593,
    // above the bottom row at 601.
    QCOMPARE(pages->mapTo(window.get(), QPoint(0, 0)), QPoint(8, 78));
    QCOMPARE(Find<QGroupBox>(window, "grp_Settings")->geometry(), QRect(9, 8, 840, 64));
    QCOMPARE(Find<QWidget>(window, "BottomRow")->geometry(), QRect(8, 601, 841, 38));
    window->resize(1000, 800);
    // The window grew by 1000 - 856 = 144 in width and 800 - 671 = 129 in height, and the pages
    // take all of it. The layout may be applied later by the event loop, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(pages->size(), QSize(841 + 144, 515 + 129));
    QCOMPARE(Find<QStatusBar>(window, "StatusBar1")->height(), 26);
    // The panels keep these fixed widths in the enlarged window; they add up to 750 of its 1000
    // pixels.
    const std::array<int, 4> widths{400, 200, 100, 50};
    for (size_t i = 0; i < widths.size(); ++i)
      QCOMPARE(
          Find<QLabel>(window, qPrintable(QStringLiteral("StatusBar1_Panel%1").arg(i)))->width(),
          widths[i]);
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->parentWidget(),
             Find<QLabel>(window, "StatusBar1_Panel0"));
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->width(), 400 - 2);  // it fills panel 0
    QVERIFY(Find<QProgressBar>(window, "cxProgressBar1")->isHidden());
    // Both timers exist from the start but are idle. Their intervals are in milliseconds: 10
    // seconds for timOut and 1 second for tmr1.
    QVERIFY(!Find<QTimer>(window, "timOut")->isActive());
    QCOMPARE(Find<QTimer>(window, "timOut")->interval(), 10000);
    QVERIFY(!Find<QTimer>(window, "tmr1")->isActive());
    QCOMPARE(Find<QTimer>(window, "tmr1")->interval(), 1000);
  }

  // The service pages are not tabs at all until the service code is typed (serviceCode tests).
  void pagesInOrderWithTheServicePagesHidden() {
    auto window = MakeWindow(dialogs_);
    QTabWidget* pages = Find<QTabWidget>(window, "PageControl1");
    const QStringList names{"tsBasicSet", "tsCodepageSet", "tsDisplayTest"};
    QCOMPARE(pages->count(), names.size());
    for (int i = 0; i < names.size(); ++i) QCOMPARE(pages->widget(i)->objectName(), names[i]);
    QCOMPARE(pages->currentIndex(), 0);
    RevealServicePage(*window);
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->widget(3)->objectName(), QStringLiteral("tsDownloadFile"));
  }

  void bottomRowShowsFiveButtons() {
    auto window = MakeWindow(dialogs_);
    // isVisible() is true only when every parent is visible as well, so the window must be shown
    // before these checks mean anything.
    window->show();
    for (const char* hidden : {"btn_GetSetting", "btn_AllDownload", "btn_ResetDisplay"}) {
      QVERIFY2(!window->findChild<QPushButton*>(hidden)->isVisible(), hidden);
    }
    for (const char* shown : {"btn_Default", "btn_loadsettings", "btn_savesettings",
                              "btn_RestartDisplay", "btn_Exit"}) {
      QVERIFY2(window->findChild<QPushButton*>(shown)->isVisible(), shown);
    }
    Click(Find<QPushButton>(window, "btn_Exit"));
    QVERIFY(!window->isVisible());
  }

  void noPortsShowsTheListErrorAndLeavesTheListEmpty() {
    // Replaces the three ports from init(). The new object is built before the old one is
    // destroyed, but the old one leaves the environment alone on its way out, so the variables
    // still name the new folders.
    ports_ = std::make_unique<FakePorts>(QStringList{});
    auto window = MakeWindow(dialogs_);
    // The error is raised while the window is being built. The recording presenter stores it and
    // returns, so MakeWindow() does not block.
    QCOMPARE(presenter_.boxes.size(), size_t{1});
    QCOMPARE(presenter_.boxes[0].text,
             QStringLiteral("Error opening registry key for serial port list"));
    QCOMPARE(presenter_.boxes[0].caption, QStringLiteral("Vistrel"));
    QCOMPARE(presenter_.boxes[0].flags, unsigned{kBoxIconError});
    QCOMPARE(Find<QComboBox>(window, "cbb_SerialPort")->count(), 0);
    // When the whole class runs, earlier windows have set this global to COM1; it has to be empty
    // again, not left at a port that is gone.
    QVERIFY(CurrentPortName.empty());
    QCOMPARE(SelectedText(Find<QComboBox>(window, "cbb_down_CommandMode")),
             QStringLiteral("AUTO"));  // start-up went on
  }

  // A virtual display that ended without clean-up left its link, which now leads to a device of
  // another program (here /dev/null): its name is not offered.
  void thePortListLeavesOutADeadDisplaysName() {
    ports_ = std::make_unique<FakePorts>(QStringList{"COM1"}, QStringList{"GHOST"});
    auto window = MakeWindow(dialogs_);
    // COM1 is a live port beside the dead one, so the test also shows that clearing out GHOST does
    // not cost a working name its place.
    QCOMPARE(Find<QComboBox>(window, "cbb_SerialPort")->count(), 1);
    QCOMPARE(Find<QComboBox>(window, "cbb_SerialPort")->itemText(0), QStringLiteral("COM1"));
    // symlink_status() looks at the link itself. A plain exists() on the path would follow it to
    // /dev/null. The check shows that the dead link was removed from the folder, not just left out
    // of the list.
    QVERIFY(!std::filesystem::exists(
        std::filesystem::symlink_status(std::filesystem::path(AdvertisedPortsDir()) / "GHOST")));
  }

  void portBarChangesTheCurrentSettings() {
    auto window = MakeWindow(dialogs_);
    ChooseText(Find<QComboBox>(window, "cbb_BaudRate"), "115200");
    QCOMPARE(CurrentBaudRate, 115200);
    QVERIFY(window->SelectPort("COM2"));
    QCOMPARE(ToQ(CurrentPortName), QStringLiteral("COM2"));
    // A name or rate that is not in its list is refused with false and leaves the earlier choice
    // in force.
    QVERIFY(!window->SelectPort("COM7"));
    QCOMPARE(ToQ(CurrentPortName), QStringLiteral("COM2"));
    QVERIFY(window->SelectBaudRate("38400"));
    QCOMPARE(CurrentBaudRate, 38400);
    QVERIFY(!window->SelectBaudRate("12345"));
    QCOMPARE(CurrentBaudRate, 38400);
    QCOMPARE(Find<QComboBox>(window, "cbb_BaudRate")->currentText(), QStringLiteral("38400"));
    // The refusals are told only through the return value; no message box appears.
    QVERIFY(presenter_.boxes.empty());
  }

  // Only Chinese as used in the PRC (2052) gives the Chinese interface; every other locale,
  // Chinese ones included, gives English. Each row names the language whose captions it expects
  // (CaptionsIn).
  void captionsFollowTheSystemLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Chinese PRC") << "zh_CN.UTF-8" << kLanguageIdChinesePrc << "zh";
    QTest::newRow("Chinese Singapore") << "zh_SG.UTF-8" << kLanguageIdChineseSingapore << "en";
    QTest::newRow("Chinese Taiwan") << "zh_TW.UTF-8" << kLanguageIdChineseTaiwan << "en";
    QTest::newRow("Chinese Hong Kong") << "zh_HK.UTF-8" << kLanguageIdChineseHongKong << "en";
    QTest::newRow("English US") << "en_US.UTF-8" << kLanguageIdEnglishUnitedStates << "en";
    QTest::newRow("German") << "de_DE.UTF-8" << kLanguageIdGermanGermany << "en";
    // Each language of the list at its own locale, with its captions written out in CaptionsIn.
    for (size_t i = 0; i < kUiLanguages.size(); ++i) {
      const UiLanguageRow& row = kUiLanguages[i];
      QTest::newRow(("the list's " + std::string(row.code)).c_str())
          << QString::fromLatin1(row.locale.data(), static_cast<qsizetype>(row.locale.size()))
          << LanguageIdOf(static_cast<UiLanguage>(i))
          << QString::fromLatin1(row.code.data(), static_cast<qsizetype>(row.code.size()));
    }
  }
  void captionsFollowTheSystemLanguage() {
    QFETCH(QString, locale);
    QFETCH(int, language);
    QFETCH(QString, shown);
    const Captions* expected = CaptionsIn(shown);
    QVERIFY2(expected != nullptr, qPrintable(shown));
    UseSystemLocale(qPrintable(locale));
    window_ = std::make_unique<TfrmVistrelMain>(dialogs_);
    QCOMPARE(UiLanguageId, language);
    QCOMPARE(Find<QTabWidget>(window_, "PageControl1")->tabText(0),
             QString::fromUtf8(expected->first_tab));
    QCOMPARE(Find<QPushButton>(window_, "btn_savesettings")->text(),
             QString::fromUtf8(expected->save));
    QCOMPARE(Find<QGroupBox>(window_, "grp_WelcomeMessage")->title(),
             QString::fromUtf8(expected->welcome));
    const QString hint = QString::fromUtf8(expected->hint);
    QCOMPARE(Find<QLabel>(window_, "lbl_codepage_hint_welmsg")->text(), hint);
    QCOMPARE(Find<QLabel>(window_, "lbl_codepage_hint_test")->text(), hint);
    QCOMPARE(Find<RadioGroup>(window_, "rg_Down_InterChar")->items().size(),
             static_cast<qsizetype>(InterChars.size()));
    QCOMPARE(SelectedText(Find<RadioGroup>(window_, "rg_Down_InterChar")),
             QString::fromUtf8(expected->first_character_set));
    QCOMPARE(Find<RadioGroup>(window_, "rg_Down_InterChar")->items().last(),
             QString::fromUtf8(expected->last_character_set));
    // Captions outside the table stay as designed in every language.
    QCOMPARE(Find<QPushButton>(window_, "btn_A0BF")->text(), QStringLiteral("CodePage 0xA0~0xBF"));
    QCOMPARE(Find<QPushButton>(window_, "btn_CharacterSetDownAll")->text(),
             QStringLiteral("Font Download"));
  }

  // Every control that shows a caption is either in the caption table, showing the table's
  // text in the interface language, or one of the controls kept out of it on purpose
  // (kKeptCaptions). A control added with a caption and neither would show its English caption
  // in the Chinese window.
  void everyCaptionIsInTheTableOrKeptOnPurpose_data() {
    QTest::addColumn<int>("language");
    AddARowForEachLanguage();
  }
  void everyCaptionIsInTheTableOrKeptOnPurpose() {
    QFETCH(int, language);
    window_ = MakeWindow(dialogs_, language);
    QStringList unlisted;
    int from_table = 0;
    for (const auto& [control, caption] : CaptionedControls(*window_)) {
      const QString name = control->objectName();
      const QString table_text = InterfaceText(name.toStdString());
      if (!table_text.isEmpty()) {
        QCOMPARE(caption, table_text);
        ++from_table;
      } else if (!kKeptCaptions.contains(name)) {
        unlisted << QStringLiteral("%1 (%2) \"%3\"")
                        .arg(name, QString::fromLatin1(control->metaObject()->className()),
                             caption);
      }
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(QStringLiteral(", "))));
    QVERIFY(from_table > 40);  // the table's controls were found at all
  }

  // Qt's own texts follow the interface language: the buttons of a message box and the file
  // dialog.
  void qtOwnTextsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("dialogTitle");
    QTest::newRow("Chinese") << kChinese << "确定"
                             << "是(&Y)"
                             << "否(&N)"
                             << "打开";
    QTest::newRow("English") << kEnglish << "OK"
                             << "&Yes"
                             << "&No"
                             << "Open";
  }
  void qtOwnTextsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QString, ok);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QFETCH(QString, dialogTitle);
    window_ = MakeWindow(dialogs_, language);
    // The boxes and the dialog are only built, not run, so their texts can be read without anyone
    // answering them.
    const auto information = MakeMessageBox(u"Done!", u"Vistrel", kBoxIconInformation, nullptr);
    QCOMPARE(information->button(QMessageBox::Ok)->text(), ok);
    const auto question =
        MakeMessageBox(u"Stop?", u"Vistrel", kBoxYesNo | kBoxIconQuestion, nullptr);
    QCOMPARE(question->button(QMessageBox::Yes)->text(), yes);
    QCOMPARE(question->button(QMessageBox::No)->text(), no);
    const auto dialog = MakeOpenFileDialog({QStringLiteral("Bin Files(*.bin)"), {}, {}}, nullptr);
    QCOMPARE(dialog->windowTitle(), dialogTitle);
    // For the Chinese row this shows that the language is undone with the window: a box made
    // afterwards has the English OK again. In the English row the text is the same before and
    // after.
    window_.reset();  // the Chinese texts go with the window that chose them
    const auto after = MakeMessageBox(u"Done!", u"Vistrel", kBoxIconInformation, nullptr);
    QCOMPARE(after->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
  }

  void progressAndStatusPanels() {
    auto window = MakeWindow(dialogs_);
    JobHost& host = window->DownloadFile().Host();  // what a job shows goes through its host
    const JobStatusBar& status = window->JobStatus();
    window->ShowLogOnRichEdit(u"kept", false);
    host.BeginProgress("Download CP437", 7, 0);
    QCOMPARE(status.PanelText(1), QStringLiteral("Download CP437"));
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->maximum(), 7);
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->value(), 0);
    QVERIFY(!Find<QProgressBar>(window, "cxProgressBar1")->isHidden());
    QVERIFY(Find<QTimer>(window, "tmr1")->isActive());
    QCOMPARE(window->DownloadFile().Job().State().Fwait, 0);
    QVERIFY(Find<QTextEdit>(window, "redt_log")
                ->toPlainText()
                .contains("kept"));  // mode 0 keeps the log
    host.SetProgress(3);
    host.SetProgressMax(9);
    host.ShowStatus("Download \xE9", "3 of  76");  // panel texts read in the ANSI code page
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->value(), 3);
    QCOMPARE(Find<QProgressBar>(window, "cxProgressBar1")->maximum(), 9);
    QCOMPARE(status.PanelText(1), QString::fromUtf8("Download é"));
    QCOMPARE(status.PanelText(2), QStringLiteral("3 of  76"));
    host.BeginProgress("Font Download", 2, 1);
    QVERIFY(Find<QTextEdit>(window, "redt_log")->toPlainText().isEmpty());  // mode 1 clears it
    QCOMPARE(status.PanelText(2), QString());
    host.EndProgress();
    QVERIFY(Find<QProgressBar>(window, "cxProgressBar1")->isHidden());
    QVERIFY(!Find<QTimer>(window, "tmr1")->isActive());
    for (int panel = 1; panel <= 3; ++panel) QCOMPARE(status.PanelText(panel), QString());
  }

  // The figures a job gives once a second, as the status bar shows them: the seconds it has run
  // in panel 3, and after the panels the time it still needs once it is known.
  void jobFiguresInTheStatusBar() {
    auto window = MakeWindow(dialogs_);
    JobHost& host = window->DownloadFile().Host();
    const JobStatusBar& status = window->JobStatus();
    QLabel* left = Find<QLabel>(window, "StatusBar1_TimeLeft");
    host.BeginProgress("Download CP437", 7, 0);
    host.ShowFigures({12, 65, 1024});
    QCOMPARE(status.PanelText(3), QStringLiteral("12s"));
    QCOMPARE(status.PanelText(4), QStringLiteral("1:05 left"));
    QVERIFY(!left->isHidden());
    host.ShowFigures({13, std::nullopt, std::nullopt});
    QCOMPARE(status.PanelText(3), QStringLiteral("13s"));
    QVERIFY(left->isHidden());
    host.ShowFigures({14, 3700, 1024});
    QCOMPARE(status.PanelText(4), QStringLiteral("1:01:40 left"));
    host.EndProgress();
    QVERIFY(left->isHidden());
    QCOMPARE(status.PanelText(3), QString());
  }

  // Qt Test requires each value to have exactly the type of its column, hence the explicit
  // conversions of the enum values to unsigned and int.
  void messageBoxPresenterAnswers_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    QTest::newRow("Yes") << unsigned{kBoxYesNo | kBoxIconQuestion} << int{QMessageBox::Yes}
                         << int{kAnswerYes} << int{QMessageBox::Question};
    QTest::newRow("No") << unsigned{kBoxYesNo | kBoxIconQuestion} << int{QMessageBox::No}
                        << int{kAnswerNo} << int{QMessageBox::Question};
    // Flags without kBoxYesNo give a box with a single OK button, so these rows differ only in
    // their icon.
    QTest::newRow("error") << unsigned{kBoxIconError} << int{QMessageBox::Ok} << int{kAnswerOk}
                           << int{QMessageBox::Critical};
    QTest::newRow("warning") << unsigned{kBoxIconWarning} << int{QMessageBox::Ok} << int{kAnswerOk}
                             << int{QMessageBox::Warning};
    QTest::newRow("information") << unsigned{kBoxIconInformation} << int{QMessageBox::Ok}
                                 << int{kAnswerOk} << int{QMessageBox::Information};
  }
  void messageBoxPresenterAnswers() {
    QFETCH(unsigned, flags);
    QFETCH(int, button);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QtMessageBoxPresenter presenter;
    // Puts a real box in place of the recording presenter, so that the mapping from flags to
    // buttons, icon and answer is exercised through Qt.
    InstallMessageBoxPresenter(&presenter);
    BoxAnswerer answerer;
    answerer.button = static_cast<QMessageBox::StandardButton>(button);
    answerer.Arm();
    // Blocks until the armed timer clicks the button. No caption is passed, so the program's name
    // is expected as the default.
    QCOMPARE(ShowMessageBox(u"Format the flash?", flags), answer);
    QCOMPARE(answerer.caption, QStringLiteral("Vistrel"));
    QCOMPARE(int{answerer.icon}, icon);
    // The first Arm() was used up by the first box. This second box is given a caption, which must
    // replace the default one.
    answerer.Arm();
    AskMessageBox(u"Format the flash?", u"Ask", flags);
    QCOMPARE(answerer.caption, QStringLiteral("Ask"));
    // The real presenter is a local of this test, and later tests count the boxes recorded by
    // presenter_.
    InstallMessageBoxPresenter(&presenter_);
  }

  // Tab walks the window in the order of the screen: the port bar, the tabs, the page top to
  // bottom and left to right, the bottom row, Exit. The order expected is read from where the
  // controls are on the screen (ScreenOrder), not from a list. A radio group's items count as the
  // group; hidden and disabled controls are passed over.
  void tabFollowsTheScreen_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("Basic Setting") << 0;
    QTest::newRow("CodePage Setting") << 1;
    QTest::newRow("Display Testing") << 2;
    QTest::newRow("Download File") << 3;
  }
  void tabFollowsTheScreen() {
    QFETCH(int, page);
    window_ = MakeWindow(dialogs_);
    QTabWidget* pages = Find<QTabWidget>(window_, "PageControl1");
    if (page == 3) RevealServicePage(*window_);
    pages->setCurrentIndex(page);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QStringList order = ScreenOrder(*window_);
    QVERIFY2(order.contains(QStringLiteral("btn_Exit")), qPrintable(order.join(' ')));
    QWidget* first = Find<QWidget>(window_, "cbb_SerialPort");
    first->setFocus();
    QCOMPARE(QApplication::focusWidget(), first);
    QStringList walked;
    for (int presses = 0; presses < 200; ++presses) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      if (presses > 0 && focused == first) break;
      QString name = focused->objectName();
      if (qobject_cast<QRadioButton*>(focused) != nullptr) name = focused->parent()->objectName();
      if (qobject_cast<QTabBar*>(focused) != nullptr) name = focused->parent()->objectName();
      if (walked.isEmpty() || walked.back() != name) walked << name;
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
  }

  // A key press that arrives while a box is closing (here posted as the box closes: the Enter
  // that closed it, pressed twice) reaches no button behind the box: Load Setting does not ask for
  // a file again, Restart Display is not run again, and nothing is reported as refused.
  void keyArrivingAsABoxClosesReachesNoButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("fileRequests");
    // The one request comes from the click itself. If the stray key reached the button, a second
    // request would make it 2.
    QTest::newRow("Load Setting, no busy state") << "btn_loadsettings" << 1;
    QTest::newRow("Restart Display, in the busy state") << "btn_RestartDisplay" << 0;
  }
  void keyArrivingAsABoxClosesReachesNoButton() {
    QFETCH(QString, button);
    QFETCH(int, fileRequests);
    QTemporaryDir folder;
    const QString bad = folder.filePath(QStringLiteral("bad.ini"));
    {
      // The inner block closes the file, so its contents are on disk before the window tries to
      // load it.
      QFile file(bad);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not settings");
    }
    // Two paths are supplied so that an unwanted second request would also be answered and be
    // seen, as a second request and a second box.
    dialogs_.paths = {bad.toStdString(), bad.toStdString()};
    dialogs_.open_requests.clear();
    window_ = MakeWindow(dialogs_);
    QtMessageBoxPresenter real;
    // The recording presenter never opens a window, and this test needs a real modal box with its
    // own event loop.
    InstallMessageBoxPresenter(&real);
    auto* pressed = Find<QPushButton>(window_, qPrintable(button));
    int boxes = 0;
    QTimer look;
    look.setInterval(10);
    // Runs inside the box's event loop while Click() is still blocked. It keeps watching after the
    // first box, so that any further one is counted and closed and cannot hang the test.
    QObject::connect(&look, &QTimer::timeout, [&boxes, pressed] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      ++boxes;
      // The key is posted first and so waits in the queue while the next line closes the box. Qt
      // takes ownership of a posted event, so it is not deleted here.
      QCoreApplication::postEvent(pressed,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
      QTest::keyClick(box, Qt::Key_Return);
    });
    // Must start before the click, which returns only after the box has been closed.
    look.start();
    Click(pressed);
    // Delivers a key that is still queued, so the test cannot pass merely because the key had not
    // arrived yet.
    QCoreApplication::processEvents();
    look.stop();
    InstallMessageBoxPresenter(&presenter_);
    QCOMPARE(boxes, 1);
    QCOMPARE(static_cast<int>(dialogs_.open_requests.size()), fileRequests);
    // An empty status bar shows that the key was dropped silently, not answered with a message
    // that the window is busy.
    QCOMPARE(Find<QStatusBar>(window_, "StatusBar1")->currentMessage(), QString());
  }

  // Each line has its own colour: red for an error line, the normal colour for the rest, also
  // right after a red one.
  void eachLogLineHasItsOwnColour() {
    auto window = MakeWindow(dialogs_);
    // The order covers each change: normal to red, red to normal, and red directly after red.
    const std::vector<std::pair<std::u16string, bool>> lines{
        {u"CP437 [Succeed]", false},
        {u"CP437_40x40 [Failed]:not suport", true},
        {u"CP737 [Succeed]", false},
        {u"CP850 [Failed]:CRC check error", true},
        {u"CP852 [Failed]:CRC check error", true},
        {u"CP857 [Succeed]", false},
    };
    for (const auto& [text, error] : lines) window->ShowLogOnRichEdit(text, error);
    // One block per line also shows that no empty block is left before the first line or after the
    // last.
    QCOMPARE(Find<QTextEdit>(window, "redt_log")->document()->blockCount(),
             static_cast<int>(lines.size()));
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const QTextBlock block =
          Find<QTextEdit>(window, "redt_log")->document()->findBlockByNumber(i);
      QCOMPARE(block.text(), ToQ(lines[i].first));
      // Every fragment of the line is checked, so a line that is only partly red fails whichever
      // colour it should have.
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QColor colour = it.fragment().charFormat().foreground().color();
        QVERIFY2((colour == QColor(Qt::red)) == lines[i].second, qPrintable(block.text()));
      }
    }
  }

 private:
  // The members live for the whole run and are shared by all tests. window_ is declared last, so
  // it is destroyed before the ports, dialogs and presenter that it was using.
  RecordingPresenter presenter_;
  ScriptedFileDialogs dialogs_;
  std::unique_ptr<FakePorts> ports_;
  std::unique_ptr<TfrmVistrelMain> window_;
};

}  // namespace vistrel::testing

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at the
// end, after the class definition.
VISTREL_WINDOW_TEST_MAIN(vistrel::testing::VistrelMainTest)
#include "VistrelMain_test.moc"
