/*
 * Checks and writes patient records with their addresses, and reads the books the patient form
 * chooses from. Input goes through Normalized and then Check. Insert and Update throw with the
 * joined problem texts, and otherwise write inside a TWriteScope: any new street and the address
 * first, then the person row, each stamped with time, workstation and user. LikelyDuplicates finds
 * patients with the same surname, name and birthday. Load and the book readers feed data back to
 * the form.
 */
#include "data/Unit_PersonRegister.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
QString Simplified(const QString& s)
{
    return s.simplified();
}
// Used for the fields stored folded: names, a typed street, house and flat.
QString Upper(const QString& s)
{
    return TDatabase::Fold(s.simplified());
}
// Empty strings are written as SQL NULL.
QVariant OrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// An id of 0 or below counts as no reference, so it is written as NULL and ignored by the checks.
QVariant OrNull(const QVariant& v)
{
    return v.isNull() || v.toInt() <= 0 ? QVariant() : v;
}

// Open when the caller has none; inside the caller's it leaves the ending to him.
class TWriteScope {
public:
    // A scope ends the transaction only if it opened it: it commits on Commit, and the destructor
    // rolls back when Commit was never reached, for example after a write threw. Inside a caller's
    // transaction it does neither.
    explicit TWriteScope(QSqlDatabase& db) : m_db(db), m_own(!TDatabase::InTransaction(db))
    {
        if (m_own)
            TDatabase::Transaction(db);
    }
    ~TWriteScope()
    {
        if (m_own && !m_done)
            TDatabase::Rollback(m_db);
    }
    void Commit()
    {
        if (m_own)
            TDatabase::Commit(m_db);
        m_done = true;
    }

private:
    QSqlDatabase& m_db;
    bool m_own;
    bool m_done = false;
};

// True when the query with its one positional value returns at least one row.
bool Exists(QSqlDatabase& db, const char* sql, const QVariant& value)
{
    QSqlQuery q(db);
    TDatabase::Prepare(q, QString::fromUtf8(sql));
    q.bindValue(0, value);
    TDatabase::Exec(q);
    return q.next();
}
} // namespace

TPersonRegister::TPersonRegister(QSqlDatabase db, int wstGID, int userGID)
    : m_db(std::move(db)),
      m_wstGID(wstGID),
      m_userGID(userGID)
{}

// Names, typed street, house and flat are folded; phone and registry numbers are only
// whitespace-simplified. Ids, sex and birthday pass through unchanged.
TPersonInput TPersonRegister::Normalized(const TPersonInput& in)
{
    TPersonInput out = in;
    out.SurName = Upper(in.SurName);
    out.Name = Upper(in.Name);
    out.SecName = Upper(in.SecName);
    out.MdnName = Upper(in.MdnName);
    out.NewStreet = Upper(in.NewStreet);
    out.House = Upper(in.House);
    out.Flat = Upper(in.Flat);
    out.Phone = Simplified(in.Phone);
    out.Paspor = Simplified(in.Paspor);
    out.Kod = Simplified(in.Kod);
    return out;
}

