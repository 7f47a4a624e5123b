/*
 * Keeps one list describing every workstation table and derives all schema work from it. The list
 * is built on the first call to Tables() and then only read. Table and Column find entries by
 * name, ignoring letter case. CreateStatement turns an entry into SQL. CreateWorkstationTables
 * runs those statements, the indexes and the migrations in one transaction, and
 * CreateWorkstationDatabase wraps this around a new velta.db file that is removed again on
 * failure. ToStored uses a column's type and width to turn any value into the form that column
 * stores, so writers and the schema agree on widths.
 */
#include "data/Unit_Schema.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_Migrations.h"
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
using enum TColumnType;

// The row stamp, in the order most tables carry it.
std::vector<TColumnDef> WithStamp(std::vector<TColumnDef> cols, bool userFirst = false)
{
    // The four stamp columns always follow the table's own columns, so positional inserts fill
    // them last. userFirst swaps only the last two: Address and Street keep UserGID before WstGID.
    cols.push_back({"CrDate", DateTime});
    cols.push_back({"LastUpdate", DateTime});
    if (userFirst) {
        cols.push_back({"UserGID", Integer});
        cols.push_back({"WstGID", Integer});
    } else {
        cols.push_back({"WstGID", Integer});
        cols.push_back({"UserGID", Integer});
    }
    return cols;
}

