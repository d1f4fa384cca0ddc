// Library index fixtures for the library tests: a temporary library folder
// whose index is either a real index file of the table layer or an
// in-memory table standing in for it (installed through the opener seam),
// and small writers of category files.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include "document/symbol_library.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "platform/ado_table.h"
#include "platform/binary_file.h"

namespace librarytest {

using TRows = std::vector<std::pair<QString, QString>>;  // TukuName, Tukufile

// The stored contents of every in-memory index, by path.
struct TFakeIndexStore {
    // Each row is a list of column and value pairs. A path missing from the map is a missing
    // index, while a path with an empty list is an index without rows.
    QMap<QString, std::vector<std::vector<std::pair<QString, QString>>>> files;
    // Counts every call of the fixture's opener, including those that find no table.
    int opens = 0;
    // While set, Post returns false and leaves the stored rows as they were; the table keeps its
    // own edits.
    bool failPost = false;
};

// An in-memory table with the two text columns; Post stores the rows.
class TFakeIndexTable : public platform::TADOTable {
public:
    // Copies the rows out of the store, so edits stay private to this table until Post. Two tables
    // open on one path do not see each other's changes, and the later Post wins.
    TFakeIndexTable(TFakeIndexStore& store, QString path, bool readOnly)
        : store_(store), path_(std::move(path)), rows_(store.files.value(path_)), readOnly_(readOnly)
    {
    }
    QStringList ColumnNames() const override { return {QStringLiteral("TukuName"), QStringLiteral("Tukufile")}; }
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    QString Field(int row, const QString& column) const override
    {
        // A row out of range, an unknown column and a cell never filled all read as a null string,
        // so callers can't tell them apart here.
        if (row < 0 || row >= RowCount())
            return {};
        for (const auto& [name, value] : rows_[row])
            if (name == column)
                return value;
        return {};
    }
    bool SetField(int row, const QString& column, const QString& value) override
    {
        if (readOnly_ || row < 0 || row >= RowCount() || !ColumnNames().contains(column))
            return false;
        for (auto& [name, stored] : rows_[row])
            if (name == column) {
                stored = value;
                return true;
            }
        // AppendRow accepts a row with only some of the columns. Setting Tukufile on a row
        // appended with TukuName alone ends up here and adds the missing pair.
        rows_[row].emplace_back(column, value);
        return true;
    }
    int AppendRow(const std::vector<std::pair<QString, QString>>& fields) override
    {
        if (readOnly_)
            return -1;
        // Every column name is checked before anything is stored, so a refused append leaves the
        // rows unchanged.
        for (const auto& field : fields)
            if (!ColumnNames().contains(field.first))
                return -1;
        rows_.push_back(fields);
        return RowCount() - 1;
    }
    bool DeleteRow(int row) override
    {
        if (readOnly_ || row < 0 || row >= RowCount())
            return false;
        // Later rows move up by one: after deleting row 1 of three, the former row 2 is row 1. Row
        // numbers held from before are stale.
        rows_.erase(rows_.begin() + row);
        return true;
    }
    bool Post() override
    {
        // A forced failure of the commit step counts here as well, so one injected failure can
        // serve both kinds of index.
        if (readOnly_ || store_.failPost ||
            platform::ScopedAtomicWriteFailure::FailsAt(platform::AtomicWriteStep::Commit))
            return false;
        // Replaces the whole stored list, so rows another table posted since this one was opened
        // are lost.
        store_.files[path_] = rows_;
        return true;
    }
    bool ReadOnly() const override { return readOnly_; }

private:
    // A reference, so the store must outlive every table opened on it.
    TFakeIndexStore& store_;
    QString path_;
    std::vector<std::vector<std::pair<QString, QString>>> rows_;
    bool readOnly_;
};

// Which index the fixture uses.
enum class TIndexKind { Memory, File };

inline const char* IndexKindName(TIndexKind kind)
{
    return kind == TIndexKind::Memory ? "Memory" : "File";
}

// A temporary library folder, by default "<tmp>/平面图库/" with its index
// "TukuList.mdb".
class TLibraryFolder {
public:
    explicit TLibraryFolder(TIndexKind kind, const QString& folderName = QStringLiteral("平面图库"),
                            const QString& indexName = QStringLiteral("TukuList.mdb"))
        : kind_(kind)
    {
        // The trailing slash matters: the index path is made by plain concatenation.
        folder_ = dir_.path() + u'/' + folderName + u'/';
        QDir().mkpath(folder_);
        index_ = folder_ + indexName;
        if (kind_ == TIndexKind::Memory) {
            // The opener captures this object, which is why the class can't be copied and why the
            // destructor has to take the opener out again.
            previous_ = SetLibraryTableOpener([this](const QString& path, platform::TTableAccess access)
                                                  -> std::unique_ptr<platform::TADOTable> {
                ++store_.opens;
                // Only the store decides whether an index exists; a file lying on disk at that
                // path is not enough.
                if (!store_.files.contains(path))
                    return nullptr;
                return std::make_unique<TFakeIndexTable>(store_, path, access == platform::TTableAccess::ReadOnly);
            });
        } else {
            previous_ = SetLibraryTableOpener({});
        }
    }
    // Runs before the members are destroyed, so the opener is replaced while the store it uses is
    // still alive. Nested fixtures must end in reverse order of creation to restore the right
    // opener.
    ~TLibraryFolder() { SetLibraryTableOpener(std::move(previous_)); }
    TLibraryFolder(const TLibraryFolder&) = delete;
    TLibraryFolder& operator=(const TLibraryFolder&) = delete;