QList<TPersonProblem> TPersonRegister::Check(const TPersonInput& raw, int exceptPrnLID)
{
    // Check normalizes the input itself, so callers may pass raw form input. An empty list means
    // the input may be written.
    const TPersonInput in = Normalized(raw);
    QList<TPersonProblem> problems;
    const auto refuse = [&problems](const char* field, const QString& text) {
        problems.append({QString::fromLatin1(field), text});
    };
    // An empty value is refused only when a missing text is given, that is, for required fields;
    // otherwise the length and letter rules apply. The pattern needs a letter first, then letters,
    // spaces, dots, apostrophes or hyphens, so "Анна-Мария" passes while "-Анна" and "Анна2" do
    // not.
    const auto name = [&](const char* field, const QString& value, const char* missing, const char* what) {
        if (value.isEmpty() && missing)
            refuse(field, QString::fromUtf8(missing));
        else if (value.size() > kNameWidth)
            refuse(field, QStringLiteral("%1: не более %2 букв").arg(QString::fromUtf8(what)).arg(kNameWidth));
        else if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral("^[\\p{L}][\\p{L} .'-]*$"))))
            refuse(field, QStringLiteral("%1: только буквы, пробел, дефис").arg(QString::fromUtf8(what)));
    };
    name("SurName", in.SurName, "Не указана фамилия", "Фамилия");
    name("Name", in.Name, "Не указано имя", "Имя");
    name("SecName", in.SecName, nullptr, "Отчество");
    name("MdnName", in.MdnName, nullptr, "Девичья фамилия");
    // Sex must be exactly 0 or 1; any other number is reported as not given.
    if (in.Sex.isNull() || (in.Sex.toInt() != 0 && in.Sex.toInt() != 1))
        refuse("Sex", QStringLiteral("Не указан пол"));
    // Birthdays are accepted from the start of the year 130 years before TClock's current year up
    // to today, so the window moves with the clock.
    const QDate today = TClock::Today();
    if (!in.Birthday.isValid())
        refuse("Birthday", QStringLiteral("Не указана дата рождения"));
    else if (in.Birthday > today)
        refuse("Birthday", QStringLiteral("Дата рождения позже сегодняшней"));
    else if (in.Birthday.year() < today.year() - 130)
        refuse("Birthday", QStringLiteral("Дата рождения раньше %1 года").arg(today.year() - 130));

    const bool hasCity = !OrNull(in.CityLID).isNull();
    if (hasCity && !Exists(m_db, "select 1 from City where CityLID = ?", in.CityLID))
        refuse("CityLID", QStringLiteral("Населённого пункта нет в справочнике"));
    // A chosen street must belong to the chosen city: the street row's CityLID is compared with
    // the input's. A street id with no such row is refused too.
    if (!OrNull(in.StrLID).isNull()) {
        QSqlQuery q(m_db);
        TDatabase::Prepare(q, "select CityLID from Street where StrLID = ?");
        q.bindValue(0, in.StrLID);
        TDatabase::Exec(q);
        if (!q.next() || q.value(0) != in.CityLID)
            refuse("StrLID", QStringLiteral("Улицы нет в справочнике этого населённого пункта"));
    } else if (!in.NewStreet.isEmpty() && !hasCity) {
        refuse("StrLID", QStringLiteral("Улица указана без населённого пункта"));
    } else if (in.NewStreet.size() > 50) {
        refuse("StrLID", QStringLiteral("Название улицы: не более 50 знаков"));
    }
    // Without a city no address row is written, so a house or flat would be lost; they are refused
    // instead.
    if (!hasCity && (!in.House.isEmpty() || !in.Flat.isEmpty()))
        refuse("CityLID", QStringLiteral("Дом и квартира указаны без населённого пункта"));
    if (in.House.size() > 10)
        refuse("House", QStringLiteral("Дом: не более 10 знаков"));
    if (in.Flat.size() > 5)
        refuse("Flat", QStringLiteral("Квартира: не более 5 знаков"));
    // The phone may hold at most 15 characters, drawn from digits, space, brackets, plus and
    // hyphen. An empty phone passes.
    if (in.Phone.size() > 15 || in.Phone.contains(QRegularExpression(QStringLiteral("[^0-9 ()+-]"))))
        refuse("Phone", QStringLiteral("Телефон: до 15 знаков, цифры, пробел, скобки, «+» и «-»"));
    if (!OrNull(in.AreaLID).isNull() && !Exists(m_db, "select 1 from RegistrationArea where AreaLID = ?", in.AreaLID))
        refuse("AreaLID", QStringLiteral("Участка нет в справочнике"));
    if (!OrNull(in.PosLID).isNull() && !Exists(m_db, "select 1 from Post where PosLID = ?", in.PosLID))
        refuse("PosLID", QStringLiteral("Профессии нет в справочнике"));

    // A registry number names one patient.
    const auto number = [&](const char* field, const char* column, const QString& value, const char* what) {
        // An empty number is not checked. A number longer than 10 characters is refused without
        // querying.
        if (value.isEmpty())
            return;
        if (value.size() > 10) {
            refuse(field, QStringLiteral("%1: не более 10 знаков").arg(QString::fromUtf8(what)));
            return;
        }
        // The number must not belong to any other patient. exceptPrnLID leaves out the patient
        // being edited, so saving his own number unchanged is not refused.
        QSqlQuery q(m_db);
        TDatabase::Prepare(
            q, QStringLiteral("select 1 from Person where %1 = ? and PrnLID <> ?").arg(QLatin1String(column)));
        q.bindValue(0, value);
        q.bindValue(1, exceptPrnLID);
        TDatabase::Exec(q);
        if (q.next())
            refuse(field, QStringLiteral("%1 уже принадлежит другому пациенту").arg(QString::fromUtf8(what)));
    };
    number("Paspor", "paspor", in.Paspor, "Номер в регистре");
    number("Kod", "kod", in.Kod, "Код в регистре");
    return problems;
}

