// The registry's dBase reader: any bytes as PASPOR.DBF, every value of every row read.
#include "FuzzSupport.h"
#include "exchange/Unit_RegistryTables.h"
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString path = Fuzz::WriteScratch(data, size, "PASPOR.DBF");
    try {
        TDbfTable t;
        t.Load(path, "PASPOR.DBF");
        for (int f = 0; f < t.FieldCount(); ++f)
            t.FieldIndex(t.FieldName(f));
        for (int r = 0; r < t.RowCount(); ++r)
            for (int f = 0; f < t.FieldCount(); ++f) {
                t.Value(r, f);
                t.Text(r, f);
            }
    } catch (const std::exception&) {
    }
    return 0;
}
