/*
 * Reads the polyclinic's dBase registry files into memory and builds the lookup indexes the import
 * uses. TDbfTable::Load checks the header against the file size, takes the field layout from
 * shapelib, then reads all records in one pass and keeps the undeleted ones. Value and Text decode
 * a field on demand from that buffer: text through the CP866 table, numbers through PlainNumber.
 * TRegistryTables opens four files at construction; LookupFields then resolves field positions and
 * fills the filtered hash indexes once, and OpenArhWork loads the employment history separately.
 * The Find methods answer from those indexes, folding codes to upper case.
 */
#include "exchange/Unit_RegistryTables.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_DataModule.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <array>
#include <cstring>
#include <shapefil.h>

namespace {

const std::array<QChar, 256>& Cp866Table()
{
    // Built once, on the first call, as a static local. Every one of the 256 entries is filled: if
    // the decoder is invalid or yields nothing for a byte, that byte maps to the character with
    // the same code.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        QStringDecoder dec("IBM866");
        for (int i = 0; i < 256; ++i) {
            const char c = char(i);
            const QString s = dec.isValid() ? dec.decode(QByteArrayView(&c, 1)) : QString(QChar(i));
            t[i] = s.isEmpty() ? QChar(i) : s[0];
        }
        return t;
    }();
    return table;
}

quint32 Le32(const QByteArray& b, int at)
{
    // Little-endian read of four bytes starting at `at`; the caller must have those bytes. For
    // example, bytes 10 27 00 00 give 0x2710, which is 10000.
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}
int Le16(const QByteArray& b, int at)
{
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}

// shapelib's own complaints are not for the operator: a damaged file gets the program's message.
void QuietError(const char*) {}

ERplException Damaged(const QString& shown, const QString& why)
{
    // Every damage message shares this prefix, which names the file as shown and gives the cause.
    return ERplException(QString("Файл \"%1\" базы данных поликлиники повреждён: %2").arg(shown, why));
}

// yyyyMMdd as dBase stores a date; QDate::fromString costs more than the rest of a row.
QDate ParseDbfDate(const char* p, int n)
{
    // Only exactly eight digits are accepted. QDate rejects impossible parts, so "12345678" (month
    // 56) gives an invalid date, which Value turns into null.
    if (n != 8)
        return QDate();
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return QDate();
        v[i] = p[i] - '0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

bool AllOf(const char* p, int n, char c)
{
    // True for n == 0; Value tests for emptiness before calling it.
    for (int i = 0; i < n; ++i)
        if (p[i] != c)
            return false;
    return true;
}

// Text a filter accepts: present and not blank.
bool Present(const TDbfTable& t, int row, int field)
{
    return !t.Text(row, field).trimmed().isEmpty();
}

} // namespace

QString PlainNumber(QByteArrayView text)
{
    // Trims blanks and NULs at both ends, then checks a sign, the whole digits and an optional
    // point with a fraction. For example, "  0012.50" gives whole "12" and fraction "5", so the
    // result is "12.5".
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0'))
        --e;
    if (b == e)
        return QString();
    const bool negative = text[b] == '-';
    if (text[b] == '-' || text[b] == '+')
        ++b;
    qsizetype point = b;
    while (point < e && text[point] >= '0' && text[point] <= '9')
        ++point;
    qsizetype fractionEnd = point;
    if (point < e && text[point] == '.') {
        fractionEnd = point + 1;
        while (fractionEnd < e && text[fractionEnd] >= '0' && text[fractionEnd] <= '9')
            ++fractionEnd;
    }
    // Rejects trailing non-digits (e.g. 'E' or '*'), a text with neither digits nor a point, and a
    // lone "." (including "-."). A bare "-" is also rejected, because after the sign b == e ==
    // fractionEnd.
    if (fractionEnd != e || fractionEnd == b || (point == b && fractionEnd == point + 1))
        return QString(); // not digits with at most a point ("********", an exponent)
    qsizetype first = b;
    // Strips leading zeros but keeps the last digit before the point, so "000" gives "0" and ".5"
    // gives "0.5".
    while (first < point - 1 && text[first] == '0')
        ++first;
    QString whole = point == b ? QStringLiteral("0") : QString::fromLatin1(text.sliced(first, point - first));
    // A point is present here whenever point < e, because fractionEnd reached e. So "1." gives an
    // empty fraction and the result "1".
    QString fraction = point < e ? QString::fromLatin1(text.sliced(point + 1, e - point - 1)) : QString();
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString result = fraction.isEmpty() ? whole : whole + '.' + fraction;
    // Keeps "-0.00" and "-0" from becoming "-0".
    if (negative && result != "0")
        result.prepend('-');
    return result;
}

