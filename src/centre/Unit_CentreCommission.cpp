/*
 * Commissions a workstation. It checks the request, then, in one PostgreSQL transaction, registers
 * the workstation at the centre, gives its operators region-wide numbers and builds line by line
 * the SQL script the workstation runs at its first start. QSaveFile writes the script to the
 * folder before TCentreBooks writes the books archive. The transaction commits only once both
 * files exist, and a failing archive removes the script again. ParseOperator turns the command
 * line's NAME:PASSWORD[:LEVEL] texts into operators, while Literal, CheckScriptText and Fit shape
 * the texts that enter the script.
 */
#include "centre/Unit_CentreCommission.h"
#include "exchange/Unit_ExportKey.h"
#include "centre/Unit_CentreBooks.h"
#include "centre/Unit_PgConnection.h"
#include "access/Unit_Security.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Schema.h"
#include <QDir>
#include <QSaveFile>

namespace {

// A text as an SQLite literal. The script's line rules split at every ";" and end a statement
// at a line "/", so such texts cannot travel; they are refused before anything is written.
QString Literal(const QString& text)
{
    // A null QString becomes SQL null and an empty non-null one becomes ''. Single quotes are
    // doubled: O'BRIEN gives 'O''BRIEN'.
    if (text.isNull())
        return "null";
    return '\'' + QString(text).replace('\'', "''") + '\'';
}

void CheckScriptText(const QString& what, const QString& text)
{
    // A single semicolon or character of the Unicode Other_Control category refuses the whole
    // text; the message names what it was and shows it.
    for (QChar c : text)
        if (c == ';' || c.category() == QChar::Other_Control)
            throw AppException(
                QString("%1 \"%2\" содержит точку с запятой или управляющий символ; такой текст нельзя передать "
                        "в скрипте рабочего места")
                    .arg(what, text));
}

QString Fit(const char* table, const char* column, const QString& text)
{
    // The text in the form TSchema::ToStored gives for that table's column, so the centre's rows
    // and the script carry the same value.
    return TSchema::ToStored(QLatin1String(table), QLatin1String(column), text).toString();
}

} // namespace

TCommissionOperator TCentreCommission::ParseOperator(const QString& text, int defaultLevel)
{
    // The split is at every colon, so A:B:C reads C as the level, and four or more parts are
    // refused.
    const QStringList parts = text.split(':');
    TCommissionOperator op;
    bool ok = true;
    if (parts.size() < 2 || parts.size() > 3 || parts[0].trimmed().isEmpty())
        ok = false;
    else {
        op.Name = parts[0].trimmed();
        op.Password = parts[1];
        // toInt clears ok for a non-numeric level; with two parts, ok keeps the true it was given
        // above.
        op.Level = parts.size() == 3 ? parts[2].toInt(&ok) : defaultLevel;
        // Only 0 and 1 are accepted as levels.
        ok = ok && (op.Level == 0 || op.Level == 1);
    }
    if (!ok)
        throw AppException(
            QString("Неверное описание оператора \"%1\": ожидается ИМЯ:ПАРОЛЬ[:УРОВЕНЬ], уровень 0 или 1").arg(text));
    return op;
}

