/*
 * Copies patients from the registry's DBF tables, read through TRegistryTables, into the
 * workstation's Person and Address tables, adding City, Street, Post and RegistrationArea rows as
 * they are needed. It imports either a single key or every row, and takes new identifiers from
 * SysTable counters that are advanced in memory and written back before each commit. ReadExisting
 * loads the rows already stored into hashes keyed by codes, some folded to upper case, and each
 * write adds to the same hashes so a later row finds it. Rows are committed in batches of
 * BatchRows, each row inside a savepoint, so a failing row is taken back with its identifiers
 * while earlier rows stay. ImportAll needs Prepare and ReadExisting before Begin and before any
 * row is imported.
 */
#include "exchange/Unit_RegistryImport.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "base/Unit_NormalizeValue.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include "exchange/StrConst.h"

TRegistryImportParams TRegistryImportParams::FromList(const QStringList& params)
{
    TRegistryImportParams p;
    // Parameters are positional: the first is the key, the second is the update flag, and only "1"
    // sets it; a missing entry gives an empty key or false.
    p.Key = params.value(0);
    p.Update = params.value(1) == "1";
    return p;
}

// A prepared insert or update whose values are fitted to the columns' types and widths.
struct TRegistryImport::TStatement {
    QSqlQuery q;
    // Column definitions in value order, with the key last; Run uses them to convert each value to
    // its stored form.
    std::vector<const TColumnDef*> cols;
    // Named placeholders: binding by position makes the driver format a name for every value.
    QStringList names;

    // Insert into table (columns...); or, with key, update table set columns... where key = ?.
    TStatement(QSqlDatabase& db, const char* table, const QStringList& columns, const char* key = nullptr) : q(db)
    {
        // The key is appended last, so its placeholder is names.last() and its value is the last
        // one Run receives.
        QStringList all = columns;
        if (key)
            all << key;
        for (const QString& c : all) {
            // The placeholders are :p0, :p1 and so on. For columns {A, B} with key K this gives
            // "update T set A = :p0, B = :p1 where K = :p2".
            names << ":p" + QString::number(names.size());
            cols.push_back(TSchema::Column(table, c));
            // A column unknown to the schema fails when the statement is built, before any row is
            // written.
            if (!cols.back())
                throw EDatabaseError(QString("Неизвестное поле %1.%2").arg(table, c));
        }
        QString sql;
        if (key) {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i)
                sets << columns[i] + " = " + names[i];
            sql = QString("update %1 set %2 where %3 = %4").arg(table, sets.join(", "), key, names.last());
        } else {
            sql = QString("insert into %1 (%2) values (%3)").arg(table, columns.join(", "), names.join(", "));
        }
        TDatabase::Prepare(q, sql);
    }
    // Values in column order (the key last); returns the rows changed.
    int Run(const QVariantList& values)
    {
        for (int i = 0; i < int(cols.size()); ++i) {
            // values must hold at least one entry per column; a shorter list does not fit the
            // statement.
            const QVariant& v = values.at(i);
            // A moment already in its stored text (the row stamps) is bound as it stands.
            const bool stored = cols[i]->type == TColumnType::DateTime && v.typeId() == QMetaType::QString;
            q.bindValue(names[i], stored ? v : TSchema::ToStored(*cols[i], v));
        }
        TDatabase::Exec(q);
        // The address update relies on this count: 0 means the row it tried to edit no longer
        // exists.
        return q.numRowsAffected();
    }
};

