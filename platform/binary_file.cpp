#include "platform/binary_file.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

BinaryWriter::BinaryWriter() = default;

BinaryWriter::BinaryWriter(QIODevice* device) : device_(device) {}

BinaryWriter::~BinaryWriter()
{
    if (device_)
        Flush();
}

void BinaryWriter::MakeRoom(qint64 needed)
{
    // A device writer flushes once its buffer is full; a memory writer grows.
    if (device_ && size_ + needed > kFlushSize && size_ > 0) {
        Flush();
        if (size_ + needed <= capacity_)
            return;
    }
    qint64 capacity = std::max<qint64>(capacity_ * 2, 4096);
    while (capacity < size_ + needed)
        capacity *= 2;
    if (device_)
        capacity = std::max(capacity, std::min<qint64>(kFlushSize, size_ + needed));
    // A fresh block and one copy: growing in place through realloc faults
    // every page in again on some kernels.
    QByteArray grown(capacity, Qt::Uninitialized);
    if (size_ > 0)
        std::memcpy(grown.data(), data_, size_t(size_));
    buffer_.swap(grown);
    data_ = buffer_.data();
    capacity_ = capacity;
}

void BinaryWriter::Reserve(qint64 total)
{
    if (device_ || total <= capacity_)
        return;
    QByteArray grown(total, Qt::Uninitialized);
    if (size_ > 0)
        std::memcpy(grown.data(), data_, size_t(size_));
    buffer_.swap(grown);
    data_ = buffer_.data();
    capacity_ = total;
}

void BinaryWriter::WriteBytes(const void* data, qint64 size)
{
    if (size <= 0)
        return;
    if (size_ + size > capacity_)
        MakeRoom(size);
    std::memcpy(data_ + size_, data, size_t(size));
    size_ += size;
}

bool BinaryWriter::Flush()
{
    if (!device_ || size_ == 0)
        return ok_;
    if (ok_) {
        const qint64 written = device_->write(data_, size_);
        if (written != size_)
            ok_ = false;
    }
    flushed_ += size_;
    size_ = 0;
    return ok_;
}

QByteArray BinaryWriter::TakeBuffer()
{
    buffer_.resize(size_);
    QByteArray out;
    out.swap(buffer_);
    flushed_ += size_;
    size_ = 0;
    capacity_ = 0;
    data_ = nullptr;
    return out;
}

BinaryReader::BinaryReader(QByteArray data) : data_(std::move(data)) {}

const DecodeBudgetPtr& BinaryReader::SharedPictureBudget() const
{
    if (!budget_)
        budget_ = DecodeBudget::ForFileBytes(data_.size());
    return budget_;
}

DecodeBudget& BinaryReader::PictureBudget() const
{
    return *SharedPictureBudget();
}

BinaryReader BinaryReader::FromDevice(QIODevice& device)
{
    QByteArray all = device.readAll();
    if (device.bytesAvailable() > 0)
        throw ReadError("the file could not be read completely");
    return BinaryReader(std::move(all));
}

BinaryReader BinaryReader::FromFile(const QString& path)
{
    QFile file(path);
    constexpr QIODevice::OpenMode mode = QIODevice::ReadOnly;
    ScopedFileOpenRecorder::Note(path, mode);
    if (!file.open(mode))
        throw ReadError("the file could not be opened for reading");
    return FromDevice(file);
}

QByteArray BinaryReader::ReadBytes(qint64 size)
{
    if (size < 0 || Remaining() < size)
        Fail("short read");
    QByteArray out = data_.mid(pos_, size);
    pos_ += size;
    return out;
}

QByteArrayView BinaryReader::ReadView(qint64 size)
{
    if (size < 0 || Remaining() < size)
        Fail("short read");
    const QByteArrayView view(data_.constData() + pos_, size);
    pos_ += size;
    return view;
}

void BinaryReader::ReadInto(void* dest, qint64 size)
{
    if (size < 0 || Remaining() < size)
        Fail("short read");
    if (size > 0)
        std::memcpy(dest, data_.constData() + pos_, size);
    pos_ += size;
}

void BinaryReader::Skip(qint64 size)
{
    if (size < 0 || Remaining() < size)
        Fail("short read");
    pos_ += size;
}

void BinaryReader::Seek(qint64 position)
{
    if (position < 0 || position > data_.size())
        Fail("seek outside the data");
    pos_ = position;
}

qint64 BinaryReader::CheckCount(qint64 count, qint64 minBytesEach, qint64 maxCount, const char* what)
{
    if (count < 0 || count > maxCount)
        Fail(what);
    if (minBytesEach > 0 && count > Remaining() / minBytesEach)
        Fail(what);
    return count;
}

void BinaryReader::Fail(const char* what) const
{
    throw ReadError(std::string(what) + " at byte " + std::to_string(pos_));
}

