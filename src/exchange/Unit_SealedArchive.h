#pragma once
// A sealed export archive: every entry (the table files and the export log) is a sealed file
// for the centre's public key, while the archive comment stays readable. The comment's first
// line is the service information as in any export; its second line is the seal marker
//   VELTA-SEALED 1 <key id>
// (format version, then the key id of the public key the entries are sealed for). Each entry
// is bound to its own name and to the service line, so an entry renamed, moved to another
// archive or an archive whose service line was changed does not open.
#include "exchange/Unit_Seal.h"
#include <QString>

class TSealedArchive {
public:
    static constexpr const char* MarkerWord = "VELTA-SEALED";

    // The whole comment of an archive sealed for publicKey.
    static QString Comment(const QString& serviceLine, const QByteArray& publicKey);
    // Whether a whole archive comment marks a sealed archive (a line after the first that
    // begins with the marker word); keyId receives the key id it names.
    static bool IsSealed(const QString& wholeComment, QString* keyId = nullptr);
    // What each entry is bound to.
    static QByteArray Context(const QString& entryName, const QString& serviceLine);

    // Seals every plain file of folder in place.
    static void SealFolder(const QString& folder, const QByteArray& publicKey, const QString& serviceLine);
    // Opens in place every plain file of folder, extracted from an archive with that whole
    // comment. Refuses (ESealError, naming the file and the reason) an archive sealed for
    // another key, an entry that is not sealed, and an entry changed after sealing; files
    // opened before the refusal stay opened, so the caller discards the folder.
    static void OpenFolder(const QString& folder, const TSealKeyPair& keys, const QString& wholeComment);
};
