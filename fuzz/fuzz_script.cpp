// The SQL script reader: the file's text (UTF-8 or Windows-1251) cut into statements.
#include "FuzzSupport.h"
#include "exchange/RplImport.h"
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    try {
        const QString text = ReadScriptText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        const QStringList statements = SplitScript(QString(text).replace("\r\n", "\n").replace('\r', '\n').split('\n'));
        for (const QString& s : statements)
            if (s.isEmpty())
                __builtin_trap(); // statements without lines are dropped
    } catch (const std::exception&) {
    }
    return 0;
}