    const QString& Folder() const { return folder_; }
    const QString& Index() const { return index_; }
    // The parent of the library folder, still inside the temporary directory and removed with it.
    QString Outside() const { return dir_.path() + u'/'; }
    TFakeIndexStore& Store() { return store_; }
    TIndexKind Kind() const { return kind_; }

    // An index holding these rows, in order.
    void WriteIndex(const TRows& rows)
    {
        if (kind_ == TIndexKind::Memory) {
            std::vector<std::vector<std::pair<QString, QString>>> stored;
            for (const auto& [name, file] : rows)
                stored.push_back({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}});
            store_.files[index_] = stored;
            // A file on disk too, so existence checks see the index.
            QFile placeholder(index_);
            // A failed ASSERT leaves only this function; the calling test goes on unless it checks
            // for fatal failures itself.
            ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
            return;
        }
        ASSERT_TRUE(platform::CreateLibraryIndexFile(index_));
        auto table = platform::OpenAdoTable(index_, QStringLiteral("TukuList"), QString(),
                                            platform::TTableAccess::ReadWrite);
        ASSERT_TRUE(table);
        for (const auto& [name, file] : rows)
            ASSERT_GE(table->AppendRow({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}}), 0);
        ASSERT_TRUE(table->Post());
    }

    // The rows as the table delivers them now (read independently of
    // CListTuku).
    TRows Rows()
    {
        TRows rows;
        std::unique_ptr<platform::TADOTable> table;
        if (kind_ == TIndexKind::Memory) {
            // A missing index gives the same empty result as an index without rows.
            if (!store_.files.contains(index_))
                return rows;
            // Built directly rather than through the opener, so reading the rows back does not
            // raise the open count.
            table = std::make_unique<TFakeIndexTable>(store_, index_, true);
        } else {
            table = platform::OpenAdoTable(index_, QStringLiteral("TukuList"), QString(),
                                           platform::TTableAccess::ReadOnly);
        }
        if (!table)
            return rows;
        for (int row = 0; row < table->RowCount(); ++row)
            rows.emplace_back(table->Field(row, QStringLiteral("TukuName")), table->Field(row, QStringLiteral("Tukufile")));
        // An index file must list the same rows through an independent reader.
        if (kind_ == TIndexKind::File) {
            // EXPECT rather than ASSERT, since a function that returns a value can't use ASSERT.
            EXPECT_EQ(ExportedRows(), rows);
        }
        return rows;
    }

    // The rows mdb-export lists (mdbtools).
    TRows ExportedRows() const
    {
        QProcess process;
        // No header line, no quotes and tabs between fields, so each output line splits straight
        // into one row. Names and file values must therefore hold no tab or line break.
        process.start(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"),
                                                     QStringLiteral("\t"), index_, QStringLiteral("TukuList")});
        EXPECT_TRUE(process.waitForStarted()) << "mdb-export is missing: scripts/install-packages.sh installs mdbtools";
        // Waits without a time limit.
        process.waitForFinished(-1);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        TRows rows;
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            rows.emplace_back(fields.value(0), fields.value(1));
        }
        return rows;
    }

private:
    TIndexKind kind_;
    QTemporaryDir dir_;
    QString folder_;
    QString index_;
    TFakeIndexStore store_;
    TLibraryTableOpener previous_;
};

// A group of `lines` lines, named.
inline std::unique_ptr<CZuhe> MakeBlock(const QString& name, int lines)
{
    auto group = std::make_unique<CZuhe>();
    group->SetName(name);
    // Line i runs from (i, 0) to (i, 10 + i), so the lengths are 10, 11, 12 and so on, and members
    // can be told apart.
    for (int i = 0; i < lines; ++i)
        group->members.push_back(std::make_unique<CLine>(TPosition2D(i, 0), TPosition2D(i, 10 + i)));
    return group;
}

// A category file of these blocks, written by our own category writer.
inline QByteArray CategoryBytes(const std::vector<int>& memberCounts)
{
    platform::BinaryWriter out;
    // The block count comes first, then each block in turn. {2, 3} writes the count 2, then 块0
    // with two lines and 块1 with three; an empty list writes just the count 0.
    out.WriteInt32(static_cast<std::int32_t>(memberCounts.size()));
    int i = 0;
    for (int lines : memberCounts)
        MakeBlock(QStringLiteral("块%1").arg(i++), lines)->Save(out);
    return out.Buffer();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing the size catches a short write as well as an error, which returns -1.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, the same as a file of no bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace librarytest
