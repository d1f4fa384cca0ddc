/*
 * Keeps undo states by writing the drawing out as bytes and storing those bytes in pages that
 * successive snapshots share. A push writes the records, cuts them into pages against the current
 * snapshot and puts the new snapshot at the front of the ring. An undo or redo goes the other way:
 * it reads a snapshot into a new drawing and moves over the entities whose bytes still match.
 * Hashes only choose page ends and suggest candidates; a byte comparison decides whether a page is
 * shared. The ring is ordered from newest to oldest, and its position tells which snapshot the
 * next push or comparison is measured against.
 */
#include "document/undo_ring.h"

#include <QtEndian>

#include <cstring>
#include <utility>

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace {

// Page ends: after a record whose hash has these bits clear once the page
// holds kMinPageBytes, at kMaxPageBytes in any case, and around any record
// of kOwnPageBytes or more (a picture), which then has a page alone.
constexpr qint64 kMinPageBytes = 16 * 1024;
// Tested after a record has been added, so a page can pass this limit by less than one record of
// kOwnPageBytes: it stays below 320 KiB unless it is a single large record.
constexpr qint64 kMaxPageBytes = 256 * 1024;
constexpr qint64 kOwnPageBytes = 64 * 1024;
// Tests the low nine bits, so about one record in 512 can end a page. The choice depends on that
// record's own bytes and not on its index, which is why page ends survive an insertion further
// forward.
constexpr std::uint64_t kBoundaryMask = 511;
constexpr std::size_t kHashSeed = 0x5bd1e995u;

// The same on every machine, so that a drawing pages the same way wherever
// it is edited (Qt's own byte hash picks an algorithm by the processor).
std::uint64_t RecordHash(const char* data, std::size_t size)
{
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
    // The size goes into the start value because the tail below is padded with zeros: one zero
    // byte and two zero bytes would otherwise fold the same k.
    std::uint64_t h = kHashSeed ^ (size * m);
    auto fold = [&](std::uint64_t k) {
        k *= m;
        k ^= k >> 47;
        k *= m;
        h ^= k;
        h *= m;
    };
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // memcpy because the record may start at any address; the little-endian read gives the
        // same value on every processor.
        std::uint64_t k;
        std::memcpy(&k, data + i, 8);
        fold(qFromLittleEndian(k));
    }
    if (i < size) {
        std::uint64_t k = 0;
        // Builds the last one to seven bytes low byte first, as a zero-padded little-endian read
        // would: for size 10, k is byte 9 shifted up by 8, or'ed with byte 8.
        for (std::size_t j = size; j > i; --j)
            k = (k << 8) | std::uint8_t(data[j - 1]);
        fold(k);
    }
    h ^= h >> 47;
    h *= m;
    h ^= h >> 47;
    return h;
}

