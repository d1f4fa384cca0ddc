/*
 * Collects two picks and a through point, then replaces the picked entities by new pieces.
 * LButtonDown counts the clicks and remembers each picked entity with its point; MouseMove shows a
 * line after the first click and an arc after the second. The third click goes to FilletOneEntity
 * or FilletTwoEntities, depending on whether both picks hit the same entity. New pieces are added
 * first and the originals deleted afterwards, so a fillet that yields nothing leaves the originals
 * in place.
 */
#include "command/fillet_cmd.h"

#include <algorithm>

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "geometry/plane_routines.h"
#include "platform/screen_cursor.h"

namespace {

TPaintWatch& FilletPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

// Compares addresses only and does not read through entity, so it can be asked about a pointer
// whose entity is already deleted. Null counts as not in the drawing.
bool InDrawing(const Tpmtgra& drawing, const CEntity* entity)
{
    if (!entity)
        return false;
    const auto& list = drawing.Entities();
    return std::any_of(list.begin(), list.end(), [entity](const auto& e) { return e.get() == entity; });
}

bool Filletable(const CEntity& entity)
{
    const int code = entity.GetTypeId();
    return code == EtBreakLine || code == EtCurveline;
}

}  // namespace

CFilletCmd::CFilletCmd()
{
    clickCount = 0;
}

CFilletCmd::~CFilletCmd() = default;

int CFilletCmd::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    // After a repaint the XOR image is gone from the screen; erasing it then would draw it again,
    // so the preview is forgotten instead.
    if (FilletPaintWatch().Check())
        preview_.Forget();
    moveSeen_ = true;
    if (!drawing)
        return 0;
    TPosition2D p = point;
    SnapToKeyPoint(view, drawing, p);
    if (const CEntity* under = drawing->FindEntityAt(view, p)) {
        TPosition2D key;
        platform::SetScreenCursor(under->SnapKeyPoint(view, p, key, PickAperture) ? platform::CursorSnapKeyPoint
                                                                                   : platform::CursorSnapNearest);
    } else {
        platform::SetScreenCursor(platform::CursorArrow);
    }
    if (clickCount == 0)
        return 0;
    std::vector<std::unique_ptr<CEntity>> images;
    if (clickCount == 1) {
        images.push_back(std::make_unique<CLine>(filletPoint1, p));
        // Until the second click, filletPoint2 just follows the pointer; from then on it is the
        // fixed far end of the rubber arc.
        filletPoint2 = p;
    } else {
        images.push_back(std::make_unique<CArc>(filletPoint1, filletPoint2, p));
    }
    preview_.Show(view, std::move(images));
    cursorDrawn = true;
    lastPointer = p;
    return 0;
}

// Drops both picks and sets the count to zero, so the increment that follows in LButtonDown makes
// the current click a first click.
void CFilletCmd::StartOver(const TDrawMode& view)
{
    preview_.Erase(view);
    clickCount = 0;
    filletEntity1 = filletEntity2 = nullptr;
}

int CFilletCmd::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (!drawing)
        return 0;
    // Undo, another window or a delete may have removed a picked entity
    // since the last event: never use it then, begin again with this click.
    if ((clickCount >= 1 && !InDrawing(*drawing, filletEntity1)) ||
        (clickCount >= 2 && !InDrawing(*drawing, filletEntity2)))
        StartOver(view);
    TPosition2D p = point;
    ++clickCount;
    if (clickCount == 1) {
        SnapToKeyPoint(view, drawing, p);
        filletPoint1 = filletPoint2 = p;
        filletEntity1 = drawing->FindEntityAt(view, p);
        // A first click on empty space is not counted, and the tool keeps waiting; a second one
        // that misses ends the tool.
        if (!filletEntity1)
            clickCount = 0;
    } else if (clickCount == 2) {
        preview_.Erase(view);
        filletEntity2 = drawing->FindEntityAt(view, p);
        if (!filletEntity2) {
            clickCount = 0;
            finished = true;
        } else {
            SnapToKeyPoint(view, drawing, p);
            filletPoint2 = p;
            double pick = 0.0;
            TPosition2D a, b;
            // Two clicks closer than half the pick tolerance on one entity mean the whole segment:
            // with a tolerance of 6, clicks 2 apart qualify and the points become the segment's
            // ends a and b, clicks 3 apart do not.
            if (filletEntity1 == filletEntity2 && view.PickTolerance(PickAperture, pick) &&
                filletPoint1.DistanceTo(filletPoint2) < pick / 2 &&
                filletEntity1->HitSegment(view, filletPoint1, PickAperture, a, b)) {
                filletPoint1 = a;
                filletPoint2 = b;
            }
        }
    } else {
        preview_.Erase(view);
        if (filletEntity1 && filletEntity2) {
            if (filletEntity1 == filletEntity2) {
                // The original is deleted only after success, because the call still copies its
                // attributes onto the pieces.
                if (FilletOneEntity(view, *drawing, *filletEntity1, p)) {
                    drawing->DeleteEntity(filletEntity1);
                    filletEntity1 = filletEntity2 = nullptr;
                }
            } else if (FilletTwoEntities(view, *drawing, p)) {
                drawing->DeleteEntity(filletEntity1);
                drawing->DeleteEntity(filletEntity2);
                filletEntity1 = filletEntity2 = nullptr;
            }
        }
        clickCount = 0;
        finished = true;
    }
    cursorDrawn = false;
    lastPointer = p;
    return 0;
}

