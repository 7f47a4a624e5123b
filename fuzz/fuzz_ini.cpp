// The settings file: any bytes as the INI file, every section and key read in every type.
#include "FuzzSupport.h"
#include "base/Unit_IniFile.h"
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Init();
    const QString path = Fuzz::WriteScratch(data, size, "velta.ini");
    try {
        const TIniFile ini(path);
        for (const QString& section : ini.ReadSections())
            for (const QString& key : ini.ReadSection(section)) {
                ini.ReadString(section, key, QString());
                ini.ReadInteger(section, key, 0);
                ini.ReadBool(section, key, false);
                ini.ReadDateTime(section, key, QDateTime());
                if (!ini.ValueExists(section, key))
                    __builtin_trap();
            }
    } catch (const std::exception&) {
    }
    return 0;
}
