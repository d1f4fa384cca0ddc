// The flowchart connector: an orthogonal route from box to box, drawn as
// its single centre line with an open arrowhead at the end. It is the wide
// arrow with other defaults, its own grip drag and grips, and a fixed set
// of vertices (none can be inserted or deleted).
//
// An end vertex on a box side midpoint counts as attached to that box; the
// select tool drags attached ends with the box through MoveGrip.
//
// Record: the wide arrow's record under the connector's type code.
#pragma once

#include <memory>
#include <vector>

#include "symbols/entities/double_line_arrow.h"

class CFlowLine : public CArrowDBLine {
public:
    CFlowLine();
    explicit CFlowLine(std::vector<TPosition2D> points);
    CFlowLine(const CFlowLine&) = delete;
    CFlowLine& operator=(const CFlowLine&) = delete;
    ~CFlowLine() override;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    // Squares at both ends and at every segment midpoint: the handles the
    // grip drag moves.
    void DrawGrips(TDrawMode mode) const override;
    // Kind 2 and above translates. Otherwise an end within the pick
    // aperture of `from` goes to `to`, and its neighbour follows in the one
    // coordinate that keeps a horizontal or vertical end segment so; else a
    // segment whose midpoint is there moves parallel through `to`. Inner
    // vertices are not dragged by themselves.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;

private:
    // Moves end vertex `end` (0 or the last) to `to`; `next` is its
    // neighbour.
    void DragEnd(std::size_t end, std::size_t next, const TPosition2D& to);
};
