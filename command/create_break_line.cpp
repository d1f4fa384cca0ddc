/*
 * Builds a polyline vertex by vertex from clicks or from typed lengths and angles. MouseMove bends
 * the pointer through ConstrainVertex and stores the result in cursorPoint; once a move has been
 * seen, LButtonDown appends that stored point and not its own argument. The rubber segment and the
 * marks are drawn in XOR, so erasing them means drawing them again with the same end points,
 * unless the paint watch reports that a repaint has removed them. RButtonDown cleans the screen
 * through Paint, and FinishToDrawing then adds what NewEntity makes.
 */
#include "command/create_break_line.h"

#include "command/shell_globals.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "entity/snapping.h"
#include "geometry/plane_routines.h"
#include "platform/screen_cursor.h"
#include "platform/user_messages.h"
#include "support/number_text.h"

namespace {

// One remembered paint count for the family's pointer-move handler.
TPaintWatch& PolylinePaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

// KeyDown refuses anything shorter, so a typed 0 never gets as far as the angle field.
constexpr double kMinTypedLength = 1e-6;

bool SamePlace(const TPosition2D& a, const TPosition2D& b)
{
    return a.x == b.x && a.y == b.y;
}

// Keeps one XOR cross on screen exactly while wanted, at its current place.
void KeepCross(bool wanted, const TPosition2D& at, bool& drawn, TPosition2D& drawnAt, TDrawMode& view)
{
    // A second XOR draw at the old place removes the cross. One drawn at (5, 5) and now wanted at
    // (7, 5) goes through both blocks; one still wanted at (5, 5) goes through neither.
    if (drawn && (!wanted || !SamePlace(drawnAt, at))) {
        drawnAt.DrawCrossMark(view);
        drawn = false;
    }
    if (wanted && !drawn) {
        at.DrawCrossMark(view);
        drawnAt = at;
        drawn = true;
    }
}

}  // namespace