// Each entry gives the table name, its columns in stored order and an optional primary key.
// Operator, Brighsp, PrimDiag and MapDiag have no key, so their create statements carry no PRIMARY
// KEY clause. Workstation, Operator, PrimaryInspection and ScriningCard spell out their stamp
// columns instead of using WithStamp. A Text column's width is both its VARCHAR length and the
// length ToStored cuts to.
std::vector<TTableDef> BuildTables()
{
    return {
        {"Person",
         WithStamp({{"PrnLID", Integer},
                    {"PrnSurName", Text, 15},
                    {"PrnName", Text, 15},
                    {"PrnOtch", Text, 15},
                    {"PrnSex", SmallInt},
                    {"PrnDate", Date},
                    {"PrnMdnName", Text, 15},
                    {"PrnPhone", Text, 15},
                    {"AreaLID", Integer},
                    {"PosLID", Integer},
                    {"AdrLID", Integer},
                    {"PrnRefLID", Integer},
                    {"paspor", Text, 10},
                    {"kod", Text, 10}}),
         "PrnLID"},
        {"Address",
         WithStamp({{"AdrLID", Integer},
                    {"AdrHousNum", Text, 10},
                    {"AdrRoomNum", Text, 5},
                    {"CityLID", Integer},
                    {"StrLID", Integer}},
                   true),
         "AdrLID"},
        {"City",
         WithStamp({{"CityLID", Integer},
                    {"CityName", Text, 50},
                    {"CityLocCod", Text, 10},
                    {"CitySoato", Text, 13},
                    {"CityOkato", Text, 13},
                    {"RegGID", Integer}}),
         "CityLID"},
        {"Street",
         WithStamp({{"StrLID", Integer}, {"StrName", Text, 50}, {"StrLocCod", Text, 10}, {"CityLID", Integer}}, true),
         "StrLID"},
        {"Region", WithStamp({{"RegGID", Integer}, {"RegName", Text, 255}, {"RegOkato", Text, 13}}), "RegGID"},
        {"RegistrationArea", WithStamp({{"AreaLID", Integer}, {"AreaCode", Text, 10}, {"HspGID", Integer}}), "AreaLID"},
        {"Post", WithStamp({{"PosLID", Integer}, {"PosName", Text, 50}, {"PosLocCod", Text, 10}}), "PosLID"},
        {"Hospital", WithStamp({{"HspGID", Integer}, {"MU", Text, 100}, {"HtpGID", Integer}}), "HspGID"},
        {"Brigade", WithStamp({{"BrgGID", Integer}, {"BrgName", Text, 100}}), "BrgGID"},
        {"Workstation",
         {{"WstGID", Integer},
          {"WstName", Text, 50},
          {"WstRplDate", DateTime},
          {"HspGID", Integer},
          {"BrgGID", Integer},
          {"CrDate", DateTime},
          {"LastUpdate", DateTime},
          {"UserGID", Integer}},
         "WstGID"},
        // The operator's own WstGID and UserGID stand where other tables carry the stamp's.
        {"Operator",
         {{"WstGID", Integer},
          {"UserGID", Integer},
          {"UserName", Text, 20},
          {"UserHash", Text, 20},
          {"UserLevel", SmallInt},
          {"CrDate", DateTime},
          {"LastUpdate", DateTime}}},
        {"Diagnosis", WithStamp({{"DiagGID", Integer}, {"DiagName", Text, 255}}), "DiagGID"},
        {"MedPreparat",
         WithStamp({{"MprGID", Integer},
                    {"MprName1", Text, 100},
                    {"MprDose", Real},
                    {"MprDoseDay", Real},
                    {"MpgGID", Integer}}),
         "MprGID"},
        {"Hosptype", WithStamp({{"HtpGID", Integer}, {"HtpName", Text, 100}}), "HtpGID"},
        {"Brighsp", WithStamp({{"BrgGID", Integer}, {"HspGID", Integer}})},
        {"Doctype", WithStamp({{"DtpGID", Integer}, {"DtpName", Text, 50}}), "DtpGID"},
        {"Medprepgroup", WithStamp({{"MpgGID", Integer}, {"MpgName", Text, 100}}), "MpgGID"},
        {"Document",
         WithStamp({{"DocLID", Integer},
                    {"DocDate", Date},
                    {"DocNumber", Text, 10},
                    {"DtpGID", Integer},
                    {"PrnLID", Integer}}),
         "DocLID"},
        {"PrimaryInspection",
         {{"DocLID", Integer},        {"PinNumber", Text, 10}, {"PinInsCode", Text, 10}, {"PinInsDate", DateTime},
          {"ObjCAD", SmallInt},       {"ObjDAD", SmallInt},    {"ObjCircTh", Real},      {"ObjCircWst", Real},
          {"ObjGrowth", Real},        {"ObjMass", Real},       {"IndexKetle", Real},     {"CmpHeadach", Text, 3},
          {"CmpGiddine", Boolean},    {"CmpNoise", Boolean},   {"CmpLowerin", Boolean},  {"CmpFatig", Boolean},
          {"CmpDiffic", Boolean},     {"CmpIrritab", Boolean}, {"CmpUrInc", Boolean},    {"CmpUrStran", Boolean},
          {"CmpUrNight", Boolean},    {"CmpUrColor", Boolean}, {"CmpBrFast", Boolean},   {"CmpBrSlow", Boolean},
          {"PinPrepAD", Boolean},     {"HypFather", SmallInt}, {"HypMother", SmallInt},  {"InfFather", SmallInt},
          {"InfMother", SmallInt},    {"InsFather", SmallInt}, {"InsMother", SmallInt},  {"DiabetFather", SmallInt},
          {"DiabetMother", SmallInt}, {"Smoking", SmallInt},   {"Spirits", SmallInt},    {"AlsUrAlbum", Real},
          {"AlsUrLeucs", Real},       {"AlsUrRed", Real},      {"AlsBlHb", Real},        {"AlsBlCOE", Real},
          {"AlsBlRed", Real},         {"AlsBlChol", Real},     {"AlsBlGluk", Real},      {"EKGHemChng", Boolean},
          {"EKGDeprSt", Boolean},     {"EKGNegT", Boolean},    {"EyeAngGip", Boolean},   {"EyeAngAter", Boolean},
          {"Dispanser", SmallInt},    {"MprGID1", Integer},    {"MprDose1", Real},       {"MprFreq1", SmallInt},
          {"MprGID2", Integer},       {"MprDose2", Real},      {"MprFreq2", SmallInt},   {"CrDate", DateTime},
          {"LastUpdate", DateTime},   {"WstGID", Integer},     {"UserGID", Integer}},
         "DocLID"},
        {"ScriningCard",
         {{"DocLID", Integer},
          {"CardNumber", Text, 10},
          {"CardCode", Text, 10},
          {"CardSec", SmallInt},
          {"CardDate", Date},
          {"Hyper", SmallInt},
          {"HyperDate", SmallInt},
          {"ADHi", SmallInt},
          {"ADHiDate", SmallInt},
          {"Stenokardia", SmallInt},
          {"StenokardiaDate", SmallInt},
          {"Infarct", SmallInt},
          {"InfarctDate", SmallInt},
          {"Insult", SmallInt},
          {"InsultDate", SmallInt},
          {"Diabet", SmallInt},
          {"DiabetDate", SmallInt},
          {"Pielonefrit", SmallInt},
          {"PielonefritDate", SmallInt},
          {"Pochki", SmallInt},
          {"PochkiDate", SmallInt},
          {"PochkiBerem", SmallInt},
          {"PochkiBeremDate", SmallInt},
          {"MochekamBolez", SmallInt},
          {"MochekamBolezDate", SmallInt},
          {"PochkiSol", SmallInt},
          {"PochkiSolDate", SmallInt},
          {"Yazva", SmallInt},
          {"YazvaDate", SmallInt},
          {"Gepatit", SmallInt},
          {"GepatitDate", SmallInt},
          {"Preparat", Boolean},
          {"Prep1GID", Integer},
          {"Prep1Dose", Real},
          {"Prep1Day", SmallInt},
          {"Prep1DayBack", SmallInt},
          {"Prep2GID", Integer},
          {"Prep2Dose", Real},
          {"Prep2Day", SmallInt},
          {"Prep2DayBack", SmallInt},
          {"MotherHyper", SmallInt},
          {"MotherADHi", SmallInt},
          {"MotherStenokardia", SmallInt},
          {"MotherInfarkt", SmallInt},
          {"MotherInsult", SmallInt},
          {"MotherDiabet", SmallInt},
          {"MotherTuber", SmallInt},
          {"MotherPochki", SmallInt},
          {"FatherHyper", SmallInt},
          {"FatherADHi", SmallInt},
          {"FatherStenokardia", SmallInt},
          {"FatherInfarkt", SmallInt},
          {"FatherInsult", SmallInt},
          {"FatherDiabet", SmallInt},
          {"FatherTuber", SmallInt},
          {"FatherPochki", SmallInt},
          {"AlkBeer", Boolean},
          {"AlkBeerCount", Real},
          {"AlkBeerFreq", SmallInt},
          {"AlkWine", Boolean},
          {"AlkWineCount", Real},
          {"AlkWineFreq", SmallInt},
          {"AlkVodka", Boolean},
          {"AlkVodkaCount", Real},
          {"AlkVodkaFreq", SmallInt},
          {"Smoking", SmallInt},
          {"SmokingBrosilLet", SmallInt},
          {"SmokingSigarCount", SmallInt},
          {"Kashel", SmallInt},
          {"MokrotaORVI", Boolean},
          {"MokrotaLet", SmallInt},
          {"Rous11", Boolean},
          {"Rous12", Boolean},
          {"Rous21", Boolean},
          {"Rous22", Boolean},
          {"Rous3", Boolean},
          {"Rous4", SmallInt},
          {"Rous5", SmallInt},
          {"Rous6", SmallInt},
          {"Rous7", Boolean},
          {"Rous7Where", Text, 4},
          {"Rous8", Boolean},
          {"Rous8Where", Text, 255},
          {"Rous9Let", SmallInt},
          {"GolovaBolMorning", Boolean},
          {"GolovaBolDay", Boolean},
          {"GolovaBolEvening", Boolean},
          {"Golovokrugenie", Boolean},
          {"GolovaShum", Boolean},
          {"MemLow", Boolean},
          {"UtomlaemostHi", Boolean},
          {"RabotaTrudno", Boolean},
          {"RazdrajHi", Boolean},
          {"UrChasto", Boolean},
          {"UrRezi", Boolean},
          {"UrNight", Boolean},
          {"UrColorIzm", Boolean},
          {"OtdyshkaBystro", Boolean},
          {"OtdyshkaSpokoyno", Boolean},
          {"FamilyStatus", SmallInt},
          {"PostLID", Integer},
          {"PostDate", Date},
          {"Rost", Real},
          {"Massa", Real},
          {"Konstitutcia", SmallInt},
          {"Jir", SmallInt},
          {"SizeGrud", Real},
          {"SizeTalia", Real},
          {"SizeBedra", Real},
          {"IndexKetle", Real},
          {"AD1Hi", SmallInt},
          {"AD1Low", SmallInt},
          {"AD2Hi", SmallInt},
          {"AD2Low", SmallInt},
          {"ADSredHi", SmallInt},
          {"ADSredLow", SmallInt},
          {"Puls", SmallInt},
          {"PulsType", SmallInt},
          {"PasternakRight", Boolean},
          {"PasternakLeft", Boolean},
          {"BloodGluk", Real},
          {"Holest", Real},
          {"HolestLPVP", Real},
          {"Trigliceridy", Real},
          {"Gemoglobin", Real},
          {"Eritrocity", Real},
          {"COE", Real},
          {"Dispanser", SmallInt},
          {"CrDate", DateTime},
          {"LastUpdate", DateTime},
          {"WstGID", Integer},
          {"UserGID", Integer}},
         "DocLID"},
        {"PrimDiag", WithStamp({{"DiagGID", Integer}, {"DocLID", Integer}, {"DiagType", SmallInt}})},
        {"MapDiag", WithStamp({{"DiagGID", Integer}, {"DocLID", Integer}, {"DiagType", SmallInt}})},
        {"SysTable", {{"TableName", Text, 50}, {"AutoIncVal", Integer}}, "TableName"},
        // One row per document deleted here, written in the deletion's transaction and exported
        // like the register, so that the central server removes the document too. DtpGID tells
        // a sheet (1) from a card (2); the stamp is the deletion's.
        {"DeletedDocument", WithStamp({{"DocLID", Integer}, {"DtpGID", Integer}}), "DocLID"},
    };
}

