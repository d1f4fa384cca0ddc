/*
 * Keeps symbol categories as binary block files beside an index table whose rows pair a category
 * name with a file name. Ctuku holds the blocks of one category in memory and moves them to and
 * from a file; CListTuku edits the table and creates, copies or removes the files its rows name.
 * Index reads open the table afresh, so a row number holds only until the table changes. A
 * category that did not read whole remembers its path, and Save refuses that path, which is what
 * lets the edit helpers load, change and save without checking for damage themselves.
 */
#include "document/symbol_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include "entity/group.h"
#include "platform/binary_file.h"
#include "platform/data_folder.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"

namespace {

const QString kTable = QStringLiteral("TukuList");
const QString kNameColumn = QStringLiteral("TukuName");
const QString kFileColumn = QStringLiteral("Tukufile");
// Stands for "no file" wherever a path is passed as a string; callers compare with it before
// touching the disk.
const QString kNoPath = QStringLiteral("-1");

// The shortest group record: an unmarked base (empty name, seven fields)
// with the group id and member count.
constexpr qint64 kMinBlockBytes = 4 + 7 * 4 + 4 + 4;

// A function-local static, so the opener exists from the first call on, whatever the start-up
// order of other objects. While it is empty, OpenIndexTable goes to the database itself.
TLibraryTableOpener& InstalledOpener()
{
    static TLibraryTableOpener opener;
    return opener;
}

std::unique_ptr<platform::TADOTable> OpenIndexTable(const QString& path, platform::TTableAccess access)
{
    if (const TLibraryTableOpener& opener = InstalledOpener())
        return opener(path, access);
    // Always an empty password.
    return platform::OpenAdoTable(path, kTable, QString(), access);
}

// One path names one file, however it was spelled.
QString Canonical(const QString& path)
{
    // canonicalFilePath resolves links and dots but is empty for a file that does not exist, hence
    // the fallback to the cleaned absolute path. Without it, all missing files would compare
    // equal.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Exact, case-sensitive match; of duplicate names the first row wins. Answers -1 when there is
// none.
int FindRow(const platform::TADOTable& table, const QString& name)
{
    for (int row = 0; row < table.RowCount(); ++row)
        if (table.Field(row, kNameColumn) == name)
            return row;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ctuku

Ctuku::Ctuku() = default;
Ctuku::~Ctuku() = default;

// Answers true only when the count, the blocks and the end of the file all agree. On false, out
// still holds the blocks read before the trouble, and Load keeps them. With a count of 5 and 120
// bytes left, 120 / 40 = 3 marks the result incomplete at once, yet the loop goes on until a block
// fails to load.
bool Ctuku::ReadBlocks(platform::BinaryReader& in, std::vector<std::unique_ptr<CZuhe>>& out)
{
    // An empty file is an empty category.
    if (in.AtEnd())
        return true;
    std::int32_t count = 0;
    try {
        count = in.ReadInt32();
    } catch (const platform::ReadError&) {
        return false;
    }
    if (count < 0)
        return false;
    // Each block is at least kMinBlockBytes long: a larger count cannot be
    // right, but the blocks that are there are still read.
    bool complete = count <= in.Remaining() / kMinBlockBytes;
    for (std::int32_t i = 0; i < count; ++i) {
        auto block = std::make_unique<CZuhe>();
        try {
            block->Load(in);
        } catch (const platform::ReadError&) {
            // The half-read block is dropped here; the ones already moved to out stay.
            return false;
        }
        out.push_back(std::move(block));
    }
    // Bytes after the last block belong to nothing we could write back.
    return complete && in.AtEnd();
}

// The count comes first, as ReadBlocks expects. An empty category thus writes a zero count rather
// than an empty file, and both read back as complete.
void Ctuku::WriteBlocks(platform::BinaryWriter& out, const std::vector<std::unique_ptr<CZuhe>>& blocks)
{
    out.WriteInt32(static_cast<std::int32_t>(blocks.size()));
    for (const auto& block : blocks)
        block->Save(out);
}

// Replaces the blocks with those of the file and answers how well that went. A missing file
// returns before Clear, so whatever was held stays as it was and no message is shown.
TTukuLoad Ctuku::Load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return TTukuLoad::NoFile;
    Clear();
    std::vector<std::unique_ptr<CZuhe>> blocks;
    bool complete = false;
    bool opened = false;
    try {
        platform::BinaryReader in = platform::BinaryReader::FromFile(path);
        // Tells a file that could not be opened from one that opened and then failed; the two get
        // different messages and results below.
        opened = true;
        complete = ReadBlocks(in, blocks);
    } catch (const platform::ReadError&) {
        complete = false;
    }
    symbols_ = std::move(blocks);
    if (complete) {
        incompleteFile_.clear();
        return TTukuLoad::Loaded;
    }
    // Set for both failures. From here Save refuses this path until a file loads completely, as
    // writing the blocks held now would lose the unread ones.
    incompleteFile_ = Canonical(path);
    if (!opened) {
        platform::ShowWarning(QStringLiteral("不能打开图库文件：\n%1").arg(QDir::toNativeSeparators(path)));
        return TTukuLoad::Unreadable;
    }
    platform::ShowWarning(QStringLiteral("图库文件已损坏，只读出了前 %1 个图块：\n%2")
                              .arg(symbols_.size())
                              .arg(QDir::toNativeSeparators(path)));
    return TTukuLoad::Partial;
}

// Both sides go through Canonical, so another spelling of the same path is still recognised. Other
// paths are not held back.
bool Ctuku::IsIncompleteFile(const QString& path) const
{
    return !incompleteFile_.isEmpty() && Canonical(path) == incompleteFile_;
}

bool Ctuku::Save(const QString& path) const
{
    if (IsIncompleteFile(path)) {
        platform::ShowWarning(QStringLiteral("图库文件没有完整读出，不能修改，以免丢失其余图块：\n%1")
                                  .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const bool written =
        platform::WriteFileAtomically(path, [this](platform::BinaryWriter& out) { WriteBlocks(out, symbols_); });
    if (!written)
        platform::ShowWarning(QStringLiteral("不能保存图库文件：\n%1").arg(QDir::toNativeSeparators(path)));
    return written;
}

void Ctuku::Clear()
{
    symbols_.clear();
    selectedIndex_ = -1;
}

// Stores a copy, so the caller keeps its entity. A group is copied as it is; any other entity is
// wrapped in a new group of one, since the file format holds only groups.
void Ctuku::AddSymbol(const CEntity* entity)
{
    if (!entity)
        return;
    if (auto* group = dynamic_cast<const CZuhe*>(entity)) {
        symbols_.push_back(std::make_unique<CZuhe>(*group));
        return;
    }
    const CEntity* one[] = {entity};
    symbols_.push_back(std::make_unique<CZuhe>(TEntitySpan(one)));
}

// The pointer stays owned by the category and ends with Load, Clear or the deletion of that block.
// Adding blocks leaves it valid, because the vector holds pointers and not the groups themselves.
CZuhe* Ctuku::GetSymbol(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return symbols_[static_cast<std::size_t>(index)].get();
}

void Ctuku::DeleteSymbol(int index)
{
    if (index < 0 || index >= Count())
        return;
    symbols_.erase(symbols_.begin() + index);
    // Later blocks move down one place, so a kept selection could point at a different block.
    selectedIndex_ = -1;
}

// The block's bytes just as a category file would hold them. They serve as its identity when the
// file is read again, where positions may have changed.
QByteArray Ctuku::BlockRecord(const CZuhe& block)
{
    platform::BinaryWriter out;
    block.Save(out);
    return out.TakeBuffer();
}

namespace {

// The category file as on disk now, and the index of the block with this
// record in it (-1 when it is gone); Failed when the file did not read whole.
TBlockChange FindBlockOnDisk(Ctuku& category, const QString& path, const QByteArray& record, int hint, int& found)
{
    found = -1;
    const TTukuLoad read = category.Load(path);
    if (read == TTukuLoad::NoFile)
        return TBlockChange::Gone;
    if (read != TTukuLoad::Loaded)
        return TBlockChange::Failed;
    for (int i = 0; i < category.Count(); ++i) {
        if (Ctuku::BlockRecord(*category.GetSymbol(i)) != record)
            continue;
        // Identical blocks can occur more than once, so the one nearest the hint is taken. With
        // matches at 2 and 7 and hint 6, the distances are 4 and 1 and 7 wins; on a tie, as 4 and
        // 8, the lower index stays.
        if (found < 0 || std::abs(i - hint) < std::abs(found - hint))
            found = i;
    }
    return found < 0 ? TBlockChange::Gone : TBlockChange::Done;
}

}  // namespace

// Works on a fresh copy from disk, so changes made to the file since the caller read it are kept.
// The caller's own category is not updated. Gone means the file or the block is no longer there.
TBlockChange Ctuku::RenameBlockInFile(const QString& path, const QByteArray& record, int hint, const QString& newName)
{
    Ctuku category;
    int found = -1;
    const TBlockChange where = FindBlockOnDisk(category, path, record, hint, found);
    if (where != TBlockChange::Done)
        return where;
    category.GetSymbol(found)->SetName(newName);
    return category.Save(path) ? TBlockChange::Done : TBlockChange::Failed;
}

TBlockChange Ctuku::DeleteBlockFromFile(const QString& path, const QByteArray& record, int hint)
{
    Ctuku category;
    int found = -1;
    const TBlockChange where = FindBlockOnDisk(category, path, record, hint, found);
    if (where != TBlockChange::Done)
        return where;
    category.DeleteSymbol(found);
    return category.Save(path) ? TBlockChange::Done : TBlockChange::Failed;
}

// ---------------------------------------------------------------------------
// Library locations and the table seam

TLibraryTableOpener SetLibraryTableOpener(TLibraryTableOpener opener)
{
    // Moved out before the new opener is assigned, so the caller can put the previous one back
    // later.
    TLibraryTableOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

QString SymbolLibraryPath()
{
    return platform::DataPath(QStringLiteral("平面图库/TukuList.mdb"));
}

QString FillLibraryPath()
{
    return platform::DataPath(QStringLiteral("填充图库/KvBrushList.mdb"));
}

// Holds a name from the index to the library's own folder: separators, a colon, control characters
// and the two dot names are refused. "Tuku3.htk" passes, "../Tuku3.htk" does not.
bool IsPlainLibraryFileName(const QString& name)
{
    if (name.isEmpty() || name == u'.' || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// CListTuku

CListTuku::CListTuku(const QString& databasePath) : databasePath_(databasePath) {}

// Null when the table does not open. The warning appears once and then stays quiet, since one user
// action may open the index several times; CheckIndex arms it again.
std::unique_ptr<platform::TADOTable> CListTuku::Open(platform::TTableAccess access) const
{
    std::unique_ptr<platform::TADOTable> table = OpenIndexTable(databasePath_, access);
    if (!table && !reported_) {
        reported_ = true;
        const QString shown = QDir::toNativeSeparators(databasePath_);
        if (!QFileInfo::exists(databasePath_))
            platform::ShowWarning(QStringLiteral("没有找到图库文件！") + shown);
        else
            platform::ShowWarning(QStringLiteral("不能打开图库索引文件：\n") + shown);
    }
    return table;
}

bool CListTuku::CheckIndex() const
{
    reported_ = false;
    return Open(platform::TTableAccess::ReadOnly) != nullptr;
}

void CListTuku::ReportIndexWriteFailure() const
{
    platform::ShowWarning(QStringLiteral("不能写入图库索引文件：\n") + QDir::toNativeSeparators(databasePath_));
}

void CListTuku::ReportNameNotStorable(const QString& name) const
{
    // The table refused the value itself (too long for the column, or a
    // character it cannot hold): the index file is fine and unchanged.
    platform::ShowWarning(QStringLiteral("图库名称太长或含有不能保存的字符：\n") + name);
}

// One value per row in table order, so the same position in the name and file lists belongs to the
// same row. A table that does not open gives an empty list, which callers see as no categories.
QStringList CListTuku::Column(const QString& column) const
{
    QStringList values;
    const auto table = Open(platform::TTableAccess::ReadOnly);
    if (!table)
        return values;
    values.reserve(table->RowCount());
    for (int row = 0; row < table->RowCount(); ++row)
        values.append(table->Field(row, column));
    return values;
}

QStringList CListTuku::GetCategoryNames() const
{
    return Column(kNameColumn);
}

QStringList CListTuku::GetFileNames() const
{
    return Column(kFileColumn);
}

int CListTuku::CategoryCount() const
{
    return static_cast<int>(GetCategoryNames().size());
}

QString CListTuku::Folder() const
{
    // The slash is kept, so a file name can be appended directly: "a/b/TukuList.mdb" gives "a/b/".
    // Only forward slashes are looked for.
    const qsizetype slash = databasePath_.lastIndexOf(u'/');
    return slash < 0 ? QString() : databasePath_.left(slash + 1);
}

// The index is a table row. A negative or too large row, or a file name that is not plain, gives
// kNoPath. The file itself need not exist.
QString CListTuku::FilePathOf(int index) const
{
    if (index < 0)
        return kNoPath;
    const QStringList files = GetFileNames();
    if (index >= files.size() || !IsPlainLibraryFileName(files[index]))
        return kNoPath;
    return Folder() + files[index];
}

bool CListTuku::NameExists(const QString& name) const
{
    return GetCategoryNames().contains(name);
}

bool CListTuku::FileNameUsed(const QString& fileName) const
{
    return GetFileNames().contains(fileName);
}

// Adds a row with a free name and a free file name, copying source when it is an existing file;
// otherwise the row names a file not yet on disk. On success name returns the name actually
// stored; on failure it is left alone.
bool CListTuku::AddCategory(QString& name, const QString& source)
{
    const auto table = Open(platform::TTableAccess::ReadWrite);
    if (!table)
        return false;
    QStringList names;
    QStringList files;
    for (int row = 0; row < table->RowCount(); ++row) {
        names.append(table->Field(row, kNameColumn));
        files.append(table->Field(row, kFileColumn));
    }
    // Suffixes accumulate: 图库3, 图库31, 图库312, ...
    QString unique = name;
    for (int counter = 1; names.contains(unique); ++counter)
        unique += QString::number(counter);

    // Free in the index and on disk, so a stray file is never adopted.
    const QString folder = Folder();
    QString file;
    // Starts at the row count, which is usually free: with 3 rows Tuku3.htk is tried first.
    // Earlier deletions can leave that number in use, so the search goes on upwards.
    for (qint64 n = table->RowCount();; ++n) {
        file = QStringLiteral("Tuku%1.htk").arg(n);
        if (!files.contains(file) && !QFileInfo::exists(folder + file))
            break;
    }

    bool copied = false;
    // The copy is made before the row is written, so a failed copy leaves the index untouched.
    if (source != kNoPath && QFileInfo(source).isFile()) {
        QFile in(source);
        QByteArray bytes;
        bool read = in.open(QIODevice::ReadOnly);
        if (read) {
            bytes = in.readAll();
            read = in.error() == QFileDevice::NoError;
        }
        if (!read || !platform::WriteFileAtomically(folder + file, bytes)) {
            platform::ShowWarning(QStringLiteral("不能复制图库文件：\n%1").arg(QDir::toNativeSeparators(source)));
            return false;
        }
        copied = true;
    }

    const bool stored = table->AppendRow({{kNameColumn, unique}, {kFileColumn, file}}) >= 0;
    if (!stored || !table->Post()) {
        // A write can fail after the index is in place (its folder's sync):
        // the file then stays with the row that names it.
        const auto onDisk = copied ? Open(platform::TTableAccess::ReadOnly) : nullptr;
        // The row test must come first below: it keeps onDisk from being used when it is null.
        const int row = onDisk ? FindRow(*onDisk, unique) : -1;
        if (copied && (row < 0 || onDisk->Field(row, kFileColumn) != file))
            QFile::remove(folder + file);
        if (stored)
            ReportIndexWriteFailure();
        else
            ReportNameNotStorable(unique);
        return false;
    }
    name = unique;
    return true;
}

bool CListTuku::RenameCategory(const QString& oldName, const QString& newName)
{
    // An unchanged name must return here, or the check for an existing name would find the
    // category itself and refuse.
    if (oldName == newName)
        return true;
    const auto table = Open(platform::TTableAccess::ReadWrite);
    if (!table)
        return false;
    if (FindRow(*table, newName) >= 0) {
        platform::ShowPlainMessage(QStringLiteral("该图库名称已经存在！"));
        return false;
    }
    const int row = FindRow(*table, oldName);
    if (row < 0) {
        platform::ShowPlainMessage(QStringLiteral("没有找到该图库！"));
        return false;
    }
    if (!table->SetField(row, kNameColumn, newName)) {
        ReportNameNotStorable(newName);
        return false;
    }
    if (!table->Post()) {
        ReportIndexWriteFailure();
        return false;
    }
    return true;
}

bool CListTuku::DeleteCategory(const QString& name)
{
    if (!NameExists(name))
        return false;
    platform::MessageRequest ask;
    ask.caption = QStringLiteral("警告");
    ask.text = QStringLiteral("真的要删除吗?");
    ask.icon = platform::MessageIcon::Question;
    ask.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessage(ask) != platform::MessageResult::Yes)
        return false;

    // Opened only after the answer, and the row looked up again, because the table may have
    // changed while the question was on screen.
    const auto table = Open(platform::TTableAccess::ReadWrite);
    if (!table)
        return false;
    const int row = FindRow(*table, name);
    if (row < 0)
        return false;
    const QString file = table->Field(row, kFileColumn);
    // The index is written before the file is removed, so a failed write leaves the category's
    // file in place.
    if (!table->DeleteRow(row) || !table->Post()) {
        ReportIndexWriteFailure();
        return false;
    }
    // The row is gone; its file goes only when no other row still uses it
    // and it is a file of this folder.
    bool shared = false;
    // Runs after the row is deleted, so a match here can only be another row.
    for (int other = 0; other < table->RowCount(); ++other)
        shared = shared || table->Field(other, kFileColumn) == file;
    if (!shared && IsPlainLibraryFileName(file)) {
        const QString path = Folder() + file;
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
    return true;
}

// Prefers the hinted row while it still bears the name, which picks the right one among
// duplicates; otherwise the first match, or -1.
int CListTuku::RowOf(const QString& name, int hint) const
{
    const QStringList names = GetCategoryNames();
    if (hint >= 0 && hint < names.size() && names[hint] == name)
        return hint;
    return int(names.indexOf(name));
}

bool CListTuku::SaveCategory(const Ctuku& category, int index)
{
    const QString path = FilePathOf(index);
    if (path == kNoPath)
        return false;
    return category.Save(path);
}

bool CListTuku::AddSymbolToFile(const QString& path, const QString& blockName, CEntity* block)
{
    if (path == kNoPath || !block)
        return false;
    Ctuku scratch;
    // The result can be ignored: a missing file leaves scratch empty and Save then creates it.
    scratch.Load(path);
    // Renames the caller's own block, not a copy, and the name stays even when saving fails.
    block->SetName(blockName);
    scratch.AddSymbol(block);
    // Save refuses a file that did not read completely.
    return scratch.Save(path);
}

bool CListTuku::BackupCategory(int index, const QString& destination)
{
    const QString path = FilePathOf(index);
    if (path == kNoPath || destination.isEmpty())
        return false;
    Ctuku scratch;
    // Partial needs its own way, because Save guards only the path that was read: to another
    // destination it would write just the blocks that could be read.
    if (scratch.Load(path) != TTukuLoad::Partial)
        return scratch.Save(destination);
    // A damaged file is backed up byte for byte, unread blocks and all.
    if (Canonical(destination) == Canonical(path))
        return true;
    QFile in(path);
    QByteArray bytes;
    bool ok = in.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = in.readAll();
        ok = in.error() == QFileDevice::NoError && platform::WriteFileAtomically(destination, bytes);
    }
    if (!ok)
        platform::ShowWarning(QStringLiteral("不能保存图库文件：\n%1").arg(QDir::toNativeSeparators(destination)));
    return ok;
}

// Reads the source through once so that a damaged file is turned away before the index is touched;
// Load has then shown the message. The category takes the file name without its last suffix,
// "a.b.htk" giving "a.b", and AddCategory may lengthen it to make it unique.
bool CListTuku::ImportCategoryFile(const QString& source)
{
    const QFileInfo info(source);
    if (info.exists()) {
        Ctuku check;
        const TTukuLoad read = check.Load(source);
        if (read != TTukuLoad::Loaded)
            return false;
    }
    QString name = info.completeBaseName();
    return AddCategory(name, source);
}
