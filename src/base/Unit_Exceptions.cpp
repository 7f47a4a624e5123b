#include "base/Unit_Exceptions.h"

// Own exceptions give Message(); any other, what() decoded as UTF-8.
QString ExceptionText(const std::exception& e)
{
    if (auto v = dynamic_cast<const TVeltaException*>(&e))
        return v->Message();
    return QString::fromUtf8(e.what());
}
