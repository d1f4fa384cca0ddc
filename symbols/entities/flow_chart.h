// The flowchart box: a text box whose frame is drawn as one of five
// outlines round its text. The text is cut into lines that fit the box
// width, centred, and clipped to the outline.
//
// A box is always its four corners (p1 top left and text origin, p4 top
// right, p3 bottom left, p2 bottom right, y upwards): every outline is
// recomputed from them at each draw and hit test. Snapping, selection,
// extent, grips and resizing all work on the bounding rectangle whatever
// the shape. Rotating or mirroring leaves a box unchanged.
//
// Connectors attach to the midpoints of the four sides (ConnectorAtSide);
// the attachment is never stored, only found again as coinciding points.
//
// Record: int32 marker -1, the text box record, int32 shapeKind. There is
// no older layout: any other marker is a read error.
#pragma once

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "entity/entity_list.h"
#include "entity/multiline_text.h"

class CEllipse;
class CPolygon;
class CRoudRect;

// The four sides of a box, in the order connections are tested.
enum TFlowChartSide : int { FlowSideTop = 0, FlowSideLeft = 1, FlowSideBottom = 2, FlowSideRight = 3 };

class CFlowChart : public CMText {
public:
    // 0 rectangle, 1 parallelogram, 2 diamond, 3 ellipse, 4 rounded
    // rectangle; any other value (only from a file) draws no outline and
    // no text, and is written back as read.
    std::int32_t shapeKind = 0;

    CFlowChart();
    // The corners of the box as they are (a degenerate box stays
    // degenerate), copies of the lines and the font, and the shape.
    CFlowChart(const CRectangle& box, int kind, const QStringList& textLines, const platform::FontValue& textFont);
    CFlowChart(const CFlowChart&) = delete;
    CFlowChart& operator=(const CFlowChart&) = delete;
    ~CFlowChart() override;

    // The connection point of a side: the midpoint of the bounding
    // rectangle's side, for every shape.
    TPosition2D SideMidPoint(int side) const;
    std::array<TPosition2D, 4> ConnectionPoints() const;

    // The outline's vertices for the parallelogram (1) and diamond (2);
    // empty for the other shapes.
    std::vector<TPosition2D> OutlineVertices() const;

    // The stored lines cut to the box width as they are drawn: a line that
    // fits stays whole, a wider one is cut into equal runs of characters.
    // Nothing for a box without width.
    QStringList WrappedLines(const TDrawMode& mode) const;
    // The wrapped lines laid out in the box by the text box's rules, from
    // the corners as UprightCorners names them.
    void DrawWrappedText(TDrawMode mode) const;
    // The corners (p1, p2, p3, p4) from which the text is laid out: the
    // box's own, or, for corners stored turned over or upside down (as a
    // box dragged through itself once kept them), the same four named so
    // that the text is upright. True when they were named again. The
    // outline is always drawn from the stored corners.
    bool UprightCorners(std::array<TPosition2D, 4>& corners) const;

    // Keeps connector ends on their connection points through a move of
    // this box: call it with what is about to be given to MoveGrip, before
    // the box moves. Only connectors (type 45) among the candidates change.
    void DragConnectors(const TEntityList& candidates, const TPosition2D& from, const TPosition2D& to,
                        int kind, const TDrawMode& mode) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // Kind 3 draws the bounding rectangle only; the other kinds the
    // outline of the shape, then the text clipped to it.
    void Draw(TDrawMode mode) const override;
    // The frame, round grips at the corners, square grips at the
    // connection points.
    void DrawGrips(TDrawMode mode) const override;
    void DrawBoxFrame(const TDrawMode& mode) const override;
    // The bounding rectangle's edges, the shape's outline, then the text
    // lines as the text box lays them out (unwrapped), anywhere inside one
    // or within the aperture of its edges. The empty inside of the box
    // does not answer.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    bool HitSegment(const TDrawMode& mode, const TPosition2D& point, double aperture, TPosition2D& a,
                    TPosition2D& b) const override;
    bool IsInsideRect(TBox2D box) const override;
    // The four corners; the text never widens it.
    void GetExtent(TBox2D& box) const override;
    // The corners, and the text lines that answer hit tests.
    TQueryExtent GetQueryExtent() const override;
    // MoveGrip is the text box's: a box dragged through itself keeps its
    // corners' directions, so it is the box the tool would make there.
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // The wrapped text clipped to the device region (and to the canvas's
    // own clip); every painter draws its outline first.
    void DrawClippedText(const TDrawMode& mode, const QRegion& clip) const;
    void DrawRectangleShape(const TDrawMode& mode) const;
    void DrawParallelogramShape(const TDrawMode& mode) const;
    void DrawDiamondShape(const TDrawMode& mode) const;
    void DrawEllipseShape(const TDrawMode& mode) const;
    void DrawRoundRectShape(const TDrawMode& mode) const;
    // This box, or a copy of its text in the upright corners.
    const CMText& TextLayoutBox(std::optional<CMText>& scratch) const;
    // Inside or on the edge of a text line as the text box lays it out.
    bool HitText(const TDrawMode& mode, const TPosition2D& point, double aperture) const;
};

// True when the entity is a connector with at least two vertices whose
// first, else last, vertex lies on the side's connection point of the box
// (within 1e-4); the exact connection point goes to `point`. Otherwise
// false and `point` is left alone.
bool ConnectorAtSide(const CFlowChart& box, const CEntity& entity, int side, TPosition2D& point);
