// Little-endian field primitives for every stored record.
//
// Writers append to a memory buffer that is flushed to a device in large
// pieces; readers parse a whole file held in memory, so the bytes left are
// always known and a count can be checked before anything is allocated.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODeviceBase>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/decode_budget.h"
#include "platform/read_error.h"

class QIODevice;

namespace platform {

class BinaryWriter {
public:
    // Memory only: the bytes stay in Buffer().
    BinaryWriter();
    // Buffered writes to an open device; Flush() reports failures.
    explicit BinaryWriter(QIODevice* device);
    ~BinaryWriter();

    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void WriteInt32(std::int32_t v) { Put(qToLittleEndian(v)); }
    void WriteUInt32(std::uint32_t v) { Put(qToLittleEndian(v)); }
    void WriteInt16(std::int16_t v) { Put(qToLittleEndian(v)); }
    void WriteUInt16(std::uint16_t v) { Put(qToLittleEndian(v)); }
    void WriteDouble(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Put(qToLittleEndian(bits));
    }
    void WriteFloat(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(qToLittleEndian(bits));
    }
    void WriteByte(std::uint8_t v) { Put(v); }
    void WriteBool(bool v) { Put(static_cast<std::uint8_t>(v ? 1 : 0)); }
    void WriteBytes(const void* data, qint64 size);
    void WriteBytes(const QByteArray& bytes) { WriteBytes(bytes.constData(), bytes.size()); }

    // Memory mode: room for this many bytes in all, so a writer whose size
    // is known roughly grows once instead of doubling through copies.
    void Reserve(qint64 total);

    // Writes what is buffered to the device. False once any write failed.
    bool Flush();
    bool Ok() const { return ok_; }
    // Total bytes written through this writer so far.
    qint64 Position() const { return flushed_ + size_; }
    // Memory mode: everything written; device mode: what is not flushed yet.
    QByteArray Buffer() const { return QByteArray(data_, size_); }
    // Hands over the buffered bytes without copying them.
    QByteArray TakeBuffer();
    // Memory mode: what is written so far, and a fresh start that keeps the
    // room, for a scratch writer used over and over.
    std::string_view Written() const { return {data_, std::size_t(size_)}; }
    void Rewind()
    {
        if (!device_)
            size_ = flushed_ = 0;
    }

private:
    // One branch and a memcpy per field: records of 100,000 entities go
    // through here.
    template <typename T>
    void Put(T v)
    {
        if (Q_UNLIKELY(size_ + qint64(sizeof(T)) > capacity_))
            MakeRoom(sizeof(T));
        std::memcpy(data_ + size_, &v, sizeof(T));
        size_ += sizeof(T);
    }
    void MakeRoom(qint64 needed);

    static constexpr qint64 kFlushSize = 1 << 20;
    QIODevice* device_ = nullptr;
    QByteArray buffer_;
    char* data_ = nullptr;
    qint64 size_ = 0;
    qint64 capacity_ = 0;
    qint64 flushed_ = 0;
    bool ok_ = true;
};

class BinaryReader {
public:
    explicit BinaryReader(QByteArray data);
    // Reads the rest of the device into memory; a failed read is a ReadError.
    static BinaryReader FromDevice(QIODevice& device);
    // Reads the whole file; a file that cannot be opened read-only is a ReadError.
    static BinaryReader FromFile(const QString& path);

