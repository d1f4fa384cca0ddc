/*
 * Counts decoded bytes and blocks against limits derived from a file's size, and lets equal
 * pictures share one decode. A budget's counters only grow, by compare-and-swap, so threads can
 * draw on it without a lock; the table of shared decodes has a mutex. Process-wide totals are kept
 * apart from the budgets.
 */
#include "platform/decode_budget.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

std::atomic<qint64> taken{0};
std::atomic<qint64> largestTake{0};

void NoteTake(qint64 bytes)
{
    taken += bytes;
    qint64 seen = largestTake.load();
    while (bytes > seen && !largestTake.compare_exchange_weak(seen, bytes)) {
    }
}

}  // namespace

qint64 DecodeBudget::LimitForFileBytes(qint64 fileBytes)
{
    // Clamping before multiplying prevents overflow. A file of 1,000,000 bytes gives 40,000,000,
    // below the floor of 67,108,864, so the floor is returned; 2,000,000 bytes give 80,000,000.
    const qint64 most = std::numeric_limits<qint64>::max() / kBytesPerFileByte;
    return std::max(kFloorBytes, std::clamp<qint64>(fileBytes, 0, most) * kBytesPerFileByte);
}

qint64 DecodeBudget::BlocksForFileBytes(qint64 fileBytes)
{
    const qint64 most = std::numeric_limits<qint64>::max() / kBlocksPerFileByte;
    return std::max(kFloorBlocks, std::clamp<qint64>(fileBytes, 0, most) * kBlocksPerFileByte);
}

std::shared_ptr<DecodeBudget> DecodeBudget::ForFileBytes(qint64 fileBytes)
{
    const qint64 limit = LimitForFileBytes(fileBytes);
    return std::make_shared<DecodeBudget>(limit, BlocksForFileBytes(fileBytes),
                                          std::max(limit, kWorkBoundedFloorBytes));
}

DecodeBudget::DecodeBudget(qint64 limitBytes) : DecodeBudget(limitBytes, std::numeric_limits<qint64>::max()) {}

DecodeBudget::DecodeBudget(qint64 limitBytes, qint64 blockLimit) : DecodeBudget(limitBytes, blockLimit, limitBytes) {}

DecodeBudget::DecodeBudget(qint64 limitBytes, qint64 blockLimit, qint64 workBoundedLimit)
    : limit_(std::max<qint64>(0, limitBytes)),
      workBoundedLimit_(std::max(limit_, workBoundedLimit)),
      blockLimit_(std::max<qint64>(0, blockLimit))
{
}

bool DecodeBudget::ReadBlocks(qint64 blocks)
{
    // Saturates: the count never wraps, however often a refused decode adds.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    blocks = std::max<qint64>(0, blocks);
    qint64 read = blocksRead_.load();
    qint64 next = 0;
    do {
        next = read > most - blocks ? most : read + blocks;
    } while (!blocksRead_.compare_exchange_weak(read, next));
    // A refused read stays counted, unlike a refused Take, so every later call is refused as well.
    return next <= blockLimit_;
}

bool DecodeBudget::Take(qint64 bytes)
{
    return TakeWithin(bytes, limit_);
}

bool DecodeBudget::TakeWorkBounded(qint64 bytes)
{
    return TakeWithin(bytes, workBoundedLimit_);
}

bool DecodeBudget::TakeWithin(qint64 bytes, qint64 limit)
{
    if (bytes <= 0)
        return bytes == 0;
    qint64 spent = spent_.load();
    do {
        // Both kinds of take share spent_, so it can pass the plain limit: with a limit of 64 MB
        // and 100 MB taken work-bounded, -36 MB is left and a plain take fails.
        if (bytes > limit - spent)
            return false;
    } while (!spent_.compare_exchange_weak(spent, spent + bytes));
    NoteTake(bytes);
    return true;
}

std::shared_ptr<void> DecodeBudget::SharedDecode(const void* kind, const QByteArray& bytes,
                                                 const std::function<std::shared_ptr<void>()>& make)
{
    const std::size_t key = qHash(bytes);
    // Held while make runs, so equal pictures requested at once are decoded once. make must not
    // call SharedDecode on the same budget: the mutex isn't recursive.
    const std::lock_guard<std::mutex> lock(sharedMutex_);
    auto [at, end] = shared_.equal_range(key);
    while (at != end) {
        const std::shared_ptr<Shared> held = at->second.lock();
        if (!held) {
            at = shared_.erase(at);
            continue;
        }
        // The hash only finds candidates: equal bytes alone share.
        if (held->kind == kind && held->bytes == bytes)
            return std::shared_ptr<void>(held, held->decode.get());
        ++at;
    }
    std::shared_ptr<void> made = make();
    if (!made)
        return made;
    // The bytes live with the decode's holders, not with the budget: a
    // metafile kept from a read keeps the budget, not the read's other bytes.
    const auto held = std::make_shared<Shared>(Shared{kind, bytes, std::move(made)});
    shared_.emplace(key, held);
    // Points at the decode but owns the whole Shared record, so the weak entry can be found for as
    // long as a caller holds the result.
    return std::shared_ptr<void>(held, held->decode.get());
}

qint64 DecodeBytesTaken()
{
    return taken.load();
}

qint64 LargestDecodeTake()
{
    return largestTake.load();
}

void ResetDecodeBytesTaken()
{
    taken.store(0);
    largestTake.store(0);
}

}  // namespace platform
