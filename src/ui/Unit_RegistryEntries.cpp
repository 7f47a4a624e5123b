/*
 * Supplies the registry entries. The registry import goes through RunExchange. The single-patient
 * import reports any error in a box. The external search is turned into a TRegistrySearchResult.
 * RegisterRegistryEntries installs all three into ExplorerEntries().
 */
#include "ui/Unit_RegistryEntries.h"
#include "ui/Widget_FocusReturn.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "exchange/RplRegistry.h"
#include "ui/Replications.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_ExternalSearch.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include <QApplication>

bool RunRegistryImport(const QStringList& params)
{
    // Capturing params by reference is sound here because RunExchange calls the factory before it
    // returns.
    return RunExchange([&params] { return TRplThread::Create<TImExternalToWorkstation>(false, *AppInfo(), params); });
}

bool ImportRegistryPatient(const QString& paspor)
{
    try {
        // Checked explicitly here, so a missing settings object becomes an error box rather than a
        // null dereference.
        if (!AppInfo())
            throw AppException(QStringLiteral("Настройки программы не загружены."));
        ImportOnePatient(*AppInfo(), paspor);
        return true;
    } catch (const std::exception& e) {
        ShowExceptionMessage(e);
        return false;
    }
}

TRegistrySearchResult SearchExternalRegistry(const QString& surname)
{
    TExternalSearchForm search(TFocusReturn::WorkingWindow());
    TRegistrySearchResult result;
    // A confirmed record gives Chosen, and a request to register by hand gives RegisterByHand.
    // Anything else leaves the default outcome, Cancelled.
    if (search.RunSearch(0, {surname})) {
        result.Outcome = TRegistrySearchResult::Chosen;
        result.Paspor = search.ChosenPaspor();
    } else if (search.RegisterByHandWanted()) {
        result.Outcome = TRegistrySearchResult::RegisterByHand;
        result.Prefill = search.Criteria();
    }
    return result;
}

void RegisterRegistryEntries()
{
    TExplorerEntries& e = ExplorerEntries();
    e.RunRegistryImport = [](const QStringList& params) { return RunRegistryImport(params); };
    e.ImportOnePatient = [](const QString& paspor) { return ImportRegistryPatient(paspor); };
    e.SearchExternalRegistry = [](const QString& surname) { return SearchExternalRegistry(surname); };
}
