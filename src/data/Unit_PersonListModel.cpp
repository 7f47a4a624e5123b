/*
 * Serves the person table to Qt views as a flat list that is read only as needed. Open counts the
 * rows and resets the model, and rowCount reports that count. data goes through Value to Page,
 * which reads PageSize rows at a time with limit and offset in the shared order. At most MaxPages
 * pages are kept, and the one loaded earliest is dropped first. Close forgets the connection and
 * the cache.
 */
#include "data/Unit_PersonListModel.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>
#include <algorithm>

const QStringList& TPersonListModel::Columns()
{
    static const QStringList cols{"PrnLID",     "PrnSurName", "PrnName", "PrnOtch",  "PrnSex",  "PrnDate",
                                  "PrnMdnName", "paspor",     "AdrLID",  "PrnPhone", "AreaLID", "PosLID"};
    return cols;
}

const char* TPersonListModel::OrderBy()
{
    // Binary order over names that every writer stores upper-cased: the alphabetical order,
    // read straight from the index idx_person_order.
    return " order by PrnSurName, PrnName, PrnOtch, PrnLID";
}

// The count runs before beginResetModel, so if it throws, the model keeps its previous state. The
// count then stays fixed until the next Open.
void TPersonListModel::Open(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "select count(*) from person");
    const int rows = q.next() ? q.value(0).toInt() : 0;
    beginResetModel();
    m_db = db;
    m_rows = rows;
    m_pages.clear();
    m_pageOrder.clear();
    m_open = true;
    endResetModel();
}

void TPersonListModel::Close()
{
    beginResetModel();
    m_open = false;
    m_rows = 0;
    m_pages.clear();
    m_pageOrder.clear();
    m_db = QSqlDatabase();
    endResetModel();
}

// Only the invisible root has rows and columns, which keeps views treating the model as a flat
// table.
int TPersonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}
int TPersonListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

const std::vector<QVariantList>& TPersonListModel::Page(int page) const
{
    auto it = m_pages.find(page);
    if (it != m_pages.end())
        return it->second;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Page n covers rows n×256 to n×256+255. For example, row 60,000 is page 234, read at offset
    // 59,904, and is position 96 within it.
    TDatabase::Prepare(q, "select " + Columns().join(", ") + " from person" + OrderBy() + " limit :n offset :skip");
    q.bindValue(":n", PageSize);
    q.bindValue(":skip", page * PageSize);
    TDatabase::Exec(q);
    std::vector<QVariantList> rows;
    rows.reserve(PageSize);
    while (q.next()) {
        QVariantList r;
        for (int c = 0; c < Columns().size(); ++c)
            r << q.value(c);
        rows.push_back(std::move(r));
    }
    // Pages are dropped first in, first out: a page that is hit again keeps its place in
    // m_pageOrder. Dropping happens before the new page is stored, so the new page is never the
    // one removed.
    if (m_pages.size() >= MaxPages) {
        m_pages.erase(m_pageOrder.front());
        m_pageOrder.erase(m_pageOrder.begin());
    }
    m_pageOrder.push_back(page);
    return m_pages.emplace(page, std::move(rows)).first->second;
}

QVariant TPersonListModel::Value(int row, int column) const
{
    if (!m_open || row < 0 || row >= m_rows || column < 0 || column >= Columns().size())
        return QVariant();
    const std::vector<QVariantList>& page = Page(row / PageSize);
    const size_t at = size_t(row % PageSize);
    // A page can hold fewer rows than expected when the table has shrunk since Open. Those rows
    // read as empty values.
    return at < page.size() ? page[at].value(column) : QVariant();
}

QVariant TPersonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Value throws when a page cannot be read. The exception is caught here because data is called
    // from painting code.
    try {
        return Value(index.row(), index.column());
    } catch (const std::exception&) {
        // A view paints what it can; the error reaches the operator through the data module.
        return QVariant();
    }
}

QVariant TPersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // Headers set through setHeaderData take precedence over the column names.
        auto it = m_headers.find(section);
        if (it != m_headers.end())
            return it->second;
        return section < Columns().size() ? QVariant(Columns()[section]) : QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TPersonListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}
