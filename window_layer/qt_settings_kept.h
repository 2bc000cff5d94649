#pragma once

#include <memory>

// Qt's own file dialog keeps the folders it visited, its history and its view
// in Qt's per-user settings ("QtProject") when it is destroyed: a record of
// where the user's files are, which the program does not leave behind. On
// POSIX systems those settings are files, which FileDialogWidget points at a
// place where none can be made. On Windows they are the registry key
// HKEY_CURRENT_USER\Software\QtProject, which no path setting moves: while a
// QtSettingsKept lives, the dialog may write there, and when it ends the key
// is put back as it was (the dialog's values as they were, keys the dialog
// made removed). It is made before the Qt dialog and ends after it.
class QtSettingsKept {
public:
    QtSettingsKept();
    ~QtSettingsKept();
    QtSettingsKept(const QtSettingsKept&) = delete;
    QtSettingsKept& operator=(const QtSettingsKept&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
