/*
 * Keeps the workstation's SQLite connection and, on top of it, the patient list, the current
 * patient's row with its looked-up details, and the two document lists. Opening the connection
 * adds missing tables and prepares seven one-row lookups that every SetPersonRow reuses: it reads
 * the list's twelve fields, chains the lookups (area before hospital, address before city, region
 * and street), reloads both document lists and emits PersonChanged. CloseDatabase takes this down
 * in reverse order, patient list first and the named connection last. The locate and find methods
 * compute a list row by counting in SQL rather than walking the model, and GetNextID, EnsureIndex
 * and SetCodePageMark maintain counters, indexes and registry dBase files.
 */
#include "data/Unit_DataModule.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {
// Set only at the end of the constructor, after OpenDatabase and the indexes succeeded, so a
// constructor that throws leaves DM() null; the destructor clears it only when it still points to
// this instance.
TDM* g_dm = nullptr;

// Table and column names cannot be bound: accept only those of the workstation schema.
void RequireKnownColumn(const QString& table, const QString& field)
{
    // GetNextID and EnsureIndex splice table and column names into SQL text, so only a pair that
    // TSchema::Column knows may get that far.
    if (!TSchema::Column(table, field))
        throw EDatabaseError(QString("Неизвестная таблица или поле: %1.%2").arg(table, field));
}

QSqlQuery* NewLookup(QSqlDatabase& db, const char* sql)
{
    // Owned by one of the lookup unique_ptr members; forward-only because each lookup reads at
    // most one row.
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    TDatabase::Prepare(*q, QString::fromUtf8(sql));
    return q;
}

// Runs a one-row lookup; true when it found a row (the query then stands on it).
bool RunLookup(QSqlQuery& q, const char* param, const QVariant& value)
{
    // Releases the previous result so the same prepared statement can be bound and run again;
    // after a true return the caller reads the row's values from q.
    q.finish();
    q.bindValue(QString::fromLatin1(param), value);
    TDatabase::Exec(q);
    return q.next();
}
} // namespace

TDM* DM()
{
    return g_dm;
}

void OpenMainDatabase()
{
    if (g_dm)
        g_dm->OpenDatabase();
}

void CloseMainDatabase()
{
    if (g_dm)
        g_dm->CloseDatabase();
}

TDM::TDM(TAppInfo& info, QObject* parent) : QObject(parent), m_info(info)
{
    m_person = std::make_unique<TPersonListModel>();
    m_list = std::make_unique<QSqlQueryModel>();
    m_card = std::make_unique<QSqlQueryModel>();
    // At this point g_dm is not yet this, so OpenDatabase skips its own OpenPersons; the list
    // opens below, after the indexes it reads through exist.
    OpenDatabase();
    EnsureIndex("Person", "idx_sn", "PrnSurName", ixCaseInsensitive);
    EnsureIndex("Person", "idx_nm", "PrnName", ixCaseInsensitive);
    EnsureIndex("Person", "idx_otch", "PrnOtch", ixCaseInsensitive);
    // The order of the patient list, so that a page of it is read without sorting the register.
    EnsureIndex("Person", "idx_person_order", "PrnSurName;PrnName;PrnOtch", ixCaseInsensitive);
    g_dm = this;
    if (m_info.LoggedIn && !m_personsOpen)
        OpenPersons();
}

TDM::~TDM()
{
    CloseDatabase();
    if (g_dm == this)
        g_dm = nullptr;
}

void TDM::OpenDatabase()
{
    // Already open: nothing to do, which lets OpenPersons call this unconditionally.
    if (m_db.isOpen())
        return;
    m_db = TDatabase::Open(DatabaseName, m_info.MainDatabaseFile());
    // Tables are added before the lookups are prepared against them.
    TSchema::AddMissingTables(m_db);
    m_sql = std::make_unique<QSqlQuery>(m_db);
    PrepareLookups();
    // The connection event: a connection that comes back (after the import of server data
    // closed it) brings the patient list back. At creation the constructor opens the list.
    if (g_dm == this && m_info.LoggedIn && !m_personsOpen)
        OpenPersons();
}

void TDM::CloseDatabase()
{
    // The patient list and its details go first, then every query and model releases its
    // statement, and only then is the connection closed.
    ClosePersons();
    m_sql.reset();
    for (auto* q : {&m_address, &m_city, &m_region, &m_street, &m_area, &m_lpu, &m_job})
        q->reset();
    m_list->clear();
    m_card->clear();
    if (m_db.isValid()) {
        m_db.close();
        // No QSqlDatabase handle may still refer to the named connection when removeDatabase runs,
        // hence the reassignment first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(DatabaseName);
    }
}

