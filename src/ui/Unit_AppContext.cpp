/*
 * Holds the installed settings object; this unit never deletes it.
 */
#include "ui/Unit_AppContext.h"

namespace {
TAppInfo* g_appInfo = nullptr;
}

TAppInfo* AppInfo()
{
    return g_appInfo;
}
void SetAppInfo(TAppInfo* info)
{
    g_appInfo = info;
}