namespace {
// The unit-separator character joins the parts of compound keys (street code and CityLID, area
// code and HspGID), and it does not occur in ordinary code text.
const QString kSep = QString(QChar(0x1f));
QString Fold(const QString& s)
{
    // Upper case is used for patient keys, region codes and area codes, so those match regardless
    // of letter case.
    return s.toUpper();
}
QString CountLine(int count)
{
    return QString::number(count) + QString::fromUtf8(RplText::RecordsAddedUpdated);
}

// N(value) of a registry field: null stays null, anything else upper case and trimmed.
QVariant N(const TDbfTable& t, int row, int field)
{
    const QString s = t.TextOrEmpty(row, field);
    return s.isEmpty() ? QVariant() : NormalizeValue(s);
}
QVariant OrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
QVariant OrNull(const QHash<QString, int>& h, const QString& key)
{
    // A key that is absent gives null, which callers treat as "not yet stored".
    const auto it = h.constFind(key);
    return it == h.constEnd() ? QVariant() : QVariant(*it);
}
} // namespace

TRegistryLogin TRegistryLogin::Of(const TAppInfo& info)
{
    return {info.WstGID, info.UserGID, info.HspGID};
}

TRegistryImport::TRegistryImport(QSqlDatabase db, TRegistryTables& registry, TRegistryLogin login,
                                 TRegistryImportHost& host, TRegistryImportParams params)
    : m_db(std::move(db)),
      m_reg(registry),
      m_info(login),
      m_host(host),
      m_params(std::move(params))
{}

TRegistryImport::~TRegistryImport()
{
    // An import abandoned mid-transaction is rolled back here; errors are swallowed because a
    // destructor must not throw.
    if (m_inTransaction) {
        try {
            TDatabase::Rollback(m_db);
        } catch (...) {
        }
    }
}

QVariant TRegistryImport::Sex(const QVariant& pol)
{
    // After trimming and lower-casing, "М " gives 1 and "ж" gives 0; any other text or null gives
    // a null sex.
    const QString s = pol.toString().trimmed().toLower();
    if (s == QString::fromUtf8("м"))
        return 1;
    if (s == QString::fromUtf8("ж"))
        return 0;
    return QVariant();
}

void TRegistryImport::Execute()
{
    Log(QString::fromUtf8(RplText::CheckingIndexes));
    Log(QString::fromUtf8(RplText::RegistryImportTitle));
    Log(QString::fromUtf8(RplText::Separator));
    ImportAll();
    Log(QString::fromUtf8(RplText::Separator));
    Log(QString::fromUtf8(RplText::ImportDone));
}

void TRegistryImport::Prepare()
{
    // Inserts set CrDate, but updates take only the change stamps, so a row's creation date is
    // never overwritten.
    const QStringList stamp{"CrDate", "LastUpdate", "WstGID", "UserGID"};
    const QStringList change{"LastUpdate", "WstGID", "UserGID"};
    const QStringList address{"AdrHousNum", "AdrRoomNum", "CityLID", "StrLID"};
    const QStringList person{"PrnSurName", "PrnName", "PrnOtch", "PrnSex", "PrnDate", "PrnMdnName",
                             "PrnPhone",   "AreaLID", "PosLID",  "AdrLID", "kod",     "paspor"};
    // Each statement's column order fixes the order of the value lists built in ImportOne and the
    // FindOrAdd methods; the two must change together.
    m_insAddress = std::make_unique<TStatement>(m_db, "Address", QStringList{"AdrLID"} + address + stamp);
    m_updAddress = std::make_unique<TStatement>(m_db, "Address", address + change, "AdrLID");
    m_insPerson = std::make_unique<TStatement>(m_db, "Person", QStringList{"PrnLID"} + person + stamp);
    m_updPerson = std::make_unique<TStatement>(m_db, "Person", person + change, "PrnLID");
    m_insCity = std::make_unique<TStatement>(
        m_db, "City", QStringList{"CityLID", "CityName", "CitySoato", "CityLocCod", "RegGID"} + stamp);
    m_insStreet =
        std::make_unique<TStatement>(m_db, "Street", QStringList{"StrLID", "StrName", "StrLocCod", "CityLID"} + stamp);
    m_insPost = std::make_unique<TStatement>(m_db, "Post", QStringList{"PosLID", "PosName", "PosLocCod"} + stamp);
    m_insArea =
        std::make_unique<TStatement>(m_db, "RegistrationArea", QStringList{"AreaLID", "AreaCode", "HspGID"} + stamp);
    auto prepared = [this](const char* sql) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        TDatabase::Prepare(*q, QString::fromUtf8(sql));
        return q;
    };
    // Counter names are table names, which compare without regard to letter case.
    m_selCounter = prepared("SELECT AutoIncVal FROM SysTable WHERE TableName = :TABLE_NAME collate UNOCASE");
    m_updCounter = prepared("UPDATE SysTable SET AutoIncVal = :VAL WHERE TableName = :TABLE_NAME collate UNOCASE");
    // A single savepoint name is enough because rows are imported one at a time and each releases
    // its savepoint before the next begins.
    m_savepoint = prepared("savepoint registry_row");
    m_release = prepared("release registry_row");
    m_rollbackTo = prepared("rollback to registry_row");
}

