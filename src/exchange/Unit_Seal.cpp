/*
 * Encrypts and decrypts single files for the centre's key, and reads and writes the one-line key
 * files. SealFile reads the source in ChunkBytes pieces and deflates them. It encrypts the
 * compressed bytes with a secret stream under a fresh random key, and stores that key in the
 * output sealed for the public key. OpenFile reads the same layout back, checks every chunk and
 * inflates it. Both write through TTargetFile, so the target changes only once the whole result is
 * written. InitSodium runs first in each method that calls libsodium.
 */
#include "exchange/Unit_Seal.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sodium.h>
#include <zlib.h>
#include <vector>

namespace {

// The first word of a key-file line; KeyFromLine compares it exactly, case included.
constexpr const char* kPublicLabel = "VELTA-PUBLIC-KEY";
constexpr const char* kSecretLabel = "VELTA-SECRET-KEY";
// The sealed stream key on disk: SEALBYTES (48) plus the stream key (32), so 80 bytes.
constexpr int kSealedKeyBytes = crypto_box_SEALBYTES + crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr int kStreamHeaderBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// Each record but the last is exactly 65536 + 17 = 65553 bytes; OpenFile reads records of this
// size, so SealFile pushes full chunks until the final one.
constexpr int kChunkCipherBytes = TSeal::ChunkBytes + crypto_secretstream_xchacha20poly1305_ABYTES;

// Lets KeyBytes-sized QByteArrays go straight to the crypto_box calls without a conversion.
static_assert(TSeal::KeyBytes == crypto_box_PUBLICKEYBYTES && TSeal::KeyBytes == crypto_box_SECRETKEYBYTES);

void InitSodium()
{
    // sodium_init returns 1 when already initialised, so calling this before every operation is
    // harmless; only a negative result is a failure.
    if (sodium_init() < 0)
        throw ESealError("Не удалось подготовить библиотеку шифрования libsodium");
}

QString Name(const QString& file)
{
    return QFileInfo(file).fileName();
}

// What the chunks authenticate besides their own bytes: the magic and version, so that a
// file cannot be passed off under another version, and the caller's context.
QByteArray AdditionalData(const QByteArray& context)
{
    // For example, the 9-byte magic, the version byte 1 and a 20-byte context make 30 bytes of
    // additional data that each chunk's tag covers.
    return TSeal::Magic() + char(TSeal::Version) + context;
}

// The key of a key file: the label, one blank, base64 of KeyBytes bytes.
QByteArray KeyFromLine(const QString& line, const char* label)
{
    // Splits only on blanks, skipping empty parts, so several blanks between label and key are
    // accepted; a line with a third word is rejected.
    const QStringList parts = line.trimmed().split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 2 || parts[0] != QLatin1String(label))
        return QByteArray();
    // Invalid base64 fails outright instead of being skipped; a 32-byte key is 44 base64
    // characters. Callers treat the empty result as "not a key with this label".
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != TSeal::KeyBytes)
        return QByteArray();
    return decoded.decoded;
}

QString ReadKeyLine(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ESealError(QString("Не удаётся прочитать файл ключа \"%1\"").arg(file));
    // A key file is one short line; a large file is not a key file.
    return QString::fromLatin1(f.read(4096)).section('\n', 0, 0);
}

void WriteKeyFile(const QString& file, const QString& line, QFileDevice::Permissions permissions)
{
    QFile f(file);
    const QByteArray text = (line + "\n").toLatin1();
    // NewOnly makes the open fail when the file already exists. On a short write or failed flush,
    // the partly written file is removed before the error is raised.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions) || f.write(text) != text.size() || !f.flush()) {
        f.close();
        f.remove();
        throw ESealError(QString("Не удаётся записать файл ключа \"%1\"").arg(file));
    }
}

