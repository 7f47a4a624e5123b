/*
 * Holds the helpers the harnesses share: a Russian default locale set once per process, one
 * process-wide temporary scratch folder, a way to write input bytes to a named file in it, and
 * UTF-8 decoding of the bytes. A failure to create the folder, open the file or write every byte
 * aborts the process.
 */
#include "FuzzSupport.h"
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>

namespace Fuzz {

void Init()
{
    static const bool done = [] {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        return true;
    }();
    (void)done;
}

QString ScratchFolder()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path() + "/";
}

QString WriteScratch(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = ScratchFolder() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // Empty input skips the write, so Truncate leaves an empty file.
    if (size > 0 && f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

QString Text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace Fuzz
