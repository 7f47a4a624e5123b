/*
 * Runs the external search over the registry's PASPOR.DBF and serves the result as a Qt table
 * model. Open loads the file through TRegistryTables and keeps the rows whose texts and date equal
 * the criteria. It then sorts them by surname and stores them in memory with a parallel list of
 * refusal texts taken from CheckPasporRow. data and headerData read only that stored copy: refused
 * rows are shown grey with their reason as a tooltip, and Close empties both lists.
 */
#include "exchange/Unit_ExtSearchQuery.h"
#include "exchange/Unit_RegistryTables.h"
#include "base/Unit_Exceptions.h"
#include "exchange/StrConst.h"
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {
// The order matches the Column enum, so an enum value indexes both this array and each stored row;
// ColumnName expects 0..ColumnCount-1.
const char* const kColumns[] = {"fam", "nam", "oth", "day", "pol", "xpaspor", "nu"};
}

const char* TExtSearchQuery::ColumnName(int column)
{
    return kColumns[column];
}

TExtSearchQuery::TExtSearchQuery(QObject* parent) : QAbstractTableModel(parent) {}

void TExtSearchQuery::Open(const QString& polyFolder, const TExtSearchCriteria& criteria)
{
    // The earlier result is dropped before anything can throw, so a failed Open leaves the query
    // closed.
    Close();
    QString folder = polyFolder;
    // FindFile receives the folder with a trailing '/'.
    if (!folder.endsWith('/'))
        folder += '/';
    if (!QFileInfo(folder).isDir())
        throw ERplException(QString("Папка базы данных поликлиники недоступна: %1").arg(polyFolder));
    TDbfTable p;
    p.Load(TRegistryTables::FindFile(folder, TRegistryTables::PasporFile), TRegistryTables::PasporFile);
    // The field positions follow the Column enum, so fields[colDay] and fields[colXPaspor] name
    // the matching DBF fields.
    const int fields[] = {p.FieldIndex("FAM"), p.FieldIndex("NAM"),     p.FieldIndex("OTH"), p.FieldIndex("DAY"),
                          p.FieldIndex("POL"), p.FieldIndex("_PASPOR"), p.FieldIndex("NU")};
    const QString* texts[] = {&criteria.Fam, &criteria.Nam, &criteria.Oth};
    std::vector<std::vector<QVariant>> rows;
    for (int r = 0; r < p.RowCount(); ++r) {
        bool match = true;
        // Only non-empty texts take part, and only the registry side is upper-cased: a criterion
        // of "ИВАНОВ" matches a stored "Иванов", but a lower-case criterion never matches
        // anything.
        for (int i = 0; i < 3 && match; ++i)
            if (!texts[i]->isEmpty())
                match = p.TextOrEmpty(r, fields[i]).toUpper() == *texts[i];
        // The date is compared only when one was given; an invalid criteria date matches every
        // row.
        if (match && criteria.Day.isValid())
            match = p.ValueOrNull(r, fields[colDay]).toDate() == criteria.Day;
        if (!match)
            continue;
        std::vector<QVariant> row;
        for (int c = 0; c < ColumnCount; ++c)
            row.push_back(c == colNu ? QVariant(p.TextOrEmpty(r, fields[c])) : p.ValueOrNull(r, fields[c]));
        QString refusal;
        // The refusal rides as an eighth element of the row, so the sort below moves it with its
        // row.
        switch (TRegistryTables::CheckPasporRow(p, r, fields[colXPaspor], fields[colFam])) {
        case TRegistryTables::RowWithoutKey:
            refusal = QString::fromUtf8(RplText::NoRegistryKey);
            break;
        case TRegistryTables::RowWithoutSurname:
            refusal = QString::fromUtf8(RplText::NoRegistrySurname);
            break;
        case TRegistryTables::RowAccepted:
            break;
        }
        row.push_back(refusal);
        rows.push_back(std::move(row));
    }
    // stable_sort keeps the file order among equal surnames, and the comparison ignores letter
    // case.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a[colFam].toString().toUpper() < b[colFam].toString().toUpper();
    });
    std::vector<QString> refusals;
    // After sorting, the refusal is split off into a parallel vector: m_refusals[i] belongs to
    // m_rows[i].
    for (auto& row : rows) {
        refusals.push_back(row.back().toString());
        row.pop_back();
    }
    // A model reset tells attached views to drop their old rows and reread counts and data.
    beginResetModel();
    m_rows = std::move(rows);
    m_refusals = std::move(refusals);
    m_open = true;
    endResetModel();
}

void TExtSearchQuery::Close()
{
    beginResetModel();
    m_rows.clear();
    m_refusals.clear();
    m_open = false;
    endResetModel();
}

QVariant TExtSearchQuery::Value(int row, const QString& column) const
{
    if (row < 0 || row >= RecordCount())
        return QVariant();
    // This is a linear, case-insensitive match over the seven names: Value(r, "FAM") and Value(r,
    // "fam") both return column 0.
    for (int c = 0; c < ColumnCount; ++c)
        if (column.compare(QLatin1String(kColumns[c]), Qt::CaseInsensitive) == 0)
            return m_rows[row][c];
    return QVariant();
}

QString TExtSearchQuery::Refusal(int row) const
{
    // Out-of-range rows give an empty text, the same as an accepted row.
    return row < 0 || row >= RecordCount() ? QString() : m_refusals[size_t(row)];
}

int TExtSearchQuery::rowCount(const QModelIndex& parent) const
{
    // The model is flat: an item has no children.
    return parent.isValid() ? 0 : RecordCount();
}
int TExtSearchQuery::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TExtSearchQuery::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RecordCount())
        return QVariant();
    const QVariant& v = m_rows[index.row()][index.column()];
    if (role == Qt::DisplayRole) {
        // Dates are shown in the locale's short format; other values are shown as stored.
        if (v.typeId() == QMetaType::QDate)
            return QLocale().toString(v.toDate(), QLocale::ShortFormat);
        return v;
    }
    if (role == Qt::TextAlignmentRole && index.column() == colDay)
        return int(Qt::AlignCenter);
    // Only refused rows get a foreground colour and a tooltip; accepted rows fall through to an
    // empty value for those roles.
    if (!m_refusals[size_t(index.row())].isEmpty()) {
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        if (role == Qt::ToolTipRole)
            return m_refusals[size_t(index.row())];
    }
    return QVariant();
}

QVariant TExtSearchQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A title is used when SetTitles supplied one at that position; otherwise the column's name is
    // shown.
    if (role == Qt::DisplayRole)
        return section < m_titles.size() ? m_titles[section] : QString::fromLatin1(kColumns[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}
