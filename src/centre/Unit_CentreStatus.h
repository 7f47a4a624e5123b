#pragma once
// What the centre knows of each workstation: its name and polyclinic, the last export
// received (its period, when, rows) and the gaps between the periods received.
#include <QDateTime>
#include <QList>
#include <QString>

class TPgConnection;

struct TWorkstationStatus {
    int WstGID = 0;
    QString Name, Hospital;
    bool Commissioned = false;
    int Archives = 0;
    QDateTime LastStart, LastEnd, LastReceived;
    QString LastRows; // "Person 3, Document 5, ..."
    bool LastSealed = false;
    int Unsealed = 0;                            // archives received that were not sealed for the centre
    QList<std::pair<QDateTime, QDateTime>> Gaps; // periods no archive covers
};

class TCentreStatus {
public:
    static QList<TWorkstationStatus> Read(TPgConnection& db);
    static QString Text(const QList<TWorkstationStatus>& list);
    // A moment of an export's period as the centre prints it. A workstation's first export
    // starts at the zero moment (rows never exported before): "начала учёта", not 30.12.1899.
    static QString ShownMoment(const QDateTime& m);
};
