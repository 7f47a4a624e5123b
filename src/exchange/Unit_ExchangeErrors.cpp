#include "exchange/Unit_ExchangeErrors.h"
#include <sqlite3.h>

namespace {
// What SQLite's result codes mean. Extended codes first (their primary code follows).
struct TMeaning {
    int code;
    const char* meaning;
};
const TMeaning kMeanings[] = {
    {SQLITE_CONSTRAINT_UNIQUE, "запись с таким ключом уже есть"},
    {SQLITE_CONSTRAINT_PRIMARYKEY, "запись с таким ключом уже есть"},
    {SQLITE_CONSTRAINT_NOTNULL, "не заполнено обязательное поле"},
    {SQLITE_CONSTRAINT_FOREIGNKEY, "запись ссылается на отсутствующую запись другой таблицы"},
    {SQLITE_CONSTRAINT, "нарушено ограничение целостности данных"},
    {SQLITE_BUSY, "база данных занята другой программой (другим обменом, velta-admin или копированием); "
                  "повторите, когда она закончит работу"},
    {SQLITE_LOCKED, "таблица занята другой операцией с той же базой данных"},
    {SQLITE_IOERR, "ошибка чтения или записи на диске: диск недоступен, повреждён или файл занят"},
    {SQLITE_FULL, "на диске нет свободного места"},
    {SQLITE_READONLY, "нет права записи в файл базы данных или в его папку"},
    {SQLITE_CANTOPEN, "файл базы данных или его папка недоступны"},
    {SQLITE_CORRUPT, "файл базы данных повреждён"},
    {SQLITE_NOTADB, "файл не является базой данных или повреждён"},
    {SQLITE_INTERRUPT, "операция прервана"},
    {SQLITE_ERROR,
     "ошибка в операторе SQL или в схеме базы данных (нет такой таблицы или поля, синтаксическая ошибка)"},
};

// SQLite has one code (SQLITE_ERROR) for every fault of a statement or the schema; only its own
// English text says which. The code has decided that it is the engine's error; the text only
// makes the sentence finer.
struct TStatementFault {
    const char* piece;
    const char* meaning;
};
const TStatementFault kStatementFaults[] = {
    {"no such table", "в базе данных нет такой таблицы"},
    {"no such column", "в таблице нет такого поля"},
    {"syntax error", "синтаксическая ошибка в операторе SQL"},
};

QString Meaning(int engineCode, const QString& engineText)
{
    if (engineCode == SQLITE_ERROR)
        for (const TStatementFault& f : kStatementFaults)
            if (engineText.contains(QLatin1String(f.piece), Qt::CaseInsensitive))
                return QString::fromUtf8(f.meaning);
    for (const TMeaning& m : kMeanings)
        if (m.code == engineCode)
            return QString::fromUtf8(m.meaning);
    for (const TMeaning& m : kMeanings)
        if (m.code == (engineCode & 0xff))
            return QString::fromUtf8(m.meaning);
    return QStringLiteral("ядро базы данных сообщило об ошибке");
}
} // namespace

QString EngineErrorMessage(const QString& what, const QString& where, const QString& engineText, int engineCode)
{
    const QString text = engineText.trimmed();
    const QString head = where.isEmpty() ? what : QString("%1 (%2)").arg(what, where);
    if (engineCode == 0)
        return text.isEmpty() ? head : head + ": " + text;
    return QString("%1: %2. Сообщение ядра базы данных: %3").arg(head, Meaning(engineCode, text), text);
}

ERplException ExchangeError(const QString& what, const QString& where, const std::exception& e)
{
    if (const auto* own = dynamic_cast<const ERplException*>(&e))
        return *own;
    if (dynamic_cast<const AppException*>(&e) || dynamic_cast<const EAbort*>(&e))
        return ERplException(ExceptionText(e));
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    // A failure that is neither the engine's nor the program's own (out of memory, say) is
    // told as what it is, after what failed and where.
    return ERplException(EngineErrorMessage(what, where, ExceptionText(e), db ? db->EngineCode() : 0));
}
