#include "window/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include "support/DebugTrace.h"
#include "support/types.h"

namespace vistrel {
namespace {

// Qt's catalogue for each interface language: "" for English, the language Qt's texts are
// written in, so a language added without its catalogue name fails the build.
constexpr LanguageTexts kQtCatalogues = {"", "qtbase_zh_CN"};
static_assert(EveryLanguageHasText({kQtCatalogues}));

// A copy beside the program first, then the system Qt's own.
QStringList CatalogueFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

}  // namespace

std::unique_ptr<QTranslator> LoadQtTranslations(UiLanguage language) {
  const char* name = InLanguage(kQtCatalogues, language);
  if (*name == '\0') return nullptr;
  const QString catalogue = QString::fromLatin1(name);
  auto translator = std::make_unique<QTranslator>();
  for (const QString& folder : CatalogueFolders()) {
    if (translator->load(catalogue, folder)) {
      QCoreApplication::installTranslator(translator.get());
      return translator;
    }
  }
  DebugTrace(Utf8ToWide(catalogue.toStdString() +
                        ".qm not found: Qt's own buttons and dialogs stay English"));
  return nullptr;
}

}  // namespace vistrel
