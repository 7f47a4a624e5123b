/*
 * Keeps an INI file in memory as a preamble (the lines before the first section) and a list of
 * sections, each a list of lines. Every line keeps its raw text, and key=value lines also keep
 * their parsed key and value. Load fills this from the file; every write or erase changes the
 * lists and then calls Save, which writes the whole file again through QSaveFile. Name lookups
 * ignore case and, for keys, span every section of the same name.
 */
#include "base/Unit_IniFile.h"
#include "base/Unit_Exceptions.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName))
{
    // A missing file gives an empty structure; an unreadable one throws EFileError.
    Load();
}

void TIniFile::Load()
{
    m_preamble.clear();
    m_sections.clear();
    QFile f(m_fileName);
    // A missing file is not an error; the next Save creates it.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QString("Не удаётся прочитать файл настроек \"%1\": %2").arg(m_fileName, f.errorString()));
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<Line>* target = &m_preamble;
    // The text is split on "\n" and a trailing "\r" is dropped, so CRLF files read correctly; Save
    // writes plain "\n" line ends.
    for (QString raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString t = raw.trimmed();
        // A header is found on the trimmed text and its name is trimmed too: "[ Settings ]"
        // becomes "Settings", saved back as "[Settings]".
        if (t.startsWith('[') && t.endsWith(']')) {
            m_sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            target = &m_sections.back().lines;
            continue;
        }
        Line line;
        line.raw = raw;
        const int eq = raw.indexOf('=');
        // eq > 0 means a line starting with "=" is not a value, and comment lines starting with
        // ";" or "#" stay raw even if they contain "=". Only the first "=" splits, so "a=b=c"
        // gives key a and value "b=c".
        if (eq > 0 && !t.startsWith(';') && !t.startsWith('#')) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
            // A key that is empty after trimming, as in "  =x", leaves the line raw.
            line.isValue = !line.key.isEmpty();
        }
        target->push_back(line);
    }
    // A final newline leaves an empty last line: do not grow the file on every save.
    std::vector<Line>& last = m_sections.empty() ? m_preamble : m_sections.back().lines;
    if (!last.empty() && last.back().raw.isEmpty() && !last.back().isValue)
        last.pop_back();
}

void TIniFile::Save() const
{
    QString out;
    auto emitLines = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines)
            out += (l.isValue ? l.key + '=' + l.value : l.raw) + '\n';
    };
    emitLines(m_preamble);
    for (const Section& s : m_sections) {
        out += '[' + s.name + "]\n";
        emitLines(s.lines);
    }
    const QFileInfo info(m_fileName);
    // The folder is created first; a failure here shows up as a failed open below.
    QDir().mkpath(info.absolutePath());
    QSaveFile f(m_fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(out.toUtf8()) < 0 || !f.commit())
        throw EFileError(QString("Не удаётся записать файл настроек \"%1\": %2").arg(m_fileName, f.errorString()));
}

const TIniFile::Section* TIniFile::Find(const QString& section) const
{
    for (const Section& s : m_sections)
        if (SameName(s.name, section))
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::Find(const QString& section)
{
    // The non-const lookup reuses the const one.
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->Find(section));
}

const TIniFile::Line* TIniFile::FindKey(const QString& section, const QString& key) const
{
    // A section may appear more than once in a hand-edited file: all its parts count.
    for (const Section& s : m_sections)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.isValue && SameName(l.key, key))
                    return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = FindKey(section, key);
    return l ? l->value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = FindKey(section, key);
    if (!l)
        return def;
    bool ok = false;
    // A value that is not an integer, such as "yes", gives def.
    const int v = l->value.toInt(&ok);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true; text that is not an integer gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QDateTime TIniFile::ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const
{
    const Line* l = FindKey(section, key);
    if (!l)
        return def;
    // The text must match this format exactly; anything else gives def.
    const QDateTime v = QDateTime::fromString(l->value, "yyyy-MM-dd hh:mm:ss");
    return v.isValid() ? v : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Values are single lines: a line break would split the key.
    QString v = value;
    // Line breaks become spaces, so "a\nb" is stored as "a b".
    v.replace('\r', ' ').replace('\n', ' ');
    // Only the first matching key in any part of the section is updated; a later duplicate keeps
    // its old value.
    for (Section& s : m_sections)
        if (SameName(s.name, section))
            for (Line& l : s.lines)
                if (l.isValue && SameName(l.key, key)) {
                    l.value = v;
                    Save();
                    return;
                }
    // A new key goes into the first section of that name; a new section is appended at the end,
    // with the name spelled as given.
    Section* s = Find(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    Line line;
    line.key = key;
    line.value = v;
    line.isValue = true;
    // Keep the new key before any trailing blank lines of the section.
    auto pos = s->lines.end();
    // pos moves back over blank lines that are not values: for the lines [a=1, "", ""] the key is
    // inserted at index 1.
    while (pos != s->lines.begin() && !(pos - 1)->isValue && (pos - 1)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, line);
    Save();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    WriteString(section, key, value.toString("yyyy-MM-dd hh:mm:ss"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return Find(section) != nullptr;
}
bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key);
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    // Keys come from every part of the section, duplicates included.
    for (const Section& s : m_sections)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.isValue)
                    keys << l.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    // Names come as spelled in the file, duplicates included.
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

void TIniFile::EraseSection(const QString& section)
{
    // Every part with that name is removed, and the file is saved even when none matched.
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.name, section); });
    Save();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    // The key is removed from every part of the section, and the file is saved even when nothing
    // was removed.
    for (Section& s : m_sections)
        if (SameName(s.name, section))
            std::erase_if(s.lines, [&](const Line& l) { return l.isValue && SameName(l.key, key); });
    Save();
}
