#pragma once
// The toolkit's own texts in Russian: the file and folder dialogs, the print dialog and the
// print preview speak the workstation's language. Qt keeps them in its catalogue
// "qtbase_ru" in its translations folder (Debian package qt6-translations-l10n).
#include <QString>

// Loads the catalogue from folder (Qt's translations folder when empty) and installs it in
// the application; false, and nothing installed, when it cannot be loaded.
bool InstallQtTranslation(const QString& folder = QString());