// CreateStatement appends the width to VARCHAR. The empty result is reached only for a value
// outside the enum.
const char* SqlType(const TColumnDef& c)
{
    switch (c.type) {
    case Integer:
        return "INTEGER";
    case SmallInt:
        return "SMALLINT";
    case Real:
        return "DOUBLE";
    case Boolean:
        return "BOOLEAN";
    case Date:
        return "DATE";
    case DateTime:
        return "TIMESTAMP";
    case Text:
        return "VARCHAR";
    }
    return "";
}

// Lets callers name tables and columns in any letter case: "person" finds "Person" and "prnlid"
// finds "PrnLID".
bool Same(const char* a, const QString& b)
{
    return b.compare(QLatin1String(a), Qt::CaseInsensitive) == 0;
}
} // namespace

// The function-local static is built once, on the first call, and lives to the end of the program.
// This is why the pointers that Table and Column return stay valid.
const std::vector<TTableDef>& TSchema::Tables()
{
    static const std::vector<TTableDef> tables = BuildTables();
    return tables;
}

// A linear search that returns the first match; nullptr for an unknown name.
const TTableDef* TSchema::Table(const QString& name)
{
    for (const TTableDef& t : Tables())
        if (Same(t.name, name))
            return &t;
    return nullptr;
}

// nullptr when either the table or the column is unknown.
const TColumnDef* TSchema::Column(const QString& table, const QString& column)
{
    if (const TTableDef* t = Table(table))
        for (const TColumnDef& c : t->columns)
            if (Same(c.name, column))
                return &c;
    return nullptr;
}