// Writes value only on success, so a refused text leaves the caller's number as it was. The finite
// check refuses digits that run past the range of a double.
bool ParseTypedNumber(const QString& text, double& value)
{
    if (!support::IsNumberText(text))
        return false;
    bool ok = false;
    const double v = support::TextToFloat(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

CCreateBreakLine::CCreateBreakLine()
{
    clickCount = 0;
    snapMarkWanted = false;
    snapMarkDrawn = false;
}

CCreateBreakLine::~CCreateBreakLine()
{
    if (keyInput && keyInput->visible) {
        keyInput->visible = false;
        PublishKeyInput();
    }
}

void CCreateBreakLine::PublishKeyInput()
{
    if (!keyInput)
        return;
    if (TToolHost* host = ToolHost())
        host->UpdateKeyInput(*keyInput);
}

int CCreateBreakLine::MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    const bool repainted = PolylinePaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    moveSeen_ = true;
    if (clickCount == 0) {
        SnapToKeyPoint(copy, drawing, p);
        cursorPoint = newestVertex = lastVertex = p;
    } else {
        const TPosition2D previous = cursorPoint;
        TPosition2D c = p;
        TEntityList near, nearLast;
        if (drawing) {
            near = EntitiesNearPoint(*drawing, copy, p);
            nearLast = EntitiesNearPoint(*drawing, copy, lastVertex);
        }
        ConstrainVertex(copy, near, nearLast, modifier, c);
        // After a repaint the old rubber segment is already gone, and drawing it again would put
        // it back; without one, the second XOR draw removes it.
        if (repainted)
            DrawPolylineSoFar(copy);
        else
            DrawRubberSegment(previous, copy);
        DrawRubberSegment(c, copy);
        DrawAlignMarks(repainted, copy);
        if (keyInput) {
            TToolHost* host = ToolHost();
            if (host)
                keyInput->position = host->CursorPos() + QPoint(10, 10);
            keyInput->visible = true;
            PublishKeyInput();
        }
        cursorPoint = c;
        ShowHint();
    }
    DrawSnapMarks(repainted, copy);
    return 0;
}

// The first catch that holds ends the search: a key point of an entity, then SnapNear, then a key
// point of the polyline so far, then alignment with vertices in both axes. The direction guides
// come only after these.
int CCreateBreakLine::ConstrainVertex(TDrawMode& view, TEntitySpan entities, TEntitySpan entitiesAtLast,
                                      int modifier, TPosition2D& point)
{
    const TPosition2D last = lastVertex;
    // The guide shows only a point bent onto it; any other outcome clears it.
    guideWanted = false;
    if (SnapToEntity(last, point, entities, view)) {
        double tolerance = 0;
        if (view.PickTolerance(PickAperture, tolerance) && snapPoint.DistanceTo(point) < tolerance) {
            platform::SetScreenCursor(platform::CursorSnapKeyPoint);
            point = snapPoint;
            return 0;
        }
    }
    if (SnapNear(last, point, view, entities))
        return 0;
    if (!vertices.empty()) {
        const CBreakLine soFar(vertices);
        TPosition2D out;
        if (soFar.SnapKeyPoint(view, point, out, PickAperture)) {
            platform::SetScreenCursor(platform::CursorSnapKeyPoint);
            point = out;
            return 0;
        }
    }
    // g keeps a coordinate aligned in one axis, and the direction guides start from that adjusted
    // point. A nonzero modifier skips the guides but still passes such an alignment on, with -1 as
    // the answer.
    TPosition2D g = point;
    if (AlignWithVertices(view, g, PickAperture) == 0) {
        point = g;
        return 0;
    }
    int answer = -1;
    if (modifier == 0) {
        if (SnapToPerpendicularGuide(last, g, view, entitiesAtLast)) {
            platform::SetScreenCursor(platform::CursorSnapNearest);
            answer = 1;
        } else if (SnapTo45Degrees(last, g)) {
            answer = 1;
        }
    }
    point = g;
    return answer;
}

// Both searches use the untouched probe, so taking over y does not shift the search for x. With
// vertices (0, 0) and (50, 30) and a probe of (49.9, 0.1) within the aperture of both, the point
// becomes (50, 0) and the answer is 0.
int CCreateBreakLine::AlignWithVertices(TDrawMode& view, TPosition2D& point, double aperture)
{
    const TPosition2D probe = point;
    const TPosition2D* sameY = FindVertexAlignedHorizontally(view, vertices, probe, aperture);
    alignMarkYWanted = sameY != nullptr;
    if (sameY) {
        alignMarkY = *sameY;
        point.y = sameY->y;
    }
    const TPosition2D* sameX = FindVertexAlignedVertically(view, vertices, probe, aperture);
    alignMarkXWanted = sameX != nullptr;
    if (sameX) {
        alignMarkX = *sameX;
        point.x = sameX->x;
    }
    if (sameY && sameX)
        return 0;
    if (sameY)
        return 1;
    if (sameX)
        return 2;
    return -1;
}

bool CCreateBreakLine::SnapToPerpendicularGuide(TPosition2D last, TPosition2D& point, TDrawMode& view,
                                                TEntitySpan entities)
{
    guideWanted = false;
    if (TPosition2D::IsNearInPixels(point, view, last, DirectionSnapAperture))
        return false;
    TPosition2D a, b;
    bool found = false;
    // The polyline's own segments come first; entities of the drawing are asked only when there
    // are fewer than two vertices or no own segment is hit at last.
    if (vertices.size() >= 2)
        found = CBreakLine(vertices).HitSegment(view, last, PickAperture, a, b);
    if (!found)
        found = AnyHitSegment(entities, view, last, PickAperture, a, b);
    if (!found)
        return false;
    CLine perpendicular;
    CLine(a, b).PerpendicularThrough(last, perpendicular);
    if (!SnapToLineExtension(perpendicular.start, perpendicular.end, view, point))
        return false;
    guideLine = CLine(perpendicular.start, point);
    guideWanted = true;
    return true;
}

void CCreateBreakLine::DrawAlignMarks(bool reset, TDrawMode& view)
{
    // A repaint has wiped the crosses. With the flags left set, KeepCross would draw a lost cross
    // again to erase it and so bring it back.
    if (reset) {
        alignMarkYDrawn = false;
        alignMarkXDrawn = false;
    }
    KeepCross(alignMarkYWanted, alignMarkY, alignMarkYDrawn, alignMarkYDrawnAt_, view);
    KeepCross(alignMarkXWanted, alignMarkX, alignMarkXDrawn, alignMarkXDrawnAt_, view);
}

void CCreateBreakLine::DrawRubberSegment(TPosition2D end, TDrawMode view)
{
    view.drawKind = DrawXorHighlight;
    CLine(lastVertex, end).Draw(view);
}

void CCreateBreakLine::DrawPolylineSoFar(TDrawMode view)
{
    view.drawKind = DrawNormal;
    CBreakLine(vertices).Draw(view);
}

int CCreateBreakLine::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (clickCount == 0 && !moveSeen_) {
        // No move has placed the pointer yet: start where the click is.
        TDrawMode copy = view;
        TPosition2D p = point;
        SnapToKeyPoint(copy, drawing, p);
        cursorPoint = newestVertex = lastVertex = p;
    }
    ++clickCount;
    if (clickCount == 1) {
        ShowKeyInput();
        lastVertex = cursorPoint;
        vertices.push_back(lastVertex);
    } else {
        newestVertex = cursorPoint;
        vertices.push_back(cursorPoint);
        // The rubber segment just fixed stays on screen as the new edge. With lastVertex now equal
        // to cursorPoint, the next move has only a zero-length segment to erase.
        lastVertex = cursorPoint;
    }
    return 0;
}

