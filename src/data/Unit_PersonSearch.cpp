/*
 * Turns the search field's text into a TPersonSearch: each blank-separated token is tried as a
 * full date, a date still being typed, a digit run, and otherwise a name word. Name words fill
 * surname, name and patronymic by position; a later date or number replaces an earlier one.
 */
#include "data/Unit_PersonSearch.h"
#include "data/Unit_Database.h"
#include <QRegularExpression>
#include <QStringList>

namespace {
QDate DateOf(const QRegularExpressionMatch& m, const QDate& today)
{
    int year = m.captured(3).toInt();
    // A two-digit year goes into this century unless that passes today's year: in 2024, 45 gives
    // 1945 and 24 gives 2024.
    if (m.captured(3).size() == 2) // 45 -> 1945 when 2045 is still to come
        year += (2000 + year > today.year()) ? 1900 : 2000;
    else if (m.captured(3).size() != 4)
        return QDate();
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}
} // namespace

TPersonSearch ParsePersonSearch(const QString& text, const QDate& today)
{
    static const QRegularExpression fullDate(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})$"));
    static const QRegularExpression partDate(QStringLiteral("^\\d{1,2}[./-](\\d{0,2}([./-]\\d{0,3})?)?$"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    TPersonSearch s;
    int word = 0;
    QStringList tokens = text.simplified().split(u' ', Qt::SkipEmptyParts);
    for (QString& token : tokens) {
        if (const auto m = fullDate.match(token); m.hasMatch()) {
            s.Birthday = DateOf(m, today);
            s.Impossible = s.Impossible || !s.Birthday.isValid(); // 31.02.1960 is nobody's
            continue;
        }
        if (partDate.match(token).hasMatch()) {
            s.Incomplete = true;
            continue;
        }
        // The last token is found by address, so an equal earlier token is not taken for it; a
        // short digit run anywhere else becomes the number.
        if (digits.match(token).hasMatch()) {
            // One or two digits at the end may be the day of a date being typed.
            if (token.size() <= 2 && &token == &std::as_const(tokens).last())
                s.Incomplete = true;
            else
                s.Number = token;
            continue;
        }
        // An initial typed as "А." searches as "А"; "*" or "-" leaves its position empty but still
        // moves on to the next one.
        while (token.endsWith(u'.'))
            token.chop(1);
        const QString prefix =
            token == QLatin1String("*") || token == QLatin1String("-") ? QString() : TDatabase::Fold(token);
        if (word == 0)
            s.SurName = prefix;
        else if (word == 1)
            s.Name = prefix;
        else if (word == 2)
            s.SecName = prefix;
        ++word;
    }
    return s;
}
