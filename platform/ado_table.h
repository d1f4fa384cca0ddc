// The one table of a library index file (Jet 4 ".mdb"), held in memory:
// rows in their stored order, text fields by column name. Changes stay in
// memory until Post writes the whole file atomically.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class TADOTable {
public:
    virtual ~TADOTable() = default;

    virtual QStringList ColumnNames() const = 0;
    virtual int RowCount() const = 0;
    // The field's text; empty for a null field, a row out of range or a
    // column the table does not have.
    virtual QString Field(int row, const QString& column) const = 0;
    // False for a row out of range, an unknown or non-text column, a text
    // too long for the column, or a read-only table.
    virtual bool SetField(int row, const QString& column, const QString& value) = 0;
    // A new last row with these text fields (other columns null); its row
    // index, or -1 when refused as SetField would.
    virtual int AppendRow(const std::vector<std::pair<QString, QString>>& fields) = 0;
    virtual bool DeleteRow(int row) = 0;
    // Writes every change since opening; false leaves the file as it was.
    virtual bool Post() = 0;
    virtual bool ReadOnly() const = 0;
};

enum class TTableAccess { ReadOnly, ReadWrite };

// "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=...;..."
QString JetConnectionString(const QString& databasePath, const QString& password);

// Null when the file is missing, cannot be read, is damaged, has no table
// of that name, or a password is asked for: callers test for null.
std::unique_ptr<TADOTable> OpenAdoTable(const QString& databasePath, const QString& tableName, const QString& password,
                                        TTableAccess access = TTableAccess::ReadWrite);

// Test seam: on this thread, while one lives, an index open notes the size
// of the buffer it asks for before reading a file, and with `fail` the
// request fails as an exhausted memory would (std::bad_alloc).
class ScopedIndexReadBuffers {
public:
    explicit ScopedIndexReadBuffers(bool fail = false);
    ~ScopedIndexReadBuffers();
    ScopedIndexReadBuffers(const ScopedIndexReadBuffers&) = delete;
    ScopedIndexReadBuffers& operator=(const ScopedIndexReadBuffers&) = delete;

    const std::vector<qint64>& Sizes() const { return sizes_; }
    // Used by the reader.
    static void Asking(qint64 bytes);

private:
    bool fail_;
    std::vector<qint64> sizes_;
    ScopedIndexReadBuffers* previous_;
};

// Writes an empty index file (table "TukuList" with the text columns
// "TukuName" and "Tukufile"), atomically; false on failure.
bool CreateLibraryIndexFile(const QString& path);

}  // namespace platform
