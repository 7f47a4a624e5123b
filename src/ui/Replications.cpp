/*
 * Runs one exchange operation inside the replicator window and registers the three exchange
 * entries. RunExchange creates the window over the working window and makes it the current
 * replicator. It then builds the operation through the factory, runs the window modally and takes
 * everything down in reverse order.
 */
#include "ui/Replications.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_FocusReturn.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "exchange/RplExport.h"
#include "exchange/RplImport.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_Replicator.h"
#include <QApplication>

bool RunExchange(const std::function<std::unique_ptr<TRplThread>()>& createOperation)
{
    bool ok = false;
    auto window = std::make_unique<TReplicator>(TFocusReturn::WorkingWindow());
    SetReplicator(window.get());
    try {
        window->SetCloseAllowed(false);
        // The factory may throw. The catch below then hides the window, shows the error and the
        // run counts as failed.
        std::unique_ptr<TRplThread> operation = createOperation();
        window->SetOperation(operation.get());
        const int result = window->exec();
        // The operation is detached from the window before it is destroyed, so the window never
        // points at a deleted operation.
        window->SetOperation(nullptr);
        operation.reset();
        ok = result == TRplWindow::ResultOK;
    } catch (const std::exception& e) {
        window->hide();
        ShowExceptionMessage(e);
        ok = false;
    }
    // The current replicator is cleared on both the normal and the error path, before the window
    // is deleted.
    SetReplicator(nullptr);
    window.reset();
    return ok;
}

bool RunExport()
{
    // Dereferences AppInfo(), so the settings object must be installed before this runs.
    return RunExchange([] { return TRplThread::Create<TExWorkstationToServer>(false, *AppInfo()); });
}

bool RunServerImport()
{
    return RunExchange([] { return TRplThread::Create<TImServerToWorkstation>(false, *AppInfo()); });
}

bool RunScriptImport()
{
    return RunExchange([] { return TRplThread::Create<TImScriptToWorkstation>(false, *AppInfo()); });
}

void RegisterExchangeEntries()
{
    TExplorerEntries& e = ExplorerEntries();
    e.RunExport = [] { return RunExport(); };
    e.RunServerImport = [] { return RunServerImport(); };
    e.RunScriptImport = [] { return RunScriptImport(); };
}
