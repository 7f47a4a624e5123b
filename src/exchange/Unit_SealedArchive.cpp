/*
 * Seals and opens, in place, every file of an export folder, and builds and reads the archive
 * comment marking a sealed archive. SealFolder seals each file with a context of its file name and
 * the service line. OpenFolder checks the comment's marker, version and key id against the given
 * key before any file is touched. It then requires each file to begin with the magic and opens it
 * with the same context.
 */
#include "exchange/Unit_SealedArchive.h"
#include <QDir>
#include <QFileInfo>

namespace {
QString ServiceLine(const QString& wholeComment)
{
    // Dropping '\r' gives the same service line for a comment stored with CRLF line ends, so the
    // context bytes match those used when sealing.
    return wholeComment.section('\n', 0, 0).remove('\r');
}

QFileInfoList Files(const QString& folder)
{
    // Hidden files are included and subfolders ignored; name order fixes the sequence in which
    // files are sealed and opened.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

QString TSealedArchive::Comment(const QString& serviceLine, const QByteArray& publicKey)
{
    return QString("%1\n%2 %3 %4")
        .arg(serviceLine, QLatin1String(MarkerWord))
        .arg(TSeal::Version)
        .arg(TSeal::KeyId(publicKey));
}

bool TSealedArchive::IsSealed(const QString& wholeComment, QString* keyId)
{
    const QStringList lines = wholeComment.split('\n');
    // Starting at the second line means a service line that itself begins with the marker word is
    // not taken for a marker.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList words = lines[i].trimmed().split(' ', Qt::SkipEmptyParts);
        if (words.value(0) != QLatin1String(MarkerWord))
            continue;
        if (keyId)
            *keyId = words.value(1) == QString::number(TSeal::Version) ? words.value(2) : QString();
        return true;
    }
    return false;
}

QByteArray TSealedArchive::Context(const QString& entryName, const QString& serviceLine)
{
    // For example, entry a.db with service line S gives the bytes "a.db\nS".
    return entryName.toUtf8() + '\n' + serviceLine.toUtf8();
}

void TSealedArchive::SealFolder(const QString& folder, const QByteArray& publicKey, const QString& serviceLine)
{
    for (const QFileInfo& f : Files(folder))
        TSeal::SealFile(f.absoluteFilePath(), f.absoluteFilePath(), publicKey, Context(f.fileName(), serviceLine));
}

void TSealedArchive::OpenFolder(const QString& folder, const TSealKeyPair& keys, const QString& wholeComment)
{
    QString keyId;
    if (!IsSealed(wholeComment, &keyId))
        throw ESealError("Архив не зашифрован для центра");
    if (keyId.isEmpty())
        throw ESealError("Архив зашифрован в неизвестной версии формата");
    // Compared before any file is opened, so a wrong key fails with both ids and changes nothing.
    if (keyId != TSeal::KeyId(keys.PublicKey))
        throw ESealError(QString("Архив зашифрован для другого ключа центра (%1), а указан ключ %2")
                             .arg(keyId, TSeal::KeyId(keys.PublicKey)));
    const QString serviceLine = ServiceLine(wholeComment);
    for (const QFileInfo& f : Files(folder)) {
        // An entry added as plain text to a sealed archive is a change, not a table.
        if (!TSeal::IsSealedFile(f.absoluteFilePath()))
            throw ESealError(QString("Файл \"%1\" в зашифрованном архиве не зашифрован: архив изменён после "
                                     "шифрования")
                                 .arg(f.fileName()));
        TSeal::OpenFile(f.absoluteFilePath(), f.absoluteFilePath(), keys, Context(f.fileName(), serviceLine));
    }
}