void TRegistryImport::ReadExisting()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    TDatabase::Exec(q, "pragma data_version");
    // SQLite's data_version changes when another connection commits. It is remembered so Begin can
    // tell whether these caches have gone stale.
    m_dataVersion = q.next() ? q.value(0).toLongLong() : -1;
    // The caches are emptied first because this also runs again from Begin within the same import.
    for (auto* h : {&m_cities, &m_streets, &m_posts, &m_regions, &m_areas})
        h->clear();
    m_persons.clear();
    m_counters.clear();
    // Only rows with a non-empty paspor are loaded, fed in PrnLID order and keyed by the folded
    // paspor.
    TDatabase::Exec(q, "select PrnLID, paspor, AdrLID from Person where coalesce(paspor, '') <> '' order by PrnLID");
    while (q.next())
        InsertFirst(m_persons, Fold(q.value(1).toString()), TPersonRef{q.value(0).toInt(), q.value(2)});
    TDatabase::Exec(q, "select CityLID, CityLocCod from City where CityLocCod is not null order by CityLID");
    while (q.next())
        InsertFirst(m_cities, q.value(1).toString(), q.value(0).toInt());
    TDatabase::Exec(q, "select StrLID, StrLocCod, CityLID from Street where StrLocCod is not null order by StrLID");
    // The key is the street code, the separator and the CityLID, the same shape FindOrAddStreet
    // builds.
    while (q.next())
        InsertFirst(m_streets, q.value(1).toString() + kSep + q.value(2).toString(), q.value(0).toInt());
    TDatabase::Exec(q, "select PosLID, PosLocCod from Post where PosLocCod is not null order by PosLID");
    while (q.next())
        InsertFirst(m_posts, q.value(1).toString(), q.value(0).toInt());
    TDatabase::Exec(q, "select RegGID, RegOkato from Region where RegOkato is not null order by RegGID");
    // The key is the folded OKATO code, which RegionFor looks up.
    while (q.next())
        InsertFirst(m_regions, Fold(q.value(1).toString()), q.value(0).toInt());
    TDatabase::Exec(
        q, "select AreaLID, AreaCode, HspGID from RegistrationArea where AreaCode is not null order by AreaLID");
    while (q.next())
        InsertFirst(m_areas, Fold(q.value(1).toString()) + kSep + q.value(2).toString(), q.value(0).toInt());
}

