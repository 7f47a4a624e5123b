// The alias registry: any bytes as aliases.ini, the workstation's two aliases looked up.
#include "FuzzSupport.h"
#include "base/Unit_AliasRegistry.h"
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString path = Fuzz::WriteScratch(data, size, "aliases.ini");
    // Any std::exception from reading or looking up is swallowed, since refusing input that way is
    // allowed. Only crashes count.
    try {
        const TAliasRegistry aliases(path);
        // The third name is the first one in lower case, so every lookup also runs with a name
        // that differs only in case.
        for (const char* name : {"AIS_VELTA_MAIN", "AIS_VELTA_POLY", "ais_velta_main"}) {
            QStringList params;
            aliases.IsAlias(QString::fromLatin1(name));
            aliases.GetAliasParams(QString::fromLatin1(name), params);
            aliases.AliasPath(QString::fromLatin1(name));
        }
    } catch (const std::exception&) {
    }
    return 0;
}
