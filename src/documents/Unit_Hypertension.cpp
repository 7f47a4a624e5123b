/*
 * Applies the shared thresholds both in C++ and as SQL text, so both forms count the same
 * patients.
 */
#include "documents/Unit_Hypertension.h"

namespace THypertension {

bool IsHypertensive(int systolic, int diastolic, bool takesDrugs)
{
    return systolic >= SystolicFrom || diastolic >= DiastolicFrom || takesDrugs;
}

QString SheetCondition()
{
    return QString("PI.ObjCAD >= %1 or PI.ObjDAD >= %2 or PI.PinPrepAD=1").arg(SystolicFrom).arg(DiastolicFrom);
}

} // namespace THypertension