// Reads exactly n bytes; fewer only at the end of the file.
qint64 ReadFull(QFile& f, unsigned char* buffer, qint64 n)
{
    // QFile::read may return fewer bytes than asked, so it is called until n bytes arrive or it
    // returns 0 at the end of the file.
    qint64 got = 0;
    while (got < n) {
        const qint64 r = f.read(reinterpret_cast<char*>(buffer) + got, n - got);
        if (r < 0)
            throw ESealError(QString("Ошибка чтения файла \"%1\"").arg(Name(f.fileName())));
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// What a seal or an open writes: a temporary file beside the target that replaces the target
// only when complete. It is not flushed to the disk: the files sealed and opened are a run's
// working files (the export's run folder, the centre's extraction folder), and the archive
// made from them is flushed by the archiver.
class TTargetFile {
public:
    // The temporary file sits in the target's own folder, so Commit's rename stays in one
    // directory; QTemporaryFile replaces the XXXXXX with a unique suffix.
    explicit TTargetFile(const QString& target)
        : m_target(target),
          m_temp(QFileInfo(target).absolutePath() + "/.velta_seal_XXXXXX")
    {
        if (!m_temp.open())
            throw ESealError(QString("Не удаётся записать файл \"%1\"").arg(Name(target)));
    }
    void Write(const void* data, qint64 n)
    {
        if (m_temp.write(static_cast<const char*>(data), n) != n)
            throw ESealError(QString("Ошибка записи файла \"%1\"").arg(Name(m_target)));
    }
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    // Between that removal and the rename, the target is briefly absent.
    void Commit()
    {
        if (!m_temp.flush())
            throw ESealError(QString("Ошибка записи файла \"%1\"").arg(Name(m_target)));
        m_temp.close();
        if (QFileInfo::exists(m_target) && !QFile::remove(m_target))
            throw ESealError(QString("Не удаётся заменить файл \"%1\"").arg(Name(m_target)));
        if (!m_temp.rename(m_target))
            throw ESealError(QString("Не удаётся записать файл \"%1\"").arg(Name(m_target)));
        // After the rename the file is the target, so the destructor must no longer delete it.
        m_temp.setAutoRemove(false);
    }

private:
    QString m_target;
    QTemporaryFile m_temp; // removed unless committed
};

QString AlteredText(const QString& file)
{
    return QString("Файл \"%1\" изменён после шифрования или повреждён").arg(Name(file));
}

// Wipes a secret from memory when it goes out of scope.
template <int N> struct TSecret {
    unsigned char bytes[N];
    ~TSecret() { sodium_memzero(bytes, N); }
};

} // namespace

const QByteArray& TSeal::Magic()
{
    static const QByteArray magic("VELTASEAL");
    return magic;
}

TSealKeyPair TSeal::NewKeyPair()
{
    // The public key matches crypto_scalarmult_base of the secret key, which is what
    // ReadSecretKeyFile relies on.
    InitSodium();
    TSealKeyPair keys;
    keys.PublicKey.resize(KeyBytes);
    keys.SecretKey.resize(KeyBytes);
    crypto_box_keypair(reinterpret_cast<unsigned char*>(keys.PublicKey.data()),
                       reinterpret_cast<unsigned char*>(keys.SecretKey.data()));
    return keys;
}

void TSeal::WriteKeyFiles(const TSealKeyPair& keys, const QString& publicFile, const QString& secretFile)
{
    // Checked for both files before either is written, so a refusal writes nothing.
    for (const QString& f : {publicFile, secretFile})
        if (QFileInfo::exists(f))
            throw ESealError(QString("Файл \"%1\" уже существует; ключи не записаны, чтобы не потерять ключ, "
                                     "которым уже зашифрованы архивы")
                                 .arg(f));
    // Two spellings of one path would pass the existence check but name a single file.
    if (QFileInfo(publicFile).absoluteFilePath() == QFileInfo(secretFile).absoluteFilePath())
        throw ESealError("Открытый и секретный ключи должны быть в разных файлах");
    // The secret file is written first, mode 0600. If the public file then fails, the catch
    // removes the secret file, so no half pair is left behind.
    WriteKeyFile(secretFile, QString("%1 %2").arg(kSecretLabel, QString::fromLatin1(keys.SecretKey.toBase64())),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        WriteKeyFile(publicFile, QString("%1 %2").arg(kPublicLabel, PublicKeyText(keys.PublicKey)),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    } catch (...) {
        QFile::remove(secretFile);
        throw;
    }
}

QByteArray TSeal::ReadPublicKeyFile(const QString& file)
{
    const QString line = ReadKeyLine(file);
    // A secret-key line is recognised before the public check, so that it gets its own message
    // instead of the generic "not a public key file".
    if (!KeyFromLine(line, kSecretLabel).isEmpty())
        throw ESealError(QString("Файл \"%1\" содержит секретный ключ центра, а нужен открытый; "
                                 "секретный ключ не передают на рабочие места")
                             .arg(file));
    const QByteArray key = KeyFromLine(line, kPublicLabel);
    if (key.isEmpty())
        throw ESealError(QString("Файл \"%1\" не является файлом открытого ключа центра").arg(file));
    return key;
}

TSealKeyPair TSeal::ReadSecretKeyFile(const QString& file)
{
    InitSodium();
    const QString line = ReadKeyLine(file);
    TSealKeyPair keys;
    // The secret file holds no public key; it is derived below as the X25519 base-point product of
    // the secret scalar.
    keys.SecretKey = KeyFromLine(line, kSecretLabel);
    if (keys.SecretKey.isEmpty()) {
        if (!KeyFromLine(line, kPublicLabel).isEmpty())
            throw ESealError(QString("Файл \"%1\" содержит открытый ключ, а нужен секретный ключ центра").arg(file));
        throw ESealError(QString("Файл \"%1\" не является файлом секретного ключа центра").arg(file));
    }
    keys.PublicKey.resize(KeyBytes);
    crypto_scalarmult_base(reinterpret_cast<unsigned char*>(keys.PublicKey.data()),
                           reinterpret_cast<const unsigned char*>(keys.SecretKey.constData()));
    return keys;
}

QString TSeal::PublicKeyText(const QByteArray& publicKey)
{
    return QString::fromLatin1(publicKey.toBase64());
}

QByteArray TSeal::PublicKeyFromText(const QString& text)
{
    const QString t = text.trimmed();
    // A whole line is parsed directly; bare base64 gets the label prepended, so both forms pass
    // the same base64 and 32-byte checks.
    if (t.startsWith(QLatin1String(kPublicLabel)))
        return KeyFromLine(t, kPublicLabel);
    return KeyFromLine(QString("%1 %2").arg(kPublicLabel, t), kPublicLabel);
}

QString TSeal::KeyId(const QByteArray& publicKey)
{
    InitSodium();
    // An unkeyed 8-byte BLAKE2b digest, so a given key always yields the same 16-character hex id;
    // OpenFolder compares ids as strings.
    unsigned char hash[8];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                       quint64(publicKey.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

bool TSeal::IsSealedFile(const QString& file)
{
    QFile f(file);
    // False for an unreadable file and for one shorter than the 9-byte magic.
    return f.open(QIODevice::ReadOnly) && f.read(Magic().size()) == Magic();
}

void TSeal::SealFile(const QString& source, const QString& target, const QByteArray& publicKey,
                     const QByteArray& context)
{
    InitSodium();
    if (publicKey.size() != KeyBytes)
        throw ESealError("Неверный открытый ключ центра");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ESealError(QString("Не удаётся прочитать файл \"%1\"").arg(Name(source)));
    // The temporary target is made before any output. Any later throw deletes it and leaves the
    // target as it was, even when source and target are the same file.
    TTargetFile out(target);

    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char sealedKey[kSealedKeyBytes];
    unsigned char header[kStreamHeaderBytes];
    {
        // A new stream key for each file, sealed to the public key with an ephemeral key pair; the
        // sealer keeps no copy, and only the secret-key holder can recover it.
        TSecret<crypto_secretstream_xchacha20poly1305_KEYBYTES> key;
        crypto_secretstream_xchacha20poly1305_keygen(key.bytes);
        if (crypto_box_seal(sealedKey, key.bytes, sizeof key.bytes,
                            reinterpret_cast<const unsigned char*>(publicKey.constData()))
            != 0)
            throw ESealError("Неверный открытый ключ центра");
        // Fills the 24-byte header and the stream state; the key itself is wiped when the block
        // ends, and the state is wiped at the end.
        crypto_secretstream_xchacha20poly1305_init_push(&state, header, key.bytes);
    }
    const char version = char(Version);
    // Header layout, read back in the same order by OpenFile: 9 magic + 1 version + 80 sealed key
    // + 24 stream header = 114 bytes before the first record.
    out.Write(Magic().constData(), Magic().size());
    out.Write(&version, 1);
    out.Write(sealedKey, sizeof sealedKey);
    out.Write(header, sizeof header);

    const QByteArray ad = AdditionalData(context);
    std::vector<unsigned char> cipher(kChunkCipherBytes);
    // Pushes the first n bytes of the compressed bytes waiting, as the last chunk or not.
    QByteArray pending;
    // Encrypts the first n pending bytes with the additional data and writes the record. It then
    // wipes and drops those bytes. The FINAL tag on the last record is what lets OpenFile detect
    // truncation.
    const auto push = [&](qsizetype n, bool last) {
        unsigned long long length = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), &length, reinterpret_cast<const unsigned char*>(pending.constData()), quint64(n),
            reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()),
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        out.Write(cipher.data(), qint64(length));
        sodium_memzero(pending.data(), n);
        pending.remove(0, n);
    };

    // The bytes are compressed before they are encrypted: sealed bytes do not compress, and
    // the table files shrink to a fraction.
    z_stream z{};
    // The fastest level keeps most of the gain on table files at a fraction of the time.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ESealError("Не удалось подготовить сжатие файла");
    std::vector<unsigned char> plain(ChunkBytes), packed(ChunkBytes);
    try {
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            const qint64 n = ReadFull(in, plain.data(), ChunkBytes);
            // Finishes on a short read or at the end after a full read. A 65536-byte file is read
            // once, hits atEnd and finishes in one pass; an empty file reads 0 and still deflates
            // to a short zlib stream, which becomes the final record.
            flush = n < ChunkBytes || in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = plain.data();
            z.avail_in = uInt(n);
            int rc = Z_OK;
            // Repeats while deflate filled the output buffer, since more output may wait, and,
            // when finishing, until deflate reports Z_STREAM_END.
            do {
                z.next_out = packed.data();
                z.avail_out = uInt(packed.size());
                rc = deflate(&z, flush);
                pending.append(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size() - z.avail_out));
                // Only full chunks before the end: the last chunk is pushed after it.
                while (pending.size() > ChunkBytes)
                    push(ChunkBytes, false);
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        }
        while (pending.size() > ChunkBytes)
            push(ChunkBytes, false);
        // The final record carries everything left; it is never empty, because a finished zlib
        // stream always has at least its trailer.
        push(pending.size(), true);
    } catch (...) {
        // Frees the zlib state before rethrowing; the TTargetFile destructor then removes the
        // temporary file.
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(packed.data(), packed.size());
    // The last step, so the target is replaced only after the final record is written.
    out.Commit();
}

void TSeal::OpenFile(const QString& source, const QString& target, const TSealKeyPair& keys, const QByteArray& context)
{
    InitSodium();
    // Both keys must be 32 bytes before any file is opened.
    if (keys.PublicKey.size() != KeyBytes || keys.SecretKey.size() != KeyBytes)
        throw ESealError("Неверный ключ центра");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ESealError(QString("Не удаётся прочитать файл \"%1\"").arg(Name(source)));
    if (in.read(Magic().size()) != Magic())
        throw ESealError(QString("Файл \"%1\" не зашифрован для центра").arg(Name(source)));
    // Read apart from the magic, so a file cut right after the magic counts as altered, not as
    // foreign.
    const QByteArray version = in.read(1);
    if (version.size() != 1)
        throw ESealError(AlteredText(source));
    // Read as an unsigned byte, so a version byte of 200 is reported as 200, not -56.
    if (int(uchar(version[0])) != Version)
        throw ESealError(QString("Файл \"%1\" зашифрован в неизвестной версии формата (%2)")
                             .arg(Name(source))
                             .arg(int(uchar(version[0]))));
    unsigned char sealedKey[kSealedKeyBytes];
    unsigned char header[kStreamHeaderBytes];
    if (ReadFull(in, sealedKey, sizeof sealedKey) != qint64(sizeof sealedKey)
        || ReadFull(in, header, sizeof header) != qint64(sizeof header))
        throw ESealError(AlteredText(source));

    crypto_secretstream_xchacha20poly1305_state state;
    {
        TSecret<crypto_secretstream_xchacha20poly1305_KEYBYTES> key;
        // Fails for a file sealed to another key and for any change to the 80 sealed-key bytes;
        // both keys are needed to recompute the sealed box's nonce.
        if (crypto_box_seal_open(key.bytes, sealedKey, sizeof sealedKey,
                                 reinterpret_cast<const unsigned char*>(keys.PublicKey.constData()),
                                 reinterpret_cast<const unsigned char*>(keys.SecretKey.constData()))
            != 0)
            throw ESealError(QString("Файл \"%1\" не открывается этим ключом: он зашифрован для другого ключа "
                                     "центра или изменён после шифрования")
                                 .arg(Name(source)));
        if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key.bytes) != 0)
            throw ESealError(AlteredText(source));
    }

    // Created only after the key opens, so a foreign file leaves no temporary file behind.
    TTargetFile out(target);
    const QByteArray ad = AdditionalData(context);
    std::vector<unsigned char> packed(ChunkBytes), plain(ChunkBytes), cipher(kChunkCipherBytes);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ESealError("Не удалось подготовить распаковку файла");
    bool ended = false; // the compressed stream has ended
    try {
        for (;;) {
            // Each read takes one record; only the last may be shorter. Fewer than 17 bytes,
            // including 0 at the end without a FINAL record, cannot be a record. A different
            // context changes the additional data and fails the pull.
            const qint64 n = ReadFull(in, cipher.data(), kChunkCipherBytes);
            unsigned long long length = 0;
            unsigned char tag = 0;
            if (n < crypto_secretstream_xchacha20poly1305_ABYTES
                || crypto_secretstream_xchacha20poly1305_pull(
                       &state, packed.data(), &length, &tag, cipher.data(), quint64(n),
                       reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()))
                       != 0)
                throw ESealError(AlteredText(source));
            const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
            // The last chunk ends the file: bytes after it, or an end without it, are a change.
            if (final != in.atEnd())
                throw ESealError(AlteredText(source));
            // Bytes after the end of the compressed stream are not the writer's.
            if (ended && length > 0)
                throw ESealError(AlteredText(source));
            z.next_in = packed.data();
            z.avail_in = uInt(length);
            // Until the chunk is used up and no output waits (a full output buffer may).
            do {
                z.next_out = plain.data();
                z.avail_out = uInt(plain.size());
                // Z_BUF_ERROR only means no progress was possible with these buffers, for example
                // input used up just as the output filled; it is not a data error.
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    throw ESealError(AlteredText(source));
                out.Write(plain.data(), qint64(plain.size() - z.avail_out));
                ended = rc == Z_STREAM_END;
            } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
            // The compressed stream ended inside this chunk but bytes followed it.
            if (ended && z.avail_in > 0)
                throw ESealError(AlteredText(source));
            if (final)
                break;
        }
        // A FINAL record whose zlib stream never reached its end is refused as well.
        if (!ended)
            throw ESealError(AlteredText(source));
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(plain.data(), plain.size());
    // Reached only after every record and the whole zlib stream passed, so any failed check leaves
    // the target untouched.
    out.Commit();
}