int TRegistryImport::ImportAll()
{
    // 1. The code-page marks, once every file that will be read has been checked.
    m_reg.ProbeArhWork();
    m_reg.SetCodePageMarks();
    // 2. The indexes: the registry's are built in memory; the workstation's are made when missing.
    m_reg.OpenArhWork(TClock::Today());
    // These indexes back the lookups and updates that follow.
    TDM::EnsureIndex(m_db, "Person", "idx_paspor", "paspor", ixCaseInsensitive);
    TDM::EnsureIndex(m_db, "Region", "idx_RegOkato", "RegOkato", ixCaseInsensitive);
    TDM::EnsureIndex(m_db, "Address", "idx_adrlid", "adrlid", ixCaseInsensitive);
    TDM::EnsureIndex(m_db, "RegistrationArea", "idx_AreaCodeHspGID", "AreaCode;HspGID", ixCaseInsensitive);
    // 3. The positions of the fields used, with the filters and indexes of the registry.
    m_reg.LookupFields();
    Prepare();
    ReadExisting();

    Log(QString::fromUtf8(RplText::ImportingTable) + "Person");
    m_count = 0;
    m_position = 0;
    Progress();
    try {
        Begin();
        // With a key given, exactly one row is attempted, always in update mode, with row -1 so
        // that ImportOne looks the key up itself.
        if (!m_params.Key.isEmpty()) {
            m_maximum = 1;
            if (ImportRow(-1, m_params.Key, true, true))
                ++m_count;
            ++m_position;
            Progress();
            m_host.CheckTerminated();
        } else {
            const std::vector<int>& rows = m_reg.PasporRows();
            m_maximum = int(rows.size());
            const int keyField = m_reg.PF().Paspor;
            for (const int row : rows) {
                if (ImportRow(row, m_reg.Paspor().Text(row, keyField), m_params.Update, false))
                    ++m_count;
                ++m_position;
                Progress();
                // The count is logged whenever it is a multiple of ten, for example at 10, 20 and
                // 30 written rows.
                if (m_count > 0 && m_count % 10 == 0)
                    Log(CountLine(m_count));
                // CheckTerminated runs after the row's savepoint has been released, so a stop
                // request keeps that row.
                m_host.CheckTerminated();
                // The batch counts every row attempted, whether written or skipped; reaching
                // BatchRows commits and opens a new transaction.
                if (++m_batch >= BatchRows)
                    CommitBatch();
            }
        }
        // The counters go into the same transaction as the rows that used their identifiers.
        FlushCounters();
        TDatabase::Commit(m_db);
        m_inTransaction = false;
    } catch (...) {
        // The rows completed so far stay; the row in hand was already taken back.
        if (m_inTransaction) {
            try {
                FlushCounters();
                TDatabase::Commit(m_db);
            } catch (...) {
                try {
                    TDatabase::Rollback(m_db);
                } catch (...) {
                }
            }
            m_inTransaction = false;
        }
        // The count is logged on the failing path as well as on the normal one.
        Log(CountLine(m_count));
        Log(QString());
        throw;
    }
    Log(CountLine(m_count));
    Log(QString());
    return m_count;
}

void TRegistryImport::Begin()
{
    // The rows of one transaction carry the moment it began (reading the clock and the time
    // zone for every row would cost more than writing the row).
    m_now = TSchema::ToStored("Person", "LastUpdate", TClock::Now());
    TDatabase::Transaction(m_db);
    m_inTransaction = true;
    m_batch = 0;
    // Another program committed since the workstation's rows and counters were read (an
    // import of its own between two batches of this one): read them again under this
    // transaction's write lock, so that no identifier is handed out twice and no town,
    // street or patient is added twice.
    QSqlQuery q(m_db);
    TDatabase::Exec(q, "pragma data_version");
    if (q.next() && q.value(0).toLongLong() != m_dataVersion) {
        q.finish();
        ReadExisting();
    }
}

void TRegistryImport::CommitBatch()
{
    // Counters are flushed before the commit so the identifiers handed out in this batch are saved
    // with its rows.
    FlushCounters();
    TDatabase::Commit(m_db);
    m_inTransaction = false;
    Begin();
}

// The counters are advanced in memory and written back before each commit, in the same
// transaction as the rows that used them.
void TRegistryImport::FlushCounters()
{
    for (const QString& table : std::as_const(m_dirtyCounters)) {
        m_updCounter->bindValue(":VAL", m_counters.value(table));
        m_updCounter->bindValue(":TABLE_NAME", table);
        TDatabase::Exec(*m_updCounter);
    }
    m_dirtyCounters.clear();
}

