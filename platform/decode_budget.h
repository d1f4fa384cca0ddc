// What decoding the pictures of one file may cost.
//
// A header of a few bytes may declare a picture of a hundred megabytes, and
// a file of a few kilobytes may hold dozens of such headers. So every file
// read (a drawing, a library category, a picture or metafile file) and
// every metafile on its own has one budget of decoded bytes, shared by
// every picture, bitmap record and pattern brush decoded from it. It grows
// with the file: the larger of a floor and a fixed number of decoded bytes
// per byte of the file. A picture file's bytes hold at least a bit of each
// pixel, so no valid uncompressed picture (some four bytes a pixel decoded
// from one bit) comes near it; compressed pictures fit up to about 40:1,
// and any picture of some ten million pixels fits the floor.
//
// Each road takes its peak (an indexed picture and its 32-bit copy, a
// JPEG's pixels) before it allocates any pixel memory;
// what does not fit what is left is refused, and what a budget gave is not
// given back: a decoded picture is kept by its holder. So what all of a
// file's pictures ever cost, in memory and in work, is bounded by the file.
// One picture is also bounded by the allocation limit (image_files.h).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

class DecodeBudget {
public:
    static constexpr qint64 kFloorBytes = qint64(64) << 20;
    static constexpr qint64 kBytesPerFileByte = 40;

    // max(kFloorBytes, kBytesPerFileByte x fileBytes).
    static qint64 LimitForFileBytes(qint64 fileBytes);
    // A budget of both: bytes and blocks.
    static std::shared_ptr<DecodeBudget> ForFileBytes(qint64 fileBytes);

    // The work of JPEG decoding is not in its bytes: each scan reads the
    // blocks of its components again, and an arithmetic-coded scan reads a
    // whole picture's blocks from no bytes at all. So the blocks all of a
    // file's JPEG decodes read (jpeg_codec.h) are counted too, up to
    // max(kFloorBlocks, kBlocksPerFileByte x fileBytes). A photo reads each
    // block about five times, at least a bit a block in two of its scans.
    static constexpr qint64 kFloorBlocks = qint64(1) << 20;
    static constexpr qint64 kBlocksPerFileByte = 32;
    static qint64 BlocksForFileBytes(qint64 fileBytes);

    // A decode whose work is bounded on its own (a JPEG's, by its blocks)
    // may take the pixels of one picture at the allocation limit (Qt's
    // default, 128 MB) from any file: a photo that compresses well is not
    // made smaller for it. Every take still counts against the one budget,
    // so all of a file's pictures together stay within the larger of this
    // and the file's limit.
    static constexpr qint64 kWorkBoundedFloorBytes = qint64(128) << 20;

    // A budget of bytes alone: its blocks are not bounded.
    explicit DecodeBudget(qint64 limitBytes);
    DecodeBudget(qint64 limitBytes, qint64 blockLimit);
    // With a larger limit for decodes whose work is bounded on their own.
    DecodeBudget(qint64 limitBytes, qint64 blockLimit, qint64 workBoundedLimit);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    qint64 Limit() const { return limit_; }
    qint64 Spent() const { return spent_.load(); }
    qint64 Left() const { return limit_ - Spent(); }
    // Takes the bytes when they fit what is left; false, and nothing taken,
    // otherwise (a negative count is refused).
    bool Take(qint64 bytes);
    // The same against the limit of decodes whose work is bounded on its
    // own (the file's limit when made from a limit alone).
    bool TakeWorkBounded(qint64 bytes);

    qint64 BlocksLeft() const { return blockLimit_ - blocksRead_.load(); }
    // Counts blocks read; false once the count is past the limit.
    bool ReadBlocks(qint64 blocks);

    // One decode for equal bytes within one budget. A file may hold the
    // same picture many times (pasted copies, saved): read back, they share
    // one decode as the copies did, rather than each paying the budget and
    // the last ones being refused. The decode a holder of `kind` (any
    // address of the caller's own) already made of equal bytes while it is
    // still held, else the one `make` gives, which is kept for the next.
    // Bytes are compared in full; the budget holds decodes and their bytes
    // weakly, so it never keeps one (or itself, through it) alive.
    std::shared_ptr<void> SharedDecode(const void* kind, const QByteArray& bytes,
                                       const std::function<std::shared_ptr<void>()>& make);

private:
    bool TakeWithin(qint64 bytes, qint64 limit);

    struct Shared {
        const void* kind;
        QByteArray bytes;
        std::shared_ptr<void> decode;
    };

    const qint64 limit_;
    const qint64 workBoundedLimit_;
    std::atomic<qint64> spent_{0};
    const qint64 blockLimit_;
    std::atomic<qint64> blocksRead_{0};
    std::mutex sharedMutex_;
    std::unordered_multimap<std::size_t, std::weak_ptr<Shared>> shared_;
};

using DecodeBudgetPtr = std::shared_ptr<DecodeBudget>;

// The bytes every budget has given since the last reset, and the largest
// single take: what tests and the fuzz replay measure a road's cost by.
qint64 DecodeBytesTaken();
qint64 LargestDecodeTake();
void ResetDecodeBytesTaken();

}  // namespace platform
