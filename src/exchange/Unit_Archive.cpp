/*
 * Writes an archive as one ZIP file, named with a ".part" suffix beside the target, using libzip,
 * then splits it byte for byte into volumes of VolumeSize. Reading joins every volume into one
 * in-memory buffer and opens it through a libzip buffer source, so each reader holds the whole
 * archive in memory. Extraction checks every entry's name and sizes before writing anything, and
 * writes each entry through QSaveFile. Errors are returned as Failed, false or an empty string,
 * never thrown.
 */
#include "exchange/Unit_Archive.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString WithoutTrailingSlash(QString folder)
{
    // Strips every trailing slash but leaves a lone "/": "a/b//" becomes "a/b".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

struct TZipCloser {
    // Closes without writing anything. The archives held this way are only read, and closing also
    // releases the buffer source.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

// The whole ZIP stream of an archive, its volumes joined; empty when the first is missing.
QByteArray ReadJoined(const QString& archive, bool& ok)
{
    // A volume that cannot be opened gives an empty result with ok false. Volumes stops at the
    // first missing number, so any volume after a gap is never read.
    ok = false;
    QByteArray data;
    const QStringList volumes = TArchiver::Volumes(archive);
    if (volumes.isEmpty())
        return data;
    for (const QString& v : volumes) {
        QFile f(v);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        data += f.readAll();
    }
    ok = true;
    return data;
}

// Opens the joined archive read-only from memory; null when it is not a readable ZIP.
TZipPtr OpenJoined(const QByteArray& data)
{
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 means libzip neither copies nor frees data, so the QByteArray must stay alive
    // as long as the zip_t opened on it; each caller keeps both in the same scope.
    zip_source_t* src = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        return nullptr;
    }
    // On failure the source was not taken over, so it is freed here.
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(src);
        return nullptr;
    }
    return TZipPtr(z);
}

bool WriteVolumes(const QString& whole, const QString& archive)
{
    QFile in(whole);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Volumes of an earlier archive of the same name would be joined to this one.
    for (int n = 2; QFileInfo::exists(TArchiver::VolumeName(archive, n)); ++n)
        QFile::remove(TArchiver::VolumeName(archive, n));
    int n = 1;
    // do-while so that even an empty ZIP writes volume 1. Example: 3,000,000 bytes give 1,400,000
    // in X, 1,400,000 in X.002 and 200,000 in X.003, while exactly 2,800,000 bytes give two
    // volumes.
    do {
        const QByteArray chunk = in.read(TArchiver::VolumeSize);
        QSaveFile out(TArchiver::VolumeName(archive, n));
        if (!out.open(QIODevice::WriteOnly) || out.write(chunk) != chunk.size() || !out.commit())
            return false;
        ++n;
    } while (!in.atEnd());
    return true;
}

} // namespace

QString TArchiver::VolumeName(const QString& archive, int n)
{
    // Pads to three digits, so 2 becomes X.002; 1000 gives X.1000.
    return n <= 1 ? archive : archive + QString(".%1").arg(n, 3, 10, QChar('0'));
}

QStringList TArchiver::Volumes(const QString& archive)
{
    QStringList list;
    // Counts up from 1 and stops at the first volume file that does not exist.
    for (int n = 1; QFileInfo(VolumeName(archive, n)).isFile(); ++n)
        list << VolumeName(archive, n);
    return list;
}

bool TArchiver::SafeEntryName(const QString& name)
{
    // Rejects empty names, absolute paths with either separator, and anything containing a colon.
    // It also rejects any ".." segment after backslashes are turned into slashes, so "a\..\b" is
    // refused, while "..a" passes.
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || name.contains(':'))
        return false;
    for (const QString& part : QString(name).replace('\\', '/').split('/'))
        if (part == "..")
            return false;
    return true;
}

