#pragma once
// The program's exception classes. Every error that the program raises itself carries a
// Russian message for the operator; what() gives it as UTF-8 for logs and std handlers.
#include <QString>
#include <QByteArray>
#include <exception>

class TVeltaException : public std::exception {
public:
    explicit TVeltaException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value typed or stored is not acceptable; the message is shown to the operator.
class AppException : public TVeltaException {
    using TVeltaException::TVeltaException;
};
// The Diagnosis table is empty.
class EAppInfoException : public TVeltaException {
    using TVeltaException::TVeltaException;
};
// An exchange operation failed.
class ERplException : public TVeltaException {
    using TVeltaException::TVeltaException;
};
// A database error. EngineCode is the engine's own code (SQLite's extended result code, or
// 1 + an SQLSTATE-less PostgreSQL failure), 0 for a message of the program's own; code decides
// by the code, never by the message's words.
class EDatabaseError : public TVeltaException {
public:
    explicit EDatabaseError(QString message, int engineCode = 0)
        : TVeltaException(std::move(message)),
          m_engineCode(engineCode)
    {}
    int EngineCode() const noexcept { return m_engineCode; }

private:
    int m_engineCode;
};
// The database file was written by a newer program (its schema version is above this one's).
class EDatabaseNewer : public EDatabaseError {
    using EDatabaseError::EDatabaseError;
};
// A file (settings, alias registry, database file) could not be read or written.
class EFileError : public TVeltaException {
    using TVeltaException::TVeltaException;
};
// A silent abandon: the general error display shows nothing for it.
class EAbort : public TVeltaException {
public:
    EAbort() : TVeltaException(QStringLiteral("Operation aborted")) {}
};

// The message of any exception as the operator should read it.
QString ExceptionText(const std::exception& e);