int TRegistryImport::NextID(const QString& table)
{
    // A counter is read from SysTable only on first use for its table and is advanced in memory
    // after that. If AutoIncVal is 41, the calls return 42 and then 43, and FlushCounters later
    // stores 43.
    auto it = m_counters.find(table);
    const auto undone = [&](const QString& t) {
        for (const auto& c : m_rowCounters)
            if (c.first == t)
                return true;
        return false;
    };
    // The value before this row's first use of the table is saved once per row; -1 means the
    // counter had not been loaded yet.
    if (!undone(table))
        m_rowCounters.emplace_back(table, it == m_counters.end() ? -1 : *it);
    if (it == m_counters.end()) {
        m_selCounter->bindValue(":TABLE_NAME", table);
        TDatabase::Exec(*m_selCounter);
        // A table without a SysTable row cannot get identifiers, and the row fails.
        if (!m_selCounter->next())
            throw ERplException(QString::fromUtf8(RplText::KeyGenerationFailed));
        const qint64 value = m_selCounter->value(0).toLongLong();
        // finish() lets the prepared select run again for the next table.
        m_selCounter->finish();
        it = m_counters.insert(table, value);
    }
    ++*it;
    // Each table is listed at most once, so FlushCounters writes each counter once.
    if (!m_dirtyCounters.contains(table))
        m_dirtyCounters << table;
    return int(*it);
}

bool TRegistryImport::ImportRow(int row, const QString& key, bool update, bool single)
{
    // Every row gets its own savepoint, so a failure takes back only that row's writes.
    TDatabase::Exec(*m_savepoint);
    // A row taken back gives back its identifiers as well. (The lookups it added stay: a failed
    // row ends the run, and the next run reads them from the database again.)
    m_rowCounters.clear();
    try {
        const bool written = ImportOne(row, key, update, single);
        TDatabase::Exec(*m_release);
        return written;
    } catch (...) {
        try {
            // Errors while taking the row back are ignored so that the row's own error is the one
            // that leaves.
            TDatabase::Exec(*m_rollbackTo);
            TDatabase::Exec(*m_release);
        } catch (...) {
        }
        for (const auto& [table, value] : m_rowCounters) {
            // A counter first loaded by this row is forgotten and dropped from the flush list, so
            // the next use reads SysTable again; any other counter goes back to its value before
            // the row.
            if (value < 0) {
                m_counters.remove(table);
                m_dirtyCounters.removeAll(table);
            } else
                m_counters[table] = value;
        }
        m_rowCounters.clear();
        throw;
    }
}

