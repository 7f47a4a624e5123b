#include "ui/Widget_Application.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "ui/Widget_FocusReturn.h"

TVeltaApplication::TVeltaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Every modal window and box hands the keyboard back to the window beneath it.
    InstallFocusReturn();
}

bool TVeltaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    } catch (...) {
        // Nothing the program throws lands here; still, the loop must survive it.
        TDialogs::Error(QStringLiteral("Непредвиденная ошибка."));
    }
    return false;
}

QString WithFinalFullStop(const QString& text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

void ShowApplicationException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    TDialogs::Error(WithFinalFullStop(ExceptionText(e)));
}
