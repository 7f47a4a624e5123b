#pragma once
// Arterial hypertension as the system counts it: a systolic pressure of 140 or more, or a
// diastolic one of 90 or more, or hypotensive drugs taken in the last two weeks. The one
// place of the rule: the questionnaires' automatic diagnosis asks IsHypertensive, the summary
// reports count with HypertensionSql over the sheet's columns.
#include <QString>

namespace THypertension {
constexpr int SystolicFrom = 140;
constexpr int DiastolicFrom = 90;

bool IsHypertensive(int systolic, int diastolic, bool takesDrugs);

// The same rule as an SQL condition over the sheet's columns (PI.ObjCAD, PI.ObjDAD,
// PI.PinPrepAD); TCounterCondition::BothKinds turns it into the card's.
QString SheetCondition();
} // namespace THypertension
