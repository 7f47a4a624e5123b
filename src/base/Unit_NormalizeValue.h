#pragma once
// How the register stores a typed or imported text: upper case, no blanks around it.
#include <QVariant>

// Null stays null; anything else: its text in upper case (Cyrillic too), stripped of
// leading and trailing blanks and control characters.
QVariant NormalizeValue(const QVariant& value);
// The text without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text);
