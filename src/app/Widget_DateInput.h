#pragma once
// A date picker the operator types into: day, month and year as digits ("dd.MM.yyyy"),
// section after section, with the drop-down calendar kept. The picker moves on by itself
// once a section is complete, so "05032026" is the 5th of March 2026; a dot typed right
// after such a move is the operator's own separator and is passed over, so "05.03.2026"
// and "5.3.2026" give the same date. Entered with Tab or with a click, the day is selected.
class QDateEdit;

inline constexpr const char* kTypedDateFormat = "dd.MM.yyyy";

void SetTypedDateInput(QDateEdit* edit);
