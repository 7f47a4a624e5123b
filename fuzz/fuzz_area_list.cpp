// The therapeutic area list of the report wizard: parsed, expanded and turned into the
// report condition.
#include "FuzzSupport.h"
#include "base/Unit_Exceptions.h"
#include "reports/Unit_ReportBase.h"
#include "reports/Unit_ReportSqliteDb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString text = Fuzz::Text(data, size);
    try {
        const TAreaList list(text);
        if (list.Items().size() > TAreaList::MaxCodes + list.Words().size())
            __builtin_trap();
        list.Condition("ra.areacode", TReportSqliteDb(QSqlDatabase()));
        BuildAreaClause(text);
    } catch (const AppException&) {
    }
    return 0;
}
