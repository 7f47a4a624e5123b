/*
 * Takes a CSV list of patients into the register as one unit. Run first checks the raw bytes
 * (size, null bytes, UTF-8), picks the separator from the first line, and maps each header name to
 * a column kind through kColumns. TCsvReader then yields records one at a time. Each row becomes a
 * TPersonInput: its city, area and profession names are resolved through name indexes built once
 * from the books, and TPersonRegister checks and inserts it. All of this runs inside a transaction
 * or savepoint that any refusal or exception rolls back.
 */
#include "data/Unit_PatientCsvImport.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_PersonRegister.h"
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {
// Each kind is also an index into kColumns and into Run's place array, so this order must match
// the order of the kColumns table.
enum TColumn {
    SurName,
    Name,
    SecName,
    MdnName,
    Sex,
    Birthday,
    City,
    Street,
    House,
    Flat,
    Phone,
    Area,
    Post,
    Paspor,
    Kod
};

// Ties a column kind to the two header spellings accepted for it. A required column missing from
// the header refuses the whole file.
struct TColumnName {
    TColumn column;
    const char* name;    // the register's column
    const char* caption; // the Russian caption
    bool required;
};

const TColumnName kColumns[] = {
    {SurName, "PrnSurName", "Фамилия", true},
    {Name, "PrnName", "Имя", true},
    {SecName, "PrnOtch", "Отчество", false},
    {MdnName, "PrnMdnName", "Девичья фамилия", false},
    {Sex, "PrnSex", "Пол", true},
    {Birthday, "PrnDate", "Дата рождения", true},
    {City, "CityName", "Населённый пункт", false},
    {Street, "StrName", "Улица", false},
    {House, "AdrHousNum", "Дом", false},
    {Flat, "AdrRoomNum", "Квартира", false},
    {Phone, "PrnPhone", "Телефон", false},
    {Area, "AreaCode", "Участок", false},
    {Post, "PosName", "Профессия", false},
    {Paspor, "paspor", "Номер в регистре", false},
    {Kod, "kod", "Код в регистре", false},
};

// Comparison key for header names, sex values and book names: whitespace is trimmed and collapsed,
// then the text is upper-cased, so " ёлкина  " and "Елкина" both give "ЕЛКИНА".
QString Key(const QString& s)
{
    return s.simplified().toUpper().replace(QChar(0x0401), QChar(0x0415));
} // Ё = Е

// One record of the file and the line it began on.
struct TRecord {
    // The 1-based file line where the record starts. A quoted field that spans several lines makes
    // later records report lines past the number of records.
    int line = 0;
    QStringList fields;
    // Set for an unclosed quote or for text after a closing quote. Run refuses such a record as a
    // whole.
    bool badQuote = false;
};

// Splits the decoded text into records on the separator and honours double quotes: inside quotes,
// separators and line breaks are kept as data, and a doubled quote stands for one quote. It holds
// a reference to the text, so the text must outlive the reader.
class TCsvReader {
public:
    TCsvReader(const QString& text, QChar separator) : m_text(text), m_sep(separator) {}
    bool Next(TRecord& r)
    {
        // Returns false only at the end of the text, so a trailing newline yields no extra empty
        // record.
        if (m_pos >= m_text.size())
            return false;
        r = TRecord();
        r.line = m_line;
        QString field;
        bool quoted = false, wasQuoted = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (quoted) {
                if (c == u'"') {
                    // Inside a quoted field, a doubled quote is one literal quote and a single
                    // quote closes the field.
                    if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                        field += u'"';
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    // Line breaks inside quotes are still counted, so later records report their
                    // real file line.
                    if (c == u'\n')
                        ++m_line;
                    field += c;
                }
                continue;
            }
            // A quote opens quoting only as the first character of a field, and only once per
            // field. A quote anywhere else is kept as text.
            if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == m_sep) {
                r.fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == u'\r') {
                // a line ends at its \n
            } else if (c == u'\n') {
                ++m_line;
                break;
            } else {
                if (wasQuoted)
                    r.badQuote = true; // text after a closing quote
                field += c;
            }
        }
        // Reaching the end of the text while still inside quotes means the closing quote is
        // missing.
        if (quoted)
            r.badQuote = true;
        // The last field is added after the loop, so "a,b" gives two fields and an empty line
        // gives one empty field, which Run skips.
        r.fields << field;
        return true;
    }

