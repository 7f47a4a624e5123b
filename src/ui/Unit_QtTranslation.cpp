/*
 * Loads the "qtbase_ru" catalogue from the given folder, or from Qt's own translations folder. The
 * translator is parented to the application instance, so it lives as long as the application; on
 * failure it is deleted.
 */
#include "ui/Unit_QtTranslation.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslation(const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Installation is attempted only after the load succeeds.
    if (!translator->load(QStringLiteral("qtbase_ru"), from) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
