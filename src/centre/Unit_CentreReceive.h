#pragma once
// Receiving a workstation's export (.w2s) into the regional database. One archive is one
// transaction. Rows are keyed by the workstation (RgnWst, the WstGID of the archive's service
// information) and their workstation-local key; a row replaces the centre's only when its
// LastUpdate is later, so an older archive never undoes a newer one. A document received
// replaces its diagnosis rows; a deleted document is removed with its sheet or card and
// diagnoses and never comes back. The same archive (by content) is taken only once.
#include "exchange/Unit_Seal.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TPgConnection;

struct TReceiveResult {
    bool AlreadyReceived = false;
    int WstGID = 0;
    QDateTime PeriodStart, PeriodEnd;
    QDateTime ReceivedAt;                     // of the earlier receipt when AlreadyReceived
    QList<std::pair<QString, int>> RowCounts; // rows per table file of the archive
    bool Sealed = false;                      // the archive was sealed for the centre
    QString Format;                           // the archive's exchange format ("1.0" before it was versioned)
    // What the centre passed over or filled in: columns it does not know, columns the archive
    // lacks (one line per table).
    QStringList Notes;
};

class TCentreReceiver {
public:
    explicit TCentreReceiver(TPgConnection& db) : m_db(db) {}

    // The centre's key pair, which opens sealed archives; without it a sealed archive is
    // refused. The key is the caller's (a file named on the command line), never stored.
    void SetKeys(const TSealKeyPair& keys) { m_keys = keys; }
    // Refuse archives that are not sealed.
    void SetRequireSealed(bool require) { m_requireSealed = require; }

    // Takes one archive in (its further volumes beside it). A file that is not a VELTA export
    // raises ERplException naming the file and the reason, and changes nothing.
    TReceiveResult Receive(const QString& file, const QDateTime& now);

    // The period of an export's archive comment: WstGID_start_end_...; false when the
    // comment is not a workstation export's.
    static bool ParseExportComment(const QString& comment, int& wstGID, QDateTime& start, QDateTime& end);

private:
    TPgConnection& m_db;
    TSealKeyPair m_keys;
    bool m_requireSealed = false;
};
