#pragma once
// Sealed files: a file encrypted for the regional centre, so that only the holder of the
// centre's secret key can read it and any change to it is noticed. Each file gets a fresh
// random key of its own for libsodium's secret stream (XChaCha20-Poly1305, 64 KiB chunks);
// that key travels in the file, sealed for the centre's public key with a sealed box
// (X25519). The bytes are compressed (zlib) before they are encrypted, since encrypted bytes
// no longer compress. The layout is in docs/exchange-format.md ("Sealed exports").
//
// Key files are one line of text each:
//   VELTA-PUBLIC-KEY <base64 of the 32-byte public key>
//   VELTA-SECRET-KEY <base64 of the 32-byte secret key>
// The public key is derived from the secret one when the secret file is read.
#include "base/Unit_Exceptions.h"
#include <QByteArray>
#include <QString>

// A file cannot be sealed or opened; the message says why, in Russian.
class ESealError : public TVeltaException {
    using TVeltaException::TVeltaException;
};

struct TSealKeyPair {
    QByteArray PublicKey;
    QByteArray SecretKey;
};

class TSeal {
public:
    static constexpr int KeyBytes = 32;
    static constexpr int ChunkBytes = 65536;
    static constexpr int Version = 1;
    // The first bytes of every sealed file.
    static const QByteArray& Magic();

    static TSealKeyPair NewKeyPair();
    // Writes the two key files; refuses (ESealError) when either exists, so that a key pair
    // in use is never overwritten. The secret file is readable by its owner only.
    static void WriteKeyFiles(const TSealKeyPair& keys, const QString& publicFile, const QString& secretFile);
    static QByteArray ReadPublicKeyFile(const QString& file);
    static TSealKeyPair ReadSecretKeyFile(const QString& file);

    // The public key as the workstation database keeps it: base64 alone.
    static QString PublicKeyText(const QByteArray& publicKey);
    // Accepts the base64 alone or a whole public-key line; empty when it is not a key.
    static QByteArray PublicKeyFromText(const QString& text);
    // A short name of a public key (16 hexadecimal digits of its BLAKE2b hash): tells which
    // key an archive was sealed for without showing the key.
    static QString KeyId(const QByteArray& publicKey);

    // True when the file begins with the sealed-file magic.
    static bool IsSealedFile(const QString& file);
    // Seals source into target (which may be the same file: it is replaced only when the
    // sealed copy is complete). context is bound to the file: opening needs the same bytes.
    static void SealFile(const QString& source, const QString& target, const QByteArray& publicKey,
                         const QByteArray& context);
    // Opens a sealed file into target (may be the same file). Refuses, leaving target as it
    // was, a file that is not sealed, one sealed for another key, and one changed after
    // sealing (any byte, the context included, or cut short or lengthened).
    static void OpenFile(const QString& source, const QString& target, const TSealKeyPair& keys,
                         const QByteArray& context);
};
