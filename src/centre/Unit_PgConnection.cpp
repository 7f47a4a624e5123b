/*
 * Wraps one libpq connection. Exec sends a single parameterised statement with every parameter as
 * text and returns all rows as QString values or null QVariants. ExecScript runs a parameterless
 * script. The Copy* methods stream rows into COPY FROM STDIN. TImpl holds the copy state (open or
 * not, row count, pending bytes, table name for messages), so calls must go CopyBegin, then per
 * row CopyRow, CopyLine, or writing into CopyBuffer plus CopyRowWritten, then CopyEnd. Rollback
 * closes an open copy first. Failures throw EPgError with the server's message, and the SQLSTATE
 * when a result is at hand.
 */
#include "centre/Unit_PgConnection.h"
#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>
#include <vector>

namespace {

QString ServerText(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

QString ResultText(PGresult* r)
{
    return QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
}

QString SqlState(PGresult* r)
{
    // The SQLSTATE field can be absent, e.g. for errors raised on the client side; the state is
    // then empty.
    const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return s ? QString::fromLatin1(s) : QString();
}

// Deleter for unique_ptr, so each PGresult is cleared on every path, including the throwing ones.
struct TResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using TResultPtr = std::unique_ptr<PGresult, TResultCloser>;

// A value as text for the server: dates and moments in ISO form, booleans as true/false.
QByteArray ParamText(const QVariant& v)
{
    // Doubles go with 17 significant digits, enough for the server to read back the same double.
    // Integers and strings fall through to toString.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd hh:mm:ss").toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

// 1 MiB: copy rows accumulate in the buffer until it reaches this size, then go to the server
// together.
constexpr qsizetype kCopyChunk = 1 << 20;

} // namespace

struct TPgConnection::TImpl {
    PGconn* conn = nullptr;
    bool copying = false;
    qint64 copyRows = 0;
    std::string copyBuffer;
    QString copyTable;
};

QVariant TPgResult::Value(int row, const QString& column) const
{
    // The lookup lower-cases the wanted name, so "WstGID" finds the column the server reports as
    // "wstgid" for an unquoted name. An unknown column gives a null QVariant rather than an error.
    // The row index is not checked.
    const int i = int(m_names.indexOf(column.toLower()));
    return i < 0 ? QVariant() : m_rows[row][i];
}

namespace {
// The database a connection string names, as a message may show it: its name, host and port,
// never its password or other settings.
QString ShownDatabase(const QString& conninfo)
{
    char* error = nullptr;
    // The parse error text is freed at once; only whether options came back matters.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (error)
        PQfreemem(error);
    if (!options)
        return QString("(строка подключения не разобрана)");
    QString name, host, port;
    // The options array ends at a null keyword, and unset options have a null val. For example,
    // "dbname=rgn host=srv port=5433 password=x" shows as "rgn на srv:5433".
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray key(o->keyword);
        if (key == "dbname")
            name = QString::fromUtf8(o->val);
        else if (key == "host")
            host = QString::fromUtf8(o->val);
        else if (key == "port")
            port = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    QString shown = name.isEmpty() ? QString("(по умолчанию)") : name;
    if (!host.isEmpty())
        shown += " на " + host + (port.isEmpty() ? QString() : ":" + port);
    return shown;
}
} // namespace

TPgConnection::TPgConnection(const QString& conninfo) : d(std::make_unique<TImpl>())
{
    d->conn = PQconnectdb(conninfo.toUtf8().constData());
    // A connection object that failed still has to be finished; only a null one, meaning no
    // memory, needs no PQfinish.
    if (!d->conn || PQstatus(d->conn) != CONNECTION_OK) {
        const QString text = d->conn ? ServerText(d->conn) : QString("нет памяти");
        if (d->conn)
            PQfinish(d->conn);
        d->conn = nullptr;
        throw EPgError(QString("Не удаётся подключиться к базе данных \"%1\": %2").arg(ShownDatabase(conninfo), text));
    }
    // UTF8 matches the toUtf8/fromUtf8 conversions used for every text sent and received.
    PQsetClientEncoding(d->conn, "UTF8");
    // Notices (a table that already exists ...) are not the operator's business.
    PQsetNoticeProcessor(
        d->conn, [](void*, const char*) {}, nullptr);
}

TPgConnection::~TPgConnection()
{
    if (d->conn)
        PQfinish(d->conn);
}

QString TPgConnection::DatabaseName() const
{
    return QString::fromUtf8(PQdb(d->conn));
}

TPgResult TPgConnection::Exec(const QString& sql, const QVariantList& params)
{
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    // Reserving for every parameter keeps values from reallocating while pointers into its
    // elements are collected.
    values.reserve(params.size());
    for (const QVariant& p : params) {
        // Null or invalid variants become SQL NULL as a null pointer; an empty placeholder keeps
        // values and pointers index for index.
        if (p.isNull() || !p.isValid()) {
            values.emplace_back();
            pointers.push_back(nullptr);
        } else {
            values.push_back(ParamText(p));
            pointers.push_back(values.back().constData());
        }
    }
    // Parameter types are left null so the server infers each from context, and results are asked
    // for in text format.
    TResultPtr r(PQexecParams(d->conn, text.constData(), int(pointers.size()), nullptr,
                              pointers.empty() ? nullptr : pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EPgError(QString("Ошибка базы данных: %1").arg(r ? ResultText(r.get()) : ServerText(d->conn)),
                       r ? SqlState(r.get()) : QString());
    TPgResult result;
    const int columns = PQnfields(r.get());
    for (int c = 0; c < columns; ++c)
        result.m_names << QString::fromUtf8(PQfname(r.get(), c));
    const int rows = PQntuples(r.get());
    result.m_rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << (PQgetisnull(r.get(), i, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r.get(), i, c))));
        result.m_rows << row;
    }
    // PQcmdTuples is empty for commands without a count, which toInt turns into 0.
    result.m_affected = QByteArray(PQcmdTuples(r.get())).toInt();
    return result;
}

void TPgConnection::ExecScript(const QString& sql)
{
    // PQexec without parameters accepts several semicolon-separated statements in one text; the
    // status checked is that of the result it returns.
    TResultPtr r(PQexec(d->conn, sql.toUtf8().constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EPgError(QString("Ошибка базы данных: %1").arg(r ? ResultText(r.get()) : ServerText(d->conn)),
                       r ? SqlState(r.get()) : QString());
}

void TPgConnection::Begin()
{
    Exec("begin");
}

void TPgConnection::Commit()
{
    Exec("commit");
}

void TPgConnection::Rollback() noexcept
{
    // A copy in progress is ended with an error message, which makes the server fail it, and its
    // results drained before the rollback can be sent. Failures of these calls are ignored,
    // keeping the method noexcept.
    if (d->copying) {
        PQputCopyEnd(d->conn, "отменено");
        while (PGresult* r = PQgetResult(d->conn))
            PQclear(r);
        d->copying = false;
    }
    PGresult* r = PQexec(d->conn, "rollback");
    PQclear(r);
}

bool TPgConnection::InTransaction() const
{
    // Any status other than idle counts as inside a transaction, including an active command, a
    // failed transaction or an unknown status.
    return PQtransactionStatus(d->conn) != PQTRANS_IDLE;
}

void TPgConnection::AppendCopyValue(QByteArray& line, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        // \N is the NULL marker of COPY text format.
        line += "\\N";
        return;
    }
    const QByteArray text = ParamText(value);
    AppendCopyText(line, text.constData(), text.size());
}

namespace {
// Serves both QByteArray and std::string buffers. Only backslash, tab, newline and carriage return
// are escaped, the characters COPY text format reads as escapes or separators. For example,
// "a<tab>b" is appended as "a", "\t", "b".
template <class Buffer> void AppendEscaped(Buffer& line, const char* text, qsizetype length)
{
    // Runs without a special character are appended whole: most values have none.
    const char* run = text;
    const char* const end = text + length;
    for (const char* p = text; p < end; ++p) {
        const char* escaped;
        switch (*p) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        // The plain run before the special character goes first, then its two-character escape;
        // the next run starts just after it.
        line.append(run, p - run);
        line.append(escaped, 2);
        run = p + 1;
    }
    line.append(run, end - run);
}
} // namespace

void TPgConnection::AppendCopyText(QByteArray& line, const char* text, qsizetype length)
{
    AppendEscaped(line, text, length);
}

void TPgConnection::AppendCopyText(std::string& line, const char* text, qsizetype length)
{
    AppendEscaped(line, text, length);
}

void TPgConnection::CopyBegin(const QString& table, const QStringList& columns)
{
    // Table and column names go into the statement as they are, unquoted.
    const QString sql = QString("copy %1(%2) from stdin").arg(table, columns.join(", "));
    TResultPtr r(PQexec(d->conn, sql.toUtf8().constData()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN)
        throw EPgError(QString("Ошибка базы данных при записи в таблицу %1: %2")
                           .arg(table, r ? ResultText(r.get()) : ServerText(d->conn)));
    // copying is set only once the server is in COPY_IN, so Rollback ends only a copy that really
    // began.
    d->copying = true;
    d->copyRows = 0;
    d->copyTable = table;
    d->copyBuffer.clear();
    // A little over one chunk is reserved, so the row that crosses the chunk size usually fits
    // without reallocating.
    d->copyBuffer.reserve(kCopyChunk + 4096);
}

void TPgConnection::CopyRow(const QVariantList& values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            line += '\t';
        AppendCopyValue(line, values[i]);
    }
    line += '\n';
    // Columns are tab-separated and each row ends with a newline, as COPY text format reads them.
    d->copyBuffer.append(line.constData(), size_t(line.size()));
    ++d->copyRows;
    Flush(false);
}

void TPgConnection::CopyLine(const QByteArray& line)
{
    d->copyBuffer.append(line.constData(), size_t(line.size()));
    ++d->copyRows;
    Flush(false);
}

// A caller may write a row straight into this buffer, escaping through AppendCopyText, and then
// call CopyRowWritten, which counts the row and may flush.
std::string& TPgConnection::CopyBuffer()
{
    return d->copyBuffer;
}

void TPgConnection::CopyRowWritten()
{
    ++d->copyRows;
    Flush(false);
}

void TPgConnection::Flush(bool force)
{
    // An unforced flush waits for a full chunk; a forced one, from CopyEnd, sends whatever
    // remains.
    if (d->copyBuffer.empty() || (!force && qsizetype(d->copyBuffer.size()) < kCopyChunk))
        return;
    // libpq takes an int: a buffer larger than that (one row of very long values) goes in pieces,
    // never cut to an int's size.
    constexpr size_t kPiece = size_t(1) << 30;
    // For example, a 2.5 GiB buffer goes as pieces of 1 GiB, 1 GiB and 0.5 GiB.
    for (size_t at = 0; at < d->copyBuffer.size(); at += kPiece) {
        const size_t n = std::min(kPiece, d->copyBuffer.size() - at);
        // Any return other than 1 is treated as a failure of the copy.
        if (PQputCopyData(d->conn, d->copyBuffer.data() + at, int(n)) != 1)
            throw EPgError(
                QString("Ошибка базы данных при записи в таблицу %1: %2").arg(d->copyTable, ServerText(d->conn)));
    }
    d->copyBuffer.clear();
}

qint64 TPgConnection::CopyEnd()
{
    Flush(true);
    // copying is cleared before the end is sent, so a Rollback after a throw here goes straight to
    // the rollback statement.
    d->copying = false;
    if (PQputCopyEnd(d->conn, nullptr) != 1)
        throw EPgError(
            QString("Ошибка базы данных при записи в таблицу %1: %2").arg(d->copyTable, ServerText(d->conn)));
    QString error, state;
    // Every result is read, so the connection is ready for the next command; only the first error
    // is kept for the message.
    while (PGresult* r = PQgetResult(d->conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty()) {
            error = ResultText(r);
            state = SqlState(r);
        }
        PQclear(r);
    }
    if (!error.isEmpty())
        throw EPgError(QString("Ошибка базы данных при записи в таблицу %1: %2").arg(d->copyTable, error), state);
    // The count is of rows this connection sent, kept on the client side.
    return d->copyRows;
}

qint64 TPgConnection::Copy(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    // Copies a list already in memory with one begin and one end around all its rows.
    CopyBegin(table, columns);
    for (const QVariantList& row : rows)
        CopyRow(row);
    return CopyEnd();
}
