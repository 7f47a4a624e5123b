// The service information of an exchange file (archive comment, script line, file name).
#include "FuzzSupport.h"
#include "exchange/RplThreads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString text = Fuzz::Text(data, size);
    TServiceInfo info;
    if (ParseServiceInfo(text, info) && (info.WstGID < 0 || !info.Stamp.isValid()))
        __builtin_trap();
    const QString safe = SafeFileName(text);
    if (safe.contains('/') || safe.contains(':') || safe.contains('\\') || safe.contains('"'))
        __builtin_trap();
    return 0;
}
