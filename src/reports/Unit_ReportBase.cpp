/*
 * Holds the helpers every report shares and the base report's flow. Build parses the parameter
 * list into m_params and the area list, then calls the subclass's CollectData, which selects
 * through Bindings; the parameters, ExtraBindings and the area list all feed that one map. Percent
 * and PercentToDecimals round shares to the chosen decimals, GeneralNumber prints them, and
 * CsvTable with WriteCsv turns the laid-out table into a file.
 */
#include "reports/Unit_ReportBase.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "reports/Unit_ReportSqliteDb.h"
#include <QFile>
#include <QLocale>
#include <cmath>

const char* const kNoDataText = "НЕТ ДАННЫХ ПО ВЫБРАННЫМ ПАРАМЕТРАМ.";
const char* const kEmptyAreaListText =
    "В списке терапевтических участков нет ни одного номера участка: в отчёт не попадёт ни один пациент.";

namespace {
QString ShortFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // A locale format with a two-digit year, such as dd.MM.yy, becomes dd.MM.yyyy.
    if (!f.contains("yyyy"))
        f.replace("yy", "yyyy");
    return f;
}
} // namespace

QString ShortDateText(const QDate& date)
{
    return QLocale().toString(date, ShortFormat());
}

void CheckReportPeriod(const QDate& start, const QDate& stop)
{
    // A period that ends before it begins counts nobody: a page of zeros would look like a
    // report of a quiet month.
    if (stop < start)
        throw AppException(
            QString::fromUtf8("Конец периода (%1) раньше его начала (%2): отчёт за такой период не составляется.")
                .arg(ShortDateText(stop), ShortDateText(start)));
}

QDate ParseShortDate(const QString& text)
{
    // Surrounding blanks are trimmed before reading; the error message quotes the text as given.
    const QDate d = QLocale().toDate(text.trimmed(), ShortFormat());
    if (!d.isValid())
        throw AppException(QString::fromUtf8("\"%1\" — неверная дата.").arg(text));
    return d;
}

int ParseWholeNumber(const QString& text)
{
    bool ok = false;
    // toInt fails, and so this throws, for text with other characters, a fraction or a value
    // beyond int.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw AppException(QString::fromUtf8("\"%1\" не является целым числом.").arg(text));
    return v;
}

QString GeneralNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Six fixed decimals are cut back: in a locale with a point, 2.500000 becomes 2.5 and 3.000000
    // becomes 3, and a tiny negative printed as -0.000000 ends as -0 and then 0.
    QString s = locale.toString(value, 'f', 6);
    const QChar dot = locale.decimalPoint().front();
    if (s.contains(dot)) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith(dot))
            s.chop(1);
    }
    return s == "-0" ? QStringLiteral("0") : s;
}

// ---- Area list -----------------------------------------------------------------------------

TAreaList::TAreaList(const QString& text) : m_text(text)
{
    qint64 codes = 0;
    // Each comma-separated word becomes a text code, a range, or nothing; m_order records which,
    // in list order, so Items can give the codes back as written. For example, "1,6-8,3" gives
    // words 1 and 3, range 6-8, and order 0, -1, 1.
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        if (!word.contains('-')) {
            m_order.push_back(int(m_words.size()));
            m_words << word;
            continue;
        }
        const QStringList pieces = word.split('-', Qt::SkipEmptyParts);
        if (pieces.size() < 2) {
            // "5-" is the word 5 with nothing to reach.
            if (pieces.size() == 1) {
                const int a = ParseWholeNumber(pieces[0]);
                m_order.push_back(-1 - int(m_ranges.size()));
                m_ranges.push_back({a, a});
            }
            continue;
        }
        const int a = ParseWholeNumber(pieces[0]);
        const int b = ParseWholeNumber(pieces[1]);
        // A range whose end is below its start is dropped without error and adds nothing to the
        // code count.
        if (b >= a) {
            // The list is expanded code by code (Items): a range of millions would hang the
            // wizard and exhaust memory, and no polyclinic has that many areas.
            codes += qint64(b) - a + 1;
            if (codes > MaxCodes)
                throw AppException(QString::fromUtf8("Диапазон участков \"%1\" слишком велик: в списке участков "
                                                     "может быть не более %2 номеров.")
                                       .arg(word)
                                       .arg(MaxCodes));
            m_order.push_back(-1 - int(m_ranges.size()));
            m_ranges.push_back({a, b});
        }
    }
}