int TArchiver::Archive(const QString& folderArg, const QString& comment, const QString& name, Compression compression)
{
    const QString folder = WithoutTrailingSlash(folderArg);
    // The archive goes into the folder's parent, so it is never among the files being archived.
    const QString archive = folder + "/../" + name;
    const QString whole = archive + ".part";
    // Removes a stale ".part" file first, because ZIP_TRUNCATE only applies once libzip writes.
    QFile::remove(whole);
    // Only plain files, sorted by name; subfolders and their contents are not archived.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);

    int errorCode = 0;
    zip_t* z = zip_open(QFile::encodeName(whole).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!z)
        return Failed;
    bool ok = true;
    for (const QFileInfo& fi : files) {
        // zip_source_file reads the file only when zip_close runs, which is why the source files
        // are deleted only after the volumes are written.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(fi.absoluteFilePath()).constData(), 0, -1);
        const QByteArray entry = fi.fileName().toUtf8();
        zip_int64_t index = src ? zip_file_add(z, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
            break;
        }
        // The table files are large and repetitive; the fastest deflate level keeps most of
        // the gain at a fraction of the time.
        if (compression == Deflate)
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        else
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    const QByteArray c = comment.toUtf8();
    // The comment is capped at 65535 bytes, the largest a ZIP comment field holds.
    if (ok && zip_set_archive_comment(z, c.constData(), zip_uint16_t(qMin<qsizetype>(c.size(), 65535))) < 0)
        ok = false;
    if (!ok) {
        zip_discard(z);
        QFile::remove(whole);
        return Failed;
    }
    // If zip_close fails, the handle is still open and has to be discarded.
    if (zip_close(z) < 0) {
        zip_discard(z);
        QFile::remove(whole);
        return Failed;
    }
    ok = WriteVolumes(whole, archive);
    // The ".part" file is removed on both outcomes. On failure, every volume of this name found on
    // disk is removed.
    QFile::remove(whole);
    if (!ok) {
        for (const QString& v : Volumes(archive))
            QFile::remove(v);
        return Failed;
    }
    // Source files are removed only after success, so a failed archive leaves the folder as it
    // was.
    for (const QFileInfo& fi : files)
        QFile::remove(fi.absoluteFilePath());
    return Ok;
}

QString TArchiver::ReadWholeComment(const QString& archive)
{
    bool ok = false;
    const QByteArray data = ReadJoined(archive, ok);
    if (!ok)
        return QString();
    TZipPtr z = OpenJoined(data);
    if (!z)
        return QString();
    int length = 0;
    const char* c = zip_get_archive_comment(z.get(), &length, ZIP_FL_ENC_RAW);
    if (!c || length <= 0)
        return QString();
    // Carriage returns are removed so that CRLF lines split on '\n' alone.
    return QString::fromUtf8(c, length).remove('\r');
}

// section('\n', 0, 0) gives the text before the first newline, or the whole comment when there is
// none.
QString TArchiver::ReadArchiveComment(const QString& archive)
{
    // The comment's first line, as a comment file read back would give it.
    return ReadWholeComment(archive).section('\n', 0, 0);
}

int TArchiver::ExtractArchive(const QString& folderArg, const QString& archive)
{
    const QString folder = WithoutTrailingSlash(folderArg);
    bool ok = false;
    const QByteArray data = ReadJoined(archive, ok);
    if (!ok)
        return Failed;
    TZipPtr z = OpenJoined(data);
    if (!z)
        return Failed;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // The archive's own account of itself is checked before a byte is written: how many
    // entries, how large unpacked, how strongly packed.
    if (count < 0 || count > MaxEntries)
        return Failed;
    // The first pass reads only the central directory and fails before any file is created.
    QStringList names;
    std::vector<zip_uint64_t> sizes;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* n = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = n ? QString::fromUtf8(n) : QString();
        if (!SafeEntryName(name))
            return Failed;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_COMP_SIZE))
            return Failed;
        // The running total is checked after each entry, so a single oversized entry or many small
        // ones fail alike.
        total += st.size;
        if (total > zip_uint64_t(MaxUnpackedBytes))
            return Failed;
        // Entries of 1 MB or less skip the ratio test, and a packed size of 0 counts as 1.
        // Example: 10,485,760 bytes packed into 40,960 give a ratio of 256, above 200, so the
        // archive fails.
        if (st.size > zip_uint64_t(RatioFloorBytes)
            && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > zip_uint64_t(MaxRatio))
            return Failed;
        names << name;
        sizes.push_back(st.size);
    }
    QDir dir(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = names[int(i)];
        // Names ending in '/' are directory entries and are created relative to the folder.
        if (name.endsWith('/')) {
            if (!dir.mkpath(name))
                return Failed;
            continue;
        }
        const QString target = dir.filePath(name);
        // Creates the parent folders of a nested entry name before it is written.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return Failed;
        zip_file_t* f = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!f)
            return Failed;
        QSaveFile out(target);
        // QSaveFile replaces the target only on commit, so a failed entry leaves its file
        // unchanged. Entries already extracted stay on disk.
        bool written = out.open(QIODevice::WriteOnly);
        char buffer[65536];
        zip_int64_t got = 0;
        zip_uint64_t left = sizes[size_t(i)];
        // No more than the entry said it holds, whatever its stream gives.
        while (written && (got = zip_fread(f, buffer, sizeof buffer)) > 0) {
            // A stream giving more than the declared size makes written false, which ends the loop
            // and fails the entry.
            written = zip_uint64_t(got) <= left && out.write(buffer, got) == got;
            left -= written ? zip_uint64_t(got) : 0;
        }
        zip_fclose(f);
        // A negative got means libzip reported a read error.
        if (!written || got < 0 || !out.commit())
            return Failed;
    }
    return Ok;
}

bool TArchiver::EntryNames(const QString& archive, QStringList& names)
{
    // Cleared first, so a false result always leaves names empty. The names are not passed through
    // SafeEntryName, and a missing name becomes an empty string.
    names.clear();
    bool ok = false;
    const QByteArray data = ReadJoined(archive, ok);
    if (!ok)
        return false;
    TZipPtr z = OpenJoined(data);
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* n = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names << (n ? QString::fromUtf8(n) : QString());
    }
    return true;
}
