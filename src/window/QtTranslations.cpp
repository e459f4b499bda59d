#include "window/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include "support/DebugTrace.h"
#include "support/types.h"

namespace vistrel {
namespace {

const QString kChineseCatalogue = QStringLiteral("qtbase_zh_CN");

// A copy beside the program first, then the system Qt's own.
QStringList CatalogueFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

}  // namespace

std::unique_ptr<QTranslator> LoadQtTranslations(bool chinese) {
  if (!chinese) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  for (const QString& folder : CatalogueFolders()) {
    if (translator->load(kChineseCatalogue, folder)) {
      QCoreApplication::installTranslator(translator.get());
      return translator;
    }
  }
  DebugTrace(Utf8ToWide(kChineseCatalogue.toStdString() +
                        ".qm not found: Qt's own buttons and dialogs stay English"));
  return nullptr;
}

}  // namespace vistrel
