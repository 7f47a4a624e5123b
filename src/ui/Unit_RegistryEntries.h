#pragma once
// The main window's entries into the polyclinic's registry: the registry import behind the
// exchange window (RunRegistryImport, declared with the other exchange entries), the
// single-patient import without it, and the external search.
#include <QString>

// The single-patient import of the external search on the run's workstation: true when the
// patient was taken over; an error is shown in an error box and gives false.
bool ImportRegistryPatient(const QString& paspor);

// Installs RunRegistryImport, ImportOnePatient and SearchExternalRegistry into ExplorerEntries().
void RegisterRegistryEntries();