QString DecodeCp866(const char* bytes, int length)
{
    const auto& table = Cp866Table();
    // One QChar per byte, so the result has exactly `length` characters.
    QString s(length, Qt::Uninitialized);
    QChar* out = s.data();
    for (int i = 0; i < length; ++i)
        out[i] = table[quint8(bytes[i])];
    return s;
}

void TDbfTable::Load(const QString& path, const QString& shown)
{
    *this = TDbfTable();
    QFile file(path);
    // A directory or missing path gets the "not found" message rather than an open error.
    if (!QFileInfo(path).isFile())
        throw ERplException(QString("Не найден файл \"%1\" базы данных поликлиники: %2").arg(shown, path));
    if (!file.open(QIODevice::ReadOnly))
        throw ERplException(
            QString("Не удаётся открыть файл \"%1\" базы данных поликлиники: %2").arg(shown, file.errorString()));
    const qint64 size = file.size();
    const QByteArray head = file.read(32);
    if (head.size() < 32)
        throw Damaged(shown, "заголовок файла неполон");
    const quint32 records = Le32(head, 4);
    const int headerLength = Le16(head, 8);
    const int recordLength = Le16(head, 10);
    // The header needs at least the 32-byte main header and the 0x0D terminator, and it must fit
    // in the file.
    if (headerLength < 33 || headerLength > size || recordLength < 1)
        throw Damaged(shown, "заголовок файла неполон");
    // The field descriptors, up to the terminator 0x0D.
    file.seek(0);
    const QByteArray header = file.read(headerLength);
    if (header.size() < headerLength)
        throw Damaged(shown, "заголовок файла неполон");
    // Each 32-byte descriptor holds its field width at offset 16. For example, fields of widths 10
    // and 8 must give a record length of 19.
    int sum = 1; // the deletion flag
    int fields = 0;
    // Stops at the terminator or at a descriptor that would run past the header.
    for (int at = 32; at + 32 <= headerLength && header[at] != '\x0D'; at += 32, ++fields)
        sum += quint8(header[at + 16]);
    if (fields == 0)
        throw Damaged(shown, "в заголовке нет описаний полей");
    if (sum != recordLength)
        throw Damaged(
            shown,
            QString("длина записи в заголовке (%1) не совпадает с суммой длин полей (%2)").arg(recordLength).arg(sum));
    // For example, a header of 97 bytes, records of 19 bytes and 100 records require at least 1997
    // bytes; otherwise the message reports (size - 97) / 19 full records.
    if (size < qint64(headerLength) + qint64(records) * recordLength)
        throw Damaged(shown, QString("файл обрезан: в заголовке записей %1, в файле полных записей %2")
                                 .arg(records)
                                 .arg((size - headerLength) / recordLength));
    file.close();

    // shapelib supplies only the field names, types and widths; its error hook is silenced so that
    // only this code's messages reach the operator.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = QuietError;
    DBFHandle h = DBFOpenLL(QFile::encodeName(path).constData(), "rb", &hooks);
    if (!h)
        throw Damaged(shown, "файл не читается как таблица dBase");
    const int count = DBFGetRecordCount(h);
    const int fieldCount = DBFGetFieldCount(h);
    // Offsets start at 1, after the deletion-flag byte. m_recordLength becomes the sum of the
    // widths plus that byte.
    int offset = 1;
    for (int i = 0; i < fieldCount; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        m_fields.push_back({QString::fromLatin1(name).trimmed(), DBFGetNativeFieldType(h, i), offset, width, decimals});
        offset += width;
    }
    m_recordLength = offset;
    DBFClose(h);
    // The records in one read: shapelib's record reader seeks for every record.
    QFile body(path);
    if (!body.open(QIODevice::ReadOnly) || !body.seek(headerLength))
        throw Damaged(shown, "не читаются записи");
    // The record count comes from shapelib; all records are fetched in a single read starting
    // right after the header.
    const QByteArray all = body.read(qint64(count) * m_recordLength);
    if (all.size() < qint64(count) * m_recordLength)
        throw Damaged(shown, "файл обрезан");
    m_data.reserve(all.size());
    for (int r = 0; r < count; ++r) {
        const char* tuple = all.constData() + qsizetype(r) * m_recordLength;
        // Only live records are appended, packed one after another. A row number in Raw therefore
        // counts live records, not positions in the file.
        if (tuple[0] == '*') // deleted
            continue;
        m_data.append(tuple, m_recordLength);
        ++m_rows;
    }
    m_loaded = true;
}

