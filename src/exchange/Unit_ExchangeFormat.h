#pragma once
// The version of the exchange format. Every archive a workstation or the centre writes holds
// an entry format.txt with one line "VELTA-EXCHANGE <major>.<minor>"; an archive without it is
// of format 1.0 (before the format was versioned). A reader takes any archive of its own major
// version or lower; an archive of a higher major version is refused with nothing changed. A
// minor version adds only what older readers of the same major version may pass over (a
// column they do not know, an entry they do not read).
//
// 2.0: the entry itself; table files may hold columns the reader does not know (ignored and
// named) and may lack columns that are no key (stored empty).
#include <QString>

namespace TExchangeFormat {
inline constexpr int kMajor = 2;
inline constexpr int kMinor = 0;
inline constexpr const char* kEntry = "format.txt";

struct TVersion {
    int Major = 1;
    int Minor = 0;
    QString Text() const { return QString("%1.%2").arg(Major).arg(Minor); }
};

// "VELTA-EXCHANGE 2.0"
QString Line();
// Writes the entry into a folder about to be archived; EFileError when it cannot.
void Write(const QString& folder);
// The version of an extracted archive's folder: 1.0 without the entry; ERplException for an
// entry that is not the format's line.
TVersion Read(const QString& folder);
// ERplException (the message names both versions) unless this program reads the folder's.
TVersion RequireReadable(const QString& folder);
} // namespace TExchangeFormat
