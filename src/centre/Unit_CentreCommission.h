#pragma once
// Commissioning a workstation: it is registered at the centre (CentreWorkstation, and its
// row and operators in the region's books), and the two files of its first start are written:
// the SQL script (polyclinic, brigade, workstation, operators, counters) and the archive of
// the region's reference books.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TPgConnection;

struct TCommissionOperator {
    QString Name, Password;
    int Level = 0; // 1: administrator
};

struct TCommissionRequest {
    int WstGID = 0;
    int HspGID = 0;
    int BrgGID = 0; // 0: none
    QString Name;
    QList<TCommissionOperator> Operators; // the administrator first
    QByteArray CentreKey;                 // the centre's public key for sealed exports; empty: none
};

struct TCommissionResult {
    QString ScriptFile, ArchiveFile;
};

class TCentreCommission {
public:
    // "NAME:PASSWORD[:LEVEL]"; AppException when it is not.
    static TCommissionOperator ParseOperator(const QString& text, int defaultLevel);
    // Registers the workstation and writes the two files into folder. Refuses (AppException)
    // a workstation number already commissioned, a polyclinic or brigade the region's books
    // lack, and texts the script format cannot carry.
    static TCommissionResult Commission(TPgConnection& db, const TCommissionRequest& request, const QString& folder,
                                        const QDateTime& now);
};