int TDbfTable::FieldIndex(const QString& name) const
{
    // A linear search that returns the first field whose name matches regardless of case.
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TDbfTable::Value(int row, int field) const
{
    const Field& f = m_fields[field];
    const char* p = Raw(row, field);
    int b = 0, e = f.width;
    // Trailing blanks and NULs are dropped for every type; numbers and dates also skip leading
    // blanks below.
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0'))
        --e;
    switch (f.type) {
    case 'N':
    case 'F': {
        while (b < e && p[b] == ' ')
            ++b;
        if (b == e || AllOf(p + b, e - b, '*'))
            return QVariant();
        bool ok = false;
        const double v = QByteArray(p + b, e - b).toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case 'D': {
        // A blank date or "00000000" is null before any parsing.
        if (e == 0 || AllOf(p, e, '0'))
            return QVariant();
        while (b < e && p[b] == ' ')
            ++b;
        const QDate d = ParseDbfDate(p + b, e - b);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default:
        // Character and every other non-numeric, non-date type is decoded as CP866 text.
        if (e == 0)
            return QVariant();
        return DecodeCp866(p, e);
    }
}

QString TDbfTable::Text(int row, int field) const
{
    const Field& f = m_fields[field];
    // Character text is decoded directly from the raw bytes, without going through Value.
    if (f.type != 'N' && f.type != 'F' && f.type != 'D') {
        const char* p = Raw(row, field);
        int e = f.width;
        while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == '\0'))
            --e;
        return e == 0 ? QString() : DecodeCp866(p, e);
    }
    if (f.type == 'N' || f.type == 'F') {
        // The number as the file writes it, never through the locale: a code or a flat number
        // with a group separator ("1 234") would match nothing that the register holds.
        const char* p = Raw(row, field);
        const QString plain = PlainNumber(QByteArrayView(p, f.width));
        // If the raw bytes are not a plain number but Value parsed one, e.g. "1.5E3", the double
        // is written with ten decimals ("1500.0000000000") and reduced to "1500". If both fail,
        // the null string is returned.
        if (!plain.isNull() || Value(row, field).isNull())
            return plain;
        return PlainNumber(QByteArray::number(Value(row, field).toDouble(), 'f', 10));
    }
    const QVariant v = Value(row, field);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    return v.toString();
}

// ---- the registry ----------------------------------------------------------------------------

TRegistryTables::TRegistryTables(const QString& polyFolder) : m_folder(polyFolder)
{
    // The emptiness test uses polyFolder, because m_folder would already be "/" for an empty
    // argument.
    if (!m_folder.endsWith('/'))
        m_folder += '/';
    if (polyFolder.trimmed().isEmpty() || !QFileInfo(m_folder).isDir() || !QFileInfo(m_folder).isReadable())
        throw ERplException(QString("Папка базы данных поликлиники недоступна: %1").arg(polyFolder));

    Open(m_paspor, PasporFile);
    Open(m_street, StreetFile);
    Open(m_town, TownFile);
    Open(m_prof, ProfFile);
    // The registry counts as new when PASPOR has a KOD_PROF column.
    m_isNew = m_paspor.FieldIndex("KOD_PROF") >= 0;
}

void TRegistryTables::LookupFields()
{
    // Only _PASPOR and FAM and the reference-book columns are required and throw when absent; the
    // other PASPOR fields stay -1.
    if (m_fieldsLookedUp)
        return;
    m_pf = {Required(m_paspor, PasporFile, "_PASPOR"),
            Required(m_paspor, PasporFile, "FAM"),
            m_paspor.FieldIndex("NAM"),
            m_paspor.FieldIndex("OTH"),
            m_paspor.FieldIndex("DAY"),
            m_paspor.FieldIndex("POL"),
            m_paspor.FieldIndex("TEL"),
            m_paspor.FieldIndex("KOD"),
            m_paspor.FieldIndex("KOD_TOWN"),
            m_paspor.FieldIndex("KOD_STREET"),
            m_paspor.FieldIndex("HOME"),
            m_paspor.FieldIndex("KW"),
            m_paspor.FieldIndex("NU"),
            m_paspor.FieldIndex("KOD_PROF")};
    m_sf = {Required(m_street, StreetFile, "KOD_STREET"), Required(m_street, StreetFile, "KOD_TOWN"),
            Required(m_street, StreetFile, "STREET")};
    m_tf = {Required(m_town, TownFile, "KOD_TOWN"), Required(m_town, TownFile, "TOWN")};
    m_rf = {Required(m_prof, ProfFile, "KOD_PROF"), Required(m_prof, ProfFile, "NAM_PROF")};

    // The filters and the indexes; the first row of equal keys wins, as an index search finds it.
    for (int r = 0; r < m_paspor.RowCount(); ++r)
        if (CheckPasporRow(m_paspor, r, m_pf.Paspor, m_pf.Fam) == RowAccepted) {
            // PASPOR keys are stored exactly as read, while reference-book codes are folded to
            // upper case. The 0x1f separator keeps "1"+"23" distinct from "12"+"3".
            m_pasporRows.push_back(r);
            InsertFirst(m_pasporIndex, m_paspor.Text(r, m_pf.Paspor), r);
        }
    for (int r = 0; r < m_town.RowCount(); ++r)
        if (Present(m_town, r, m_tf.KodTown) && Present(m_town, r, m_tf.Town))
            InsertFirst(m_townIndex, Fold(m_town.Text(r, m_tf.KodTown)), r);
    for (int r = 0; r < m_street.RowCount(); ++r)
        if (Present(m_street, r, m_sf.KodTown) && Present(m_street, r, m_sf.Street)
            && Present(m_street, r, m_sf.KodStreet))
            InsertFirst(m_streetIndex,
                        Fold(m_street.Text(r, m_sf.KodStreet)) + QChar(0x1f) + Fold(m_street.Text(r, m_sf.KodTown)), r);
    for (int r = 0; r < m_prof.RowCount(); ++r)
        if (Present(m_prof, r, m_rf.KodProf) && Present(m_prof, r, m_rf.NamProf))
            InsertFirst(m_profIndex, Fold(m_prof.Text(r, m_rf.KodProf)), r);
    // The flag is set only after every Required call has succeeded, so a throw leaves it unset and
    // a later call looks the fields up again.
    m_fieldsLookedUp = true;
}

TRegistryTables::PasporRowFault TRegistryTables::CheckPasporRow(const TDbfTable& paspor, int row, int pasporField,
                                                                int famField)
{
    // A field of -1 counts as missing. The key is checked first, so a row lacking both the key and
    // the surname reports RowWithoutKey.
    if (pasporField < 0 || !Present(paspor, row, pasporField))
        return RowWithoutKey;
    if (famField < 0 || !Present(paspor, row, famField))
        return RowWithoutSurname;
    return RowAccepted;
}

QString TRegistryTables::FindFile(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    // Tries the exact name first, then any file in the folder, hidden files included, whose name
    // differs only in case.
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    // With no match the exact-name path is still returned, so the caller's isFile check fails and
    // its message names the file.
    return dir.filePath(fileName);
}

void TRegistryTables::Open(TDbfTable& table, const char* fileName)
{
    // Messages show the constant file name, not the case variant found on disk.
    const QString path = PathOf(fileName);
    if (!QFileInfo(path).isFile())
        throw ERplException(QString("Нет доступа к базе данных поликлиники: не удаётся открыть файл %1 в папке \"%2\"")
                                .arg(QString::fromLatin1(fileName), m_folder));
    table.Load(path, fileName);
}

int TRegistryTables::Required(const TDbfTable& table, const char* fileName, const char* field) const
{
    const int i = table.FieldIndex(field);
    if (i < 0)
        throw ERplException(QString("В файле \"%1\" базы данных поликлиники нет поля %2").arg(fileName, field));
    return i;
}

void TRegistryTables::ProbeArhWork()
{
    // An absent ARH_WORK is not an error here, and a file that is already loaded is not read
    // twice.
    if (!m_arhWork.IsLoaded() && QFileInfo(PathOf(ArhWorkFile)).isFile())
        Open(m_arhWork, ArhWorkFile);
}

void TRegistryTables::SetCodePageMarks()
{
    for (const char* f : {ProfFile, TownFile, StreetFile, PasporFile, ArhWorkFile})
        TDM::SetCodePageMarkOnFile(PathOf(f));
}

void TRegistryTables::OpenArhWork(const QDate& today)
{
    ProbeArhWork();
    if (!m_arhWork.IsLoaded())
        Open(m_arhWork, ArhWorkFile); // raises the missing file's message
    m_af = {Required(m_arhWork, ArhWorkFile, "KOD"), m_arhWork.FieldIndex("KOD_PROF")};
    // Cleared on every call. A new registry leaves it empty, so FindArhWork then always gives -1.
    m_arhWorkIndex.clear();
    if (IsNewRegistry())
        return;
    const int day = m_arhWork.FieldIndex("DAY"), dayEnd = m_arhWork.FieldIndex("DAY_END");
    // Valid today: begun (or no start) and not yet ended (or no end).
    for (int r = 0; r < m_arhWork.RowCount(); ++r) {
        const QVariant from = m_arhWork.ValueOrNull(r, day), to = m_arhWork.ValueOrNull(r, dayEnd);
        // A missing DAY or DAY_END column yields null and so leaves that bound open. A row
        // starting today is included; a row ending today is excluded, because the test is strict.
        if ((from.isNull() || from.toDate() <= today) && (to.isNull() || to.toDate() > today))
            InsertFirst(m_arhWorkIndex, m_arhWork.Text(r, m_af.Kod), r);
    }
}

int TRegistryTables::FindTown(const QString& kodTown) const
{
    // Folds the code the same way the index keys were folded, so lookups ignore letter case.
    return m_townIndex.value(Fold(kodTown), -1);
}
int TRegistryTables::FindStreet(const QString& kodStreet, const QString& kodTown) const
{
    return m_streetIndex.value(Fold(kodStreet) + QChar(0x1f) + Fold(kodTown), -1);
}
int TRegistryTables::FindProf(const QString& kodProf) const
{
    return m_profIndex.value(Fold(kodProf), -1);
}