QStringList TAreaList::Items() const
{
    QStringList items;
    for (const int entry : m_order) {
        if (entry >= 0) {
            items << m_words[entry];
            continue;
        }
        const TRange& r = m_ranges[size_t(-1 - entry)];
        // v is 64-bit so that a range ending at the largest int still ends its loop.
        for (qint64 v = r.from; v <= r.to; ++v)
            items << QString::number(v);
    }
    return items;
}

QString TAreaList::Condition(const QString& column, const TReportDb& db) const
{
    // An empty list yields a condition that is false for every row.
    if (Empty())
        return QStringLiteral("(1=0)");
    // For example, "01,2,5-7" gives column in (:area_w0,:area_w1) or the range test on :area_lo0
    // and :area_hi0, joined by or and parenthesised.
    QStringList parts;
    if (!m_words.isEmpty()) {
        QStringList names;
        for (int i = 0; i < m_words.size(); ++i)
            names << QString(":area_w%1").arg(i);
        parts << QString("%1 in (%2)").arg(column, names.join(','));
    }
    // A range selects the codes written as a number without leading zeros or blanks.
    for (size_t i = 0; i < m_ranges.size(); ++i)
        parts << db.WholeCodeBetween(column, QString(":area_lo%1").arg(i), QString(":area_hi%1").arg(i));
    return "(" + parts.join(" or ") + ")";
}

void TAreaList::AddBindings(QVariantMap& bindings) const
{
    // The names match those Condition writes, word and range indexes alike; Bindings adds these
    // last, after every other binding.
    for (int i = 0; i < m_words.size(); ++i)
        bindings.insert(QString(":area_w%1").arg(i), m_words[i]);
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        bindings.insert(QString(":area_lo%1").arg(i), m_ranges[i].from);
        bindings.insert(QString(":area_hi%1").arg(i), m_ranges[i].to);
    }
}

QString BuildAreaClause(const QString& text)
{
    QStringList quoted;
    // For example, "1,3-4" gives in ("1","3","4"); words go in as written.
    for (const QString& item : TAreaList(text).Items())
        quoted << "\"" + item + "\"";
    return "in (" + quoted.join(',') + ")";
}

// ---- Parameters ----------------------------------------------------------------------------

TReportParams ParseReportParams(const QStringList& items)
{
    // Fewer than eight items throws before any item is read.
    if (items.size() < 8)
        throw AppException(QString::fromUtf8("Список параметров отчёта неполон."));
    TReportParams p;
    p.CityName = items[0];
    // Item 1 is read only when item 0 is not "*".
    p.CityLID = p.AllCities() ? -1 : ParseWholeNumber(items[1]);
    p.AreaText = items[2];
    p.Start = ParseShortDate(items[3]);
    p.Stop = ParseShortDate(items[4]);
    // Both dates are parsed before the order check; equal dates make a one-day period.
    CheckReportPeriod(p.Start, p.Stop);
    p.AgeMin = ParseWholeNumber(items[5]);
    p.AgeMax = ParseWholeNumber(items[6]);
    p.Sex = ParseWholeNumber(items[7]);
    return p;
}

// ---- Printed table -------------------------------------------------------------------------

void TReportTable::WriteCsv(const QString& fileName) const
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        QStringList fields;
        for (QString f : row) {
            // Line breaks become blanks and runs of blanks shrink to one, before the formula test
            // sees the first character.
            f = f.split('\n').join(' ').simplified();
            // A cell a spreadsheet would take for a formula (a name or a note typed as
            // "=HYPERLINK(...)") is kept as text: a leading apostrophe.
            if (!f.isEmpty() && QStringLiteral("=+-@").contains(f.front()))
                f.prepend('\'');
            if (f.contains(';') || f.contains('"') || f.contains('\n'))
                f = '"' + f.replace("\"", "\"\"") + '"';
            fields << f;
        }
        out += fields.join(';').toUtf8() + "\r\n";
    }
    QFile file(fileName);
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
        throw EFileError(QString::fromUtf8("Не удаётся записать файл \"%1\".").arg(fileName));
}

// ---- The report ----------------------------------------------------------------------------