void TDM::PrepareLookups()
{
    m_address.reset(
        NewLookup(m_db, "select adrhousnum, adrroomnum, citylid, strlid from address a where a.adrlid = :AdrLID"));
    m_city.reset(NewLookup(m_db, "select cityname, citysoato, reggid from city where citylid = :citylid"));
    m_region.reset(NewLookup(m_db, "select RegName from Region where RegGID = :RegGid"));
    m_street.reset(NewLookup(m_db, "select strname from street where strlid = :strlid"));
    m_area.reset(NewLookup(m_db, "select AreaCode, HspGID from RegistrationArea where AreaLID = :ID"));
    m_lpu.reset(NewLookup(m_db, "select MU from Hospital where HspGID = :HspGID"));
    m_job.reset(NewLookup(m_db, "select PosName from Post where PosLID = :PosLID"));
}

void TDM::OpenPersons()
{
    if (m_personsOpen)
        return;
    OpenDatabase();
    emit PersonsOpening();
    m_person->Open(m_db);
    m_personsOpen = true;
    // -1 makes PersonCount count afresh; the row is reset so that SetPersonRow(0) on an empty list
    // ends at -1.
    m_personCount = -1;
    m_personRow = -1;
    SetPersonRow(0);
}

void TDM::ClosePersons()
{
    if (!m_personsOpen)
        return;
    m_personsOpen = false;
    m_person->Close();
    m_personRow = -1;
    m_personCount = -1;
    m_current = TPersonRow();
    CloseDetails();
}

void TDM::ReopenPersons()
{
    ClosePersons();
    OpenPersons();
}

void TDM::CloseDetails()
{
    m_details = TPersonDetails();
    m_list->clear();
    m_card->clear();
}

int TDM::PersonCount()
{
    // Cached until the list is opened or closed again; with the model closed the count comes from
    // the table itself.
    if (m_personCount < 0)
        m_personCount = m_person->IsOpen() ? m_person->rowCount() : CountPersons();
    return m_personCount;
}

void TDM::SetPersonRow(int row)
{
    if (!m_personsOpen)
        return;
    // Any out-of-range row, including 0 on an empty list, becomes -1, which leaves m_current empty
    // and runs the lookups on null keys.
    m_personRow = (row >= 0 && row < m_person->rowCount()) ? row : -1;
    ReadCurrentPerson();
    RefreshPersonDetails();
    emit PersonChanged();
}

void TDM::ReadCurrentPerson()
{
    m_current = TPersonRow();
    if (m_personRow < 0)
        return;
    QVariant* fields[] = {&m_current.PersonLID, &m_current.SurName,  &m_current.Name,    &m_current.SecName,
                          &m_current.Sex,       &m_current.Birthday, &m_current.MdnName, &m_current.sqlPersonpaspor,
                          &m_current.AdrLID,    &m_current.Phone,    &m_current.AreaLID, &m_current.PosLID};
    // Column i of the model goes to fields[i], so this array's order must follow the model's
    // column order.
    for (int i = 0; i < 12; ++i)
        *fields[i] = m_person->Value(m_personRow, i);
}

void TDM::RefreshPersonDetails()
{
    // Every detail starts empty, so that nothing of the previous patient (his district in
    // particular) is shown for this one.
    m_details = TPersonDetails();
    const TPersonRow& p = m_current;

    // The area goes first because its HspGID keys the hospital lookup; when no area is found
    // HspGID stays null, and HspGID = null matches no row.
    if (RunLookup(*m_area, ":ID", p.AreaLID)) {
        m_details.AreaCode = m_area->value(0);
        m_details.HspGID = m_area->value(1);
    }
    if (RunLookup(*m_lpu, ":HspGID", m_details.HspGID))
        m_details.LpuName = m_lpu->value(0);

    LoadSheetList(p.PersonLID);
    LoadCardList(p.PersonLID);

    // City and street are looked up only when the address row exists, and the region only when the
    // city row exists.
    if (RunLookup(*m_address, ":AdrLID", p.AdrLID)) {
        m_details.House = m_address->value(0);
        m_details.Flat = m_address->value(1);
        m_details.CityLID = m_address->value(2);
        m_details.StreetLID = m_address->value(3);
        if (RunLookup(*m_city, ":citylid", m_details.CityLID)) {
            m_details.City = m_city->value(0);
            m_details.CityCode = m_city->value(1);
            m_details.RegGID = m_city->value(2);
            if (RunLookup(*m_region, ":RegGid", m_details.RegGID))
                m_details.RegName = m_region->value(0);
        }
        if (RunLookup(*m_street, ":strlid", m_details.StreetLID))
            m_details.Street = m_street->value(0);
    }

    if (RunLookup(*m_job, ":PosLID", p.PosLID))
        m_details.JobName = m_job->value(0);
    // Each lookup is finished so that none keeps an open result between moves.
    for (QSqlQuery* q :
         {m_area.get(), m_lpu.get(), m_address.get(), m_city.get(), m_region.get(), m_street.get(), m_job.get()})
        q->finish();
}