    std::int32_t ReadInt32() { return qFromLittleEndian(Get<std::int32_t>()); }
    std::uint32_t ReadUInt32() { return qFromLittleEndian(Get<std::uint32_t>()); }
    std::int16_t ReadInt16() { return qFromLittleEndian(Get<std::int16_t>()); }
    std::uint16_t ReadUInt16() { return qFromLittleEndian(Get<std::uint16_t>()); }
    double ReadDouble()
    {
        const std::uint64_t bits = qFromLittleEndian(Get<std::uint64_t>());
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    float ReadFloat()
    {
        const std::uint32_t bits = qFromLittleEndian(Get<std::uint32_t>());
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::uint8_t ReadByte() { return Get<std::uint8_t>(); }
    // Any non-zero byte is true, as the stored bool was written by a cast.
    bool ReadBool() { return Get<std::uint8_t>() != 0; }
    QByteArray ReadBytes(qint64 size);
    // The next size bytes without a copy; valid while the reader lives.
    QByteArrayView ReadView(qint64 size);
    void ReadInto(void* dest, qint64 size);
    void Skip(qint64 size);

    qint64 Position() const { return pos_; }
    qint64 Size() const { return data_.size(); }
    qint64 Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Moves to an absolute position inside the data (back or forward).
    void Seek(qint64 position);

    // A stored count is accepted only when it is not negative, not above
    // maxCount and the items (each at least minBytesEach long) fit in the
    // bytes left. Anything else is a ReadError naming what was counted.
    qint64 CheckCount(qint64 count, qint64 minBytesEach, qint64 maxCount, const char* what);

    [[noreturn]] void Fail(const char* what) const;

    // The decode budget of the pictures read from these bytes (decode_budget.h):
    // made for the whole data on first use, unless one was shared in.
    DecodeBudget& PictureBudget() const;
    const DecodeBudgetPtr& SharedPictureBudget() const;
    // Readers of parts of one file (the pages of a snapshot) share the
    // file's budget.
    void SharePictureBudget(DecodeBudgetPtr budget) { budget_ = std::move(budget); }

private:
    template <typename T>
    T Get()
    {
        if (Remaining() < qint64(sizeof(T)))
            Fail("short read");
        T v;
        std::memcpy(&v, data_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    QByteArray data_;
    qint64 pos_ = 0;
    mutable DecodeBudgetPtr budget_;
};

// Writes the bytes through a temporary file beside the target and a rename,
// so a failed write leaves any previous file intact, then syncs the folder so
// the rename outlasts a power cut. False on any failure; only a folder sync
// the disk refused with an error (EIO) is false with the new file in place.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
// The same for a record written straight into the temporary file: `write`
// gets a writer on it; a failed write, flush or rename is false.
bool WriteFileAtomically(const QString& path, const std::function<void(BinaryWriter&)>& write);

// --- Test seams -----------------------------------------------------------------
// Failures a test cannot cause through file permissions when it runs as root.
// Nothing sets them outside tests; each acts on its own thread while it lives.

// The steps of an atomic write: opening the temporary file, writing it, and
// renaming it over the target.
enum class AtomicWriteStep { Open, Write, Commit };

// Every atomic write fails at the step, as a full disk or a refused rename
// would: the temporary file is dropped and the target stays as it was. With
// `succeeding`, that many writes go through first (a disk that fills up).
class ScopedAtomicWriteFailure {
public:
    explicit ScopedAtomicWriteFailure(AtomicWriteStep step, int succeeding = 0);
    ~ScopedAtomicWriteFailure();
    ScopedAtomicWriteFailure(const ScopedAtomicWriteFailure&) = delete;
    ScopedAtomicWriteFailure& operator=(const ScopedAtomicWriteFailure&) = delete;

    // Writes failed so far.
    int Failures() const { return failures_; }
    // Used by the writer: true (and counted) when the write is to fail here.
    static bool FailsAt(AtomicWriteStep step);

private:
    AtomicWriteStep step_;
    int succeeding_;
    int failures_ = 0;
    ScopedAtomicWriteFailure* previous_;
};

// Notes the folder every atomic write syncs after its rename and the errno
// the sync ended with (0: on disk); with `error`, each sync after the first
// `passing` ones fails so instead of reaching the disk.
class ScopedFolderSyncRecorder {
public:
    explicit ScopedFolderSyncRecorder(int error = 0, int passing = 0);
    ~ScopedFolderSyncRecorder();
    ScopedFolderSyncRecorder(const ScopedFolderSyncRecorder&) = delete;
    ScopedFolderSyncRecorder& operator=(const ScopedFolderSyncRecorder&) = delete;

    const std::vector<std::pair<QString, int>>& Syncs() const { return syncs_; }
    // Used by the writer: true with the errno a sync is to fail with.
    static bool Injected(int& error);
    static void Note(const QString& folder, int error);

private:
    int error_;
    int passing_;
    std::vector<std::pair<QString, int>> syncs_;
    ScopedFolderSyncRecorder* previous_;
};

// Notes the path and open mode of every file BinaryReader::FromFile opens
// (or tries to).
class ScopedFileOpenRecorder {
public:
    ScopedFileOpenRecorder();
    ~ScopedFileOpenRecorder();
    ScopedFileOpenRecorder(const ScopedFileOpenRecorder&) = delete;
    ScopedFileOpenRecorder& operator=(const ScopedFileOpenRecorder&) = delete;

    const std::vector<std::pair<QString, QIODeviceBase::OpenMode>>& Opens() const { return opens_; }
    // Used by the readers.
    static void Note(const QString& path, QIODeviceBase::OpenMode mode);

private:
    std::vector<std::pair<QString, QIODeviceBase::OpenMode>> opens_;
    ScopedFileOpenRecorder* previous_;
};

}  // namespace platform
