#pragma once
// Patients registered and edited by hand, without the polyclinic's dBase registry: the rules of
// one register row (what is required, how names are written, which address it points at), the
// likely duplicates shown before a save, and the save itself (Person, its own Address and, when
// the street is not in the book yet, a new Street of the city) in one transaction with one row
// stamp. Rows written here are stamped like every other, so the next export carries them.
//
// The caller gives the connection, the login context (workstation and operator of the stamp)
// and reads the clock through TClock; nothing here shows a window.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct TPersonInput {
    QString SurName, Name, SecName, MdnName; // upper-cased when checked
    QVariant Sex;                            // 1 male, 0 female
    QDate Birthday;
    QVariant CityLID;  // from the city book; null: no address
    QVariant StrLID;   // from the street book of that city
    QString NewStreet; // when StrLID is null: a street made in the city
    QString House, Flat, Phone;
    QVariant AreaLID;    // RegistrationArea; may be null
    QVariant PosLID;     // Post (occupation); may be null
    QString Paspor, Kod; // registry numbers; optional
};

// One refusal: the field it is about (the input's member name, "SurName", "Birthday", ...)
// and the operator's text.
struct TPersonProblem {
    QString Field;
    QString Text;
};

// One entry of a reference book as a list offers it.
struct TBookItem {
    QVariant Id;
    QString Name;
};

struct TPersonMatch {
    int PrnLID = 0;
    QString SurName, Name, SecName;
    QDate Birthday;
    QString Address; // "ГОРОД, УЛИЦА, дом, кв." as far as known
};

class TPersonRegister {
public:
    // wstGID, userGID: the row stamp's workstation and operator.
    TPersonRegister(QSqlDatabase db, int wstGID, int userGID);

    // Blanks trimmed and inner runs made one, names and address words upper-cased.
    static TPersonInput Normalized(const TPersonInput& input);
    // Every rule the row breaks, in the order of the form (empty: it may be saved).
    // exceptPrnLID: the patient being edited, whose own registry numbers are no conflict.
    QList<TPersonProblem> Check(const TPersonInput& input, int exceptPrnLID = 0);
    // Patients with the same surname, name and birth date (letter case ignored).
    QList<TPersonMatch> LikelyDuplicates(const TPersonInput& input, int exceptPrnLID = 0);

    // Normalises, checks (a broken rule throws AppException with its text) and writes;
    // returns the new patient's PrnLID. Inside a caller's open transaction it writes in it.
    int Insert(const TPersonInput& input);
    void Update(int prnLID, const TPersonInput& input);
    // The stored row as the form edits it; throws EDatabaseError when there is none.
    TPersonInput Load(int prnLID);

    // The street of the city named so (letter case ignored), or null.
    QVariant FindStreet(const QVariant& cityLID, const QString& name);

    // The books the form offers, in name order. Areas: those of the polyclinic (all when
    // hspGID is null).
    QList<TBookItem> Cities();
    QList<TBookItem> Streets(const QVariant& cityLID);
    QList<TBookItem> Areas(const QVariant& hspGID);
    QList<TBookItem> Posts();

    static constexpr int kNameWidth = 15; // Person's name columns
    // "ГОРОД, УЛИЦА, д. 12, кв. 5", the parts that are known.
    static QString AddressText(const QString& city, const QString& street, const QString& house, const QString& flat);

private:
    QList<TBookItem> Book(const QString& sql, const QVariant& bound = QVariant());
    QVariant StreetFor(const TPersonInput& input);
    void WriteAddress(const QVariant& adrLID, const TPersonInput& input, bool insert);
    void WritePerson(int prnLID, const QVariant& adrLID, const TPersonInput& input, bool insert);
    void Stamp(class QSqlQuery& q, bool created);

    QSqlDatabase m_db;
    int m_wstGID, m_userGID;
};