namespace {
// Kind 1 fills the sheet list, kind 2 the card list; the fetch loop reads every row so rowCount is
// the full count.
void LoadDocumentList(QSqlDatabase& db, QSqlQueryModel& model, int kind, const QVariant& prnLID)
{
    QSqlQuery q(db);
    TDatabase::Prepare(q,
                       "select * from document where PrnLID = :PrnLID and dtpgid = :DtpGID order by LastUpdate desc");
    q.bindValue(":PrnLID", prnLID);
    q.bindValue(":DtpGID", kind);
    TDatabase::Exec(q);
    model.setQuery(std::move(q));
    while (model.canFetchMore())
        model.fetchMore();
}
} // namespace

void TDM::LoadSheetList(const QVariant& prnLID)
{
    LoadDocumentList(m_db, *m_list, 1, prnLID);
}
void TDM::LoadCardList(const QVariant& prnLID)
{
    LoadDocumentList(m_db, *m_card, 2, prnLID);
}

void TDM::LookupMedicine(const QVariant& mprGID)
{
    // m_sql is the shared general query, so a previous user's result is released before the text
    // is replaced.
    m_sql->finish();
    TDatabase::Prepare(*m_sql, "select MprName1, MprDose, MprDoseDay from MedPreparat where MprGID = :MprGID");
    m_sql->bindValue(":MprGID", mprGID);
    TDatabase::Exec(*m_sql);
}

int TDM::GetNextID(const QString& table, const QString& field)
{
    return GetNextID(m_db, table, field);
}

// Example: a SysTable row with AutoIncVal 57 returns 57 and stores 58; with no row and max(doclid)
// 120 it returns 121 and inserts 122; on an empty table it returns 1 and inserts 2.
int TDM::GetNextID(QSqlDatabase& db, const QString& table, const QString& field)
{
    RequireKnownColumn(table, field);
    QSqlQuery q(db);
    TDatabase::Prepare(q, "select AutoIncVal from SysTable where TableName = :TableName");
    q.bindValue(":TableName", table);
    TDatabase::Exec(q);
    int result;
    if (q.next()) {
        result = q.value(0).toInt();
        q.finish();
        TDatabase::Prepare(q, "update SysTable set AutoIncVal = :Value where TableName = :TableName");
    } else {
        q.finish();
        // Safe to splice because both names passed RequireKnownColumn above.
        TDatabase::Exec(q, QString("select max(%1) from %2").arg(field, table));
        result = (q.next() && !q.value(0).isNull()) ? q.value(0).toInt() + 1 : 1;
        q.finish();
        TDatabase::Prepare(q, "insert into SysTable values(:TableName, :Value)");
    }
    q.bindValue(":TableName", table);
    q.bindValue(":Value", result + 1);
    TDatabase::Exec(q);
    return result;
}

bool TDM::HasIndexOn(const QString& table, const QStringList& fields, bool caseInsensitive)
{
    return HasIndexOn(m_db, table, fields, caseInsensitive);
}

