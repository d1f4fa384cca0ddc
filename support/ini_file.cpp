/*
 * Keeps a settings file in memory as an ordered list of sections, each an ordered list of lines,
 * so that it can be edited and written back with its order intact. LoadBytes decodes and splits
 * the text into that list, and ToBytes walks it back into text. Lookups and edits go through
 * FindSection and FindLine, which return the first match, so later duplicates stay hidden but are
 * still written. Changes reach the disk only through Save.
 */
#include "support/ini_file.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/binary_file.h"
#include "platform/text_codec.h"

namespace support {

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString DecodeSettingsText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // ConvertInitialBom keeps a second mark as text, since the first is already removed. Stateless
    // makes a sequence cut off at the end count as an error instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs when the result is assigned to the QString, so hasError has an answer
    // only after this line.
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return platform::FromCodePage936(bytes);
}

bool IniFile::Load(const QString& path)
{
    // Reset before opening, so that a failed load does not leave the sections of an earlier file.
    sections_.assign(1, Section{});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    LoadBytes(file.readAll());
    return true;
}

void IniFile::LoadBytes(const QByteArray& bytes)
{
    sections_.assign(1, Section{});
    const QString text = DecodeSettingsText(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece: "a=1\n" splits into "a=1" and "". Kept, it
    // would add a blank line at every load and save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // " [ Main ] " opens a section named "Main". A repeated header opens another section of
        // the same name; the two are not merged.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c". Lines such as
        // "=x" or ";a=1" are kept raw with an empty key, which is how the other methods recognise
        // them.
        if (eq > 0 && !comment && !line.left(eq).trimmed().isEmpty())
            sections_.back().lines.push_back(Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), QString()});
        else
            sections_.back().lines.push_back(Line{QString(), QString(), line});
    }
}

QByteArray IniFile::ToBytes() const
{
    QString text;
    for (const Section& section : sections_) {
        if (&section != &sections_.front())
            text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Line& line : section.lines) {
            if (line.key.isEmpty())
                text += line.raw;
            else
                text += line.key + QLatin1Char('=') + line.value;
            text += QStringLiteral("\r\n");
        }
    }
    // A text that itself starts with U+FEFF would lose it to the byte-order
    // mark test on the next read; a mark in front keeps it.
    if (text.startsWith(QChar(0xFEFF)))
        return "\xEF\xBB\xBF" + text.toUtf8();
    return text.toUtf8();
}

bool IniFile::Save(const QString& path) const
{
    return platform::WriteFileAtomically(path, ToBytes());
}

const IniFile::Section* IniFile::FindSection(const QString& name) const
{
    // An empty name matches the first section, so keys above the first header are reached with "".
    for (const Section& section : sections_)
        if (SameName(section.name, name))
            return &section;
    return nullptr;
}

IniFile::Section* IniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniFile::Line* IniFile::FindLine(const Section& section, const QString& key)
{
    for (const Line& line : section.lines)
        if (!line.key.isEmpty() && SameName(line.key, key))
            return &line;
    return nullptr;
}

bool IniFile::HasSection(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    const Section* found = FindSection(section);
    return found && FindLine(*found, key);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const Section* found = FindSection(section);
    const Line* line = found ? FindLine(*found, key) : nullptr;
    // An entry "key=" is found and returns its empty value, not the fallback.
    return line ? line->value : fallback;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails to convert just as "12px" does; both
    // give the fallback.
    const int value = ReadString(section, key).toInt(&ok);
    return ok ? value : fallback;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Keys and values are single lines; a line break would split the entry.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section* found = FindSection(section);
    if (!found) {
        sections_.push_back(Section{section, {}});
        // The pointer is taken after push_back, which may move the sections to new storage.
        found = &sections_.back();
    }
    Line* line = const_cast<Line*>(FindLine(*found, key));
    if (line) {
        line->value = clean.trimmed();
        return;
    }
    // New keys go after the section's last entry, before trailing blank lines.
    auto at = found->lines.end();
    // With "a=1" and two blank lines, the new key lands directly below "a=1". A comment line is
    // not blank, so it ends the walk and stays above the new key.
    while (at != found->lines.begin() && std::prev(at)->key.isEmpty() && std::prev(at)->raw.trimmed().isEmpty())
        --at;
    found->lines.insert(at, Line{key, clean.trimmed(), QString()});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* found = FindSection(section);
    if (!found)
        return;
    // Removes every duplicate of the key; otherwise the next one would become visible to lookups.
    std::erase_if(found->lines, [&](const Line& line) { return !line.key.isEmpty() && SameName(line.key, key); });
}

void IniFile::EraseSection(const QString& section)
{
    // The test for an empty name protects the first section. ToBytes writes the front section
    // without a header, so losing it would strip the header from the next one.
    std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section) && !s.name.isEmpty(); });
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList keys;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (!line.key.isEmpty())
                keys.append(line.key);
    return keys;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Section& section : sections_)
        if (!section.name.isEmpty())
            names.append(section.name);
    return names;
}

}  // namespace support
