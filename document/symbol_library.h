// The symbol library and the fill-pattern library on disk: an index file
// (one table "TukuList": "TukuName" the category name, "Tukufile" its file)
// and one category file ".htk" per category in the index's folder.
//
// `Ctuku` holds one category in memory. Its ".htk" record: int32 block
// count, then that many group records, each as CZuhe::Save writes it, with
// no type code before it.
//
// `CListTuku` is the index of one library. Each operation opens the table,
// uses it and lets it go before returning; nothing is cached. A category's
// index is its row's position in stored order.
//
// Names are compared as stored, whole and case-sensitive, in every
// operation. A "Tukufile" value is used only when it is a plain file name
// (no folder part), so a damaged index never reaches outside its folder.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ado_table.h"

class CEntity;
class CZuhe;

namespace platform {
class BinaryReader;
class BinaryWriter;
}

// What became of a change to one block of a category file on disk.
enum class TBlockChange {
    Done,    // made and written
    Gone,    // the block is no longer in the file as it was read: nothing written
    Failed,  // the file could not be read whole or written (reported)
};

// How a category file read.
enum class TTukuLoad {
    Loaded,      // every block of the file
    NoFile,      // nothing at the path: the category is unchanged
    Partial,     // damaged: the blocks before the first bad record are kept
    Unreadable,  // the file could not be read at all: the category is empty
};

class Ctuku {
public:
    Ctuku();
    ~Ctuku();
    Ctuku(const Ctuku&) = delete;
    Ctuku& operator=(const Ctuku&) = delete;

    // Reads the file read-only. A damaged or unreadable file is reported
    // (warning) and marks the category incomplete for that path.
    TTukuLoad Load(const QString& path);
    // Writes beside the target and renames. False, with a warning, when the
    // write fails or when the path is the file this category did not read
    // completely (saving would drop the blocks that could not be read).
    bool Save(const QString& path) const;

    void Clear();
    // Appends a clone; an entity that is not a group is wrapped in one.
    void AddSymbol(const CEntity* entity);
    int Count() const { return static_cast<int>(symbols_.size()); }
    // Null outside 0 .. Count() - 1.
    CZuhe* GetSymbol(int index) const;
    int GetSelectedIndex() const { return selectedIndex_; }
    // For the thumbnail hit test; any value, -1 for none.
    void SetSelectedIndex(int index) { selectedIndex_ = index; }
    CZuhe* GetSelectedSymbol() const { return GetSymbol(selectedIndex_); }
    // Outside the range: nothing. Else removes the block; selection -1.
    void DeleteSymbol(int index);

    // The file the last load could not read completely; empty when it did.
    const QString& IncompleteFile() const { return incompleteFile_; }
    bool IsIncompleteFile(const QString& path) const;

    // Changes to one block made on the category file as it is on disk now,
    // so a change another editor made to the file meanwhile is kept: the
    // file is read again, the block found by its record as this editor read
    // it (`BlockRecord`; of equal ones the one at `hint`, else the nearest),
    // changed, and the file written back atomically.
    static QByteArray BlockRecord(const CZuhe& block);
    static TBlockChange RenameBlockInFile(const QString& path, const QByteArray& record, int hint,
                                          const QString& newName);
    static TBlockChange DeleteBlockFromFile(const QString& path, const QByteArray& record, int hint);

    // The record alone, for the fuzz target and the writers.
    // ReadBlocks appends blocks until `count` are read or a record fails;
    // true when every block was read and nothing follows them.
    static bool ReadBlocks(platform::BinaryReader& in, std::vector<std::unique_ptr<CZuhe>>& out);
    static void WriteBlocks(platform::BinaryWriter& out, const std::vector<std::unique_ptr<CZuhe>>& blocks);

private:
    std::vector<std::unique_ptr<CZuhe>> symbols_;
    int selectedIndex_ = -1;
    QString incompleteFile_;
};

// Opens the index table of a library; tests install an in-memory table.
using TLibraryTableOpener =
    std::function<std::unique_ptr<platform::TADOTable>(const QString& databasePath, platform::TTableAccess access)>;
// Installs an opener (empty: the index-file layer) and returns the previous.
TLibraryTableOpener SetLibraryTableOpener(TLibraryTableOpener opener);

// The two libraries in the data folder.
QString SymbolLibraryPath();  // <data>/平面图库/TukuList.mdb
QString FillLibraryPath();    // <data>/填充图库/KvBrushList.mdb

// A "Tukufile" value the library may use: a plain file name.
bool IsPlainLibraryFileName(const QString& name);

class CListTuku {
public:
    explicit CListTuku(const QString& databasePath = QString());
    void SetPath(const QString& path) { databasePath_ = path; }
    const QString& Path() const { return databasePath_; }

    // Opens the index: false when it is missing or cannot be opened, then
    // reported every time (a command checks first, so it never fails
    // silently on a list that reported before).
    bool CheckIndex() const;
    // An index that is missing or cannot be opened lists no categories; it
    // is reported once per list object.
    QStringList GetCategoryNames() const;
    QStringList GetFileNames() const;
    int CategoryCount() const;
    // The index's folder with its trailing separator.
    QString Folder() const;
    // Folder + "Tukufile" of the row; "-1" for no such row or a value that
    // is not a plain file name.
    QString FilePathOf(int index) const;
    bool NameExists(const QString& name) const;
    bool FileNameUsed(const QString& fileName) const;

    // A new row under a unique name (suffixes appended; the final name is
    // written back) with a file name free in the index and on disk. Source
    // "-1": no file yet; an existing source is copied under the new name; a
    // missing source gives a row without a file. False, reported, when the
    // copy or the index write fails (then nothing is left behind).
    bool AddCategory(QString& name, const QString& source);
    // False when the new name exists ("该图库名称已经存在！"), no row has the
    // old name, or the index cannot be written.
    bool RenameCategory(const QString& oldName, const QString& newName);
    // Asks first; removes the row, then the file when no other row names it.
    bool DeleteCategory(const QString& name);
    // The row of the category of this name, -1 for none: `hint` when that
    // row has the name (names read from an index made elsewhere may repeat),
    // else the first. A list shown earlier finds its rows again this way
    // after another editor changed the index.
    int RowOf(const QString& name, int hint = -1) const;
    // Saves the category to its row's file; false for no such row.
    bool SaveCategory(const Ctuku& category, int index);
    // Appends a clone of the block, named, to the category file. Refused
    // when the file did not read completely.
    bool AddSymbolToFile(const QString& path, const QString& blockName, CEntity* block);
    // The category file read and written whole to the destination; a
    // damaged one is copied byte for byte.
    bool BackupCategory(int index, const QString& destination);
    // A new category named after the file (folder and extension dropped)
    // holding a copy of it. A file that does not read as a category is
    // refused.
    bool ImportCategoryFile(const QString& source);

private:
    std::unique_ptr<platform::TADOTable> Open(platform::TTableAccess access) const;
    QStringList Column(const QString& column) const;
    void ReportIndexWriteFailure() const;
    void ReportNameNotStorable(const QString& name) const;

    QString databasePath_;
    mutable bool reported_ = false;
};
