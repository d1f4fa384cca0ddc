// The drawing's spatial index: every entity of the list filed under its
// query extent (CEntity::GetQueryExtent) in R-trees, so that picking,
// hovering, snapping and the view's culling look at the entities near a
// place instead of the whole list.
//
// Entries follow the owner's list position by position, each with a key
// that grows with the list order; answers come sorted by it, so the first
// candidate that passes an entity's own test is the one a scan of the whole
// list would find. Entities are changed in place without a change flag, so
// the index keeps the boxes it last computed until Refresh takes every
// entity's box again and files the changed ones anew.
//
// Boxes are in drawing units; pixels (pens, frames) are added per query at
// the asking view's pixel size. Entities are sorted into bands by their
// pixels, each band queried with its own widest reach, so one wide pen does
// not widen every query. An entity that reaches wider only in views far out
// (TQueryExtent::nearBelow) is banded by its near reach and kept again in a
// far tree, asked only by queries of a pixel size that reaches its limit.
// Entities without a usable box are candidates of every query.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/entity.h"
#include "entity/entity_list.h"

class TSpatialIndex {
public:
    TSpatialIndex();
    ~TSpatialIndex();
    TSpatialIndex(const TSpatialIndex&) = delete;
    TSpatialIndex& operator=(const TSpatialIndex&) = delete;

    // Not built: the next Refresh builds it from the whole list.
    bool Built() const;
    void Invalidate();
    // Entries held; a built index answers only for a list of this size.
    std::size_t Size() const;
    // Texts of a paper size are filed at this drawing scale, and measured
    // labels with this unit text.
    double DrawingScale() const;
    const QString& UnitText() const;

    // Files every entity anew at the drawing scale, packed in one go.
    void Build(TOwnedEntitySpan list, double drawingScale, const QString& unitText);
    // Takes every entity's box again and files those that changed; builds
    // when not built, when the list no longer matches the entries, when the
    // scale or unit text changed or when most boxes changed. Answers the
    // number of entities filed anew.
    std::size_t Refresh(TOwnedEntitySpan list, double drawingScale, const QString& unitText);

    // Keeping a built index in step with the list (nothing when not built).
    void Append(CEntity* entity);
    // Before the entry at position (at the end when position is the size).
    void InsertAt(std::size_t position, CEntity* entity);
    void EraseAt(std::size_t position);
    // Drops the entries at the flagged positions (erase-if of the list).
    void EraseFlagged(const std::vector<bool>& flagged);
    void MoveToBack(std::size_t position);
    void MoveToFront(std::size_t position);

    // The entity's box as last filed; false (and unbounded) when not filed
    // or unbounded.
    bool FiledExtent(std::size_t position, TQueryExtent& out) const;

    // Every entity whose box, grown by (extraPixels + its pixels x
    // pixelScale) x pixelSize plus slack (drawing units), meets the box; in
    // list order. Appends to out. For hits only, an entity drawn without
    // bounds is taken by its hit extent (CEntity::GetHitQueryExtent).
    void Query(const TBox2D& box, double pixelSize, double extraPixels, double pixelScale, double slack,
               TEntityList& out, bool hitsOnly = false) const;
    // The same as list positions, ascending (replaces out).
    void QueryPositions(const TBox2D& box, double pixelSize, double extraPixels, double pixelScale, double slack,
                        std::vector<std::size_t>& out, bool hitsOnly = false) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
