/*
 * Builds a new dBase table record by record through shapelib. The constructor removes any old file
 * and defines the fields, and Append writes one row per call in field order. Close releases the
 * handle and renames shapelib's file, whose ending is always ".dbf", to the requested path.
 * Character values go through a CP866 encoder before they are written.
 */
#include "data/Unit_DbfWriter.h"
#include "base/Unit_Exceptions.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <shapefil.h>

namespace {
QByteArray Cp866(const QString& s)
{
    // When no IBM866 codec is available the encoder is invalid, and the text is converted with
    // toLatin1 instead.
    QStringEncoder enc("IBM866");
    return enc.isValid() ? QByteArray(enc(s)) : s.toLatin1();
}
} // namespace

TDbfWriter::TDbfWriter(const QString& path, std::vector<Field> fields) : m_path(path), m_fields(std::move(fields))
{
    const QFileInfo info(path);
    // For example, "/x/PASPOR.DBF" is written as "/x/PASPOR.dbf". Both names are removed first so
    // that the rename in Close does not fail on an existing target, since QFile::rename does not
    // overwrite.
    m_written = info.absolutePath() + "/" + info.completeBaseName() + ".dbf";
    QFile::remove(m_path);
    QFile::remove(m_written);
    // "LDID/38" puts the code-page byte 0x26 (CP866) into the header.
    DBFHandle h = DBFCreateEx(QFile::encodeName(m_written).constData(), "LDID/38");
    if (!h)
        throw EFileError(QString("Не удаётся создать файл \"%1\"").arg(path));
    m_handle = h;
    for (const Field& f : m_fields) {
        // A Numeric field with decimals becomes a double field, and one without decimals becomes
        // an integer field; any other type is a date field.
        const DBFFieldType t = f.type == Character ? FTString
                               : f.type == Numeric ? (f.decimals ? FTDouble : FTInteger)
                                                   : FTDate;
        // Date fields get width 8 whatever width was given, which is exactly the yyyyMMdd digits
        // that Append writes.
        if (DBFAddField(h, f.name.toLatin1().constData(), t, f.type == Date ? 8 : f.width, f.decimals) < 0)
            throw EFileError(QString("Не удаётся создать поле %1 в файле \"%2\"").arg(f.name, path));
    }
}

TDbfWriter::~TDbfWriter()
{
    try {
        // Close can throw when the rename fails, and an exception must not leave a destructor. A
        // caller that needs to see that error calls Close itself before destruction.
        Close();
    } catch (...) {
    }
}

void TDbfWriter::Append(const QVariantList& values)
{
    auto* h = static_cast<DBFHandle>(m_handle);
    // The record index grows with every call, whatever the values, so each Append adds a new row
    // at the end.
    const int record = m_records++;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        // Values missing at the end of the list count as null.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        const Field& f = m_fields[i];
        if (v.isNull() || !v.isValid()) {
            // Blanks, as the polyclinics' registry programs leave an empty number or date
            // (shapelib's own null markers are asterisks and zeros).
            DBFWriteAttributeDirectly(h, record, i, const_cast<char*>(""));
        } else if (f.type == Character) {
            // The encoded bytes are cut to the field width, so an over-long value is truncated
            // rather than rejected. CP866 uses one byte per character.
            DBFWriteStringAttribute(h, record, i, Cp866(v.toString()).left(f.width).constData());
        } else if (f.type == Numeric) {
            DBFWriteDoubleAttribute(h, record, i, v.toDouble());
        } else {
            // shapelib has no date writer of its own here: the field holds the eight digits as they stand.
            const QByteArray digits = v.toDate().toString("yyyyMMdd").toLatin1();
            DBFWriteAttributeDirectly(h, record, i, const_cast<char*>(digits.constData()));
        }
    }
}

void TDbfWriter::Close()
{
    // A second Close, or the destructor after an explicit Close, does nothing.
    if (!m_handle)
        return;
    DBFClose(static_cast<DBFHandle>(m_handle));
    m_handle = nullptr;
    // The rename is needed only when the requested ending was not already ".dbf".
    if (m_written != m_path && !QFile::rename(m_written, m_path))
        throw EFileError(QString("Не удаётся записать файл \"%1\"").arg(m_path));
}
