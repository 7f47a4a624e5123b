/*
 * Runs the exchanges from the command line. Each entry point builds a TAppInfo from the
 * workstation program's settings, points it at the database in the request's folder and logs in
 * from the Operator table. It then runs a TRplThread operation in the calling thread, with a
 * console window registered as the replicator. Patient import and the centre key work on the
 * database directly instead. Failures inside an operation return 1 with the message on stderr,
 * while failures while opening or logging in propagate as exceptions.
 */
#include "exchange/Unit_AdminExchange.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_TerminalText.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "data/Unit_PatientCsvImport.h"
#include "exchange/RplExport.h"
#include "exchange/RplImport.h"
#include "exchange/RplRegistry.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_Seal.h"
#include "base/Unit_Clock.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

// The exchange window of the command line: log lines to stdout, the start moment given.
class TConsoleWindow : public TRplWindow {
public:
    // An invalid date means no custom start; the export then runs from its own last date.
    explicit TConsoleWindow(const QDate& from) : m_from(from) {}
    void AddLogLine(const QString& line) override
    {
        // Line by line, also into a pipe: whoever watches a long run sees it move.
        QTextStream out(stdout);
        out << TerminalText(line) << "\n";
        out.flush();
        // The stream's flush hands the text to the C stream, and fflush pushes that buffer out, so
        // each line appears at once even when stdout is not a terminal.
        std::fflush(stdout);
    }
    // Never asks anything and always returns true. When From is invalid, customDate becomes false
    // and moment is left as the caller passed it.
    bool AskExportStart(bool& customDate, QDateTime& moment) override
    {
        customDate = m_from.isValid();
        // The export starts one day before the picked date: the day after D gives D 00:00.
        if (customDate)
            moment = QDateTime(m_from.addDays(1), QTime(0, 0));
        return true;
    }

private:
    QDate m_from;
};

// Registers the window as the replicator for the scope's lifetime and clears it on every exit,
// including a throw. The window must be declared before the scope so that it outlives the
// registration.
class TReplicatorScope {
public:
    explicit TReplicatorScope(TRplWindow* w) { SetReplicator(w); }
    ~TReplicatorScope() { SetReplicator(nullptr); }
};

void SetLoginContext(TAppInfo& info, const QString& operatorName)
{
    // Opened read-only because it only looks operators up.
    TScopedConnection c("velta_admin_login", info.MainDatabaseFile(), TDatabase::ReadOnly);
    QSqlQuery q(c.Db());
    if (operatorName.isEmpty()) {
        TDatabase::Exec(q, "select count(*) from Operator");
        // With an empty Operator table, info is left untouched: LoggedIn stays unset and no IDs
        // are assigned.
        if (q.next() && q.value(0).toInt() == 0)
            return; // a first start: workstation 0 takes every file
        TDatabase::Exec(q,
                        "select UserGID, WstGID, UserLevel from Operator where UserLevel = 1 order by UserGID limit 1");
        if (!q.next())
            throw ERplException("В базе данных нет администратора; укажите оператора ключом --operator ИМЯ");
    } else {
        // The name is compared through upper() on both sides, and among duplicate names the lowest
        // UserGID is taken.
        TDatabase::Prepare(q, "select UserGID, WstGID, UserLevel from Operator where upper(UserName) = upper(:name) "
                              "order by UserGID limit 1");
        q.bindValue(":name", operatorName);
        TDatabase::Exec(q);
        if (!q.next())
            throw ERplException(QString("Оператор %1 не найден в базе данных").arg(operatorName));
    }
    info.UserGID = q.value(0).toInt();
    info.WstGID = q.value(1).toInt();
    info.UserLevel = q.value(2).toInt();
    info.LoggedIn = true;
    QSqlQuery w(c.Db());
    TDatabase::Prepare(w, "select HspGID from WorkStation where WstGID = :WstGID");
    w.bindValue(":WstGID", info.WstGID);
    TDatabase::Exec(w);
    // A workstation without a WorkStation row gets HspGID 0, which RunImportPatients passes on as
    // null.
    info.HspGID = w.next() ? w.value(0).toInt() : 0;
}

QString Folder(const QString& path)
{
    // Gives an absolute path ending in a slash, so a file name can be appended directly, as in
    // Folder(folder) + DatabaseFileName.
    return TAppInfo::IncludeTrailingSlash(QDir(path).absolutePath());
}

// import-patients FOLDER FILE.csv: the register's rules for every row, all rows or none.
int RunImportPatients(TAppInfo& info, const QString& file)
{
    // Each refused row is reported by line on stderr, and the exit code is 1. Only a run with no
    // refusal prints the accepted count and returns 0.
    QTextStream out(stdout), err(stderr);
    TScopedConnection c("velta_admin_import_patients", info.MainDatabaseFile());
    const TCsvImportResult r = TPatientCsvImport::Run(c.Db(), file, info.WstGID, info.UserGID,
                                                      info.HspGID > 0 ? QVariant(info.HspGID) : QVariant());
    if (!r.Ok()) {
        for (const TCsvRefusal& refusal : r.Refused)
            err << "строка " << refusal.Line << ": " << refusal.Reason << "\n";
        err << "Пациенты не приняты: отказано строк " << r.Refused.size() << "; база данных не изменена\n";
        return 1;
    }
    out << "Принято пациентов: " << r.Imported << "\n";
    return 0;
}

