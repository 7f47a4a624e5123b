#pragma once
// What the patient search field understands. Words are the beginnings of the surname, the
// name and the patronymic, in this order ("ПЕТРОВА А И" finds by initials; "*" stands for any
// surname or name: "* АННА ИВАНОВНА"); a date (д.м.гггг, also with "/" or "-", a two-digit
// year counts back from today) is the birth date; a number of three or more digits only is a
// registry number (paspor or kod); one or two digits at the end are a date's day still typed. The parts combine: "ПЕТРОВА 01.05.1960".
#include <QDate>
#include <QString>

struct TPersonSearch {
    QString SurName, Name, SecName; // prefixes, upper-cased; empty: any
    QDate Birthday;                 // invalid: any
    QString Number;                 // exact registry number; empty: any
    bool Incomplete = false;        // a date still being typed: nothing to look for yet
    bool Impossible = false;        // a date no calendar has: nobody is found
    bool Empty() const
    {
        return SurName.isEmpty() && Name.isEmpty() && SecName.isEmpty() && !Birthday.isValid() && Number.isEmpty();
    }
    // Only a surname prefix: the search of old, which beeps when it finds nothing.
    bool SurnameOnly() const
    {
        return !Impossible && !Incomplete && !SurName.isEmpty() && Name.isEmpty() && SecName.isEmpty()
               && !Birthday.isValid() && Number.isEmpty();
    }
};

// today: the clock's date, for two-digit years.
TPersonSearch ParsePersonSearch(const QString& text, const QDate& today);
