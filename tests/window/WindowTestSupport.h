#pragma once
// What the window tests share: a message box recorder (no test waits on a modal box), file
// dialogs answered by the test, the window made in a chosen interface language, its controls
// found by their object names, and a main that runs the tests inside the program's own
// application object (its top-level error handler).

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/DownloadJob.h"
#include "support/LanguageIds.h"
#include "support/UiLanguage.h"
#include "support/VistrelConfig.h"
#include "support/untUtils.h"
#include "window/BasicSettingsPage.h"
#include "window/CodePagePage.h"
#include "window/DisplayTestPage.h"
#include "window/DownloadFilePage.h"
#include "window/SettingsRecordControls.h"
#include "window/VistrelApplication.h"
#include "window/VistrelMain.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel::testing {

struct ShownBox {
  QString text;
  QString caption;
  unsigned flags = 0;
};

// Records every box and answers with the queued answers (kAnswerOk when none is queued).
class RecordingPresenter final : public MessageBoxPresenter {
 public:
  RecordingPresenter() { InstallMessageBoxPresenter(this); }
  ~RecordingPresenter() override { InstallMessageBoxPresenter(nullptr); }
  RecordingPresenter(const RecordingPresenter&) = delete;
  RecordingPresenter& operator=(const RecordingPresenter&) = delete;

  int Show(const WideText& text, const WideText& caption, unsigned flags) override {
    boxes.push_back({ToQ(text), ToQ(caption), flags});
    if (on_show) on_show(boxes.back());
    if (answers.empty()) return kAnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::function<void(const ShownBox&)> on_show;  // runs while the box would be up
};

// Answers the file dialogs with queued paths (nothing queued: the operator cancels) and records
// what each dialog was asked to show.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override {
    open_requests.push_back(request);
    return Next();
  }
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override {
    save_requests.push_back(request);
    return Next();
  }

  std::deque<std::optional<std::string>> paths;
  std::vector<FileDialogRequest> open_requests;
  std::vector<FileDialogRequest> save_requests;

 private:
  std::optional<std::string> Next() {
    if (paths.empty()) return std::nullopt;
    std::optional<std::string> path = paths.front();
    paths.pop_front();
    return path;
  }
};

inline constexpr int kEnglish = kLanguageIdEnglishUnitedStates;
inline constexpr int kChinese = kLanguageIdChinesePrc;

// The system language the window reads at creation comes from the locale variables.
inline void UseSystemLocale(const char* locale) {
  qunsetenv("LC_ALL");
  qputenv("LC_MESSAGES", locale);
}

// The locale of the interface language the id selects (UiLanguages.txt).
inline void UseSystemLanguage(int language_id) {
  UseSystemLocale(std::string(RowOf(UiLanguageOfId(language_id)).locale).c_str());
}

// A language id that selects the language: the first it claims, English's of the United States.
inline int LanguageIdOf(UiLanguage language) {
  for (const LanguageOfId& row : kUiLanguageOfIds) {
    if (row.language == language) return row.language_id;
  }
  return kEnglish;
}

// A row of a test for each interface language of the list, named by its code, with a language id
// that selects it.
inline void AddARowForEachLanguage() {
  for (size_t i = 0; i < kUiLanguages.size(); ++i) {
    QTest::newRow(std::string(kUiLanguages[i].code).c_str())
        << LanguageIdOf(static_cast<UiLanguage>(i));
  }
}

// A window made in the given language, its dialogs answered by `dialogs`.
inline std::unique_ptr<TfrmVistrelMain> MakeWindow(FileDialogs& dialogs,
                                                   int language_id = kEnglish) {
  UseSystemLanguage(language_id);
  auto window = std::make_unique<TfrmVistrelMain>(dialogs);
  window->show();  // lays the pages out, so clicks land on the buttons
  return window;
}

// A control of the service pages, which stay outside the window until the service code is typed
// (the Firmware Updates page for good); nullptr for any other window.
template <typename T>
T* FindOnServicePages(const TfrmVistrelMain& window, const QString& name) {
  for (QWidget* page : {static_cast<QWidget*>(&window.DownloadFile()),
                        window.DownloadFile().FirmwareUpdatesPage()}) {
    if (page->objectName() == name) return qobject_cast<T*>(page);
    if (T* control = page->findChild<T*>(name)) return control;
  }
  return nullptr;
}
template <typename T>
T* FindOnServicePages(const QObject&, const QString&) {
  return nullptr;
}

// The window's control of that object name (the name its handlers and the caption table use);
// `window` is a pointer to the window. The service pages' controls are found too, before the pages
// join the window. A name the window lacks ends the test program: every check on the control
// would test nothing.
template <typename T, typename Window>
T* Find(const Window& window, const char* name) {
  const QString wanted = QString::fromLatin1(name);
  T* control = window->template findChild<T*>(wanted);
  if (control == nullptr) control = FindOnServicePages<T>(*window, wanted);
  if (control == nullptr) {
    qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
  }
  return control;
}

// Types the service code into Display Testing's text field, which adds the Download File page to
// the tabs (the fourth) and selects it.
inline void RevealServicePage(TfrmVistrelMain& window) {
  auto* text = window.findChild<QLineEdit*>(QStringLiteral("edt_Text"));
  const std::string_view code = Config().service_code.view();
  text->setText(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  pages->setCurrentWidget(&window.DownloadFile());
}

// Clicks a button as the operator does (the event goes through the application's notify).
template <typename Button>
void Click(Button* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

inline void ChooseText(QComboBox* list, const QString& text) {
  const int index = list->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  list->setCurrentIndex(index);
}

// The offscreen platform's own screen is 800 x 600, smaller than the window: the tests get a
// 1920 x 1080 one, an operator's usual screen, through the platform's configuration file. The
// file is read when the application object is made; the returned path is removed after that.
inline std::string UseFullHdOffscreenScreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::string(platform) != "offscreen") return {};
  // In the working folder, named without a folder: the platform's options are split at colons,
  // which would cut a Windows path after its drive letter.
  const std::string path =
      "vistrel-offscreen-" + std::to_string(QCoreApplication::applicationPid()) + ".json";
  std::ofstream(path) << R"({"screens": [{"name": "Screen1", "x": 0, "y": 0, "width": 1920, )"
                         R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + path));
  return path;
}

// The window is drawn with the project's font set (the build folder's fontconfig file), never
// with whatever fonts the machine holds: sizes and places the tests measure follow the fonts.
// Read when the application object draws its first text, so set before it is made.
inline void UseProjectFonts() {
#ifdef VISTREL_FONTCONFIG_FILE
  qputenv("FONTCONFIG_FILE", VISTREL_FONTCONFIG_FILE);
#endif
}

// Runs the test class inside the program's application object.
template <typename TestClass>
int RunWindowTests(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UseProjectFonts();
  qputenv("VISTREL_ANSI_CODEPAGE", "1252");
  const std::string screen_config = UseFullHdOffscreenScreen();
  VistrelApplication app(argc, argv);
  if (!screen_config.empty()) std::filesystem::remove(screen_config);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace vistrel::testing

// The test program's main: the program's application object, then the test class.
#define VISTREL_WINDOW_TEST_MAIN(TestClass)                         \
  int main(int argc, char** argv) {                                 \
    return vistrel::testing::RunWindowTests<TestClass>(argc, argv); \
  }
