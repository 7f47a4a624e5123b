#pragma once
// The database engine speaks English ("database is locked", "disk I/O error Unable to commit
// transaction"). Before such a text reaches the exchange log or the operator it gets a Russian
// sentence, chosen by the engine's error code, that says what failed and in which file or
// folder, with the engine's own text after it for the administrator. The program's own
// messages pass unchanged.
#include "base/Unit_Exceptions.h"
#include <QString>
#include <exception>
#include <utility>

// "<what> (<where>): <what the engine's code means>. Сообщение ядра базы данных: <text>" for an
// engine's error (engineCode: SQLite's result code, extended or primary); for the program's
// own message (engineCode 0) "<what> (<where>): <text>".
QString EngineErrorMessage(const QString& what, const QString& where, const QString& engineText, int engineCode);

// The error e, raised while doing what on where, as the exchange reports it: the program's own
// exchange and input errors (ERplException, AppException, EAbort) unchanged, anything else
// through EngineErrorMessage.
ERplException ExchangeError(const QString& what, const QString& where, const std::exception& e);

// Runs f; an error it raises leaves as ExchangeError(what, where, error).
template <class F> decltype(auto) WithExchangeErrors(const QString& what, const QString& where, F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const ERplException&) {
        throw;
    } catch (const AppException&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw ExchangeError(what, where, e);
    }
}