// The names come in declared order, the order positional inserts use; an unknown table gives an
// empty list.
QStringList TSchema::ColumnNames(const QString& table)
{
    QStringList names;
    if (const TTableDef* t = Table(table))
        for (const TColumnDef& c : t->columns)
            names << QString::fromLatin1(c.name);
    return names;
}

// Example: Post gives "create table Post (PosLID INTEGER PRIMARY KEY, PosName VARCHAR(50),
// PosLocCod VARCHAR(10), CrDate TIMESTAMP, LastUpdate TIMESTAMP, WstGID INTEGER, UserGID
// INTEGER)".
QString TSchema::CreateStatement(const TTableDef& table)
{
    QStringList cols;
    for (const TColumnDef& c : table.columns) {
        QString def = QString("%1 %2").arg(QLatin1String(c.name), QLatin1String(SqlType(c)));
        if (c.type == Text)
            def += QString("(%1)").arg(c.width);
        // The key is matched ignoring case. A table without a key (null primaryKey) gets no
        // PRIMARY KEY clause on any column.
        if (table.primaryKey && Same(table.primaryKey, QLatin1String(c.name)))
            def += " PRIMARY KEY";
        cols << def;
    }
    return QString("create table %1 (%2)").arg(QLatin1String(table.name), cols.join(", "));
}

void TSchema::CreateWorkstationTables(QSqlDatabase& db)
{
    // Tables, indexes and migration steps commit together or not at all, so a failure never leaves
    // a partly built schema in the file.
    TDatabase::Transaction(db);
    try {
        for (const TTableDef& t : Tables())
            TDatabase::Exec(db, CreateStatement(t));
        // Lookups by patient and by document, which the document lists and the storage run
        // on every move and every save.
        TDatabase::Exec(db, "create index Document_PrnLID on Document(PrnLID)");
        TDatabase::Exec(db, "create index PrimDiag_DocLID on PrimDiag(DocLID)");
        TDatabase::Exec(db, "create index MapDiag_DocLID on MapDiag(DocLID)");
        // Born at the program's version: every step of the list, no copy of an empty file.
        TWorkstationMigrations::Run(db, QString());
        TDatabase::Commit(db);
    } catch (...) {
        // Rolled back before rethrowing, so the caller still sees the original error.
        TDatabase::Rollback(db);
        throw;
    }
}