QList<TPersonMatch> TPersonRegister::LikelyDuplicates(const TPersonInput& raw, int exceptPrnLID)
{
    const TPersonInput in = Normalized(raw);
    QList<TPersonMatch> found;
    // Without a surname, a name and a valid birthday nothing is compared, and the list is empty.
    if (in.SurName.isEmpty() || in.Name.isEmpty() || !in.Birthday.isValid())
        return found;
    QSqlQuery q(m_db);
    // Stored names are upper-cased in SQL and compared with the normalized input. The birthday
    // matches as ISO text, the form BindPerson writes. Left joins keep patients without an
    // address, whose address text is then empty.
    TDatabase::Prepare(q, "select p.PrnLID, p.PrnSurName, p.PrnName, p.PrnOtch, p.PrnDate, c.CityName, s.StrName, "
                          "a.AdrHousNum, a.AdrRoomNum from Person p "
                          "left join Address a on a.AdrLID = p.AdrLID left join City c on c.CityLID = a.CityLID "
                          "left join Street s on s.StrLID = a.StrLID "
                          "where upper(p.PrnSurName) = ? and upper(p.PrnName) = ? and p.PrnDate = ? and p.PrnLID <> ? "
                          "order by p.PrnOtch, p.PrnLID");
    q.bindValue(0, in.SurName);
    q.bindValue(1, in.Name);
    q.bindValue(2, in.Birthday.toString(Qt::ISODate));
    q.bindValue(3, exceptPrnLID);
    TDatabase::Exec(q);
    while (q.next()) {
        TPersonMatch m;
        m.PrnLID = q.value(0).toInt();
        m.SurName = q.value(1).toString();
        m.Name = q.value(2).toString();
        m.SecName = q.value(3).toString();
        m.Birthday = q.value(4).toDate();
        m.Address =
            AddressText(q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString());
        found.append(m);
    }
    return found;
}

QVariant TPersonRegister::FindStreet(const QVariant& cityLID, const QString& name)
{
    QSqlQuery q(m_db);
    // The name is compared after Upper on the input side and upper() on the stored side. When
    // several streets share a name, the lowest id is returned.
    TDatabase::Prepare(q, "select StrLID from Street where CityLID = ? and upper(StrName) = ? order by StrLID limit 1");
    q.bindValue(0, cityLID);
    q.bindValue(1, Upper(name));
    TDatabase::Exec(q);
    return q.next() ? q.value(0) : QVariant();
}

void TPersonRegister::Stamp(QSqlQuery& q, bool created)
{
    // Stamp binds named placeholders. CrDate is bound only on creation, because the update
    // statements have no :CrDate placeholder.
    const QString now = TClock::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (created)
        q.bindValue(QStringLiteral(":CrDate"), now);
    q.bindValue(QStringLiteral(":LastUpdate"), now);
    q.bindValue(QStringLiteral(":WstGID"), m_wstGID);
    q.bindValue(QStringLiteral(":UserGID"), m_userGID);
}

