// The program's small settings files: sections of "key=value" lines as the
// recent-file list, the branding file and later settings use them.
//
// Names of sections and keys compare without regard to ASCII case, as the
// files were always read. A file is read as UTF-8 when its bytes are valid
// UTF-8, else as code page 936 (older files); it is always written as UTF-8,
// atomically. Lines the reader does not understand (comments, stray text)
// are kept in place, so rewriting one key or section leaves the rest of the
// file as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace support {

class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing or unreadable file gives an empty one (false).
    bool Load(const QString& path);
    void LoadBytes(const QByteArray& bytes);

    // Writes every section through a temporary file and a rename. False when
    // the write failed; the previous file is then untouched.
    bool Save(const QString& path) const;
    QByteArray ToBytes() const;

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    // The value with blanks around it removed; `fallback` when missing.
    QString ReadString(const QString& section, const QString& key, const QString& fallback = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    // Replaces the value in place, or appends the key to its section (the
    // section is appended to the file when missing).
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    // Keys of a section in file order.
    QStringList Keys(const QString& section) const;
    QStringList Sections() const;

private:
    struct Line {
        QString key;   // empty for a line that is not "key=value"
        QString value;
        QString raw;   // the text of a line kept as it was
    };
    struct Section {
        QString name;  // empty for the lines before the first header
        std::vector<Line> lines;
    };

    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    static const Line* FindLine(const Section& section, const QString& key);

    // The first section is always the lines before the first header; it is
    // written without one, so a section named "[]" keeps its header.
    std::vector<Section> sections_ = std::vector<Section>(1);
};

// Text of file bytes: UTF-8 (a byte-order mark skipped) when the bytes are
// valid UTF-8, else code page 936.
QString DecodeSettingsText(const QByteArray& bytes);

}  // namespace support
