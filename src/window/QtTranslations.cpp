#include "window/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <array>

#include "support/DebugTrace.h"
#include "support/types.h"

namespace vistrel {
namespace {

// Qt's catalogue for each interface language; English needs none.
constexpr std::array<const char*, kUiLanguageCount> kQtCatalogues = {nullptr, "qtbase_zh_CN"};

// A copy beside the program first, then the system Qt's own.
QStringList CatalogueFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

}  // namespace

std::unique_ptr<QTranslator> LoadQtTranslations(UiLanguage language) {
  const char* name = kQtCatalogues[static_cast<size_t>(language)];
  if (name == nullptr) return nullptr;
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