void TPersonRegister::WriteAddress(const QVariant& adrLID, const TPersonInput& in, bool insert)
{
    QSqlQuery a(m_db);
    TDatabase::Prepare(a, insert
                              ? QStringLiteral("insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID, "
                                               "CrDate, LastUpdate, WstGID, UserGID) values(:AdrLID, :House, :Flat, "
                                               ":CityLID, :StrLID, :CrDate, :LastUpdate, :WstGID, :UserGID)")
                              : QStringLiteral("update Address set AdrHousNum = :House, AdrRoomNum = :Flat, "
                                               "CityLID = :CityLID, StrLID = :StrLID, LastUpdate = :LastUpdate, "
                                               "WstGID = :WstGID, UserGID = :UserGID where AdrLID = :AdrLID"));
    a.bindValue(QStringLiteral(":AdrLID"), adrLID);
    a.bindValue(QStringLiteral(":House"), OrNull(in.House));
    a.bindValue(QStringLiteral(":Flat"), OrNull(in.Flat));
    a.bindValue(QStringLiteral(":CityLID"), in.CityLID);
    // StreetFor may insert a new street row. It runs before this statement executes, so the
    // address refers to a street that exists.
    a.bindValue(QStringLiteral(":StrLID"), StreetFor(in));
    Stamp(a, insert);
    TDatabase::Exec(a);
}

// Joins the non-empty parts with commas: city "Тула", no street, house "5" and no flat give "Тула,
// д. 5".
QString TPersonRegister::AddressText(const QString& city, const QString& street, const QString& house,
                                     const QString& flat)
{
    QStringList parts;
    for (const QString& p : {city, street})
        if (!p.isEmpty())
            parts << p;
    if (!house.isEmpty())
        parts << QStringLiteral("д. ") + house;
    if (!flat.isEmpty())
        parts << QStringLiteral("кв. ") + flat;
    return parts.join(QStringLiteral(", "));
}

QVariant TPersonRegister::StreetFor(const TPersonInput& in)
{
    // A chosen street id takes precedence over a typed name.
    if (!OrNull(in.StrLID).isNull())
        return in.StrLID;
    if (in.NewStreet.isEmpty() || OrNull(in.CityLID).isNull())
        return QVariant();
    // Typed again by another nurse, the same street is the book's, not a second one.
    if (const QVariant known = FindStreet(in.CityLID, in.NewStreet); !known.isNull())
        return known;
    // A new street gets the next id from TDM::GetNextID and is stamped as created.
    const int id = TDM::GetNextID(m_db, QStringLiteral("Street"), QStringLiteral("StrLID"));
    QSqlQuery q(m_db);
    TDatabase::Prepare(q, "insert into Street(StrLID, StrName, CityLID, CrDate, LastUpdate, WstGID, UserGID) "
                          "values(:StrLID, :StrName, :CityLID, :CrDate, :LastUpdate, :WstGID, :UserGID)");
    q.bindValue(QStringLiteral(":StrLID"), id);
    q.bindValue(QStringLiteral(":StrName"), in.NewStreet);
    q.bindValue(QStringLiteral(":CityLID"), in.CityLID);
    Stamp(q, true);
    TDatabase::Exec(q);
    return id;
}

namespace {
// BindPerson's values must stay in this order. The column names double as placeholder names.
const char* const kPersonColumns[] = {"PrnSurName", "PrnName", "PrnOtch", "PrnMdnName", "PrnSex", "PrnDate",
                                      "PrnPhone",   "AreaLID", "PosLID",  "paspor",     "kod"};

// Each value is bound to ":" plus its column name. Optional texts and ids go through OrNull, so
// empty ones become NULL. The birthday is stored as ISO text.
void BindPerson(QSqlQuery& q, const TPersonInput& in)
{
    const QVariant values[] = {in.SurName,
                               in.Name,
                               OrNull(in.SecName),
                               OrNull(in.MdnName),
                               in.Sex,
                               in.Birthday.toString(Qt::ISODate),
                               OrNull(in.Phone),
                               OrNull(in.AreaLID),
                               OrNull(in.PosLID),
                               OrNull(in.Paspor),
                               OrNull(in.Kod)};
    for (size_t i = 0; i < std::size(kPersonColumns); ++i)
        q.bindValue(u':' + QString::fromLatin1(kPersonColumns[i]), values[i]);
}

// Gives "PrnSurName, PrnName, …" with an empty prefix, or the matching placeholders with ":".
QString PersonList(const char* prefix)
{
    QStringList names;
    for (const char* c : kPersonColumns)
        names << QString::fromLatin1(prefix) + QString::fromLatin1(c);
    return names.join(QStringLiteral(", "));
}

// All problems go into one AppException, one text per line.
void ThrowProblems(const QList<TPersonProblem>& problems)
{
    QStringList texts;
    for (const TPersonProblem& p : problems)
        texts << p.Text;
    throw AppException(texts.join(u'\n'));
}
} // namespace

