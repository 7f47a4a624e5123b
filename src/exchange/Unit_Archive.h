#pragma once
// The archiver of the exchange: ZIP archives written and read in process with libzip.
// An archive larger than one volume is a byte split of the one ZIP stream: the first volume
// under the archive's own name (X.w2s), the next ones X.w2s.002, X.w2s.003, ... The archive
// comment is the ZIP file's global comment in UTF-8. Results are exit codes: 0 is success.
#include <QString>
#include <QStringList>

class TArchiver {
public:
    static constexpr qint64 VolumeSize = 1400000;
    // What an archive read from outside may hold, checked before anything is extracted: the
    // entries, their size unpacked together, and how strongly an entry larger than 1 MB may be
    // packed (unpacked / packed). An export of 200,000 rows holds about 20 entries, 60 MB
    // unpacked, packed 4 to 10 times.
    static constexpr qint64 MaxEntries = 1000;
    static constexpr qint64 MaxUnpackedBytes = qint64(4) << 30;
    static constexpr qint64 MaxRatio = 200;
    static constexpr qint64 RatioFloorBytes = qint64(1) << 20;
    enum Code { Ok = 0, Failed = 1 };

    // Entries deflated, or stored as they are (files that are compressed already).
    enum Compression { Deflate, Store };

    // Puts every plain file of folder into the archive name in folder's parent, without
    // paths, attaches the comment and removes the archived files.
    static int Archive(const QString& folder, const QString& comment, const QString& name,
                       Compression compression = Deflate);
    // The first line of the archive's comment; empty when there is none or the archive
    // cannot be read.
    static QString ReadArchiveComment(const QString& archive);
    // The whole comment, every line (a sealed export carries its seal marker on the second).
    static QString ReadWholeComment(const QString& archive);
    // Extracts every entry into folder, overwriting. Nothing is written when an entry's path
    // is absolute or leads out of folder, when the archive cannot be read, or when it holds more
    // than the bounds above allow; an entry that gives more bytes than it declared fails.
    static int ExtractArchive(const QString& folder, const QString& archive);
    // The entry names of an archive; false when it cannot be read (a damaged ZIP, a volume
    // missing).
    static bool EntryNames(const QString& archive, QStringList& names);

    // The volumes of an archive in order (the archive itself first); only those that exist.
    static QStringList Volumes(const QString& archive);
    // The name of volume n (1 = the archive itself).
    static QString VolumeName(const QString& archive, int n);
    // An entry name that stays inside the target folder: relative, no "..", no drive.
    static bool SafeEntryName(const QString& name);
};