int CCreateBreakLine::LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&)
{
    HideHintPanel();
    return 0;
}

void CCreateBreakLine::ShowHint()
{
    ShowHintText(QStringLiteral("长度：") + FormatMeasure(lastVertex.DistanceTo(cursorPoint)) + QStringLiteral("，") +
                 QStringLiteral("与水平线夹角：") + FormatMeasure(LineAngle(lastVertex, cursorPoint) * 180.0 / PI));
    ShowStatusText(QStringLiteral("按下Shift键以任意角度绘制"));
}

int CCreateBreakLine::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    // Paint must run while clickCount is still above zero, since it erases the rubber segment only
    // then.
    Paint(view);
    clickCount = 0;
    finished = true;
    if (CEntity* e = FinishToDrawing(drawing)) {
        // FinishToDrawing has just selected the new entity; clearing the selection leaves it
        // unselected when it is drawn in the normal pen.
        drawing->ClearSelection();
        TDrawMode copy = view;
        copy.drawKind = DrawNormal;
        e->Draw(copy);
    }
    return 0;
}

CEntity* CCreateBreakLine::FinishToDrawing(Tpmtgra* drawing)
{
    if (!drawing)
        return nullptr;
    std::unique_ptr<CEntity> entity = NewEntity();
    if (!entity)
        return nullptr;
    CEntity* added = entity.get();
    drawing->AddEntity(std::move(entity));
    drawing->SetModified(true);
    drawing->AddToSelection(added);
    return added;
}

std::unique_ptr<CEntity> CCreateBreakLine::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CBreakLine>(vertices);
}

int CCreateBreakLine::Cancel(TDrawMode&)
{
    clickCount = 0;
    finished = true;
    HideHintPanel();
    return 0;
}

void CCreateBreakLine::Paint(TDrawMode view)
{
    if (keyInput) {
        keyInput->visible = false;
        PublishKeyInput();
    }
    if (PolylinePaintWatch().Pending()) {
        // A repaint since the last move has wiped everything drawn in XOR.
        alignMarkYDrawn = alignMarkXDrawn = snapMarkDrawn = guideDrawn = false;
    } else if (clickCount > 0) {
        DrawRubberSegment(cursorPoint, view);
    }
    EraseMarks(view);
}

// With the wanted flags dropped, the draw calls erase just what the drawn flags report. Paint
// therefore clears the drawn flags first when a repaint is pending.
void CCreateBreakLine::EraseMarks(TDrawMode& view)
{
    alignMarkYWanted = false;
    alignMarkXWanted = false;
    DrawAlignMarks(false, view);
    snapMarkWanted = false;
    guideWanted = false;
    DrawSnapMarks(false, view);
}

TKeyInputPanel* CCreateBreakLine::ShowKeyInput()
{
    if (!keyInput)
        keyInput = std::make_unique<TKeyInputPanel>();
    ResetKeyInput(keyInput.get());
    keyInput->visible = true;
    PublishKeyInput();
    return keyInput.get();
}

