#pragma once
// The exchanges without a screen, for automation (velta-admin's export, import-server,
// import-script, import-registry, import-patients and centre-key). FOLDER holds velta.db.
// The login context is the database's administrator, or the operator named; a database
// without operators runs as a first start (workstation 0). The settings are those of the
// workstation program beside the tool (its settings file and aliases). Log lines go to
// stdout and to the exchange log; a failure returns 1 with the message on stderr.
#include <QDate>
#include <QString>

struct TAdminExchangeRequest {
    QString VeltaExecutable; // the workstation program whose settings and aliases are used
    QString Folder;          // holds velta.db
    QString Target;          // the export folder, the file imported or the registry's folder
    QString OperatorName;    // empty: the administrator
    QDate From;              // export: the changes after this day's start; invalid: since the last export
    QString RegistryKey;     // import-registry: one patient's key; empty: the whole registry
    bool RegistryUpdate = false;
};

enum class TAdminImport { Server, Script, Registry, Patients };

int RunAdminExport(const TAdminExchangeRequest& request);
int RunAdminImport(TAdminImport kind, const TAdminExchangeRequest& request);
// Shows the centre's public key that exports are sealed for, writes the one in
// publicKeyFile, or removes it.
int RunAdminCentreKey(const QString& folder, const QString& publicKeyFile, bool remove);