bool TRegistryImport::ImportOne(int row, const QString& key, bool update, bool single)
{
    const TDbfTable& p = m_reg.Paspor();
    const TRegistryTables::PasporFields& f = m_reg.PF();
    bool found = false;
    TPersonRef person{0, QVariant()};
    // The key is looked up in m_persons only in update mode, so without update no stored patient
    // counts as found.
    if (update) {
        if (single) {
            row = m_reg.FindPaspor(key);
            // In single mode a key that is not in the registry writes nothing and returns false.
            if (row < 0)
                return false;
        }
        const auto it = m_persons.constFind(Fold(key));
        found = it != m_persons.constEnd();
        if (found)
            person = *it;
    }
    const QString paspor = p.Text(row, f.Paspor);
    const QString folded = Fold(paspor);
    // A paspor that is already stored is skipped unless it is being updated. With update off, any
    // patient already present is skipped, and so is a duplicate later in the same run.
    if (!found && m_persons.contains(folded))
        return false; // present, and not to be updated
    const QVariant sex = Sex(p.ValueOrNull(row, f.Pol));
    const QVariant wst = m_info.WstGID, user = m_info.UserGID;

    // The address: the found patient's own is edited; when he has none (or it is gone) a new one
    // is made and linked, so that no other patient's address is ever changed.
    bool editAddress = found && !person.AdrLID.isNull();
    // An identifier for a new address is drawn only when no existing address is edited.
    QVariant adrLID = editAddress ? person.AdrLID : QVariant(NextID("Address"));
    const QString kodTown = p.TextOrEmpty(row, f.KodTown);
    const QVariant city = CityFor(kodTown);
    const QVariant street = StreetFor(p.TextOrEmpty(row, f.KodStreet), kodTown);
    const QVariantList address{N(p, row, f.Home), N(p, row, f.Kw), city, street};
    // The key comes last, after the change stamps. If no row is updated, the stored AdrLID points
    // to a deleted address, so a fresh identifier and a new insert replace it.
    if (editAddress && m_updAddress->Run(address + QVariantList{m_now, wst, user, adrLID}) == 0) {
        editAddress = false;
        adrLID = NextID("Address");
    }
    if (!editAddress)
        m_insAddress->Run(QVariantList{adrLID} + address + QVariantList{m_now, m_now, wst, user});

    const QVariant prnLID = found ? QVariant(person.PrnLID) : QVariant(NextID("Person"));
    QVariant posLID;
    // The new registry layout takes the occupation code from the patient row itself; otherwise it
    // comes from ARHWORK by KOD.
    if (m_reg.IsNewRegistry()) {
        posLID = PostFor(p.Text(row, f.KodProf));
    } else {
        // The occupation of the employment held today (read from its KOD_PROF column).
        const QString kod = p.TextOrEmpty(row, f.Kod);
        const int work = kod.isEmpty() ? -1 : m_reg.FindArhWork(kod);
        if (work >= 0)
            posLID = PostFor(m_reg.ArhWork().TextOrEmpty(work, m_reg.AF().KodProf));
    }
    // The order follows the person list in Prepare; PrnMdnName is always null.
    const QVariantList values{N(p, row, f.Fam),
                              N(p, row, f.Nam),
                              N(p, row, f.Oth),
                              sex,
                              p.ValueOrNull(row, f.Day),
                              QVariant(),
                              N(p, row, f.Tel),
                              AreaFor(p.TextOrEmpty(row, f.Nu)),
                              posLID,
                              adrLID,
                              OrNull(p.TextOrEmpty(row, f.Kod)),
                              paspor};
    if (found) {
        m_updPerson->Run(values + QVariantList{m_now, wst, user, prnLID});
        // The cache now holds the address actually linked, which may be the newly made one.
        m_persons[Fold(key)].AdrLID = adrLID;
    } else {
        m_insPerson->Run(QVariantList{prnLID} + values + QVariantList{m_now, m_now, wst, user});
        // The new patient joins the cache, so a later registry row with the same paspor is
        // skipped.
        m_persons.insert(folded, TPersonRef{prnLID.toInt(), adrLID});
    }
    return true;
}

QVariant TRegistryImport::CityOfTownRow(int townRow) const
{
    // A negative town row gives null; otherwise the town's own code is looked up among the cities
    // already stored.
    return townRow < 0 ? QVariant() : OrNull(m_cities, m_reg.Town().Text(townRow, m_reg.TF().KodTown));
}

QVariant TRegistryImport::CityFor(const QString& kodTown)
{
    if (kodTown.isEmpty())
        return QVariant();
    // Results are cached by raw kodTown, including null for a town the registry lacks, so each
    // code is resolved once.
    if (const auto it = m_cityFor.constFind(kodTown); it != m_cityFor.constEnd())
        return *it;
    const QVariant city = FindOrAddCity(kodTown);
    m_cityFor.insert(kodTown, city);
    return city;
}