bool TDM::HasIndexOn(QSqlDatabase& db, const QString& table, const QStringList& fields, bool caseInsensitive)
{
    Q_UNUSED(caseInsensitive);
    QSqlQuery list(db);
    TDatabase::Prepare(list, "select name from pragma_index_list(:T)");
    list.bindValue(":T", table);
    TDatabase::Exec(list);
    while (list.next()) {
        QSqlQuery info(db);
        // key = 1 leaves out the rowid and other non-key entries, and seqno order lets the columns
        // be compared by position: an index on (PrnName, PrnSurName) does not count for fields
        // PrnSurName;PrnName, and neither does one with an extra column.
        TDatabase::Prepare(info, "select name, coll from pragma_index_xinfo(:I) where key = 1 order by seqno");
        info.bindValue(":I", list.value(0));
        TDatabase::Exec(info);
        QStringList cols;
        // Every index of the program is a plain binary one (see EnsureIndex); an index with
        // another collation orders differently and does not count.
        bool sameRule = true;
        while (info.next()) {
            cols << info.value(0).toString();
            sameRule = sameRule && info.value(1).toString().compare("BINARY", Qt::CaseInsensitive) == 0;
        }
        if (sameRule && cols.size() == fields.size()) {
            bool same = true;
            for (int i = 0; i < cols.size(); ++i)
                same = same && cols[i].compare(fields[i], Qt::CaseInsensitive) == 0;
            if (same)
                return true;
        }
    }
    return false;
}

void TDM::EnsureIndex(const QString& table, const QString& name, const QString& fields, int options)
{
    EnsureIndex(m_db, table, name, fields, options);
}

void TDM::EnsureIndex(QSqlDatabase& db, const QString& table, const QString& name, const QString& fields, int options)
{
    // A case-insensitive index is a plain one too: the columns it serves (names, registry keys,
    // codes) are stored upper-cased by every writer, and a collation of the program's own in
    // the file would make it unreadable to every other SQLite tool.
    const QStringList cols = fields.split(';', Qt::SkipEmptyParts);
    try {
        // An unknown column throws here and is swallowed by the catch below, so no index is
        // created.
        for (const QString& c : cols)
            RequireKnownColumn(table, c.trimmed());
        if (HasIndexOn(db, table, cols, options & ixCaseInsensitive))
            return;
        QStringList parts;
        for (const QString& c : cols)
            parts << c.trimmed();
        QSqlQuery q(db);
        // Example: "PrnSurName;PrnName;PrnOtch" gives create index if not exists
        // "idx_person_order" on Person (PrnSurName, PrnName, PrnOtch); double quotes are dropped
        // from the name so it cannot end the quoted identifier.
        TDatabase::Exec(
            q, QString("create %1index if not exists \"%2\" on %3 (%4)")
                   .arg((options & ixUnique) ? "unique " : "", QString(name).remove('"'), table, parts.join(", ")));
    } catch (const std::exception&) {
        // The table stays usable without the index.
    }
}

void TDM::SetCodePageMark(const QString& tableFileName)
{
    if (tableFileName.isEmpty())
        return;
    // Exactly one slash joins folder and name: "/a.dbf" under a folder without a trailing slash
    // becomes folder + "/a.dbf".
    QString folder = m_info.PolyDBPath();
    if (!folder.endsWith('/'))
        folder += '/';
    QString file = tableFileName;
    while (file.startsWith('/'))
        file.remove(0, 1);
    SetCodePageMarkOnFile(folder + file);
}

void TDM::SetCodePageMarkOnFile(const QString& path)
{
    const QFileInfo info(path);
    // A file marked read-only is left alone, even for a user whom the system would let write.
    if (!info.isFile() || !(info.permissions() & QFile::WriteOwner))
        return;
    QFile f(path);
    // A dBase header is 32 bytes long, so a shorter file is left alone; byte 29 of the header, its
    // language driver byte, receives the mark.
    if (!f.open(QIODevice::ReadWrite) || f.size() < 32)
        return;
    if (f.seek(29))
        f.write("\x26", 1);
}

namespace {
// The bind goes to position 0; an invalid QVariant means no parameter, and no row gives 0.
int ScalarInt(QSqlDatabase& db, const QString& sql, const QVariant& bind = QVariant())
{
    QSqlQuery q(db);
    TDatabase::Prepare(q, sql);
    if (bind.isValid())
        q.bindValue(0, bind);
    TDatabase::Exec(q);
    return q.next() ? q.value(0).toInt() : 0;
}
// Appended to every locate query so the first row taken and the rows scanned follow the patient
// list's own order.
const char* const kPersonOrder = TPersonListModel::OrderBy();
} // namespace

int TDM::CountPersons()
{
    return ScalarInt(m_db, "select count(*) from person");
}
int TDM::CountDocuments(int dtpGID)
{
    return ScalarInt(m_db, "select count(*) from document where dtpgid = ?", dtpGID);
}

