/*
 * Loads an index database whole into memory, edits its rows there and writes the file anew on
 * Post. OpenAdoTable reads the bytes, has the jet code decode the named table and hands it to a
 * JetAdoTable; read errors and exhausted memory become a null result. Edits are checked before
 * they reach the stored rows and then set a dirty flag, which Post clears after a successful
 * write. No file handle stays open between opening and Post.
 */
#include "platform/ado_table.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include "platform/binary_file.h"
#include "platform/jet_database.h"
#include "platform/read_error.h"

namespace platform {

namespace {

// Innermost live probe of this thread, or null when none is in place.
thread_local ScopedIndexReadBuffers* t_readBuffers = nullptr;

class JetAdoTable final : public TADOTable {
public:
    JetAdoTable(QString path, jet::JetTable table, bool readOnly)
        : path_(std::move(path)), table_(std::move(table)), readOnly_(readOnly)
    {
    }

    QStringList ColumnNames() const override
    {
        QStringList names;
        for (const jet::JetColumn& c : table_.columns)
            names << c.name;
        return names;
    }

    int RowCount() const override { return int(table_.rows.size()); }

    QString Field(int row, const QString& column) const override
    {
        const int c = table_.ColumnIndex(column);
        if (row < 0 || row >= RowCount() || c < 0 || !table_.columns[c].IsText())
            return {};
        const jet::JetCell& cell = table_.rows[row][c];
        // A null cell and a stored empty text both read as empty here.
        return cell.null ? QString() : cell.text;
    }

    bool SetField(int row, const QString& column, const QString& value) override
    {
        if (readOnly_ || row < 0 || row >= RowCount())
            return false;
        // The edit is made on a copy, so a refusal by SetText or RowFits leaves the stored row
        // untouched.
        jet::JetRow changed = table_.rows[row];
        if (!SetText(changed, column, value) || !jet::RowFits(table_, changed))
            return false;
        table_.rows[row] = std::move(changed);
        dirty_ = true;
        return true;
    }

    int AppendRow(const std::vector<std::pair<QString, QString>>& fields) override
    {
        if (readOnly_)
            return -1;
        jet::JetRow row = jet::EmptyRow(table_);
        for (const auto& [column, value] : fields)
            if (!SetText(row, column, value))
                return -1;
        // A long autonumber column numbers the new row, as the engine would.
        std::uint32_t autoNumber = table_.lastAutoNumber;
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            const jet::JetColumn& column = table_.columns[c];
            if (column.type != jet::kLongInt || !(column.flags & jet::kColumnAutoLong))
                continue;
            // The new number must exceed both the table's remembered one and those in the rows:
            // with 5 remembered and 7 present, the row gets 8.
            for (const jet::JetRow& existing : table_.rows)
                if (!existing[c].null && existing[c].raw.size() == 4)
                    autoNumber = std::max(autoNumber, qFromLittleEndian<std::uint32_t>(existing[c].raw.constData()));
            ++autoNumber;
            row[c].null = false;
            row[c].raw.resize(4);
            qToLittleEndian(autoNumber, row[c].raw.data());
        }
        // Checked last, when the texts and the automatic number are all in the row.
        if (!jet::RowFits(table_, row))
            return -1;
        table_.rows.push_back(std::move(row));
        // Remembered only once the row is stored, so a refused row uses up no number. After row 8
        // is deleted, the next one in the same table object still gets 9.
        table_.lastAutoNumber = autoNumber;
        dirty_ = true;
        return RowCount() - 1;
    }

    bool DeleteRow(int row) override
    {
        if (readOnly_ || row < 0 || row >= RowCount())
            return false;
        // Later rows move down by one, so row indexes held by a caller past this point no longer
        // match.
        table_.rows.erase(table_.rows.begin() + row);
        dirty_ = true;
        return true;
    }

    bool Post() override
    {
        if (readOnly_)
            return false;
        // With nothing changed the file is not touched, and the call still counts as a success.
        if (!dirty_)
            return true;
        const QByteArray bytes = jet::WriteDatabase(table_);
        // An empty result means the table could not be serialised; it must not replace the file.
        // After either failure dirty_ stays set, so a later Post tries again.
        if (bytes.isEmpty() || !WriteFileAtomically(path_, bytes))
            return false;
        dirty_ = false;
        return true;
    }