int TPersonRegister::Insert(const TPersonInput& raw)
{
    const TPersonInput in = Normalized(raw);
    // Refused input throws before any transaction or row is touched.
    if (const auto problems = Check(in); !problems.isEmpty())
        ThrowProblems(problems);
    TWriteScope scope(m_db);
    QVariant adrLID;
    // An address row is made only when a city is given; otherwise AdrLID stays null.
    if (!OrNull(in.CityLID).isNull()) {
        adrLID = TDM::GetNextID(m_db, QStringLiteral("Address"), QStringLiteral("AdrLID"));
        WriteAddress(adrLID, in, true);
    }
    // The address is written first, so the person row's AdrLID refers to an existing row.
    const int prnLID = TDM::GetNextID(m_db, QStringLiteral("Person"), QStringLiteral("PrnLID"));
    WritePerson(prnLID, adrLID, in, true);
    scope.Commit();
    return prnLID;
}

void TPersonRegister::WritePerson(int prnLID, const QVariant& adrLID, const TPersonInput& in, bool insert)
{
    QStringList sets;
    // An update sets each column from the placeholder of the same name.
    for (const char* c : kPersonColumns)
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
    QSqlQuery q(m_db);
    // Only the insert writes CrDate, so an update keeps the creation time.
    TDatabase::Prepare(q, insert ? "insert into Person(PrnLID, AdrLID, " + PersonList("")
                                       + ", CrDate, LastUpdate, WstGID, UserGID) values(:PrnLID, :AdrLID, "
                                       + PersonList(":") + ", :CrDate, :LastUpdate, :WstGID, :UserGID)"
                                 : "update Person set AdrLID = :AdrLID, " + sets.join(QStringLiteral(", "))
                                       + ", LastUpdate = :LastUpdate, WstGID = :WstGID, UserGID = :UserGID "
                                         "where PrnLID = :PrnLID");
    q.bindValue(QStringLiteral(":PrnLID"), prnLID);
    q.bindValue(QStringLiteral(":AdrLID"), adrLID);
    BindPerson(q, in);
    Stamp(q, insert);
    TDatabase::Exec(q);
}

void TPersonRegister::Update(int prnLID, const TPersonInput& raw)
{
    const TPersonInput in = Normalized(raw);
    // Passing prnLID lets the patient keep his own registry numbers.
    if (const auto problems = Check(in, prnLID); !problems.isEmpty())
        ThrowProblems(problems);
    TWriteScope scope(m_db);
    QSqlQuery q(m_db);
    TDatabase::Prepare(q, "select AdrLID from Person where PrnLID = ?");
    q.bindValue(0, prnLID);
    TDatabase::Exec(q);
    if (!q.next())
        throw EDatabaseError(QStringLiteral("Пациент не найден в базе данных"));
    QVariant adrLID = q.value(0);
    // The select is finished before the writes, so it is no longer active while the scope writes.
    q.finish();
    // The patient's address is his own row: edited in place, made when he had none. An
    // address shared with another patient (an older registry import) is never changed: he
    // gets his own.
    bool shared = false;
    if (!adrLID.isNull()) {
        QSqlQuery s(m_db);
        TDatabase::Prepare(s, "select count(*) from Person where AdrLID = ? and PrnLID <> ?");
        s.bindValue(0, adrLID);
        s.bindValue(1, prnLID);
        TDatabase::Exec(s);
        shared = s.next() && s.value(0).toInt() > 0;
    }
    // Without a city, the patient is detached from his address. The old address row is left as it
    // is.
    if (OrNull(in.CityLID).isNull()) {
        adrLID = QVariant();
    } else {
        // A new address row is made when he had none, when his row is shared with another patient,
        // or when his AdrLID points at no row. Otherwise his own row is updated in place.
        const bool make = adrLID.isNull() || shared || !Exists(m_db, "select 1 from Address where AdrLID = ?", adrLID);
        if (make)
            adrLID = TDM::GetNextID(m_db, QStringLiteral("Address"), QStringLiteral("AdrLID"));
        WriteAddress(adrLID, in, make);
    }
    WritePerson(prnLID, adrLID, in, false);
    scope.Commit();
}

