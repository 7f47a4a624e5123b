/*
 * Rewrites outside text for a terminal or log: each control character except line break and tab
 * becomes a backslash-x escape of two hex digits.
 */
#include "base/Unit_TerminalText.h"

QString TerminalText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool control = (u < 0x20 && u != '\n' && u != '\t') || u == 0x7f || (u >= 0x80 && u < 0xa0);
        if (control)
            shown += QString("\\x%1").arg(u, 2, 16, QChar('0'));
        else
            shown += c;
    }
    return shown;
}
