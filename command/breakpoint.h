// The break tool on the single selected entity: a Shift-click splits it at
// one point into two entities; two plain clicks remove the part between two
// points (a polygon or rectangle opens into one polyline). The points snap
// to grips and crossings; a rubber line follows after the first click. It
// marks nothing: the window's content check records the change.
#pragma once

#include "command/clone_preview.h"
#include "command/pick_tool.h"

class CBreakpoint : public CPickTool {
public:
    TPosition2D breakPoint1;
    TPosition2D breakPoint2;

    CBreakpoint();
    ~CBreakpoint() override;

    std::int32_t GetId() const override { return CmdBreakpoint; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    // Erases the rubber line on screen.
    void Paint(TDrawMode view) override;

    // The pointer on the subject moved onto a grip or a crossing with
    // another entity; sets the cursor.
    TPosition2D SnapBreakPoint(const TDrawMode& view, const Tpmtgra& drawing, const CEntity& subject,
                               const TPosition2D& point) const;
    // Splits at the point; a second part is appended unselected.
    void BreakOnePoint(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& point);
    // Vertices at both points and the part between them cut out; nothing
    // changes unless both points lie on the entity and the cut succeeds.
    // True when it cut.
    bool BreakTwoPoints(TDrawMode& view, Tpmtgra& drawing, CEntity& entity, const TPosition2D& p1,
                        const TPosition2D& p2);
    // The cut between two vertices of the entity (a polygon or rectangle is
    // replaced by the opened polyline); true when it cut. With a null
    // drawing it only answers whether the cut would succeed.
    static bool CutBetween(TDrawMode& view, Tpmtgra* drawing, CEntity& entity, const TPosition2D& p1,
                           const TPosition2D& p2);

private:
    void RubberTo(const TDrawMode& view, const TPosition2D& p);

    bool moveSeen_ = false;
    TClonePreview rubber_;
};
