// The pattern brushes a metafile recording has written, one object each.
//
// A picture may switch between two pattern brushes any number of times; a
// recorder that wrote the pattern's bitmap again at each switch would turn
// a few bytes of switches into gigabytes. So a recording writes each
// distinct pattern once and keeps its object for every later use; past
// kMaxKept distinct patterns it draws with a solid brush instead. What the
// patterns of one recording cost is then the sum of their own sizes.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class RecordedPatterns {
public:
    static constexpr int kMaxKept = 1024;

    // The object of the pattern (the same image, or one of the same
    // pixels, seen before), or the one `write` records for it now; -1 when
    // kMaxKept patterns are kept already.
    std::int64_t ObjectFor(const QImage& pattern, const std::function<std::int64_t()>& write);
    // Kept objects stay in the table: a switch never deletes them.
    bool Holds(std::int64_t object) const { return objects_.count(object) != 0; }

private:
    struct Seen {
        QImage pattern;  // held, so that no other image takes its key
        std::int64_t object;
    };
    std::vector<Seen> seen_;
    std::unordered_map<qint64, std::int64_t> byImage_;
    std::unordered_multimap<std::size_t, std::size_t> byPixels_;  // hash -> index in seen_
    std::unordered_set<std::int64_t> objects_;
};

}  // namespace platform
