/*
 * Ends the inherited vertex collection: a right click closes the vertices into a selected polygon,
 * while Cancel finishes without building one.
 */
#include "command/create_polygon.h"

#include "document/drawing.h"
#include "entity/polygon.h"

CCreatePolygon::CCreatePolygon() = default;

CCreatePolygon::~CCreatePolygon() = default;

int CCreatePolygon::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    // The rubber segment and the typed-input panel go first.
    Paint(view);
    clickCount = 0;
    finished = true;
    if (vertices.size() >= 3 && drawing) {
        auto polygon = std::make_unique<CPolygon>(vertices);
        CEntity* added = polygon.get();
        drawing->AddEntity(std::move(polygon));
        drawing->ClearSelection();
        drawing->AddToSelection(added);
        drawing->SetModified(true);
        TDrawMode normal = view;
        normal.drawKind = DrawNormal;
        added->Draw(normal);
        HideHintPanel();
    }
    // Must stay after the polygon is built from the vertices; it also runs when there were too
    // few, so no leftovers remain.
    vertices.clear();
    return 0;
}

int CCreatePolygon::Cancel(TDrawMode&)
{
    clickCount = 0;
    finished = true;
    HideHintPanel();
    return 0;
}
