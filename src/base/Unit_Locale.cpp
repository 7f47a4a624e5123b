/*
 * Default locale: the system's, or Russian (Russia) when the system gives C.
 */
#include "base/Unit_Locale.h"
#include <QLocale>

void UseSystemLocaleOrRussian()
{
    QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        system = QLocale(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(system);
}
