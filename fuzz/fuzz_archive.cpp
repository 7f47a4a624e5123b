// The server archive: any bytes as a .s2w file, its comment read and its entries extracted.
#include "FuzzSupport.h"
#include "exchange/Unit_Archive.h"
#include <QDir>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString path = Fuzz::WriteScratch(data, size, "server.s2w");
    const QString out = Fuzz::ScratchFolder() + "extracted";
    try {
        TArchiver::ReadArchiveComment(path);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        TArchiver::ExtractArchive(out, path);
    } catch (const std::exception&) {
    }
    // Nothing may land outside the target folder.
    for (const QString& name : QDir(Fuzz::ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != "server.s2w" && name != "extracted")
            __builtin_trap();
    QDir(out).removeRecursively();
    return 0;
}
