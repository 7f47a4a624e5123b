#include "ui/Unit_RegistryEntries.h"
#include "app/Widget_FocusReturn.h"
#include "app/Unit_GlobalObjects.h"
#include "exchange/RplRegistry.h"
#include "ui/Replications.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_ExternalSearch.h"
#include <QApplication>

bool RunRegistryImport(const QStringList& params)
{
    return RunExchange([&params] { return TRplThread::Create<TImExternalToWorkstation>(false, *AppInfo(), params); });
}

TRegistrySearchResult SearchExternalRegistry(const QString& surname)
{
    TExternalSearchForm search(TFocusReturn::WorkingWindow());
    TRegistrySearchResult result;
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
    e.ImportOnePatient = [](const QString& paspor) { return ImportOnePatient(paspor); };
    e.SearchExternalRegistry = [](const QString& surname) { return SearchExternalRegistry(surname); };
}