namespace {

thread_local ScopedAtomicWriteFailure* t_writeFailure = nullptr;
thread_local ScopedFileOpenRecorder* t_openRecorder = nullptr;
thread_local ScopedFolderSyncRecorder* t_folderSyncs = nullptr;

// A file system that keeps data back until the sync reports a full disk
// there; one that cannot sync a file at all is no failure.
bool SyncedToDisk(QSaveFile& file)
{
    const int handle = file.handle();
    if (handle < 0)
        return true;
    return ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS;
}

// The rename lives in the folder's entries: until they reach the disk, a
// power cut can bring the old file back. The file is in place and synced
// by now, so only a disk that reports an error fails the save; a folder we
// may write to but not read, or a file system that cannot sync a folder,
// keeps it good.
bool FolderSyncedToDisk(const QString& path)
{
    // The folder of the file the rename replaced, a linked one's too.
    QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    int error = 0;
    bool opened = true;
    if (!ScopedFolderSyncRecorder::Injected(error)) {
        const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0) {
            opened = false;
            error = errno;
        } else {
            int synced = 0;
            do
                synced = ::fsync(handle);
            while (synced != 0 && errno == EINTR);
            error = synced == 0 ? 0 : errno;
            ::close(handle);
        }
    }
    ScopedFolderSyncRecorder::Note(folder, error);
    return !opened || error == 0 || error == EINVAL || error == EROFS || error == ENOTSUP;
}

// `write` fills the open temporary file and answers whether it succeeded.
template <class Write>
bool WriteThroughSaveFile(const QString& path, Write&& write)
{
    QSaveFile file(path);
    if (ScopedAtomicWriteFailure::FailsAt(AtomicWriteStep::Open) || !file.open(QIODevice::WriteOnly))
        return false;
    // The last bytes may still sit in Qt's buffer, and the commit would
    // rename a file cut short by a full disk: flushed and synced here, where
    // a failure still cancels.
    if (!write(file) || !file.flush() || !SyncedToDisk(file) ||
        ScopedAtomicWriteFailure::FailsAt(AtomicWriteStep::Write)) {
        file.cancelWriting();
        return false;
    }
    // A cancelled save file refuses to commit and removes its temporary
    // file, as a failed rename does.
    if (ScopedAtomicWriteFailure::FailsAt(AtomicWriteStep::Commit))
        file.cancelWriting();
    return file.commit() && FolderSyncedToDisk(path);
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteThroughSaveFile(path, [&](QSaveFile& file) { return file.write(bytes) == bytes.size(); });
}

bool WriteFileAtomically(const QString& path, const std::function<void(BinaryWriter&)>& write)
{
    return WriteThroughSaveFile(path, [&](QSaveFile& file) {
        BinaryWriter out(&file);
        write(out);
        return out.Flush();
    });
}

ScopedAtomicWriteFailure::ScopedAtomicWriteFailure(AtomicWriteStep step, int succeeding)
    : step_(step), succeeding_(succeeding), previous_(t_writeFailure)
{
    t_writeFailure = this;
}

ScopedAtomicWriteFailure::~ScopedAtomicWriteFailure()
{
    t_writeFailure = previous_;
}

bool ScopedAtomicWriteFailure::FailsAt(AtomicWriteStep step)
{
    ScopedAtomicWriteFailure* failure = t_writeFailure;
    if (Q_LIKELY(!failure) || failure->step_ != step)
        return false;
    if (failure->succeeding_ > 0) {
        --failure->succeeding_;
        return false;
    }
    ++failure->failures_;
    return true;
}

ScopedFileOpenRecorder::ScopedFileOpenRecorder() : previous_(t_openRecorder)
{
    t_openRecorder = this;
}

ScopedFileOpenRecorder::~ScopedFileOpenRecorder()
{
    t_openRecorder = previous_;
}

ScopedFolderSyncRecorder::ScopedFolderSyncRecorder(int error, int passing)
    : error_(error), passing_(passing), previous_(t_folderSyncs)
{
    t_folderSyncs = this;
}

ScopedFolderSyncRecorder::~ScopedFolderSyncRecorder()
{
    t_folderSyncs = previous_;
}

bool ScopedFolderSyncRecorder::Injected(int& error)
{
    if (Q_LIKELY(!t_folderSyncs) || t_folderSyncs->error_ == 0)
        return false;
    if (t_folderSyncs->passing_ > 0) {
        --t_folderSyncs->passing_;
        return false;
    }
    error = t_folderSyncs->error_;
    return true;
}

void ScopedFolderSyncRecorder::Note(const QString& folder, int error)
{
    if (Q_UNLIKELY(t_folderSyncs))
        t_folderSyncs->syncs_.emplace_back(folder, error);
}

void ScopedFileOpenRecorder::Note(const QString& path, QIODeviceBase::OpenMode mode)
{
    if (Q_UNLIKELY(t_openRecorder))
        t_openRecorder->opens_.emplace_back(path, mode);
}

}  // namespace platform
