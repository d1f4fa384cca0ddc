// The select and move tool, current whenever no other tool is: hover, click
// and window selection, dragging the selection or one grip of it (previewed
// in XOR, applied on release), the Delete key, the property dialog on a
// double click, and the linear array "平移复制" (run on a temporary object).
//
// One object serves one gesture: it sets `finished` when a click, drag,
// deletion or double click is complete, and the window replaces it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QString>

#include "command/command.h"
#include "entity/entity_list.h"

class CCreateBreakLine;
class Tpmtgra;

// Snaps a dragged connector end as the connector tool snaps its points:
// moves the point, sets the snap mark and whether it is wanted, and says
// whether the point moved. The connector tool's layer installs it; without
// one a dragged connector end goes free.
using TConnectorEndSnap = bool (*)(TDrawMode& view, Tpmtgra& drawing, TPosition2D& point, TPosition2D& mark,
                                   bool& markWanted);
void SetConnectorEndSnap(TConnectorEndSnap snap);
TConnectorEndSnap ConnectorEndSnap();

class CMove : public CCommand {
public:
    // Pointer of the previous mouse move.
    TPosition2D previousPoint;
    // The first press caught a grip of a selected entity.
    bool gripDrag = false;

    CMove();
    ~CMove() override;

    std::int32_t GetId() const override { return CmdMove; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Delete (46) deletes the selection after asking.
    int KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier) override;
    // XOR-draws whatever temporary graphics the tool has on screen once more,
    // which erases them, and forgets them.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Opens the property dialog for the active drawing's selection.
    void DblClick() override;
    void ShowHint() override;

    // Adjusts currentPoint during a drag of a non-empty selection: a
    // dragged polyline end keeps the polyline tool's directions, otherwise
    // the point snaps to the drawing's key points.
    void ConstrainDragPoint(TDrawMode& view, Tpmtgra& drawing, int modifier);
    // Dragged start or end vertex of a polyline: its end-segment extension
    // and the polyline tool's snaps and directions; inner vertices go free.
    void ConstrainPolylineEnd(TDrawMode& view, Tpmtgra& drawing, CEntity& polyline, int modifier);
    // XOR image of the selection dragged from -> to: in a grip drag only the
    // entities with a grip at pressPoint.
    void DrawDragPreview(TDrawMode view, const Tpmtgra& drawing, const TPosition2D& from,
                         const TPosition2D& to) const;
    // Moves the selection (or its grips at pressPoint) from -> to, erasing
    // each entity in white and drawing its outline at the new place. The
    // number of entities moved; 0 when nothing changed.
    int ApplyMove(Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, TDrawMode view);
    // One entity's move (kind 1 drags the grip at from, 2 translates).
    void MoveEntity(CEntity& entity, Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, int kind,
                    const TDrawMode& view);
    // The linear array: asks offset and count through the host; count 0
    // moves the selected entities, k >= 1 appends k copies of each at 1..k
    // times the offset. Marks the drawing modified only when something moved
    // or was added.
    void TranslateCopy(Tpmtgra* drawing, TDrawMode& view);

    // Flowchart steps: where flowchart boxes and connectors join the drag.
    //
    // A dragged connector end snaps onto a box side midpoint (through the
    // installed connector-end snap).
    void SnapConnectorVertex(TDrawMode& view, Tpmtgra& drawing, CEntity& connector);
    // A lone dragged box aligns its centre with other boxes; true when it did.
    bool AlignFlowChartCentre(TDrawMode& view, Tpmtgra& drawing, CEntity& entity);
    // Connector ends on a moving box's side midpoints follow the box.
    void DragConnectors(CEntity& box, Tpmtgra& drawing, const TPosition2D& from, const TPosition2D& to, int kind,
                        const TDrawMode& view);

private:
    // The pointer is within the pick distance of pressPoint.
    static bool NearPressPoint(const TDrawMode& view, const TPosition2D& point, const TPosition2D& pressPoint);
    void DragStep(TDrawMode& view, Tpmtgra& drawing, int modifier);
    void WindowStep(TDrawMode& view);
    std::vector<std::unique_ptr<CEntity>> MovedClones(const TDrawMode& view, const Tpmtgra& drawing,
                                                      const TPosition2D& from, const TPosition2D& to) const;
    void ErasePreview(TDrawMode view);
    void EraseFrame(TDrawMode& view);
    void EraseMarks(TDrawMode& view);
    void ResetDrawn();

    // A mouse move has been seen by this object.
    bool moveSeen_ = false;
    // The moved clones on screen as the drag preview (cursorDrawn set):
    // drawing them again erases them.
    std::vector<std::unique_ptr<CEntity>> preview_;
    // The device corner of the rubber window on screen, from point1.
    std::optional<QPoint> frameCorner_;
    QPoint frameOrigin_;
    // The polyline tool that constrains a dragged polyline end; it keeps its
    // own marks on screen until the gesture ends.
    std::unique_ptr<CCreateBreakLine> endTool_;
    // The drawing's unit text, for the hint.
    QString unitText_;
};