// The settings of the workstation program, turned to the database in the request's folder and
// logged in.
void OpenWorkstation(TAppInfo& info, const TAdminExchangeRequest& r)
{
    // Has to come first, because both the velta.db check and SetLoginContext read
    // MainDatabaseFile.
    info.SetMainDBPath(Folder(r.Folder));
    if (!QFileInfo(info.MainDatabaseFile()).isFile())
        throw EFileError(QString("В папке \"%1\" нет базы данных velta.db").arg(r.Folder));
    // The remaining paths come from the program's aliases and settings. Callers may override them
    // afterwards, as the export and the registry import do.
    info.SetPolyDBPath(TAppInfo::IncludeTrailingSlash(info.Aliases().AliasPath(TAppInfo::PolyAlias)));
    info.SetImportDBPath(TAppInfo::IncludeTrailingSlash(info.ReadString("Settings", TAppInfo::ImportKey, QString())));
    info.SetExportDBPath(TAppInfo::IncludeTrailingSlash(info.ReadString("Settings", TAppInfo::ExportKey, QString())));
    SetLoginContext(info, r.OperatorName);
}

int RunOperation(TRplThread& op)
{
    // RunHere runs the operation synchronously in this thread. Anything other than ResultOK counts
    // as failure.
    op.RunHere();
    if (op.Result() == TRplWindow::ResultOK)
        return 0;
    // An operation that failed without setting an error text still reports a generic message.
    QTextStream(stderr) << (op.LastError().isEmpty() ? QString::fromUtf8("Операция не завершена") : op.LastError())
                        << "\n";
    return 1;
}

} // namespace

int RunAdminExport(const TAdminExchangeRequest& r)
{
    TAppInfo info(TFileLocations::For(r.VeltaExecutable));
    OpenWorkstation(info, r);
    TConsoleWindow console(r.From);
    TReplicatorScope window(&console);
    // Set after OpenWorkstation so that the target folder replaces the export path from the
    // settings.
    info.SetExportDBPath(Folder(r.Target));
    return RunOperation(*TRplThread::Create<TExWorkstationToServer>(true, info));
}

int RunAdminImport(TAdminImport kind, const TAdminExchangeRequest& r)
{
    TAppInfo info(TFileLocations::For(r.VeltaExecutable));
    OpenWorkstation(info, r);
    // Returns before any console window is registered, because the CSV import writes to the
    // database itself.
    if (kind == TAdminImport::Patients)
        return RunImportPatients(info, r.Target);
    TConsoleWindow console(r.From);
    TReplicatorScope window(&console);
    if (kind == TAdminImport::Registry) {
        // The registry's folder stands in place of the polyclinic alias path. The operation gets
        // the patient key, which is empty for the whole registry, and "1" or "0" for the update
        // flag.
        info.SetPolyDBPath(Folder(r.Target));
        return RunOperation(*TRplThread::Create<TImExternalToWorkstation>(
            true, info, QStringList{r.RegistryKey, r.RegistryUpdate ? "1" : "0"}));
    }
    // The Server and Script kinds share one pointer type and differ only in the class created.
    // Every kind other than Server reaching this point is treated as Script.
    std::unique_ptr<TImportOperation> import;
    if (kind == TAdminImport::Server)
        import = TRplThread::Create<TImServerToWorkstation>(true, info);
    else
        import = TRplThread::Create<TImScriptToWorkstation>(true, info);
    import->SetFileName(QFileInfo(r.Target).absoluteFilePath());
    return RunOperation(*import);
}

int RunAdminCentreKey(const QString& folder, const QString& publicKeyFile, bool remove)
{
    QTextStream out(stdout);
    // Opens the database file directly, without OpenWorkstation, so no settings or login are
    // needed for the key.
    const QString file = Folder(folder) + TAppInfo::DatabaseFileName;
    if (!QFileInfo(file).isFile())
        throw EFileError(QString("В папке \"%1\" нет базы данных velta.db").arg(folder));
    // Passing both a key file and --remove is refused. Passing neither only reports the stored
    // key.
    if (remove && !publicKeyFile.isEmpty())
        throw AppException("Укажите либо файл ключа, либо --remove");
    TScopedConnection c("velta_admin_centre_key", file);
    if (remove) {
        TExportKey::Remove(c.Db());
        out << "Ключ центра удалён: экспорт больше не шифруется\n";
    } else if (!publicKeyFile.isEmpty()) {
        const QByteArray key = TSeal::ReadPublicKeyFile(publicKeyFile);
        // The key is stored together with the current time from TClock.
        TExportKey::Write(c.Db(), key, TClock::Now());
        out << "Ключ центра " << TSeal::KeyId(key) << " записан: каждый экспорт шифруется для центра\n";
    } else {
        const QByteArray key = TExportKey::Read(c.Db());
        // An empty key read back means no centre key is stored.
        out << (key.isEmpty() ? QString("Ключ центра не задан: экспорт не шифруется")
                              : "Ключ центра " + TSeal::KeyId(key) + ": экспорт шифруется для центра")
            << "\n";
    }
    return 0;
}
