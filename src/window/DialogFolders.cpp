/*
 * Picks the start folder of a file dialog by testing each candidate at the moment of asking, so a
 * remembered folder that has vanished is passed over but not forgotten.
 */
#include "window/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vistrel {
namespace {

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return IsFolder(documents) ? documents : QDir::homePath();
}

QString DialogFolders::StartFolder(const QString& requested) const {
  if (IsFolder(requested)) return requested;
  if (IsFolder(last_folder_)) return last_folder_;
  return DocumentsFolder();
}

void DialogFolders::Remember(const QString& chosen_file) {
  // An empty name, as a cancelled dialog gives, keeps the earlier folder.
  if (chosen_file.isEmpty()) return;
  last_folder_ = QFileInfo(chosen_file).absolutePath();
}

}  // namespace vistrel
