// The number input of the document windows: a value is returned only for text that is a
// number, which never holds a control character.
#include "FuzzSupport.h"
#include "base/Unit_AIS_VELTA_UTILS.h"
#include "base/Unit_Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString text = Fuzz::Text(data, size);
    bool control = false;
    for (const QChar c : text)
        control = control || c.category() == QChar::Other_Control;
    bool accepted = true;
    try {
        GetIntValue(text);
    } catch (const AppException&) {
        accepted = false;
    }
    if (accepted && control)
        __builtin_trap();
    accepted = true;
    try {
        const double v = GetFloatValue(text);
        if (v != v)
            __builtin_trap(); // NaN would pass every range check
    } catch (const AppException&) {
        accepted = false;
    }
    if (accepted && control)
        __builtin_trap();
    return 0;
}
