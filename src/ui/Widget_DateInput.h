#pragma once
// A date picker the operator types into: day, month and year as digits ("dd.MM.yyyy"),
// section after section, with the drop-down calendar kept. The picker moves on by itself
// once a section is complete, so "05032026" is the 5th of March 2026; a dot typed right
// after such a move is the operator's own separator and is passed over, so "05.03.2026"
// and "5.3.2026" give the same date. Entered with Tab or with a click, the day is selected.
// The field is one stop of the tab order: Tab and Shift+Tab leave it from any section (the
// toolkit's picker would walk its sections with them, and a number typed for the next field
// would land in the month).
#include <functional>

class QDateEdit;
class QLabel;

inline constexpr const char* kTypedDateFormat = "dd.MM.yyyy";

void SetTypedDateInput(QDateEdit* edit);

// A new document whose date is no longer today says so plainly: the date turns bold red and
// a note beside it reads «не сегодня». isNew tells whether the document is still unsaved;
// today comes from the program's clock. The note is placed in the picker's layout cell to its
// right; the returned label is owned by the picker's parent. Update runs on every date change
// and can be run again (after a document is loaded).
QLabel* WatchNotToday(QDateEdit* edit, std::function<bool()> isNew);
void UpdateNotToday(QDateEdit* edit);