// Depends on order, so the same records in another sequence give a different page hash. Unsigned
// overflow simply wraps.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v)
{
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// A run of consecutive records; `shared` is the index of the base page with
// exactly these bytes, or -1.
struct TPiece {
    // first and count are entity indices, while offset and size are bytes within the body.
    qint64 first = 0;
    std::int32_t count = 0;
    qint64 offset = 0;
    qint64 size = 0;
    std::uint64_t hash = 0;
    int shared = -1;
};

// The size test comes first so that memcmp never reads past b; the caller must have size readable
// bytes at a.
bool SameBytes(const char* a, const QByteArray& b, qint64 size)
{
    return b.size() == size && std::memcmp(a, b.constData(), std::size_t(size)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TDrawingRecords

TDrawingRecords TDrawingRecords::Of(const Tpmtgra& drawing, qint64 sizeHint)
{
    TDrawingRecords r;
    {
        platform::BinaryWriter out;
        drawing.WriteFileHead(out);
        r.head = out.TakeBuffer();
    }
    {
        // The body gets its own writer, so Position counts from the first entity record. Records
        // of 40, 60 and 25 bytes give ends of 40, 100 and 125.
        platform::BinaryWriter out;
        // A little room for growth: a drawing rarely shrinks or grows much
        // between two checks.
        if (sizeHint > 0)
            out.Reserve(sizeHint + sizeHint / 16 + 4096);
        r.ends.reserve(drawing.Entities().size());
        for (const auto& e : drawing.Entities()) {
            WriteEntityWithType(out, *e);
            r.ends.push_back(out.Position());
        }
        r.body = out.TakeBuffer();
    }
    {
        platform::BinaryWriter out;
        drawing.WriteFileTail(out);
        r.tail = out.TakeBuffer();
    }
    return r;
}

// ---------------------------------------------------------------------------
// Chunking

class TSnapshotChunker {
public:
    // Cuts the records into pages, taking base's pages in order while they
    // match and finding the way back into base through its page hashes
    // after a change.
    static std::vector<TPiece> Cut(const TDrawingRecords& r, const TDrawingSnapshot* base)
    {
        std::vector<TPiece> pieces;
        const qint64 n = qint64(r.ends.size());
        const char* body = r.body.constData();
        // A record starts where the one before it ended; record 0 has none before it and starts at
        // 0.
        auto startOf = [&](qint64 i) { return i == 0 ? qint64(0) : r.ends[std::size_t(i - 1)]; };
        const int basePages = base ? int(base->pages_.size()) : 0;
        int next = base ? 0 : -1;  // the base page expected next; -1 lost
        qint64 k = 0;
        while (k < n) {
            const qint64 offset = startOf(k);
            // Fast path: while in step with base, a whole page is compared without hashing its
            // records. The count test must come before the look into ends, which it keeps in
            // range. A base page that is short because the records ran out is taken as it is, so
            // records appended later start a new page, and page ends depend on base as well as on
            // content.
            if (next >= 0 && next < basePages) {
                const TSnapshotPage& page = *base->pages_[std::size_t(next)];
                const qint64 size = page.bytes.size();
                if (k + page.count <= n && r.ends[std::size_t(k + page.count - 1)] - offset == size &&
                    SameBytes(body + offset, page.bytes, size)) {
                    pieces.push_back(TPiece{k, page.count, offset, size, page.hash, next});
                    k += page.count;
                    ++next;
                    continue;
                }
            }
            // Out of step or changed: cut one new page by content. The loop takes at least one
            // record, so k always advances.
            TPiece piece;
            piece.first = k;
            piece.offset = offset;
            std::uint64_t h = 0;
            while (k < n) {
                const qint64 start = startOf(k);
                const qint64 size = r.ends[std::size_t(k)] - start;
                // A large record closes the page before it. The test on piece.first lets it
                // through when it is the first of its page; without that the page would be empty
                // and the outer loop would never end.
                if (size >= kOwnPageBytes && k > piece.first)
                    break;
                const std::uint64_t rh = RecordHash(body + start, std::size_t(size));
                h = Mix(h, rh);
                ++k;
                const qint64 pageBytes = r.ends[std::size_t(k - 1)] - offset;
                // With 200-byte records no page ends before the 82nd, which brings it to 16,400
                // bytes; from there the first record whose low hash bits are clear ends it.
                if (size >= kOwnPageBytes || pageBytes >= kMaxPageBytes ||
                    (pageBytes >= kMinPageBytes && (rh & kBoundaryMask) == 0))
                    break;
            }
            piece.count = std::int32_t(k - piece.first);
            piece.size = r.ends[std::size_t(k - 1)] - offset;
            piece.hash = h;
            // Look the new page up by hash to find the way back into base. If one entity in page 3
            // of 10 changed and the page end stayed, page 3 finds no match, page 4 is cut and
            // found by its hash, and from page 5 on the fast path runs again.
            next = -1;
            if (base) {
                const auto& index = base->PageIndex();
                const auto found = index.find(h);
                if (found != index.end()) {
                    const TSnapshotPage& page = *base->pages_[std::size_t(found->second)];
                    // Equal hashes are not proof, so count and bytes are compared before the page
                    // is shared.
                    if (page.count == piece.count && SameBytes(body + offset, page.bytes, piece.size)) {
                        piece.shared = found->second;
                        next = found->second + 1;
                    }
                }
            }
            pieces.push_back(piece);
        }
        return pieces;
    }
};

// ---------------------------------------------------------------------------
// TDrawingSnapshot

const std::unordered_map<std::uint64_t, int>& TDrawingSnapshot::PageIndex() const
{
    if (!pageIndexBuilt_) {
        // Built on first use and kept: Make fills pages_ before it hands the snapshot out, so the
        // index cannot go stale. try_emplace keeps the first page when two have the same hash.
        pageIndex_.reserve(pages_.size());
        for (std::size_t i = 0; i < pages_.size(); ++i)
            pageIndex_.try_emplace(pages_[i]->hash, int(i));
        pageIndexBuilt_ = true;
    }
    return pageIndex_;
}

std::shared_ptr<const TDrawingSnapshot> TDrawingSnapshot::Make(const TDrawingRecords& records,
                                                               const TDrawingSnapshot* base)
{
    auto snapshot = std::make_shared<TDrawingSnapshot>();
    // Equal heads and tails share their bytes too.
    snapshot->head_ = base && base->head_ == records.head ? base->head_ : records.head;
    snapshot->tail_ = base && base->tail_ == records.tail ? base->tail_ : records.tail;
    snapshot->entityCount_ = qint64(records.ends.size());
    snapshot->bodySize_ = records.body.size();
    const std::vector<TPiece> pieces = TSnapshotChunker::Cut(records, base);
    snapshot->pages_.reserve(pieces.size());
    for (const TPiece& piece : pieces) {
        // Cut sets shared only when it was given a base, so base is not null here. The shared
        // pointer keeps the page alive after the base snapshot has left the ring.
        if (piece.shared >= 0) {
            snapshot->pages_.push_back(base->pages_[std::size_t(piece.shared)]);
            continue;
        }
        auto page = std::make_shared<TSnapshotPage>();
        // This constructor copies the bytes, so the page does not depend on the records, which the
        // caller drops after the push.
        page->bytes = QByteArray(records.body.constData() + piece.offset, piece.size);
        page->hash = piece.hash;
        page->count = piece.count;
        snapshot->pages_.push_back(std::move(page));
    }
    return snapshot;
}

bool TDrawingSnapshot::Matches(const TDrawingRecords& records) const
{
    // The cheap comparisons come first. Equal body sizes also keep the page loop inside the
    // records' body, as the page sizes add up to bodySize_.
    if (qint64(records.ends.size()) != entityCount_ || records.body.size() != bodySize_ ||
        records.head != head_ || records.tail != tail_)
        return false;
    const char* body = records.body.constData();
    qint64 offset = 0;
    for (const TSnapshotPagePtr& page : pages_) {
        if (!SameBytes(body + offset, page->bytes, page->bytes.size()))
            return false;
        offset += page->bytes.size();
    }
    return true;
}

std::unique_ptr<Tpmtgra> TDrawingSnapshot::Restore(Tpmtgra* reuse) const
{
    // Everything but the entities, through the file reader.
    QByteArray frame = head_;
    // An entity count of zero between head and tail makes a complete record of a drawing without
    // entities. Zero has the same bytes in either byte order, so it needs no conversion.
    const std::int32_t none = 0;
    frame.append(reinterpret_cast<const char*>(&none), 4);
    frame.append(tail_);
    auto fresh = std::make_unique<Tpmtgra>();
    platform::BinaryReader frameReader(frame);
    fresh->ReadFileRecord(frameReader);

    // Which pages the replaced drawing still holds, entity for entity.
    std::vector<qint64> reuseFirst(pages_.size(), -1);
    if (reuse && reuse->GetCount() > 0) {
        // The replaced drawing is written out as it is now, so edits made since the last push show
        // up as pages that do not match.
        const TDrawingRecords records = TDrawingRecords::Of(*reuse, bodySize_);
        for (const TPiece& piece : TSnapshotChunker::Cut(records, this)) {
            // If two runs match the same page, the first is kept. Pieces never overlap, so no
            // entity can be claimed by two pages.
            if (piece.shared >= 0 && reuseFirst[std::size_t(piece.shared)] < 0)
                reuseFirst[std::size_t(piece.shared)] = piece.first;
        }
    }

    // Read every other page before anything is taken from `reuse`, so a
    // read error leaves it whole.
    // The pages are one drawing's records: their pictures share one decode
    // budget, as when the drawing is read from its file.
    const platform::DecodeBudgetPtr budget = platform::DecodeBudget::ForFileBytes(bodySize_);
    std::vector<TOwnedEntityList> read(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (reuseFirst[i] >= 0)
            continue;
        platform::BinaryReader in(pages_[i]->bytes);
        in.SharePictureBudget(budget);
        read[i].reserve(std::size_t(pages_[i]->count));
        for (std::int32_t j = 0; j < pages_[i]->count; ++j)
            read[i].push_back(ReadEntityWithType(in));
        // The count and the bytes must agree: after the last record nothing may be left in the
        // page.
        if (!in.AtEnd())
            in.Fail("snapshot page longer than its records");
    }

    // From here on the replaced drawing is taken apart. Without reuse, old stays empty and is
    // never indexed, since every reuseFirst is still -1.
    TOwnedEntityList old;
    if (reuse)
        old = reuse->TakeEntities();
    TOwnedEntityList entities;
    entities.reserve(std::size_t(entityCount_));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (reuseFirst[i] < 0) {
            for (auto& e : read[i])
                entities.push_back(std::move(e));
            continue;
        }
        const qint64 first = reuseFirst[i];
        // Moving leaves null slots and shifts nothing, so the indices from the chunker stay valid:
        // a first of 120 and a count of 30 take old[120] to old[149].
        for (qint64 j = first; j < first + pages_[i]->count; ++j)
            entities.push_back(std::move(old[std::size_t(j)]));
    }
    if (reuse) {
        // The slots emptied above must go before the remaining entities are handed back.
        std::erase_if(old, [](const std::unique_ptr<CEntity>& e) { return !e; });
        reuse->AdoptEntities(std::move(old));
    }
    fresh->AdoptEntities(std::move(entities));
    return fresh;
}

QByteArray TDrawingSnapshot::FileBytes() const
{
    QByteArray bytes;
    bytes.reserve(head_.size() + 4 + bodySize_ + tail_.size());
    bytes.append(head_);
    // The entity count lies between head and body as four little-endian bytes. Restore's frame and
    // WriteFile use the same layout, so the three must change together.
    const std::int32_t count = qToLittleEndian(std::int32_t(entityCount_));
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const TSnapshotPagePtr& page : pages_)
        bytes.append(page->bytes);
    bytes.append(tail_);
    return bytes;
}

bool TDrawingSnapshot::WriteFile(const QString& path) const
{
    // The one atomic write: a full disk never leaves a ring file cut short.
    return platform::WriteFileAtomically(path, [this](platform::BinaryWriter& out) {
        // Writes the parts one after another instead of joining them in memory first.
        out.WriteBytes(head_);
        out.WriteInt32(std::int32_t(entityCount_));
        for (const TSnapshotPagePtr& page : pages_)
            out.WriteBytes(page->bytes);
        out.WriteBytes(tail_);
    });
}

// ---------------------------------------------------------------------------
// TUndoRing

const TDrawingSnapshot* TUndoRing::Current() const
{
    // position_ is 0 for an empty ring too, so it cannot serve as the test.
    if (ring_.empty())
        return nullptr;
    return ring_[std::size_t(position_)].get();
}

void TUndoRing::Clear()
{
    ring_.clear();
    position_ = 0;
    saved_.reset();
}

void TUndoRing::PushRecords(const TDrawingRecords& records)
{
    // Made before anything is erased, because the current snapshot is the base and may leave the
    // ring below.
    TDrawingSnapshotPtr snapshot = TDrawingSnapshot::Make(records, Current());
    // The redo states ahead of the position go first, then the oldest when
    // the ring is still full.
    ring_.erase(ring_.begin(), ring_.begin() + position_);
    // Makes room for the new one. A full ring of 10 at position 3 has already lost its three redo
    // states, so nothing is popped and the push leaves 8.
    while (int(ring_.size()) >= kCapacity)
        ring_.pop_back();
    ring_.push_front(std::move(snapshot));
    position_ = 0;
}

void TUndoRing::Push(const Tpmtgra& drawing)
{
    // The current body size only serves as the buffer hint; nothing is compared, so an unchanged
    // drawing is pushed as well.
    const TDrawingSnapshot* current = Current();
    PushRecords(TDrawingRecords::Of(drawing, current ? current->BodySize() : 0));
}

bool TUndoRing::HasChanged(const Tpmtgra& drawing) const
{
    const TDrawingSnapshot* current = Current();
    return !current || !current->Matches(TDrawingRecords::Of(drawing, current->BodySize()));
}

bool TUndoRing::PushIfChanged(Tpmtgra& drawing)
{
    const TDrawingSnapshot* current = Current();
    // Written once and used for both the comparison and the push, since writing a large drawing is
    // the costly part.
    const TDrawingRecords records = TDrawingRecords::Of(drawing, current ? current->BodySize() : 0);
    if (current && current->Matches(records))
        return false;
    PushRecords(records);
    drawing.modified = true;
    return true;
}

// position must be a valid index; Undo and Redo make sure of that before they call.
bool TUndoRing::StepTo(int position, std::unique_ptr<Tpmtgra>& drawing)
{
    const TDrawingSnapshotPtr& target = ring_[std::size_t(position)];
    std::unique_ptr<Tpmtgra> fresh;
    try {
        // Restore may take entities out of the window's drawing, but only after its reads have
        // succeeded, so returning false leaves the drawing and the position as they were.
        // Exceptions other than ReadError pass through.
        fresh = target->Restore(drawing.get());
    } catch (const platform::ReadError&) {
        return false;
    }
    if (drawing) {
        fresh->filePath = drawing->filePath;
        fresh->hasFile = drawing->hasFile;
    }
    // Compares identity, not content. Once the saved snapshot has left the ring and been freed,
    // lock gives null and every step counts as modified.
    fresh->modified = saved_.lock() != target;
    // The old drawing is destroyed here, so pointers to it must not be kept across an undo or
    // redo.
    drawing = std::move(fresh);
    position_ = position;
    return true;
}

bool TUndoRing::Undo(std::unique_ptr<Tpmtgra>& drawing)
{
    // Older snapshots have higher indices. The && makes sure StepTo never sees an index outside
    // the ring.
    return CanUndo() && StepTo(position_ + 1, drawing);
}

bool TUndoRing::Redo(std::unique_ptr<Tpmtgra>& drawing)
{
    return CanRedo() && StepTo(position_ - 1, drawing);
}

void TUndoRing::MarkSaved()
{
    // Held weakly, so the mark does not keep a snapshot and its pages alive after the ring has
    // dropped it.
    if (!ring_.empty())
        saved_ = ring_[std::size_t(position_)];
}

qint64 TUndoRing::HeldBytes() const
{
    // Keyed by address: a page shared by several snapshots is entered once, as emplace ignores a
    // key it already has. Buffers count by capacity, not by size.
    std::unordered_map<const void*, qint64> distinct;
    for (const TDrawingSnapshotPtr& snapshot : ring_) {
        for (const TSnapshotPagePtr& page : snapshot->Pages())
            distinct.emplace(page.get(), page->bytes.capacity() + qint64(sizeof(TSnapshotPage)));
        distinct.emplace(snapshot.get(), qint64(sizeof(TDrawingSnapshot)) +
                                              qint64(snapshot->Pages().capacity() * sizeof(TSnapshotPagePtr)));
    }
    qint64 total = 0;
    for (const auto& [_, bytes] : distinct)
        total += bytes;
    return total;
}
