#pragma once
// The polyclinics an operator can log in for: the Hospital table of the workstation
// database, in table order (by HspGID).
#include <QList>
#include <QString>

struct THospitalItem {
    int HspGID = 0;
    QString MU;
};

// Throws EDatabaseError.
QList<THospitalItem> ReadHospitalList(const QString& databaseFile);