// Runs without a transaction of its own: each missing table is created alone. An existing table is
// left as it is, even if its columns differ. Every name in the list must be present in
// BuildTables, because Table's result is dereferenced without a check.
void TSchema::AddMissingTables(QSqlDatabase& db)
{
    // Only tables added since the first version: a database lacking an original table is
    // damaged, and the start-up says so.
    for (const char* added : {"DeletedDocument"})
        if (!TDatabase::TableExists(db, QLatin1String(added)))
            TDatabase::Exec(db, CreateStatement(*Table(QLatin1String(added))));
}

void TSchema::CreateWorkstationDatabase(const QString& folder)
{
    // A relative folder is resolved against the current directory, so both messages and the file
    // path carry the full path.
    const QString dir = QDir(folder).absolutePath();
    const QString file = dir + "/velta.db";
    // The check comes before the folder or any file is touched, so an existing database stays
    // exactly as it was.
    if (QFileInfo::exists(file))
        throw EFileError(
            QString("В папке \"%1\" уже есть база данных velta.db; она оставлена без изменений.").arg(dir));
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        throw EFileError(QString("Не удаётся создать папку \"%1\".").arg(dir));
    try {
        // c lives only inside the try block, so it is destroyed before the catch handler runs.
        // Whatever it holds on the file is released before the files are removed.
        TScopedConnection c("velta_create", file, TDatabase::Create);
        CreateWorkstationTables(c.Db());
    } catch (...) {
        // Leave no half-made database behind.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + suffix);
        throw;
    }
}

// A null or invalid value stays null for every column type, so no column ever stores an empty
// string or a zero in its place.
QVariant TSchema::ToStored(const TColumnDef& c, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (c.type) {
    case Text: {
        const QString s = value.toString();
        // Example: a 20-character surname written to PrnSurName (width 15) keeps its first 15
        // characters.
        return s.size() > c.width ? s.left(c.width) : s;
    }
    case SmallInt:
        // The cast to qint16 keeps only 16 bits: values outside -32768..32767 wrap, for example
        // 40000 becomes -25536.
        return QVariant(int(qint16(value.toInt())));
    case Integer:
        return QVariant(value.toInt());
    case Real:
        return QVariant(value.toDouble());
    case Boolean:
        return QVariant(value.toBool() ? 1 : 0);
    case Date: {
        // A QDateTime value gives only its date part. Other types go through toDate, and text that
        // does not convert gives an invalid date, which is stored as null.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!d.isValid())
            return QVariant();
        // Written for every stored date of a bulk import; QDate::toString goes through the calendar.
        if (d.year() >= 1000 && d.year() <= 9999) {
            // Each digit is taken arithmetically: for y = 2345, y/1000, y/100%10, y/10%10 and y%10
            // give 2, 3, 4 and 5. Month 3 gives 0 and 3, and day 9 gives 0 and 9.
            const int y = d.year(), m = d.month(), day = d.day();
            const char text[10] = {char('0' + y / 1000),
                                   char('0' + y / 100 % 10),
                                   char('0' + y / 10 % 10),
                                   char('0' + y % 10),
                                   '-',
                                   char('0' + m / 10),
                                   char('0' + m % 10),
                                   '-',
                                   char('0' + day / 10),
                                   char('0' + day % 10)};
            return QVariant(QString::fromLatin1(text, 10));
        }
        // Years outside 1000..9999 do not fit four digits and go through QDate::toString.
        return QVariant(d.toString("yyyy-MM-dd"));
    }
    case DateTime: {
        // A QDate becomes midnight of that day. The text has no milliseconds and no time zone, so
        // fractions of a second are dropped.
        QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        return dt.isValid() ? QVariant(dt.toString("yyyy-MM-dd hh:mm:ss")) : QVariant();
    }
    }
    // Reached only for a type outside the enum; the value is returned unchanged.
    return value;
}

// For an unknown table or column the value is returned unchanged: no cut and no conversion.
QVariant TSchema::ToStored(const QString& table, const QString& column, const QVariant& value)
{
    const TColumnDef* c = Column(table, column);
    return c ? ToStored(*c, value) : value;
}
