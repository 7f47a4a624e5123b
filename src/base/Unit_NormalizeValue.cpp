#include "base/Unit_NormalizeValue.h"

QVariant NormalizeValue(const QVariant& value)
{
    if (value.isNull())
        return value;
    // Trimmed before upper-casing (the same result, as no letter becomes a blank): text that is
    // already upper case and trimmed, as most of a registry is, is then never copied.
    return QVariant(TrimBlanksAndControls(value.toString()).toUpper());
}

QString TrimBlanksAndControls(const QString& s)
{
    const auto blankOrControl = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype b = 0, e = s.size();
    while (b < e && blankOrControl(s[b]))
        ++b;
    while (e > b && blankOrControl(s[e - 1]))
        --e;
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}
