// Undo history of one document window.
//
// A snapshot is the drawing's file record held in memory: the part before
// the entities, the entity records in pages, and the part after them. A
// page holds the records of consecutive entities back to back; a new
// snapshot takes every page whose bytes are unchanged from the snapshot it
// was compared with (shared, not copied), so a step that moves one entity
// costs one page, not a drawing. Page ends are chosen by the records'
// content (a hash), so an insertion or deletion only disturbs the pages
// around it. Nothing relies on entities reporting their changes: the
// drawing is written out and compared byte for byte.
//
// Undo and redo read a snapshot back into a fresh drawing; entities whose
// records are byte-identical to the snapshot's are taken over from the
// replaced drawing instead of being read again (their records prove them
// equal), which is what makes a step cheap on a large drawing.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class Tpmtgra;

// Records (int32 type code, then the entity's record) of `count`
// consecutive entities. Immutable once made; snapshots share it.
struct TSnapshotPage {
    QByteArray bytes;
    std::uint64_t hash = 0;
    std::int32_t count = 0;
};
using TSnapshotPagePtr = std::shared_ptr<const TSnapshotPage>;

// The drawing written out for comparison: head, tail and every entity
// record back to back with the end offset of each.
struct TDrawingRecords {
    QByteArray head;
    QByteArray body;
    QByteArray tail;
    std::vector<qint64> ends;

    // sizeHint: the body size expected (an earlier snapshot's), so the
    // buffer is made once.
    static TDrawingRecords Of(const Tpmtgra& drawing, qint64 sizeHint = 0);
};

class TDrawingSnapshot {
public:
    // Pages of records not found in base are copied; the rest are shared
    // with base (null base: everything copied).
    static std::shared_ptr<const TDrawingSnapshot> Make(const TDrawingRecords& records,
                                                        const TDrawingSnapshot* base);

    // True when the records are exactly this snapshot's.
    bool Matches(const TDrawingRecords& records) const;

    // A fresh drawing read from the snapshot (no path, not marked saved,
    // nothing selected). Entities of `reuse` whose records equal the
    // snapshot's pages are moved over instead of read; `reuse` then has
    // lost them (its list holds what is left). A ReadError propagates.
    std::unique_ptr<Tpmtgra> Restore(Tpmtgra* reuse = nullptr) const;

    // The whole file record, as a save of the drawing would write it.
    QByteArray FileBytes() const;
    // Writes FileBytes atomically; no drawing is touched.
    bool WriteFile(const QString& path) const;

    qint64 EntityCount() const { return entityCount_; }
    const std::vector<TSnapshotPagePtr>& Pages() const { return pages_; }
    qint64 BodySize() const { return bodySize_; }

private:
    friend class TSnapshotChunker;
    // First page of each hash, built when a later snapshot is compared.
    const std::unordered_map<std::uint64_t, int>& PageIndex() const;

    QByteArray head_;
    QByteArray tail_;
    std::vector<TSnapshotPagePtr> pages_;
    qint64 entityCount_ = 0;
    qint64 bodySize_ = 0;
    mutable std::unordered_map<std::uint64_t, int> pageIndex_;
    mutable bool pageIndexBuilt_ = false;
};
using TDrawingSnapshotPtr = std::shared_ptr<const TDrawingSnapshot>;

class TUndoRing {
public:
    static constexpr int kCapacity = 10;

    // Snapshots, newest first.
    int Count() const { return int(ring_.size()); }
    // Index of the snapshot the drawing on screen was made from or pushed
    // as; 0 after every push.
    int Position() const { return position_; }
    const TDrawingSnapshot& At(int index) const { return *ring_.at(std::size_t(index)); }
    // The snapshot at the position; null for an empty ring.
    const TDrawingSnapshot* Current() const;
    void Clear();

    // Records the drawing: the redo states ahead of the position go, the
    // oldest goes when the ring is full, the new one is in front.
    void Push(const Tpmtgra& drawing);
    // The content rule after a finished tool or command: pushes, and marks
    // the drawing modified, only when its records differ from the snapshot
    // at the position (an empty ring always differs). True when pushed.
    bool PushIfChanged(Tpmtgra& drawing);
    // The comparison alone.
    bool HasChanged(const Tpmtgra& drawing) const;

    bool CanUndo() const { return position_ + 1 < Count(); }
    bool CanRedo() const { return position_ > 0 && Count() > 1; }
    // Replace the drawing by the next older / newer snapshot read back. The
    // file path and hasFile stay with the window's drawing; it counts as
    // modified unless the snapshot is the one marked saved. False, and
    // nothing changes, when the position cannot move or the snapshot cannot
    // be read.
    bool Undo(std::unique_ptr<Tpmtgra>& drawing);
    bool Redo(std::unique_ptr<Tpmtgra>& drawing);

    // The snapshot at the position is what the drawing's file holds (after
    // opening it or saving it).
    void MarkSaved();

    // Bytes held by the distinct pages, heads and tails of all snapshots.
    qint64 HeldBytes() const;

private:
    bool StepTo(int position, std::unique_ptr<Tpmtgra>& drawing);
    void PushRecords(const TDrawingRecords& records);

    std::deque<TDrawingSnapshotPtr> ring_;
    int position_ = 0;
    std::weak_ptr<const TDrawingSnapshot> saved_;
};