// Reads a patient back as form input. With no address row, city and street come back null and
// house and flat empty.
TPersonInput TPersonRegister::Load(int prnLID)
{
    QSqlQuery q(m_db);
    TDatabase::Prepare(q, "select p.PrnSurName, p.PrnName, p.PrnOtch, p.PrnMdnName, p.PrnSex, p.PrnDate, a.CityLID, "
                          "a.StrLID, a.AdrHousNum, a.AdrRoomNum, p.PrnPhone, p.AreaLID, p.PosLID, p.paspor, p.kod "
                          "from Person p left join Address a on a.AdrLID = p.AdrLID where p.PrnLID = ?");
    q.bindValue(0, prnLID);
    TDatabase::Exec(q);
    if (!q.next())
        throw EDatabaseError(QStringLiteral("Пациент не найден в базе данных"));
    TPersonInput in;
    in.SurName = q.value(0).toString();
    in.Name = q.value(1).toString();
    in.SecName = q.value(2).toString();
    in.MdnName = q.value(3).toString();
    in.Sex = q.value(4);
    in.Birthday = q.value(5).toDate();
    in.CityLID = q.value(6);
    in.StrLID = q.value(7);
    in.House = q.value(8).toString();
    in.Flat = q.value(9).toString();
    in.Phone = q.value(10).toString();
    in.AreaLID = q.value(11);
    in.PosLID = q.value(12);
    in.Paspor = q.value(13).toString();
    in.Kod = q.value(14).toString();
    return in;
}

// Reads id and name pairs. The one positional value is bound only when it is valid, so queries
// without a placeholder pass the default invalid QVariant.
QList<TBookItem> TPersonRegister::Book(const QString& sql, const QVariant& bound)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    TDatabase::Prepare(q, sql);
    if (bound.isValid())
        q.bindValue(0, bound);
    TDatabase::Exec(q);
    QList<TBookItem> items;
    while (q.next())
        items.append({q.value(0), q.value(1).toString()});
    return items;
}

QList<TBookItem> TPersonRegister::Cities()
{
    // Null and empty names are left out. Names sort case-folded, and the id breaks ties.
    return Book(QStringLiteral("select CityLID, CityName from City where CityName is not null and CityName <> '' "
                               "order by upper(CityName), CityLID"));
}

QList<TBookItem> TPersonRegister::Streets(const QVariant& cityLID)
{
    // A null city binds -1 instead of NULL as the street's city.
    return Book(QStringLiteral("select StrLID, StrName from Street where CityLID = ? and StrName is not null "
                               "and StrName <> '' order by upper(StrName), StrLID"),
                cityLID.isNull() ? QVariant(-1) : cityLID);
}

QList<TBookItem> TPersonRegister::Areas(const QVariant& hspGID)
{
    // With no polyclinic (null, 0 or below), every area is listed. Ordering by length before code
    // puts "2" before "10".
    if (hspGID.isNull() || hspGID.toInt() <= 0)
        return Book(QStringLiteral(
            "select AreaLID, AreaCode from RegistrationArea order by length(AreaCode), AreaCode, AreaLID"));
    return Book(QStringLiteral("select AreaLID, AreaCode from RegistrationArea where HspGID = ? "
                               "order by length(AreaCode), AreaCode, AreaLID"),
                hspGID);
}

QList<TBookItem> TPersonRegister::Posts()
{
    // Null and empty names are left out; professions sort case-folded, and the id breaks ties.
    return Book(QStringLiteral("select PosLID, PosName from Post where PosName is not null and PosName <> '' "
                               "order by upper(PosName), PosLID"));
}