int CFilletCmd::RButtonDown(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    preview_.Erase(view);
    clickCount = 0;
    finished = true;
    return 0;
}

int CFilletCmd::Cancel(TDrawMode&)
{
    return 0;
}

void CFilletCmd::Paint(TDrawMode view)
{
    preview_.Erase(view);
}

int CFilletCmd::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    return 0;
}

bool CFilletCmd::FilletOneEntity(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& p)
{
    TFilletPieces pieces = entity.Fillet(view, filletPoint1, filletPoint2, p);
    if (pieces.empty())
        return false;
    for (auto& piece : pieces) {
        if (!piece)
            continue;
        piece->CopyAttributes(entity);
        drawing.AddEntity(std::move(piece));
    }
    drawing.SetModified(true);
    return true;
}

bool CFilletCmd::FilletTwoEntities(TDrawMode& view, Tpmtgra& drawing, const TPosition2D& p)
{
    TFilletPieces pieces = BuildTwoPolylineFillet(view, *filletEntity1, filletPoint1, *filletEntity2, filletPoint2, p);
    if (pieces.empty())
        return false;
    // The selection is emptied first so that it ends up holding just the new pieces, and neither
    // of the two entities the caller deletes next.
    drawing.ClearSelection();
    for (auto& piece : pieces) {
        if (!piece)
            continue;
        CEntity* added = piece.get();
        drawing.AddEntity(std::move(piece));
        drawing.AddToSelection(added);
    }
    drawing.SetModified(true);
    return true;
}

TFilletPieces BuildTwoPolylineFillet(const TDrawMode& view, const CEntity& entity1, const TPosition2D& point1,
                                     const CEntity& entity2, const TPosition2D& point2, const TPosition2D& p)
{
    if (!Filletable(entity1) || !Filletable(entity2))
        return {};
    // Work goes on in clones, so a failed attempt leaves both entities untouched. The key-point
    // attempt comes first; it takes the clones by reference and moves them out only on success, so
    // they are still there for the corner attempt.
    std::unique_ptr<CEntity> c1 = entity1.Clone();
    std::unique_ptr<CEntity> c2 = entity2.Clone();
    TFilletPieces pieces = FilletBetweenKeyPoints(view, c1, point1, c2, point2, p);
    if (!pieces.empty())
        return pieces;
    return FilletAtCorner(view, std::move(c1), point1, std::move(c2), point2, p);
}

TFilletPieces FilletBetweenKeyPoints(const TDrawMode& view, std::unique_ptr<CEntity>& c1, const TPosition2D& point1,
                                     std::unique_ptr<CEntity>& c2, const TPosition2D& point2, const TPosition2D& p)
{
    // Preset with the clicked points, for the side that finds no key point; one snapped side is
    // enough.
    TPosition2D a = point1;
    TPosition2D b = point2;
    const bool snappedA = c1->SnapKeyPoint(view, point1, a, PickAperture);
    const bool snappedB = c2->SnapKeyPoint(view, point2, b, PickAperture);
    if (!snappedA && !snappedB)
        return {};
    TFilletPieces pieces;
    pieces.push_back(std::make_unique<CArc>(a, b, p));
    pieces.push_back(std::move(c1));
    pieces.push_back(std::move(c2));
    return pieces;
}

TFilletPieces FilletAtCorner(const TDrawMode& view, std::unique_ptr<CEntity> c1, const TPosition2D& point1,
                             std::unique_ptr<CEntity> c2, const TPosition2D& point2, const TPosition2D& p)
{
    TPosition2D corner;
    if (!CornerOfPickedSegments(view, *c1, point1, *c2, point2, corner))
        return {};
    TPosition2D a = point1;
    // TrimTowardPoint gets a by reference, and the arc below starts from what it leaves there. A
    // null result means there is no part beyond the cut to add.
    std::unique_ptr<CEntity> r1 = TrimTowardPoint(*c1, a, corner, view);
    TPosition2D b = point2;
    std::unique_ptr<CEntity> r2 = TrimTowardPoint(*c2, b, corner, view);
    TFilletPieces pieces;
    if (r1)
        pieces.push_back(std::move(r1));
    pieces.push_back(std::move(c1));
    if (r2)
        pieces.push_back(std::move(r2));
    pieces.push_back(std::move(c2));
    pieces.push_back(std::make_unique<CArc>(a, b, p));
    return pieces;
}

bool CornerOfPickedSegments(const TDrawMode& view, const CEntity& c1, const TPosition2D& point1, const CEntity& c2,
                            const TPosition2D& point2, TPosition2D& corner)
{
    TPosition2D a1, b1, a2, b2;
    if (!c1.HitSegment(view, point1, PickAperture, a1, b1) || !c2.HitSegment(view, point2, PickAperture, a2, b2))
        return false;
    // Parallel lines have no single meeting point, so they are turned away before the intersection
    // is computed. The corner may lie beyond both segments: (0,0)-(10,0) and (20,5)-(20,15) meet
    // at (20,0).
    if (CLine(a1, b1).IsParallelTo(CLine(a2, b2)))
        return false;
    corner = LineIntersection(a1, b1, a2, b2);
    return true;
}