    bool ReadOnly() const override { return readOnly_; }

private:
    bool SetText(jet::JetRow& row, const QString& column, const QString& value) const
    {
        const int c = table_.ColumnIndex(column);
        if (c < 0 || !table_.columns[c].IsText() || value.size() > table_.columns[c].MaxChars())
            return false;
        // Only the success of the encoding matters here: a text that cannot be encoded is refused
        // at the edit, not discovered at Post.
        if (!jet::EncodeText(value, true))
            return false;
        // Even an empty value clears the null mark, so the field then holds an empty text.
        row[c].null = false;
        row[c].text = value;
        return true;
    }

    QString path_;
    jet::JetTable table_;
    bool readOnly_;
    bool dirty_ = false;
};

// The whole file, opened as the access asks (a file that cannot be opened
// for writing cannot be opened read-write).
QByteArray ReadWholeFile(const QString& path, TTableAccess access)
{
    QFile file(path);
    const QIODevice::OpenMode mode = access == TTableAccess::ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    // Noted before the checks below, so refused opens are recorded too.
    ScopedFileOpenRecorder::Note(path, mode);
    // Only a plain file: a device would read without end.
    if (!QFileInfo(path).isFile() || !file.open(mode | QIODevice::ExistingOnly))
        throw ReadError("index database: the file could not be opened");
    const qint64 size = file.size();
    if (size > jet::kMaxFileSize)
        throw ReadError("index database: file too large");
    // A buffer of the file's size, not of the limit: a library panel opens
    // its index for every query.
    ScopedIndexReadBuffers::Asking(size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    char extra = 0;
    // getChar succeeds only if a byte follows the measured size, which means the file grew while
    // being read; a short read is refused likewise.
    if (file.read(bytes.data(), size) != size || file.getChar(&extra))
        throw ReadError("index database: the file could not be read completely");
    return bytes;
}

}  // namespace

QString JetConnectionString(const QString& databasePath, const QString& password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Jet OLEDB:Database Password=") + password +
           QStringLiteral(";") + QStringLiteral("Password=;") + QStringLiteral("Data Source=") + databasePath +
           QStringLiteral(";") + QStringLiteral("Persist Security Info=False;");
}

std::unique_ptr<TADOTable> OpenAdoTable(const QString& databasePath, const QString& tableName, const QString& password,
                                        TTableAccess access)
{
    // The files carry no database password: the one given is not needed.
    Q_UNUSED(password);
    if (tableName.isEmpty())
        return nullptr;
    try {
        const QByteArray bytes = ReadWholeFile(databasePath, access);
        jet::JetTable table = jet::ReadTable(bytes, tableName);
        // The table keeps the path for Post, while the raw bytes are released on return.
        return std::make_unique<JetAdoTable>(databasePath, std::move(table), access == TTableAccess::ReadOnly);
    } catch (const ReadError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        // Out of memory for this file: refused as a file that cannot be read.
        return nullptr;
    }
}

// Probes nest by linking to the one before, so they must end in reverse order on the thread that
// made them.
ScopedIndexReadBuffers::ScopedIndexReadBuffers(bool fail) : fail_(fail), previous_(t_readBuffers)
{
    t_readBuffers = this;
}

ScopedIndexReadBuffers::~ScopedIndexReadBuffers()
{
    t_readBuffers = previous_;
}

void ScopedIndexReadBuffers::Asking(qint64 bytes)
{
    ScopedIndexReadBuffers* probe = t_readBuffers;
    if (Q_LIKELY(!probe))
        return;
    // The size is recorded before the simulated failure, so a test can see what the failed request
    // asked for. OpenAdoTable turns the exception into null.
    probe->sizes_.push_back(bytes);
    if (probe->fail_)
        throw std::bad_alloc();
}

bool CreateLibraryIndexFile(const QString& path)
{
    // The atomic write puts the new table in place of a file already at this path.
    return WriteFileAtomically(path, jet::WriteDatabase(jet::LibraryIndexTable()));
}

}  // namespace platform
