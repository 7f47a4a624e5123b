#pragma once
// A connection to the regional PostgreSQL database through libpq: statements with bound text
// parameters, transactions, COPY ... FROM STDIN. Every failure raises EPgError with a Russian
// message followed by the server's own text. Values travel as text (NULL as a null QVariant);
// the statements cast where the column type alone does not decide.
#include "base/Unit_Exceptions.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>

class EPgError : public EDatabaseError {
public:
    EPgError(const QString& message, QString sqlState = QString())
        : EDatabaseError(message),
          m_sqlState(std::move(sqlState))
    {}
    const QString& SqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

// The rows of a statement, every value as text (a null column as a null QVariant).
class TPgResult {
public:
    int Rows() const { return int(m_rows.size()); }
    int Columns() const { return int(m_names.size()); }
    const QStringList& Names() const { return m_names; }
    QVariant Value(int row, int column) const { return m_rows[row][column]; }
    QVariant Value(int row, const QString& column) const;
    // The first column of the first row; null when there is no row.
    QVariant Scalar() const { return m_rows.isEmpty() || m_names.isEmpty() ? QVariant() : m_rows[0][0]; }
    int Affected() const { return m_affected; }

private:
    friend class TPgConnection;
    QStringList m_names;
    QList<QVariantList> m_rows;
    int m_affected = 0;
};

class TPgConnection {
public:
    // conninfo: a libpq connection string or URI. Throws EPgError when the server refuses.
    explicit TPgConnection(const QString& conninfo);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // One statement with $1, $2 ... bound to params (text; a null QVariant is NULL).
    TPgResult Exec(const QString& sql, const QVariantList& params = {});
    // Several statements without parameters (schema creation).
    void ExecScript(const QString& sql);

    void Begin();
    void Commit();
    void Rollback() noexcept;
    bool InTransaction() const;

    // COPY table(columns) FROM STDIN in text format: rows of values, null as \N, text escaped.
    // Returns the rows copied.
    qint64 Copy(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
    // Streaming form: begin, rows one by one, end.
    void CopyBegin(const QString& table, const QStringList& columns);
    void CopyRow(const QVariantList& values);
    // A row already in COPY's text format, its line end included.
    void CopyLine(const QByteArray& line);
    // The fastest form: a row appended in COPY's text format (line end included) straight
    // into the connection's buffer, then CopyRowWritten.
    std::string& CopyBuffer();
    void CopyRowWritten();
    qint64 CopyEnd();

    // The connection string's database name and server, for messages.
    QString DatabaseName() const;

    // A value as COPY's text format writes it (without the row's tabs and line end).
    static void AppendCopyValue(QByteArray& line, const QVariant& value);
    // Text bytes (UTF-8) escaped for COPY's text format.
    static void AppendCopyText(QByteArray& line, const char* text, qsizetype length);
    static void AppendCopyText(std::string& line, const char* text, qsizetype length);

private:
    void Flush(bool force);
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// A transaction that rolls back unless committed.
class TPgTransaction {
public:
    explicit TPgTransaction(TPgConnection& c) : m_c(c) { m_c.Begin(); }
    ~TPgTransaction()
    {
        if (!m_done)
            m_c.Rollback();
    }
    void Commit()
    {
        m_c.Commit();
        m_done = true;
    }
    TPgTransaction(const TPgTransaction&) = delete;
    TPgTransaction& operator=(const TPgTransaction&) = delete;

private:
    TPgConnection& m_c;
    bool m_done = false;
};
