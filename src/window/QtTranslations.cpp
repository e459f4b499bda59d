#include "window/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include "support/DebugTrace.h"
#include "support/types.h"

namespace vistrel {
namespace {

// A copy beside the program first, then the system Qt's own.
QStringList CatalogueFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

}  // namespace

std::unique_ptr<QTranslator> LoadQtTranslations(UiLanguage language) {
  // Qt's catalogue of the language (none for English, the language Qt's texts are written in).
  const std::string_view name = RowOf(language).qt_catalogue;
  if (name.empty()) return nullptr;
  const QString catalogue = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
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