// The position of a patient in the list: the patients whose surname sorts before his, then
// his place among those of the same surname (few), in the list's own order.
int TDM::RowOfPerson(const QVariant& prnLID, const QVariant& surname)
{
    // Example: 40 patients have a null or smaller surname and the patient is third among those
    // named IVANOV, giving row 42; a null surname is searched among the null ones with nothing
    // before them.
    int before = 0;
    QSqlQuery same(m_db);
    if (surname.isNull()) {
        TDatabase::Prepare(same, QString("select PrnLID from person where PrnSurName is null") + kPersonOrder);
    } else {
        before = ScalarInt(m_db, "select count(*) from person where PrnSurName is null or PrnSurName < ?", surname);
        TDatabase::Prepare(same, QString("select PrnLID from person where PrnSurName = ?") + kPersonOrder);
        same.bindValue(0, surname);
    }
    TDatabase::Exec(same);
    for (int offset = 0; same.next(); ++offset)
        if (same.value(0) == prnLID)
            return before + offset;
    // The patient was not among the rows of that surname.
    return -1;
}

int TDM::LocatePersonRow(const QString& prefix)
{
    if (prefix.isEmpty())
        return -1;
    QSqlQuery q(m_db);
    // Names are stored upper-cased, so the typed text is too (Cyrillic included); the first
    // surname not sorting before it is the first one that can begin with it.
    TDatabase::Prepare(q, QString("select PrnLID, PrnSurName from person where PrnSurName >= ?") + kPersonOrder
                              + " limit 1");
    q.bindValue(0, TDatabase::Fold(prefix));
    TDatabase::Exec(q);
    // The first surname at or after the prefix need not start with it: prefix "IVA" finding
    // "IVB..." gives -1.
    if (!q.next() || !q.value(1).toString().startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    return RowOfPerson(q.value(0), q.value(1));
}

int TDM::LocatePersonByPaspor(const QString& paspor)
{
    QSqlQuery q(m_db);
    // collate binary makes the match byte-exact whatever collation the column carries.
    TDatabase::Prepare(q, QString("select PrnLID, PrnSurName from person where paspor = ? collate binary")
                              + kPersonOrder + " limit 1");
    q.bindValue(0, paspor);
    TDatabase::Exec(q);
    return q.next() ? RowOfPerson(q.value(0), q.value(1)) : -1;
}

int TDM::LocatePersonByLID(const QVariant& prnLID)
{
    QSqlQuery q(m_db);
    TDatabase::Prepare(q, "select PrnLID, PrnSurName from person where PrnLID = ?");
    q.bindValue(0, prnLID);
    TDatabase::Exec(q);
    return q.next() ? RowOfPerson(q.value(0), q.value(1)) : -1;
}

int TDM::FindPersonRow(const TPersonSearch& s)
{
    // No query is run for a search that cannot find anything.
    if (s.Empty() || s.Incomplete || s.Impossible)
        return -1;
    if (s.SurnameOnly())
        return LocatePersonRow(s.SurName);
    QStringList where;
    QVariantList values;
    if (!s.SurName.isEmpty()) {
        // A range on the ordered index: every surname that begins with the prefix.
        where << "PrnSurName >= ? and PrnSurName < ?";
        // Example: "IV" covers "IV" up to "IV" followed by U+FFFF, that is every surname beginning
        // with IV, while the index can still be used.
        values << s.SurName << s.SurName + QChar(0xFFFF);
    }
    for (const auto& [column, prefix] : {std::pair{"PrnName", s.Name}, std::pair{"PrnOtch", s.SecName}})
        if (!prefix.isEmpty()) {
            where << QString("substr(%1, 1, %2) = ?").arg(QLatin1String(column)).arg(prefix.size());
            values << prefix;
        }
    if (s.Birthday.isValid()) {
        where << "PrnDate = ?";
        // The date is bound as ISO text, such as 1980-05-17.
        values << s.Birthday.toString(Qt::ISODate);
    }
    if (!s.Number.isEmpty()) {
        where << "(paspor = ? or kod = ?)";
        values << s.Number << s.Number;
    }
    QSqlQuery q(m_db);
    TDatabase::Prepare(q, "select PrnLID, PrnSurName from person where " + where.join(" and ") + kPersonOrder
                              + " limit 1");
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    TDatabase::Exec(q);
    return q.next() ? RowOfPerson(q.value(0), q.value(1)) : -1;
}

bool TDM::LocatePerson(const QString& prefix)
{
    const int row = LocatePersonRow(prefix);
    // A miss leaves the current row and its details as they were.
    if (row < 0)
        return false;
    SetPersonRow(row);
    return true;
}
