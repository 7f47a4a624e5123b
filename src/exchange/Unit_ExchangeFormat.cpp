/*
 * Writes and reads the one-line format entry of an exchange folder and decides whether this
 * program may read that folder. Write puts Line() into the entry; Read parses it back into a
 * TVersion and falls back to 1.0 when the entry is absent. RequireReadable wraps Read and refuses
 * any higher major version.
 */
#include "exchange/Unit_ExchangeFormat.h"
#include "base/Unit_Exceptions.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>

QString TExchangeFormat::Line()
{
    return QString("VELTA-EXCHANGE %1.%2").arg(kMajor).arg(kMinor);
}

void TExchangeFormat::Write(const QString& folder)
{
    QFile f(QDir(folder).filePath(QString::fromLatin1(kEntry)));
    // Truncate replaces an entry left by an earlier write; a negative write result counts as
    // failure just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write((Line() + "\n").toUtf8()) < 0)
        throw EFileError(QString("Не удаётся записать файл \"%1\"").arg(f.fileName()));
}

TExchangeFormat::TVersion TExchangeFormat::Read(const QString& folder)
{
    QFile f(QDir(folder).filePath(QString::fromLatin1(kEntry)));
    TVersion v;
    // No entry means an archive from before versioning: v keeps TVersion's defaults, 1.0.
    if (!f.exists())
        return v;
    // One short line is all the entry holds; anything longer is not this format's.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64)
        throw ERplException(QString("Запись %1 архива не читается").arg(QLatin1String(kEntry)));
    // One to three digits on each side; trailing whitespace is allowed so the "\n" that Write
    // appends (or "\r\n") still matches. For example, "VELTA-EXCHANGE 2.0\n" gives Major 2 and
    // Minor 0.
    static const QRegularExpression re(QStringLiteral("^VELTA-EXCHANGE (\\d{1,3})\\.(\\d{1,3})\\s*$"));
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    if (!m.hasMatch())
        throw ERplException(QString("Запись %1 архива не называет версию формата обмена").arg(QLatin1String(kEntry)));
    v.Major = m.captured(1).toInt();
    v.Minor = m.captured(2).toInt();
    return v;
}

TExchangeFormat::TVersion TExchangeFormat::RequireReadable(const QString& folder)
{
    const TVersion v = Read(folder);
    // Only the major version is compared: with kMajor 2, an archive of 2.7 is accepted and one of
    // 3.0 is refused.
    if (v.Major > kMajor)
        throw ERplException(QString("архив формата обмена %1, а эта программа читает форматы до %2.x: "
                                    "установите новую версию VELTA")
                                .arg(v.Text())
                                .arg(kMajor));
    return v;
}