// Length comes first. One of the two enabled flags is set at a time, and KeyDown uses them to pick
// the field that takes the keys.
void CCreateBreakLine::ResetKeyInput(TKeyInputPanel* panel)
{
    if (!panel)
        return;
    panel->lengthText.clear();
    panel->lengthEnabled = true;
    panel->angleText.clear();
    panel->angleEnabled = false;
}

void CCreateBreakLine::EditTypedText(std::uint16_t key, QString& text)
{
    // Keypad codes are moved onto the digit codes, so 97 becomes 49, the character '1'. key is a
    // copy, so KeyDown still tests the code it received.
    if (key >= 96 && key <= 105)
        key = std::uint16_t(key - 48);
    if (key >= 48 && key <= 57)
        text.append(QChar(key));
    else if (key == 190 || key == 110)
        text.append(QLatin1Char('.'));
    else if (key == VkEscape)
        text.clear();
    else if (key == VkBack)
        text.chop(1);
}

bool CCreateBreakLine::ReadTypedLength(double& out)
{
    const QString text = keyInput->lengthText.trimmed();
    if (text.isEmpty()) {
        out = newestVertex.DistanceTo(lastVertex);
        return true;
    }
    // EditTypedText does not limit the points, so a text such as "1.2.5" or a lone "." gets this
    // far. It is refused here and the emptied field is published.
    if (!ParseTypedNumber(text, out)) {
        platform::ShowWarning(QStringLiteral("请输入数字!"));
        keyInput->lengthText.clear();
        PublishKeyInput();
        return false;
    }
    return true;
}

bool CCreateBreakLine::ReadTypedAngle(double& out)
{
    const QString text = keyInput->angleText.trimmed();
    if (text.isEmpty()) {
        out = LineAngle(lastVertex, newestVertex);
        return true;
    }
    double degrees = 0;
    if (!ParseTypedNumber(text, degrees)) {
        platform::ShowWarning(QStringLiteral("请输入数字!"));
        keyInput->angleText.clear();
        PublishKeyInput();
        return false;
    }
    out = degrees * PI / 180.0;
    return true;
}

// A vertex takes two confirmations by Enter or Space. Typing 50 and Enter checks the length and
// moves on to the angle field with -1. Typing 90 and Enter reads the kept length text again, turns
// the angle into PI / 2 and adds a vertex 50 away from lastVertex.
int CCreateBreakLine::KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int)
{
    if (!keyInput)
        return 0;
    EditTypedText(key, keyInput->angleEnabled ? keyInput->angleText : keyInput->lengthText);
    PublishKeyInput();
    if (key != VkReturn && key != VkSpace)
        return 0;
    double length = 0;
    if (!ReadTypedLength(length) || length < kMinTypedLength)
        return -1;
    double angle = 0;
    if (!ReadTypedAngle(angle))
        return -1;
    if (keyInput->lengthEnabled) {
        keyInput->lengthEnabled = false;
        keyInput->angleEnabled = true;
        PublishKeyInput();
        return -1;
    }
    if (!keyInput->angleEnabled)
        return 0;
    AddTypedVertex(view, drawing, PolarPoint(lastVertex, length, angle));
    ResetKeyInput(keyInput.get());
    if (TToolHost* host = ToolHost()) {
        const QPoint cursor = host->CursorPos() + QPoint(20, 20);
        host->SetCursorPos(cursor);
        keyInput->position = cursor + QPoint(5, 5);
    }
    PublishKeyInput();
    return 0;
}

void CCreateBreakLine::AddTypedVertex(TDrawMode& view, Tpmtgra*, TPosition2D v)
{
    // The segment on screen starts at the old lastVertex, so it must be erased before lastVertex
    // changes. The last call draws it from the new vertex to the same cursorPoint, ready for the
    // next move to erase.
    DrawRubberSegment(cursorPoint, view);
    newestVertex = v;
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    CLine(lastVertex, v).Draw(normal);
    vertices.push_back(v);
    lastVertex = v;
    DrawRubberSegment(cursorPoint, view);
}