private:
    const QString& m_text;
    QChar m_sep;
    int m_pos = 0;
    int m_line = 1;
};

// Maps a sex value to 1 or 0 through its key: "м", "M", "муж" and "1" give 1; "ж", "F", "жен" and
// "0" give 0. Anything else, the empty string included, gives a null QVariant. Run reports that
// only when the field was not empty.
QVariant SexOf(const QString& s)
{
    const QString k = Key(s);
    if (k == QStringLiteral("М") || k == QStringLiteral("M") || k == QStringLiteral("МУЖ")
        || k == QStringLiteral("МУЖСКОЙ") || k == u'1')
        return 1;
    if (k == QStringLiteral("Ж") || k == QStringLiteral("F") || k == QStringLiteral("ЖЕН")
        || k == QStringLiteral("ЖЕНСКИЙ") || k == u'0')
        return 0;
    return QVariant();
}

// Tries three formats in turn: two-digit day and month, then one or two digits, then ISO.
// "01.02.1980" matches the first, "1.2.1980" the second and "1980-02-01" the third. If none match,
// the result is an invalid date.
QDate DateOf(const QString& s)
{
    const QString t = s.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    return d;
}

// Name -> identifier of a book; a name that several entries share maps to an invalid QVariant.
QHash<QString, QVariant> BookIndex(const QList<TBookItem>& items)
{
    QHash<QString, QVariant> index;
    for (const TBookItem& i : items) {
        const QString k = Key(i.Name);
        // When a second entry has the same key, it overwrites the first id with an invalid
        // QVariant. Any further entry keeps it invalid, since contains is already true.
        index.insert(k, index.contains(k) ? QVariant() : i.Id);
    }
    return index;
}

// Other_Control covers tabs and line breaks, so a quoted field holding a newline is refused here
// even though the reader accepts it.
bool HasControl(const QString& s)
{
    for (QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}
} // namespace

