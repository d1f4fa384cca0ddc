// The Bezier tool: each press places an anchor; a drag before the release
// pulls its outgoing handle (the incoming one mirrors it); an anchor placed
// without a drag gets smooth handles from a cardinal spline through its
// neighbours. Segments are committed one release behind, when the next
// anchor has fixed the handles. The right click adds the curve. The mixed
// polyline tool drives it as its Bezier piece through Paint and NewEntity.
#pragma once

#include <memory>
#include <vector>

#include "command/create_break_line.h"
#include "entity/bezier.h"

class CCreateBezierLine : public CCreateBreakLine {
public:
    // Control points of the XOR preview on screen.
    std::vector<TPosition2D> previewPoints;
    // Control points from the last committed anchor on.
    std::vector<TPosition2D> pendingPoints;
    CBezierLine committedCurve;

    CCreateBezierLine();
    ~CCreateBezierLine() override;

    std::int32_t GetId() const override { return CmdCreateBezierLine; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int Cancel(TDrawMode& view) override;
    // Erases the preview and draws the curve so far in the normal pen.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // The committed curve with the pending segment closed; null below one
    // segment.
    std::unique_ptr<CEntity> NewEntity() override;

    // Enters an anchor pressed at a and released at d into the points.
    static void UpdateControlPoints(std::vector<TPosition2D>& points, const TPosition2D& a, const TPosition2D& d,
                                    const TDrawMode& view);
    // UpdateControlPoints, then the first complete segment taken out of the
    // points (null while there is none).
    static std::unique_ptr<CBezierLine> TakeCompletedSegment(std::vector<TPosition2D>& points, const TPosition2D& a,
                                                             const TPosition2D& d, const TDrawMode& view);
    void UpdatePreview(const TPosition2D& p, bool repainted, TDrawMode& view);

private:
    void Commit(std::unique_ptr<CBezierLine> segment, const TDrawMode& view);
    void ErasePreview(const TDrawMode& view);
};