TCommissionResult TCentreCommission::Commission(TPgConnection& db, const TCommissionRequest& r, const QString& folder,
                                                const QDateTime& now)
{
    // The bound keeps ServiceInfo's zero-padded prefix at six digits.
    if (r.WstGID <= 0 || r.WstGID > 999999)
        throw AppException("Номер рабочего места должен быть от 1 до 999999");
    if (r.Name.trimmed().isEmpty())
        throw AppException("Не задано имя рабочего места (--name)");
    if (r.Operators.isEmpty())
        throw AppException("Не задан администратор рабочего места (--admin)");
    CheckScriptText("Имя рабочего места", r.Name);
    // The login window upper-cases what is typed (Cyrillic too): names and passwords are
    // stored and hashed in upper case, or nobody could log in.
    QList<TCommissionOperator> ops;
    // Each operator is a copy. Its name is trimmed, upper-cased and fitted before the duplicate
    // check, so ivanov and IVANOV count as the same operator.
    for (TCommissionOperator op : r.Operators) {
        op.Name = Fit("Operator", "UserName", op.Name.trimmed().toUpper());
        // The password keeps its blanks; only its case changes before hashing.
        op.Password = op.Password.toUpper();
        CheckScriptText("Имя оператора", op.Name);
        for (const TCommissionOperator& other : ops)
            if (other.Name == op.Name)
                throw AppException(QString("Оператор %1 указан дважды").arg(op.Name));
        ops << op;
    }

    TPgTransaction tr(db);
    // Only a row with Commissioned set blocks the request; a workstation known without it is
    // commissioned by the upserts below.
    if (db.Exec("select 1 from CentreWorkstation where WstGID = $1 and Commissioned is not null", {r.WstGID}).Rows()
        > 0)
        throw AppException(QString("Рабочее место %1 уже введено в эксплуатацию").arg(r.WstGID));
    const TPgResult hospital = db.Exec("select MU, HtpGID from Hospital where RgnWst = 0 and HspGID = $1", {r.HspGID});
    if (hospital.Rows() == 0)
        throw AppException(QString("В справочнике ЛПУ региона нет поликлиники с кодом %1").arg(r.HspGID));
    // The polyclinic's MU and type are copied into the script, so the workstation gets its own
    // Hospital row.
    const QString mu = hospital.Value(0, 0).toString();
    QString brigade;
    if (r.BrgGID) {
        const TPgResult b = db.Exec("select BrgName from Brigade where RgnWst = 0 and BrgGID = $1", {r.BrgGID});
        if (b.Rows() == 0)
            throw AppException(QString("В справочнике бригад региона нет бригады с кодом %1").arg(r.BrgGID));
        brigade = b.Scalar().toString();
    }
    const QString wstName = Fit("Workstation", "WstName", r.Name.trimmed());
    const QString stamp = now.toString("yyyy-MM-dd hh:mm:ss");

    // Upserts: a row already present in CentreWorkstation or in the region's Workstation book
    // takes the new name, polyclinic and brigade. Workstation keeps its CrDate and gets LastUpdate
    // = now.
    db.Exec("insert into CentreWorkstation (WstGID, WstName, HspGID, BrgGID, Commissioned) values ($1, $2, $3, $4, $5) "
            "on conflict (WstGID) do update set WstName = excluded.WstName, HspGID = excluded.HspGID, "
            "BrgGID = excluded.BrgGID, Commissioned = excluded.Commissioned",
            {r.WstGID, wstName, r.HspGID, r.BrgGID ? QVariant(r.BrgGID) : QVariant(), now});
    db.Exec("insert into Workstation (RgnWst, WstGID, WstName, HspGID, BrgGID, CrDate, LastUpdate) "
            "values (0, $1, $2, $3, $4, $5, $5) on conflict (RgnWst, WstGID) do update set WstName = excluded.WstName, "
            "HspGID = excluded.HspGID, BrgGID = excluded.BrgGID, LastUpdate = excluded.LastUpdate",
            {r.WstGID, wstName, r.HspGID, r.BrgGID ? QVariant(r.BrgGID) : QVariant(), now});

    // Operators get the region's numbers (UserGID), one counter for the region.
    db.Exec("insert into CentreCounter (Name, LastValue) select 'UserGID', coalesce(max(UserGID), 0) from Operator "
            "on conflict (Name) do nothing");
    // The script opens with a block comment naming the service information and the workstation.
    QStringList script{
        "/*", TCentreBooks::ServiceInfo(r.WstGID, now) + QString::fromUtf8(" первый запуск рабочего места ") + wstName,
        "*/"};
    // Every script row uses the same stamp text for CrDate and LastUpdate; a null polyclinic type
    // is written as null.
    script << QString("insert or replace into Hospital(HspGID, MU, HtpGID, CrDate, LastUpdate) values(%1, %2, %3, "
                      "'%4', '%4');")
                  .arg(r.HspGID)
                  .arg(Literal(mu), hospital.Value(0, 1).isNull() ? "null" : hospital.Value(0, 1).toString(), stamp);
    if (r.BrgGID) {
        script << QString(
                      "insert or replace into Brigade(BrgGID, BrgName, CrDate, LastUpdate) values(%1, %2, '%3', '%3');")
                      .arg(r.BrgGID)
                      .arg(Literal(brigade), stamp);
        // The link is deleted and inserted again, so the script can run over an existing link
        // without duplicating it.
        script << QString("delete from Brighsp where BrgGID = %1 and HspGID = %2;").arg(r.BrgGID).arg(r.HspGID);
        script << QString("insert into Brighsp(BrgGID, HspGID, CrDate, LastUpdate) values(%1, %2, '%3', '%3');")
                      .arg(r.BrgGID)
                      .arg(r.HspGID)
                      .arg(stamp);
    }
    // WstRplDate is null, so the workstation starts with no last export date.
    script << QString(
                  "insert or replace into Workstation(WstGID, WstName, WstRplDate, HspGID, BrgGID, CrDate, LastUpdate) "
                  "values(%1, %2, null, %3, %4, '%5', '%5');")
                  .arg(r.WstGID)
                  .arg(Literal(wstName))
                  .arg(r.HspGID)
                  .arg(r.BrgGID ? QString::number(r.BrgGID) : "null", stamp);
    for (const TCommissionOperator& op : ops) {
        // One counter step per operator, inside the transaction, so that the centre's Operator row
        // and the script carry the same number.
        const int userGID =
            db.Exec("update CentreCounter set LastValue = LastValue + 1 where Name = 'UserGID' returning LastValue")
                .Scalar()
                .toInt();
        // Only the hash is written, both to the centre and to the script.
        const QString hash = PasswordHashText(op.Password);
        db.Exec("insert into Operator (RgnWst, WstGID, UserGID, UserName, UserHash, UserLevel, CrDate, LastUpdate) "
                "values (0, $1, $2, $3, $4, $5, $6, $6)",
                {r.WstGID, userGID, op.Name, hash, op.Level, now});
        script << QString("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel, CrDate, LastUpdate) "
                          "values(%1, %2, %3, '%4', %5, '%6', '%6');")
                      .arg(r.WstGID)
                      .arg(userGID)
                      .arg(Literal(op.Name), hash)
                      .arg(op.Level)
                      .arg(stamp);
    }
    // The counters: the next document to hand out, and the last identifier handed out of the
    // register's tables (the registry import raises them). A workstation commissioned again
    // goes on after what the centre already holds from it.
    const auto maxOf = [&](const char* table, const char* column) {
        // The largest identifier the centre holds from this workstation in that table, or 0 when
        // it holds none.
        return db
            .Exec(QString("select coalesce(max(%1), 0) from %2 where RgnWst = $1")
                      .arg(QLatin1String(column), QLatin1String(table)),
                  {r.WstGID})
            .Scalar()
            .toInt();
    };
    // The document counter is the next number to hand out. With DocLID up to 120 in Document and
    // 130 in DeletedDocument, the script sets 131, so a deleted document's number is not handed
    // out again.
    const int lastDocument = std::max(maxOf("Document", "DocLID"), maxOf("DeletedDocument", "DocLID"));
    script << QString("insert or replace into SysTable(TableName, AutoIncVal) values('document', %1);")
                  .arg(lastDocument + 1);
    const std::pair<const char*, const char*> counters[] = {{"Person", "PrnLID"}, {"Address", "AdrLID"},
                                                            {"City", "CityLID"},  {"Street", "StrLID"},
                                                            {"Post", "PosLID"},   {"RegistrationArea", "AreaLID"}};
    // The register tables get the largest identifier itself, the last one handed out.
    for (const auto& [table, column] : counters)
        script << QString("insert or replace into SysTable(TableName, AutoIncVal) values('%1', %2);")
                      .arg(QLatin1String(table))
                      .arg(maxOf(table, column));

    // The centre's public key: every export of the workstation is sealed for the centre.
    if (!r.CentreKey.isEmpty())
        for (const QString& sql : TExportKey::ScriptStatements(r.CentreKey, now))
            script << sql + ";";

    // The folder is created only after all checks have passed, so a refused request leaves no
    // folder behind.
    if (!QDir().mkpath(folder))
        throw EFileError(QString("Не удаётся создать папку \"%1\"").arg(folder));
    TCommissionResult result;
    result.ScriptFile = QDir(folder).absoluteFilePath(TCentreBooks::ServiceInfo(r.WstGID, now)
                                                      + QString::fromUtf8("_первый_запуск.sql"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial script.
    QSaveFile f(result.ScriptFile);
    // The first start's script carries the operators' hashes and keys: the owner's alone.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write((script.join('\n') + '\n').toUtf8()) < 0 || !f.commit())
        throw EFileError(QString("Не удаётся записать файл \"%1\"").arg(result.ScriptFile));
    // The archive is written after the script. If WriteArchive or Commit throws, the script is
    // removed and the exception is passed on with the transaction uncommitted.
    try {
        result.ArchiveFile = TCentreBooks::WriteArchive(db, r.WstGID, folder, now);
        tr.Commit();
    } catch (...) {
        QFile::remove(result.ScriptFile);
        throw;
    }
    return result;
}
