#include "platform/binary_file.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>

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
    if (!file.open(QIODevice::ReadOnly))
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

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace platform
