// Sealed files: a round trip for sizes around the chunk boundaries, every kind of change to a
// sealed file refused, the wrong key and the wrong context refused, the key files.
#include "TestSupport.h"
#include "exchange/Unit_Seal.h"
#include "exchange/Unit_SealedArchive.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any non-empty content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed QVERIFY or QCOMPARE here records the failure and returns from this helper only; the
    // calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Produces n pseudo-random bytes that stay the same from run to run for a given size, so a failing
// row can be repeated exactly.
QByteArray RandomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // Seeding with the size itself makes the bytes deterministic: two calls with the same n give
    // the same data.
    QRandomGenerator gen(n);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// The message of the ESealError that f raises; empty when it raises none.
template <class F> QString Refusal(F f)
{
    // Only ESealError is caught; any other exception propagates and fails the test rather than
    // counting as a refusal.
    try {
        f();
    } catch (const ESealError& e) {
        return e.Message();
    }
    return QString();
}

// Header: magic, version byte, sealed key, stream header; then the chunks (random bytes do
// not shrink, so their chunks are as many as without compression).
constexpr int kHeaderBytes = 9 + 1 + 80 + 24;
} // namespace

class TestSeal : public QObject {
    Q_OBJECT
private slots:
    // The sizes sit around the chunk boundary: no data at all, a single byte, exactly one chunk,
    // and one byte spilling into a second chunk, plus a large multi-chunk file.
    void roundTrip_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("one chunk exactly") << qsizetype(TSeal::ChunkBytes);
        QTest::newRow("a chunk and a byte") << qsizetype(TSeal::ChunkBytes + 1);
        QTest::newRow("several MB") << qsizetype(5 * 1024 * 1024 + 123);
    }
    void roundTrip()
    {
        // Each row seals to a separate file, opens it again, and then repeats both steps in place
        // with the same path as source and destination.
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const TSealKeyPair keys = TSeal::NewKeyPair();
        const QByteArray plain = RandomBytes(size);
        WriteAll(dir.filePath("t.db"), plain);
        TSeal::SealFile(dir.filePath("t.db"), dir.filePath("t.sealed"), keys.PublicKey, "ctx");
        const QByteArray sealed = ReadAll(dir.filePath("t.sealed"));
        // Both the magic prefix and IsSealedFile must recognise the sealed output, and
        // IsSealedFile must reject the plain input.
        QVERIFY(sealed.startsWith(TSeal::Magic()));
        QVERIFY(TSeal::IsSealedFile(dir.filePath("t.sealed")));
        QVERIFY(!TSeal::IsSealedFile(dir.filePath("t.db")));
        // The plain bytes appear nowhere in the sealed file.
        if (size >= 64)
            QVERIFY(!sealed.contains(plain.mid(size / 2, 32)));
        TSeal::OpenFile(dir.filePath("t.sealed"), dir.filePath("t.open"), keys, "ctx");
        QVERIFY(ReadAll(dir.filePath("t.open")) == plain);

        // In place, both ways; the same plain file sealed twice gives different bytes.
        TSeal::SealFile(dir.filePath("t.db"), dir.filePath("t.db"), keys.PublicKey, "ctx");
        // Sealing the same plain bytes again must not reproduce the earlier sealed file, so the
        // two runs cannot be matched by comparing bytes.
        QVERIFY(ReadAll(dir.filePath("t.db")) != sealed);
        TSeal::OpenFile(dir.filePath("t.db"), dir.filePath("t.db"), keys, "ctx");
        QVERIFY(ReadAll(dir.filePath("t.db")) == plain);
    }

    // Sealed bytes do not compress, so the seal compresses first: a table file shrinks.
    void compressesBeforeSealing()
    {
        QTemporaryDir dir;
        const TSealKeyPair keys = TSeal::NewKeyPair();
        QByteArray rows;
        // The rows are highly repetitive text, built up until they reach at least 2097152 bytes.
        for (int i = 0; rows.size() < 2 * 1024 * 1024; ++i)
            rows += QString::fromUtf8("%1|ФАМИЛИЯ%1|ИВАН|ПЕТРОВИЧ|1950-01-01|2026-06-01 10:00:00\n").arg(i).toUtf8();
        WriteAll(dir.filePath("t.db"), rows);
        TSeal::SealFile(dir.filePath("t.db"), dir.filePath("t.db"), keys.PublicKey, "ctx");
        // The sealed file must be under a quarter of the plain size, roughly 524288 bytes; on
        // failure the message prints the actual size.
        QVERIFY2(QFileInfo(dir.filePath("t.db")).size() < rows.size() / 4,
                 qPrintable(QString::number(QFileInfo(dir.filePath("t.db")).size())));
        TSeal::OpenFile(dir.filePath("t.db"), dir.filePath("t.db"), keys, "ctx");
        QVERIFY(ReadAll(dir.filePath("t.db")) == rows);
    }

    void everyChangeIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // The same "altered or damaged" message is expected for every change to the stream header,
        // the chunks, the length and the context.
        const QString altered = QString::fromUtf8("Файл \"t.db\" изменён после шифрования или повреждён");
        const QString wrongKey = QString::fromUtf8("Файл \"t.db\" не открывается этим ключом: он зашифрован для "
                                                   "другого ключа центра или изменён после шифрования");
        QTest::newRow("magic") << "byte 0" << QString::fromUtf8("Файл \"t.db\" не зашифрован для центра");
        // Byte 9 is the version byte; flipping bit 0x02 turns it into the version 3 that this
        // message reports.
        QTest::newRow("version") << "byte 9"
                                 << QString::fromUtf8("Файл \"t.db\" зашифрован в неизвестной версии формата (3)");
        // Byte 40 lies inside the sealed key, bytes 10 to 89 of the header, and gives the same
        // message as opening with another key.
        QTest::newRow("sealed key") << "byte 40" << wrongKey;
        // Byte 100 falls in the stream header, bytes 90 to 113; byte 200 is past kHeaderBytes, so
        // it lies in the first chunk.
        QTest::newRow("stream header") << "byte 100" << altered;
        QTest::newRow("first chunk") << "byte 200" << altered;
        QTest::newRow("second chunk") << "byte 70000" << altered;
        QTest::newRow("last byte") << "byte -1" << altered;
        QTest::newRow("a byte appended") << "append" << altered;
        QTest::newRow("last chunk cut off") << "cut" << altered;
        QTest::newRow("one byte cut") << "cut1" << altered;
        QTest::newRow("other context") << "context" << altered;
    }
    void everyChangeIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const TSealKeyPair keys = TSeal::NewKeyPair();
        const QString file = dir.filePath("t.db");
        // ChunkBytes plus 5000 bytes makes the sealed file hold one full chunk and a shorter final
        // one.
        WriteAll(file, RandomBytes(TSeal::ChunkBytes + 5000));
        TSeal::SealFile(file, file, keys.PublicKey, "ctx");
        QByteArray bytes = ReadAll(file);
        QByteArray context = "ctx";
        if (change.startsWith("byte ")) {
            qsizetype at = change.mid(5).toLongLong();
            // A negative offset counts back from the end, so "byte -1" changes the last byte of
            // the file.
            if (at < 0)
                at += bytes.size();
            bytes[at] = char(bytes[at] ^ (at == 9 ? 0x02 : 0x01));
        } else if (change == "append") {
            bytes += 'x';
        } else if (change == "cut") {
            // This keeps the header and ChunkBytes plus 17 bytes, which the test takes to be one
            // whole sealed chunk, so the file ends cleanly on a chunk edge but lacks its final
            // chunk.
            bytes.truncate(kHeaderBytes + TSeal::ChunkBytes + 17);
        } else if (change == "cut1") {
            bytes.chop(1);
        } else if (change == "context") {
            context = "ctx2";
        }
        WriteAll(file, bytes);
        // The message must match exactly, so each kind of change is checked against the specific
        // wording chosen for it.
        QCOMPARE(Refusal([&] { TSeal::OpenFile(file, dir.filePath("out"), keys, context); }), message);
        // Nothing is written for a refused file, and an in-place open leaves it as it was.
        QVERIFY(!QFileInfo::exists(dir.filePath("out")));
        // An in-place open must be refused as well and leave the tampered bytes exactly as
        // written.
        QVERIFY(!Refusal([&] { TSeal::OpenFile(file, file, keys, context); }).isEmpty());
        QVERIFY(ReadAll(file) == bytes);
    }

    void wrongKeyIsRefused()
    {
        QTemporaryDir dir;
        const TSealKeyPair centre = TSeal::NewKeyPair();
        const TSealKeyPair other = TSeal::NewKeyPair();
        WriteAll(dir.filePath("t.db"), "rows");
        TSeal::SealFile(dir.filePath("t.db"), dir.filePath("t.db"), centre.PublicKey, "ctx");
        // Sealed for one key pair and opened with a freshly made second pair, the file is refused
        // with the wrong-key message and no output file is created.
        QCOMPARE(Refusal([&] { TSeal::OpenFile(dir.filePath("t.db"), dir.filePath("o"), other, "ctx"); }),
                 QString::fromUtf8("Файл \"t.db\" не открывается этим ключом: он зашифрован для другого ключа центра "
                                   "или изменён после шифрования"));
        QVERIFY(!QFileInfo::exists(dir.filePath("o")));
    }

    void keyFiles()
    {
        QTemporaryDir dir;
        const QString pub = dir.filePath("centre.pub"), sec = dir.filePath("centre.key");
        const TSealKeyPair keys = TSeal::NewKeyPair();
        TSeal::WriteKeyFiles(keys, pub, sec);
        // The public key file is a single line: the prefix, the key text from PublicKeyText, and a
        // newline.
        QCOMPARE(QString::fromLatin1(ReadAll(pub)), "VELTA-PUBLIC-KEY " + TSeal::PublicKeyText(keys.PublicKey) + "\n");
        QVERIFY(ReadAll(sec).startsWith("VELTA-SECRET-KEY "));
        // The secret key file must grant neither group nor others read permission.
        QCOMPARE(QFileInfo(sec).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(TSeal::ReadPublicKeyFile(pub), keys.PublicKey);
        const TSealKeyPair back = TSeal::ReadSecretKeyFile(sec);
        QCOMPARE(back.SecretKey, keys.SecretKey);
        QCOMPARE(back.PublicKey, keys.PublicKey); // derived from the secret key
        QCOMPARE(TSeal::PublicKeyFromText(TSeal::PublicKeyText(keys.PublicKey)), keys.PublicKey);
        QCOMPARE(TSeal::PublicKeyFromText(QString::fromLatin1(ReadAll(pub))), keys.PublicKey);
        // Text that is not a key yields an empty result rather than an exception.
        QVERIFY(TSeal::PublicKeyFromText("bm90IGEga2V5").isEmpty());
        // KeyId gives a 16-character identifier, the same one the sealed archive comment carries.
        QCOMPARE(TSeal::KeyId(keys.PublicKey).size(), 16);

        // A key pair in use is never overwritten; the files swapped or foreign are named.
        const QByteArray before = ReadAll(sec);
        // WriteKeyFiles refuses when the secret key file already exists, and writes neither file:
        // the old secret stays the same and the new public file is absent.
        QVERIFY(Refusal([&] {
                    TSeal::WriteKeyFiles(TSeal::NewKeyPair(), dir.filePath("new.pub"), sec);
                }).contains(QString::fromUtf8("уже существует")));
        QVERIFY(ReadAll(sec) == before);
        QVERIFY(!QFileInfo::exists(dir.filePath("new.pub")));
        // Each reader recognises the other kind of key file and says which key it holds, so
        // swapped paths are reported as such.
        QVERIFY(Refusal([&] { TSeal::ReadPublicKeyFile(sec); }).contains(QString::fromUtf8("содержит секретный ключ")));
        QVERIFY(Refusal([&] { TSeal::ReadSecretKeyFile(pub); }).contains(QString::fromUtf8("содержит открытый ключ")));
        WriteAll(dir.filePath("junk"), "hello");
        QVERIFY(Refusal([&] {
                    TSeal::ReadPublicKeyFile(dir.filePath("junk"));
                }).contains(QString::fromUtf8("не является файлом открытого ключа")));
        QVERIFY(Refusal([&] {
                    TSeal::ReadSecretKeyFile(dir.filePath("none"));
                }).contains(QString::fromUtf8("Не удаётся прочитать файл ключа")));
    }

    void sealedFolder()
    {
        QTemporaryDir dir;
        const TSealKeyPair keys = TSeal::NewKeyPair();
        const QString line = QString::fromUtf8("000007_20050201000000_20050221143005_от ГП-1");
        WriteAll(dir.filePath("Person.db"), "person rows");
        WriteAll(dir.filePath("log.txt"), "log");
        // Every file in the folder is sealed in place with the same key; the service line becomes
        // part of what each file is checked against.
        TSealedArchive::SealFolder(dir.path(), keys.PublicKey, line);
        const QString comment = TSealedArchive::Comment(line, keys.PublicKey);
        // The archive comment is the service line, a newline, a marker with format 1, and the key
        // id.
        QCOMPARE(comment, line + "\nVELTA-SEALED 1 " + TSeal::KeyId(keys.PublicKey));
        QString keyId;
        // IsSealed reports the key id through its out-parameter; the bare service line, without
        // the marker line, is not sealed.
        QVERIFY(TSealedArchive::IsSealed(comment, &keyId));
        QCOMPARE(keyId, TSeal::KeyId(keys.PublicKey));
        QVERIFY(!TSealedArchive::IsSealed(line));
        QVERIFY(TSeal::IsSealedFile(dir.filePath("Person.db")) && TSeal::IsSealedFile(dir.filePath("log.txt")));

        // Another key, another service line, an entry renamed, a plain entry added: refused.
        const TSealKeyPair other = TSeal::NewKeyPair();
        QVERIFY(Refusal([&] {
                    TSealedArchive::OpenFolder(dir.path(), other, comment);
                }).startsWith(QString::fromUtf8("Архив зашифрован для другого ключа центра (")));
        const QString otherLine = QString::fromUtf8("000008_20050201000000_20050221143005_от ГП-1");
        // Same key, different service line: the first file fails just like a file opened under
        // another context.
        QCOMPARE(Refusal([&] {
                     TSealedArchive::OpenFolder(dir.path(), keys, TSealedArchive::Comment(otherLine, keys.PublicKey));
                 }),
                 QString::fromUtf8("Файл \"Person.db\" изменён после шифрования или повреждён"));
        // Renaming a sealed file to another entry name makes it fail as altered, so each file is
        // tied to its name.
        QVERIFY(QFile::rename(dir.filePath("log.txt"), dir.filePath("Address.db")));
        QCOMPARE(Refusal([&] { TSealedArchive::OpenFolder(dir.path(), keys, comment); }),
                 QString::fromUtf8("Файл \"Address.db\" изменён после шифрования или повреждён"));
        QVERIFY(QFile::rename(dir.filePath("Address.db"), dir.filePath("log.txt")));
        // A plain file added to a sealed archive is refused by name rather than skipped.
        WriteAll(dir.filePath("Extra.db"), "plain");
        QCOMPARE(Refusal([&] { TSealedArchive::OpenFolder(dir.path(), keys, comment); }),
                 QString::fromUtf8(
                     "Файл \"Extra.db\" в зашифрованном архиве не зашифрован: архив изменён после шифрования"));
        QVERIFY(QFile::remove(dir.filePath("Extra.db")));

        // Once the folder is restored, opening decrypts each file in place back to its original
        // bytes.
        TSealedArchive::OpenFolder(dir.path(), keys, comment);
        QCOMPARE(ReadAll(dir.filePath("Person.db")), QByteArray("person rows"));
        QCOMPARE(ReadAll(dir.filePath("log.txt")), QByteArray("log"));
    }
};

VELTA_TEST_MAIN(TestSeal)
#include "test_seal.moc"
