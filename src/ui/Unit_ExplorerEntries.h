#pragma once
// The entry functions the main window calls into the document windows, the reports and the
// exchange. Each is installed by the unit that supplies it; while one is unset, the main
// window's action for it stays disabled.
#include "data/Unit_PersonRegister.h"
#include <QString>
#include <QStringList>
#include <functional>

// How the external registry search ended: a record confirmed (its registry key handed back),
// the operator's wish to register the patient by hand (with what he had typed as criteria),
// or nothing.
struct TRegistrySearchResult {
    enum Outcome { Cancelled, Chosen, RegisterByHand } Outcome = Cancelled;
    QString Paspor;
    TPersonInput Prefill;
};

struct TExplorerEntries {
    // The document windows: (patient, document identifier, 0 = new) -> 1 saved as new,
    // 6 saved over the stored one, 2 closed without saving.
    std::function<int(int prnLID, int docLID)> EditPrimaryInspection;
    std::function<int(int prnLID, int docLID)> EditScriningCard;
    std::function<void()> RunReportWizard;
    // The exchange: true when the run ended with OK.
    std::function<bool()> RunExport;
    std::function<bool()> RunServerImport;
    std::function<bool()> RunScriptImport;
    std::function<bool(const QStringList& params)> RunRegistryImport; // {registry key, "1"/"0"}
    std::function<bool(const QString& paspor)> ImportOnePatient;
    // The external registry search in patient mode, started with the surname typed.
    std::function<TRegistrySearchResult(const QString& surname)> SearchExternalRegistry;
    // The patient form: prnLID 0 registers a new patient starting from prefill, otherwise
    // edits that patient. Returns the PrnLID saved, 0 when the form was closed without saving.
    std::function<int(int prnLID, const TPersonInput& prefill)> EditPerson;
};

TExplorerEntries& ExplorerEntries();
