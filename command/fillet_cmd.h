// The fillet tool: a point on the first entity, a point on the second (or a
// second point on the same one), then a point the arc passes through.
// Within one entity its own fillet replaces the part between the two points
// by the arc; two clicks on one spot of a segment turn the whole segment
// into an arc. Between two polylines or spline curves an arc joins two key
// points, or both are cut back toward the corner of the picked segments and
// the arc joins the cut ends. A rubber line, then a rubber arc, follows the
// pointer.
#pragma once

#include <memory>
#include <vector>

#include "command/clone_preview.h"
#include "command/create_arc.h"

class CFilletCmd : public CCreateArc {
public:
    TPosition2D filletPoint1;
    TPosition2D filletPoint2;
    // Entities of the first and second click; not owned. Checked against
    // the drawing before each use: the drawing may change between events.
    CEntity* filletEntity1 = nullptr;
    CEntity* filletEntity2 = nullptr;
    TPosition2D lastPointer;

    CFilletCmd();
    ~CFilletCmd() override;

    std::int32_t GetId() const override { return CmdFilletCmd; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    // Erases the rubber line or arc on screen.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // What the rubber line or arc on screen is.
    const std::vector<std::unique_ptr<CEntity>>& PreviewImages() const { return preview_.Images(); }

    // The entity's own fillet through p; its pieces, with its attributes,
    // are appended. False when it gives none.
    bool FilletOneEntity(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& p);
    // The two-entity fillet through p; its pieces are appended and become
    // the selection. False when there are none.
    bool FilletTwoEntities(TDrawMode& view, Tpmtgra& drawing, const TPosition2D& p);

private:
    void StartOver(const TDrawMode& view);

    TClonePreview preview_;
};

using TFilletPieces = std::vector<std::unique_ptr<CEntity>>;

// Polylines (code 9) and spline curves (23) only: an arc between key points
// (FilletBetweenKeyPoints), else both cut back toward the corner
// (FilletAtCorner). The pieces are new; the entities are not changed.
TFilletPieces BuildTwoPolylineFillet(const TDrawMode& view, const CEntity& entity1, const TPosition2D& point1,
                                     const CEntity& entity2, const TPosition2D& point2, const TPosition2D& p);
// When either point lies on a key point of its copy: the arc from key point
// to key point through p and the two copies unchanged.
TFilletPieces FilletBetweenKeyPoints(const TDrawMode& view, std::unique_ptr<CEntity>& c1, const TPosition2D& point1,
                                     std::unique_ptr<CEntity>& c2, const TPosition2D& point2, const TPosition2D& p);
// Both copies cut from their points toward the corner of the picked
// segments, the parts beyond the cuts, and the arc joining the cut ends.
TFilletPieces FilletAtCorner(const TDrawMode& view, std::unique_ptr<CEntity> c1, const TPosition2D& point1,
                             std::unique_ptr<CEntity> c2, const TPosition2D& point2, const TPosition2D& p);
// Where the lines of the segments under the two points meet; false when a
// point is on no straight segment or the segments are parallel.
bool CornerOfPickedSegments(const TDrawMode& view, const CEntity& c1, const TPosition2D& point1, const CEntity& c2,
                            const TPosition2D& point2, TPosition2D& corner);
