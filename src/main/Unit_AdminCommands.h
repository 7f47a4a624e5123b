#pragma once
// velta-admin's commands: the one table its --help, its parser and its handlers come from.
#include "base/Unit_CommandTable.h"

TCommandTable AdminCommandTable();