TCsvImportResult TPatientCsvImport::Run(QSqlDatabase& db, const QString& file, int wstGID, int userGID,
                                        const QVariant& hspGID)
{
    TCsvImportResult result;
    // Collects refusals up to kMaxRefusals. The next one is replaced by one summary line and every
    // later one is dropped, so the list never holds more than kMaxRefusals + 1 entries.
    const auto refuse = [&result](int line, const QString& reason) {
        if (result.Refused.size() < kMaxRefusals)
            result.Refused.append({line, reason});
        else if (result.Refused.size() == kMaxRefusals)
            result.Refused.append(
                {line, QStringLiteral("и далее: отказов больше %1, проверка остановлена").arg(kMaxRefusals)});
    };

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(file, f.errorString()));
    // The reported size is checked before reading, so a large file is refused without being
    // loaded.
    if (f.size() > kMaxBytes)
        throw EFileError(
            QStringLiteral("Файл \"%1\" больше %2 МБ: это не список пациентов").arg(file).arg(kMaxBytes / 1024 / 1024));
    // Reading one byte past the limit catches a file that yields more bytes than its reported
    // size.
    QByteArray bytes = f.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        throw EFileError(
            QStringLiteral("Файл \"%1\" больше %2 МБ: это не список пациентов").arg(file).arg(kMaxBytes / 1024 / 1024));
    // A leading byte-order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Null bytes mark the file as binary, so it is refused before decoding.
    if (bytes.contains('\0'))
        throw EFileError(QStringLiteral("Файл \"%1\" не текстовый (в нём есть нулевые байты)").arg(file));
    // A stateless decoder runs over the whole buffer, so hasError reports an invalid sequence
    // anywhere in the file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw EFileError(QStringLiteral("Файл \"%1\" не в кодировке UTF-8").arg(file));

    const QString firstLine = text.section(u'\n', 0, 0);
    // Semicolon is chosen only when the first line has semicolons and no comma: "Фамилия;Имя;Пол"
    // gives ';', but "Фамилия;Имя,Пол" gives ','.
    const QChar sep = firstLine.contains(u';') && !firstLine.contains(u',') ? u';' : u',';
    TCsvReader reader(text, sep);
    TRecord header;
    if (!reader.Next(header) || header.badQuote) {
        refuse(1, QStringLiteral("нет строки заголовка с названиями столбцов"));
        return result;
    }
    // Column place by kind; -1: not in the file.
    int place[std::size(kColumns)];
    std::fill(std::begin(place), std::end(place), -1);
    // Each header name is matched against both spellings of every column, and "ГОРОД" is also
    // accepted for the city. Blank names are ignored and unknown ones refused. A column named
    // twice is refused, and its later place overwrites the earlier one.
    for (int i = 0; i < header.fields.size(); ++i) {
        const QString k = Key(header.fields[i]);
        if (k.isEmpty())
            continue;
        bool known = false;
        for (const TColumnName& c : kColumns)
            if (k == Key(QString::fromLatin1(c.name)) || k == Key(QString::fromUtf8(c.caption))
                || (c.column == City && k == QStringLiteral("ГОРОД"))) {
                if (place[c.column] >= 0)
                    refuse(1, QStringLiteral("столбец «%1» назван дважды").arg(QString::fromUtf8(c.caption)));
                place[c.column] = i;
                known = true;
            }
        if (!known)
            refuse(1, QStringLiteral("неизвестный столбец №%1").arg(i + 1));
    }
    // Every header problem is gathered before returning, so the user sees all unknown, doubled and
    // missing columns at once.
    for (const TColumnName& c : kColumns)
        if (c.required && place[c.column] < 0)
            refuse(1, QStringLiteral("нет обязательного столбца «%1» (%2)")
                          .arg(QString::fromUtf8(c.caption), QLatin1String(c.name)));
    if (!result.Refused.isEmpty())
        return result;

    // The three books are read once into name indexes, so rows resolve names with hash lookups
    // rather than one query per row.
    TPersonRegister reg(db, wstGID, userGID);
    const QHash<QString, QVariant> cities = BookIndex(reg.Cities());
    const QHash<QString, QVariant> areas = BookIndex(reg.Areas(hspGID));
    const QHash<QString, QVariant> posts = BookIndex(reg.Posts());
    // Inside a caller's transaction the rows go into a savepoint, so that a refusal still
    // takes back every row of the file and nothing of the caller's.
    const bool own = !TDatabase::InTransaction(db);
    if (own)
        TDatabase::Transaction(db);
    else
        TDatabase::Exec(db, QStringLiteral("savepoint velta_csv_import"));
    // Undoes every row of this file. Rolling back to a savepoint leaves the savepoint open, so it
    // is released afterwards to leave the caller's transaction as it was before.
    const auto undo = [&] {
        if (own)
            TDatabase::Rollback(db);
        else {
            TDatabase::Exec(db, QStringLiteral("rollback to velta_csv_import"));
            TDatabase::Exec(db, QStringLiteral("release velta_csv_import"));
        }
    };
    int rows = 0;
    try {
        TRecord r;
        while (reader.Next(r)) {
            // Blank lines are skipped and do not count toward kMaxRows.
            if (r.fields.size() == 1 && r.fields[0].trimmed().isEmpty())
                continue; // an empty line
            // The row count includes refused rows. The row past kMaxRows is refused and reading
            // stops; since that is a refusal, the whole file is then undone.
            if (++rows > kMaxRows) {
                refuse(r.line, QStringLiteral("в файле больше %1 строк").arg(kMaxRows));
                break;
            }
            if (r.badQuote) {
                refuse(r.line, QStringLiteral("непарная кавычка"));
                continue;
            }
            // A row whose field count differs from the header's is refused before any value is
            // read, so every place index falls inside r.fields.
            if (r.fields.size() != header.fields.size()) {
                refuse(r.line, QStringLiteral("полей %1, а столбцов в заголовке %2")
                                   .arg(r.fields.size())
                                   .arg(header.fields.size()));
                continue;
            }
            // A column absent from the header reads as an empty string. Values are
            // whitespace-simplified.
            const auto value = [&](TColumn c) { return place[c] < 0 ? QString() : r.fields[place[c]].simplified(); };
            if (std::any_of(r.fields.begin(), r.fields.end(), HasControl)) {
                refuse(r.line, QStringLiteral("в поле есть управляющие символы"));
                continue;
            }
            TPersonInput in;
            in.SurName = value(SurName);
            in.Name = value(Name);
            in.SecName = value(SecName);
            in.MdnName = value(MdnName);
            in.Sex = SexOf(value(Sex));
            in.Birthday = DateOf(value(Birthday));
            in.House = value(House);
            in.Flat = value(Flat);
            in.Phone = value(Phone);
            in.Paspor = value(Paspor);
            in.Kod = value(Kod);
            QStringList reasons;
            // Only a value that was given but not recognized is reported here. An empty sex or
            // date is left to Check, which reports it as missing.
            if (!value(Sex).isEmpty() && in.Sex.isNull())
                reasons << QStringLiteral("пол: ожидается «М» или «Ж»");
            if (!value(Birthday).isEmpty() && !in.Birthday.isValid())
                reasons << QStringLiteral("дата рождения: ожидается ДД.ММ.ГГГГ или ГГГГ-ММ-ДД");
            // Resolves a book name. An empty value gives null with no reason; an unknown name adds
            // the missing reason; a name shared by several entries adds the ambiguous reason and
            // yields its null id.
            const auto book = [&](const QHash<QString, QVariant>& index, TColumn c, const char* missing,
                                  const char* ambiguous) {
                const QString v = value(c);
                if (v.isEmpty())
                    return QVariant();
                const auto it = index.constFind(Key(v));
                if (it == index.constEnd())
                    reasons << QString::fromUtf8(missing);
                else if (it->isNull())
                    reasons << QString::fromUtf8(ambiguous);
                return it == index.constEnd() ? QVariant() : *it;
            };
            in.CityLID = book(cities, City, "населённого пункта нет в справочнике",
                              "населённых пунктов с таким названием несколько");
            in.AreaLID =
                book(areas, Area, "участка нет в справочнике поликлиники", "участков с таким номером несколько");
            in.PosLID = book(posts, Post, "профессии нет в справочнике", "профессий с таким названием несколько");
            // A street found in the city's book is linked by its id. Otherwise the name goes in as
            // NewStreet, and the register adds it to the book when the row is written.
            if (!value(Street).isEmpty()) {
                if (in.CityLID.isNull())
                    reasons << QStringLiteral("улица указана без населённого пункта");
                else if (const QVariant s = reg.FindStreet(in.CityLID, value(Street)); !s.isNull())
                    in.StrLID = s;
                else
                    in.NewStreet = value(Street);
            }
            // Check runs only when no file-level reason was found, so its messages never repeat a
            // bad city or date already named.
            if (reasons.isEmpty()) {
                for (const TPersonProblem& p : reg.Check(in))
                    reasons << p.Text;
            }
            // The duplicate search runs last and only for rows that are otherwise valid. Since
            // earlier rows are already inserted, it also catches the same patient twice in one
            // file.
            if (reasons.isEmpty() && !reg.LikelyDuplicates(in).isEmpty())
                reasons << QStringLiteral("такой пациент уже есть (та же фамилия, имя и дата рождения)");
            if (!reasons.isEmpty()) {
                refuse(r.line, reasons.join(QStringLiteral("; ")));
                continue;
            }
            // Written at once inside the transaction, so that a later row sees this one as a
            // duplicate and its registry numbers as taken.
            reg.Insert(in);
            ++result.Imported;
        }
        // Any refusal, even one after rows were written, undoes all of them and reports zero
        // imported.
        if (!result.Refused.isEmpty()) {
            result.Imported = 0;
            undo();
            return result;
        }
        if (own)
            TDatabase::Commit(db);
        else
            TDatabase::Exec(db, QStringLiteral("release velta_csv_import"));
    } catch (...) {
        undo();
        throw;
    }
    return result;
}
