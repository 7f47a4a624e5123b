#pragma once
// Text from outside (a file's name, a column of a received table file, an engine's message
// about them) as a terminal or a log may show it: control characters other than the line
// break and the tab are written as \xNN, so that a hostile name cannot move the cursor,
// recolour or rewrite what an administrator reads.
#include <QString>

QString TerminalText(const QString& text);
