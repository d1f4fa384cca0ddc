// The connector tool: a start point, then the corners of an orthogonal
// route; a right click appends the connector (not selected). Points jump
// onto the connection points of flowchart boxes (their side midpoints) and
// onto the midpoints of connector segments, else onto any grip; otherwise
// every segment is turned horizontal or vertical. No typed input, no hint.
//
// Its key-point snap is also what the select tool uses for a dragged
// connector end (installed as the command layer's connector-end snap).
#pragma once

#include <cstdint>
#include <memory>

#include "command/create_break_line.h"

class CCreateFlowLine : public CCreateBreakLine {
public:
    CCreateFlowLine();
    ~CCreateFlowLine() override;

    std::int32_t GetId() const override { return CmdCreateFlowLine; }
    // The vertex is the end of the rubber segment, not the click position;
    // the previous corner slides so the route stays orthogonal, and a point
    // that continues the last segment replaces its end.
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // No typed input.
    int KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier) override;
    // A connector of the route; null below two vertices.
    std::unique_ptr<CEntity> NewEntity() override;
    // A connection point or connector segment midpoint within the pick
    // aperture, else any grip; cursor 6 when it moved the point, else 0.
    bool SnapToKeyPoint(TDrawMode& view, Tpmtgra* drawing, TPosition2D& point) override;
    // The midpoint of the segment under the point of the first box or
    // connector (in list order) that has one, into snapPoint; other
    // entities are passed over. `from` is not used.
    bool SnapToEntity(TPosition2D from, TPosition2D point, TEntitySpan entities, TDrawMode& view) override;
    void ShowHint() override;
    TKeyInputPanel* ShowKeyInput() override;
    // The snaps of SnapToKeyPoint, else the right-angle constraint; the
    // modifier is not used.
    int ConstrainVertex(TDrawMode& view, TEntitySpan entities, TEntitySpan entitiesAtLast, int modifier,
                        TPosition2D& point) override;

    // Onto the horizontal or vertical through lastVertex whose direction is
    // strictly within 45 degrees of the point's; false when none is.
    bool SnapToRightAngle(TPosition2D& point) const;

private:
    // The midpoint snap within the aperture, else any grip; the cursor
    // shows the outcome.
    bool SnapPoint(TDrawMode& view, TEntitySpan entities, TPosition2D& point);
};

// The first grip of the entities (in order) within the pick aperture.
bool SnapToAnyGrip(TEntitySpan entities, const TDrawMode& view, TPosition2D& point);
