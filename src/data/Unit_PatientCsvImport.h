#pragma once
// A list of patients taken into the register from a CSV file: UTF-8 (a byte-order mark is
// passed over), the first line naming the columns, fields separated by commas or, when the
// header has semicolons and no comma, by semicolons, quoted after RFC 4180. Columns are named
// by the register's column or its Russian caption (see the exchange format page); PrnSurName,
// PrnName, PrnSex and PrnDate are required, the rest optional.
//
// All or nothing: every row passes the same rules as the patient form (TPersonRegister), a
// likely duplicate of a patient already registered or of an earlier row is refused too, and
// when any row is refused nothing is written. Refusals name the file's line and the reason,
// never a patient's value. The file is hostile until read: size, encoding and shape first.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct TCsvRefusal {
    int Line = 0; // 1 is the header
    QString Reason;
};

struct TCsvImportResult {
    int Imported = 0;           // rows written (0 when any was refused)
    QList<TCsvRefusal> Refused; // in line order
    bool Ok() const { return Refused.isEmpty(); }
};

class TPatientCsvImport {
public:
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    static constexpr int kMaxRows = 200000;
    static constexpr int kMaxRefusals = 1000; // more are counted in one last line

    // wstGID, userGID: the row stamp; hspGID: the polyclinic whose area codes are meant.
    // A file that cannot be read at all throws EFileError; rows that break a rule are refused.
    static TCsvImportResult Run(QSqlDatabase& db, const QString& file, int wstGID, int userGID, const QVariant& hspGID);
};