TReport::TReport(QSqlDatabase db, QStringList params, int decimals, TProgressCallback progress)
    : TReport(std::make_shared<TReportSqliteDb>(std::move(db)), std::move(params), decimals, std::move(progress))
{}

TReport::TReport(std::shared_ptr<TReportDb> db, QStringList params, int decimals, TProgressCallback progress)
    : m_db(std::move(db)),
      m_items(std::move(params)),
      m_decimals(decimals),
      m_progress(std::move(progress))
{}

TReport::~TReport() = default;

TReportTable TReport::CsvTable() const
{
    TReportTable csv;
    csv.rows.push_back({QStringLiteral("Отчёт"), Title()});
    csv.rows.push_back(
        {QStringLiteral("Период"), m_params.Start.toString("dd.MM.yyyy"), m_params.Stop.toString("dd.MM.yyyy")});
    csv.rows.push_back({QStringLiteral("Охват"),
                        m_scopeCaption.isEmpty() ? QStringLiteral("регистр рабочего места") : m_scopeCaption});
    csv.rows.push_back({});
    csv.rows.insert(csv.rows.end(), m_table.rows.begin(), m_table.rows.end());
    return csv;
}

void TReport::Build()
{
    // CollectData relies on the m_params and area list that ParseParameters sets; Bindings and
    // Areas dereference that list, so neither may run before Build.
    ParseParameters();
    CollectData();
}

void TReport::ParseParameters()
{
    m_params = ParseReportParams(m_items);
    m_areas = std::make_unique<TAreaList>(m_params.AreaText);
}

QString TReport::Item(int index) const
{
    // An index past the list throws the same message as a list shorter than eight items.
    if (index < 0 || index >= m_items.size())
        throw AppException(QString::fromUtf8("Список параметров отчёта неполон."));
    return m_items[index];
}

void TReport::Progress(int percent) const
{
    if (m_progress)
        m_progress(percent);
}

double TReport::PercentToDecimals(double x) const
{
    // Zero or fewer decimals cut the fraction off: 12.9 gives 12 and -12.9 gives -12.
    if (m_decimals <= 0)
        return std::trunc(x);
    const double scale = std::pow(10.0, m_decimals);
    const double scaled = x * scale;
    // Halves away from zero as the number reads in decimal: a binary 12.4999999 of a true
    // 12.5 still goes up.
    const double lower = std::floor(std::fabs(scaled));
    const double rest = std::fabs(scaled) - lower;
    // With 1 decimal, 12.45 scales to about 124.5; a rest within 1e-9 of 0.5 rounds the magnitude
    // up to 125, giving 12.5, and -12.45 gives -12.5.
    double r = rest >= 0.5 - 1e-9 ? lower + 1 : lower;
    if (scaled < 0)
        r = -r;
    return r / scale;
}

QString TReport::Percent(int part, int whole) const
{
    // A zero base shows 0; otherwise 1 of 3 with 2 decimals is 33.333..., rounded to 33.33 and
    // printed with the locale's separator.
    if (whole == 0)
        return QStringLiteral("0");
    return GeneralNumber(PercentToDecimals(double(part) / double(whole) * 100.0));
}

QVariantMap TReport::Bindings() const
{
    const QDate today = TClock::Today();
    // Later inserts replace earlier ones of the same name: first the database's, then the
    // parameters, then ExtraBindings, then the area codes.
    QVariantMap b = m_db->Bindings();
    b.insert(":start", m_params.Start.toString("yyyy-MM-dd"));
    b.insert(":stop", m_params.Stop.toString("yyyy-MM-dd"));
    // :stop_next lets a time stamp on the period's last day compare below the next day.
    b.insert(":stop_next", m_params.Stop.addDays(1).toString("yyyy-MM-dd"));
    b.insert(":citylid", m_params.CityLID);
    b.insert(":cityname", m_params.CityName);
    b.insert(":now_date", today.toString("yyyy-MM-dd"));
    b.insert(":now_year", today.year());
    b.insert(":age_min", double(m_params.AgeMin));
    b.insert(":age_max", double(m_params.AgeMax));
    b.insert(":sex", m_params.Sex);
    const QVariantMap extra = ExtraBindings();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        b.insert(it.key(), it.value());
    m_areas->AddBindings(b);
    return b;
}
