#include "exchange/Unit_ExchangeErrors.h"

namespace {
// What SQLite's own texts mean, by a piece of the text (letter case ignored).
struct TMeaning {
    const char* piece;
    const char* meaning;
};
const TMeaning kMeanings[] = {
    {"database is locked", "база данных занята другой программой (другим обменом, velta-admin или копированием); "
                           "повторите, когда она закончит работу"},
    {"database table is locked", "таблица занята другой операцией с той же базой данных"},
    {"disk I/O error", "ошибка чтения или записи на диске: диск недоступен, повреждён или файл занят"},
    {"database or disk is full", "на диске нет свободного места"},
    {"readonly database", "нет права записи в файл базы данных или в его папку"},
    {"unable to open database", "файл базы данных или его папка недоступны"},
    {"database disk image is malformed", "файл базы данных повреждён"},
    {"file is not a database", "файл не является базой данных или повреждён"},
    {"no such table", "в базе данных нет такой таблицы"},
    {"no such column", "в таблице нет такого поля"},
    {"syntax error", "синтаксическая ошибка в операторе SQL"},
    {"UNIQUE constraint failed", "запись с таким ключом уже есть"},
    {"NOT NULL constraint failed", "не заполнено обязательное поле"},
    {"FOREIGN KEY constraint failed", "запись ссылается на отсутствующую запись другой таблицы"},
    {"constraint failed", "нарушено ограничение целостности данных"},
    {"interrupted", "операция прервана"},
};

QString Meaning(const QString& engineText)
{
    for (const TMeaning& m : kMeanings)
        if (engineText.contains(QLatin1String(m.piece), Qt::CaseInsensitive))
            return QString::fromUtf8(m.meaning);
    return QStringLiteral("ядро базы данных сообщило об ошибке");
}
} // namespace

bool IsEngineText(const QString& text)
{
    // A statement's own words may follow in any script ("near \"ФАМ\": syntax error"), so the
    // first letter decides.
    for (const QChar c : text)
        if (c.isLetter())
            return c.script() != QChar::Script_Cyrillic;
    return false;
}

QString EngineErrorMessage(const QString& what, const QString& where, const QString& engineText)
{
    const QString text = engineText.trimmed();
    const QString head = where.isEmpty() ? what : QString("%1 (%2)").arg(what, where);
    if (!IsEngineText(text))
        return text.isEmpty() ? head : head + ": " + text;
    return QString("%1: %2. Сообщение ядра базы данных: %3").arg(head, Meaning(text), text);
}

ERplException ExchangeError(const QString& what, const QString& where, const std::exception& e)
{
    if (const auto* own = dynamic_cast<const ERplException*>(&e))
        return *own;
    if (dynamic_cast<const AppException*>(&e) || dynamic_cast<const EAbort*>(&e))
        return ERplException(ExceptionText(e));
    return ERplException(EngineErrorMessage(what, where, ExceptionText(e)));
}
