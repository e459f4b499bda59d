#pragma once
// Where the window's file dialogs open: in the folder a dialog asks for, else the folder the
// operator last chose a file in during this run, else the user's Documents folder. Never the
// program's own folder on its own account: an installed program's folder is not the user's to
// write in (Program Files), and its settings file lives there.

#include <QString>

namespace vistrel {

class DialogFolders {
 public:
  // The folder to open in for a dialog that asks for `requested` (empty: no wish). A folder that
  // no longer exists is passed over.
  QString StartFolder(const QString& requested) const;
  // A file the operator chose; its folder is where the next dialog opens.
  void Remember(const QString& chosen_file);

 private:
  QString last_folder_;
};

// The user's Documents folder, or the home folder when the system names none that exists.
QString DocumentsFolder();

}  // namespace vistrel
