/*
 * Turns a card's measurements into diagnosis codes, each function returning a code string, or an
 * empty one when its rule does not apply.
 */
#include "documents/Unit_AutoDiagnosisRules.h"
#include "documents/Unit_Hypertension.h"
#include "base/Unit_Clock.h"
#include <cstdlib>

QString WeightCode(double indexKetle)
{
    // The branches are checked from the top down. An index of 24.2 falls through all of them and
    // gives no code, as does 0.
    if (indexKetle >= 29)
        return QStringLiteral("1");
    if (indexKetle >= 25)
        return QStringLiteral("2");
    if (indexKetle > 0 && indexKetle < 20)
        return QStringLiteral("3");
    return QString();
}

QString WaistCode(double waist, double hips, const QDate& birthDate)
{
    // An unknown birth date gives no age: neither band may be guessed for it.
    if (waist <= 0 || hips <= 0 || !birthDate.isValid())
        return QString();
    // The age counts calendar years only.
    const int age = std::abs(TClock::Today().year() - birthDate.year());
    const double ratio = waist / hips;
    // At age 45, a waist of 92 cm over hips of 100 cm gives a ratio of 0.92, which yields the
    // code. At age 30 it would need a waist over 100 or a ratio over 1.
    const bool young = age < 40 && (waist > 100 || ratio > 1.0);
    const bool older = age > 40 && (waist > 90 || ratio > 0.9);
    return young || older ? QStringLiteral("4") : QString();
}

QString PressureCode(int systolic, int diastolic, bool takesMedicines)
{
    if (THypertension::IsHypertensive(systolic, diastolic, takesMedicines))
        return QStringLiteral("9");
    if (systolic > 130 && systolic < 140 && diastolic > 83 && diastolic < 90)
        return QStringLiteral("10");
    return QString();
}
