/*
 * Places a dimension in three clicks, with clickCount as the state: 0 waits for the first measured
 * point, 1 stretches a rubber line, 2 moves a preview, and the third click stores the dimension
 * and returns to 0. Each move erases the old shape by drawing it again in XOR, then draws the new
 * one. This works only while endPoint, shownOrientation and guidesShown_ match the screen, so a
 * repaint has to be noticed through the shared paint watch.
 */
#include "symbols/tools/create_arrow_line.h"

#include <cmath>

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/rectangle.h"
#include "entity/snapping.h"
#include "geometry/box.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

namespace {

// The pointer-move handler's remembered paint count, one for every
// dimension tool.
TPaintWatch& DimensionPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

constexpr platform::TColor kGuideColour = 255;
constexpr int kGuidePenStyle = 2;

}  // namespace

static const TSymbolToolRegistrar registrar(CmdCreateArrowLine,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateArrowLine); });

CCreateArrowLine::CCreateArrowLine()
{
    clickCount = 0;
}

CCreateArrowLine::~CCreateArrowLine() = default;

void CCreateArrowLine::DrawPreview(const TDrawMode& view, const TPosition2D& place, int value) const
{
    // Drawing the same place and value a second time erases the preview. XOR is set on a copy, so
    // the caller's view keeps its own draw kind.
    TDrawMode xorView = view;
    xorView.drawKind = DrawXorHighlight;
    CArrowLine(startPoint, measuredEnd, place, value).Draw(xorView);
}

void CCreateArrowLine::DrawOrientationGuides(const TDrawMode& view) const
{
    const TPosition2D middle = (startPoint + measuredEnd) * 0.5;
    CLine guide(startPoint, measuredEnd);
    guide.SetPenStyle(kGuidePenStyle);
    guide.SetPenColor(kGuideColour);
    // The two turns add up on the same line, so the guides stand at 60 and 120 degrees to the
    // segment, the bounds UpdateOrientation tests.
    guide.Rotate(middle, PI / 3);
    guide.Draw(view);
    guide.Rotate(middle, PI / 3);
    guide.Draw(view);
    CRectangle box(startPoint, measuredEnd);
    box.SetPenStyle(kGuidePenStyle);
    box.SetPenColor(kGuideColour);
    box.Draw(view);
}

void CCreateArrowLine::UpdateOrientation(int& value, const TPosition2D& previous, const TPosition2D& current) const
{
    const TBox2D box = BoxFromCorners(startPoint, measuredEnd);
    const TPosition2D middle = (startPoint + measuredEnd) * 0.5;
    const double h = std::fabs(LineAngle(middle, previous) - LineAngle(middle, measuredEnd));
    const bool currentInside = BoxContains(box, current.x, current.y);
    if (h > PI / 3 && h < 2 * PI / 3 && !currentInside) {
        value = DimensionAligned;
        return;
    }
    // The same zone when the plain difference of the angles exceeds 180 degrees: angles of 10 and
    // 280 give 270, a true separation of 90.
    if (h > 240 * PI / 180 && h < 300 * PI / 180 && !currentInside) {
        value = DimensionAligned;
        return;
    }
    const bool previousInside = BoxContains(box, previous.x, previous.y);
    // With measured points (0,0) and (10,4), a move from (6,2) to (6,5) leaves through the top
    // edge and gives horizontal. Past a corner this test comes first, so vertical is chosen there
    // only if the value was horizontal already. When no test matches, the value stays.
    if (value != DimensionHorizontal && previousInside && (current.y <= box.minY || current.y >= box.maxY)) {
        value = DimensionHorizontal;
        return;
    }
    if (value != DimensionVertical && previousInside && (current.x <= box.minX || current.x >= box.maxX))
        value = DimensionVertical;
}

int CCreateArrowLine::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    ++clickCount;
    if (clickCount == 1) {
        startPoint = p;
        // With both ends equal, the first move's erase covers a zero-length line.
        endPoint = p;
        return 0;
    }
    if (clickCount == 2) {
        // The rubber line is on screen unless a repaint has wiped it since
        // the last move; the preview drawn now is what the next move erases.
        if (!DimensionPaintWatch().Check())
            DrawRubberLine(copy, endPoint);
        measuredEnd = p;
        ConstrainEnd(copy, drawing, modifier, measuredEnd, p);
        if (geometry::AlmostEqual(startPoint.y, measuredEnd.y, 8))
            orientation = DimensionHorizontal;
        DrawPreview(copy, measuredEnd, orientation);
        shownOrientation = orientation;
        endPoint = measuredEnd;
        TDrawMode xorView = copy;
        xorView.drawKind = DrawXorHighlight;
        DrawOrientationGuides(xorView);
        guidesShown_ = true;
        return 0;
    }
    // The third click: the place point is that of the last move.
    auto dimension = std::make_unique<CArrowLine>(startPoint, measuredEnd, endPoint, orientation);
    // Keeps the entity reachable for drawing; ownership goes to the drawing at the append, or the
    // dimension dies with this call when there is none.
    CEntity* added = dimension.get();
    TDrawMode normal = copy;
    normal.drawKind = DrawNormal;
    added->Draw(normal);
    if (drawing)
        AppendAsOnlySelection(*drawing, std::move(dimension));
    clickCount = 0;
    finished = true;
    HideHintPanel();
    return 0;
}

int CCreateArrowLine::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    // After a repaint the old shape is already gone, and an XOR erase would put it back on screen.
    const bool repainted = DimensionPaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D c = point;
    SnapToKeyPoint(copy, drawing, c);
    if (clickCount == 1) {
        TPosition2D next = c;
        ConstrainEnd(copy, drawing, modifier, next, c);
        if (!repainted)
            DrawRubberLine(copy, endPoint);
        ShowHintText(LineHintText(startPoint, next, drawing ? drawing->GetUnitText() : QString()));
        ShowStatusText(QStringLiteral("按下Shift键以任意角度绘制"));
        DrawRubberLine(copy, next);
        endPoint = next;
        return 0;
    }
    if (clickCount != 2)
        return 0;
    const TPosition2D previous = endPoint;
    if (repainted) {
        guidesShown_ = false;
    } else {
        // The erase must repeat the last preview exactly, so endPoint and shownOrientation change
        // only after the new one is drawn.
        DrawPreview(copy, previous, shownOrientation);
        if (guidesShown_) {
            TDrawMode xorView = copy;
            xorView.drawKind = DrawXorHighlight;
            DrawOrientationGuides(xorView);
            guidesShown_ = false;
        }
    }
    UpdateOrientation(orientation, previous, c);
    DrawPreview(copy, c, orientation);
    endPoint = c;
    shownOrientation = orientation;
    return 0;
}
