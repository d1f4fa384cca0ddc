/*
 * Finds a pattern's recorded object by the image's cache key, then by hash and pixel comparison,
 * and has it written only when both fail and there is room.
 */
#include "platform/metafile/recorded_patterns.h"

#include <QHashFunctions>

namespace platform {

std::int64_t RecordedPatterns::ObjectFor(const QImage& pattern, const std::function<std::int64_t()>& write)
{
    const auto known = byImage_.find(pattern.cacheKey());
    if (known != byImage_.end())
        return known->second;
    // A new image is hashed and compared once; its key answers after that.
    const std::size_t hash = qHashBits(pattern.constBits(), std::size_t(pattern.sizeInBytes()),
                                       qHashMulti(0, pattern.width(), pattern.height(), int(pattern.format())));
    std::int64_t object = -1;
    bool found = false;
    const auto [first, last] = byPixels_.equal_range(hash);
    for (auto it = first; it != last && !found; ++it) {
        if (seen_[it->second].pattern == pattern) {
            object = seen_[it->second].object;
            found = true;
        }
    }
    // The limit counts written objects, not images seen, so patterns already kept are still found
    // once it is reached.
    if (!found && int(objects_.size()) < kMaxKept) {
        object = write();
        objects_.insert(object);
    }
    // Taken before the push_back below, so the size is the index the entry is about to get.
    if (object >= 0 && !found)
        byPixels_.emplace(hash, seen_.size());
    byImage_.emplace(pattern.cacheKey(), object);
    seen_.push_back({pattern, object});
    return object;
}

}  // namespace platform