QVariant TRegistryImport::FindOrAddCity(const QString& kodTown)
{
    const int town = m_reg.FindTown(kodTown);
    if (town < 0)
        return QVariant();
    if (const QVariant existing = CityOfTownRow(town); !existing.isNull())
        return existing;
    const int id = NextID("City");
    const QString code = m_reg.Town().Text(town, m_reg.TF().KodTown);
    // The town code is stored both as CitySoato and as CityLocCod.
    m_insCity->Run({id, N(m_reg.Town(), town, m_reg.TF().Town), code, code, RegionFor(kodTown), m_now, m_now,
                    m_info.WstGID, m_info.UserGID});
    m_cities.insert(code, id);
    return id;
}

QVariant TRegistryImport::RegionFor(const QString& kodTown)
{
    if (kodTown.isEmpty())
        return QVariant();
    // The region key is the first seven characters of the town code followed by six zeros; for
    // example, "1234567890123" becomes "1234567000000".
    return OrNull(m_regions, Fold(kodTown.left(7) + "000000"));
}

QVariant TRegistryImport::StreetFor(const QString& kodStreet, const QString& kodTown)
{
    // A street is resolved only when both its own code and the town code are present.
    if (kodStreet.isEmpty() || kodTown.isEmpty())
        return QVariant();
    const QString memo = kodStreet + kSep + kodTown;
    if (const auto it = m_streetFor.constFind(memo); it != m_streetFor.constEnd())
        return *it;
    const QVariant street = FindOrAddStreet(kodStreet, kodTown);
    m_streetFor.insert(memo, street);
    return street;
}

QVariant TRegistryImport::FindOrAddStreet(const QString& kodStreet, const QString& kodTown)
{
    const int street = m_reg.FindStreet(kodStreet, kodTown);
    if (street < 0)
        return QVariant();
    const TDbfTable& s = m_reg.Street();
    // The street's city comes from the town code on the registry street row, not from the
    // patient's town code.
    const QVariant cityLID = CityOfTownRow(m_reg.FindTown(s.Text(street, m_reg.SF().KodTown)));
    const QString code = s.Text(street, m_reg.SF().KodStreet);
    // When the town has no stored city, cityLID is null and the key ends in an empty text after
    // the separator.
    const QString key = code + kSep + cityLID.toString();
    if (const QVariant existing = OrNull(m_streets, key); !existing.isNull())
        return existing;
    const int id = NextID("Street");
    m_insStreet->Run({id, N(s, street, m_reg.SF().Street), code, cityLID, m_now, m_now, m_info.WstGID, m_info.UserGID});
    m_streets.insert(key, id);
    return id;
}

QVariant TRegistryImport::PostFor(const QString& kodProf)
{
    // An empty or unknown occupation code leaves PosLID null and adds no Post row.
    if (kodProf.isEmpty())
        return QVariant();
    const int prof = m_reg.FindProf(kodProf);
    if (prof < 0)
        return QVariant();
    const QString code = m_reg.Prof().Text(prof, m_reg.RF().KodProf);
    if (const QVariant existing = OrNull(m_posts, code); !existing.isNull())
        return existing;
    const int id = NextID("Post");
    m_insPost->Run({id, N(m_reg.Prof(), prof, m_reg.RF().NamProf), code, m_now, m_now, m_info.WstGID, m_info.UserGID});
    m_posts.insert(code, id);
    return id;
}

QVariant TRegistryImport::AreaFor(const QString& nu)
{
    if (nu.isEmpty())
        return QVariant();
    // The key is folded, but the new row stores nu as given, so "a1" and "A1" share a single area
    // within one HspGID.
    const QString key = Fold(nu) + kSep + QString::number(m_info.HspGID);
    if (const QVariant existing = OrNull(m_areas, key); !existing.isNull())
        return existing;
    const int id = NextID("RegistrationArea");
    m_insArea->Run({id, nu, m_info.HspGID, m_now, m_now, m_info.WstGID, m_info.UserGID});
    m_areas.insert(key, id);
    return id;
}
