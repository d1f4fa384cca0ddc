/*
 * Builds a chain of cubic Bezier segments from anchors set by press and release. A press fixes
 * lastVertex, moves carry newestVertex along as its handle, and the release passes both to
 * UpdateControlPoints, which extends pendingPoints; a completed first segment is then cut off and
 * joined to committedCurve. UpdatePreview runs the same step on a copy, so moves leave
 * pendingPoints alone. The right button completes the last segment and adds the curve to the
 * drawing, while the mixed polyline tool collects it through NewEntity and Paint.
 */
#include "command/create_bezier_line.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/spline.h"
#include "geometry/plane_routines.h"

namespace {

TPaintWatch& BezierPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

// Device pixels within which a release counts as no drag.
constexpr double kHandleTolerance = 3.0 * PickAperture;

TPosition2D Mirror(const TPosition2D& point, const TPosition2D& about)
{
    // Half a turn about the anchor puts the opposite handle in line at the same distance: (3, 1)
    // about (5, 2) gives (7, 3).
    return RotatePoint(point, about, PI);
}

void DrawXorCurve(const std::vector<TPosition2D>& points, TDrawMode view)
{
    if (points.empty())
        return;
    view.drawKind = DrawXorHighlight;
    CBezierLine(points).Draw(view);
}

}  // namespace

CCreateBezierLine::CCreateBezierLine() = default;

CCreateBezierLine::~CCreateBezierLine() = default;

void CCreateBezierLine::UpdateControlPoints(std::vector<TPosition2D>& points, const TPosition2D& a,
                                            const TPosition2D& d, const TDrawMode& view)
{
    const std::size_t n = points.size();
    if (n < 2) {
        // The first anchor has just an outgoing handle, so the list starts as anchor, handle.
        points.push_back(a);
        points.push_back(d);
        return;
    }
    // With two points this pair is the first anchor and its outgoing handle; with four it is the
    // incoming handle and the last anchor.
    if (TPosition2D::IsNearInPixels(points[n - 1], view, points[n - 2], kHandleTolerance)) {
        // The previous anchor was placed without a drag: smooth handles.
        std::vector<TPosition2D> anchors;
        for (std::size_t i = 0; i < n; i += 3)
            anchors.push_back(points[i]);
        anchors.push_back(a);
        const std::vector<TPosition2D> b = BezierPointsOfEntity(CCurveline(anchors), view);
        const std::size_t r = b.size();
        if (n == 2 && r >= 3) {
            points[1] = b[r - 3];
        } else if (n >= 4 && r >= 5) {
            // b has an anchor at each third place. With 7 points for three anchors, b[2] is the
            // handle entering the middle anchor, and its mirror image leaves that anchor on the
            // other side.
            points[n - 2] = b[r - 5];
            points.push_back(Mirror(points[n - 2], points[n - 1]));
        } else if (n >= 4) {
            points.push_back(Mirror(points[n - 2], points[n - 1]));
        }
    } else if (n >= 4) {
        points.push_back(Mirror(points[n - 2], points[n - 1]));
    }
    // Without a drag the incoming handle sits on the anchor, which marks it for smoothing when the
    // next anchor arrives.
    if (TPosition2D::IsNearInPixels(d, view, a, kHandleTolerance)) {
        points.push_back(a);
        points.push_back(d);
    } else {
        points.push_back(Mirror(d, a));
        points.push_back(a);
    }
}

std::unique_ptr<CBezierLine> CCreateBezierLine::TakeCompletedSegment(std::vector<TPosition2D>& points,
                                                                     const TPosition2D& a, const TPosition2D& d,
                                                                     const TDrawMode& view)
{
    UpdateControlPoints(points, a, d, view);
    // The size grows 2, 4, 7. At 7 the first four points become a segment, but just three are
    // erased, since the fourth also starts the next one; that leaves 4 again.
    if (points.size() < 5)
        return nullptr;
    auto segment = std::make_unique<CBezierLine>(std::vector<TPosition2D>(points.begin(), points.begin() + 4));
    points.erase(points.begin(), points.begin() + 3);
    return segment;
}

void CCreateBezierLine::ErasePreview(const TDrawMode& view)
{
    DrawXorCurve(previewPoints, view);
    previewPoints.clear();
}

void CCreateBezierLine::UpdatePreview(const TPosition2D& p, bool repainted, TDrawMode& view)
{
    if (!repainted)
        DrawXorCurve(previewPoints, view);
    std::vector<TPosition2D> t = pendingPoints;
    if (started) {
        UpdateControlPoints(t, lastVertex, p, view);
        t.push_back(p);
    } else {
        UpdateControlPoints(t, p, p, view);
    }
    DrawXorCurve(t, view);
    previewPoints = std::move(t);
}

int CCreateBezierLine::MouseMove(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    const bool repainted = BezierPaintWatch().Check();
    TDrawMode copy = view;
    TPosition2D p = point;
    SnapToKeyPoint(copy, drawing, p);
    moveSeen_ = true;
    if (clickCount == 0) {
        newestVertex = lastVertex = p;
        return 0;
    }
    UpdatePreview(p, repainted, copy);
    if (repainted && committedCurve.VertexCount() > 0) {
        TDrawMode normal = copy;
        normal.drawKind = DrawNormal;
        committedCurve.Draw(normal);
    }
    newestVertex = p;
    return 0;
}

int CCreateBezierLine::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    if (!moveSeen_) {
        // No move has placed the pointer: the anchor is the press.
        TDrawMode copy = view;
        TPosition2D p = point;
        SnapToKeyPoint(copy, drawing, p);
        newestVertex = p;
        moveSeen_ = true;
    }
    started = 1;
    ++clickCount;
    lastVertex = newestVertex;
    return 0;
}

void CCreateBezierLine::Commit(std::unique_ptr<CBezierLine> segment, const TDrawMode& view)
{
    if (!segment)
        return;
    committedCurve.JoinPolyline(segment.get(), JoinLastToFirst);
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    committedCurve.Draw(normal);
}

int CCreateBezierLine::LButtonUp(TDrawMode& view, Tpmtgra*, int, TPosition2D&)
{
    started = 0;
    // clickCount is 0 when no press began the curve, so a stray release adds nothing.
    if (clickCount > 0)
        Commit(TakeCompletedSegment(pendingPoints, lastVertex, newestVertex, view), view);
    return 0;
}

int CCreateBezierLine::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    ErasePreview(view);
    const bool begun = clickCount > 0;
    clickCount = 0;
    finished = true;
    if (begun) {
        // The last anchor once more fixes the handles of the last real one.
        std::unique_ptr<CBezierLine> last = TakeCompletedSegment(pendingPoints, lastVertex, newestVertex, view);
        if (last)
            committedCurve.JoinPolyline(last.get(), JoinLastToFirst);
    }
    pendingPoints.clear();
    // One cubic needs four vertices, so a single anchor adds nothing.
    if (committedCurve.VertexCount() > 3 && drawing) {
        auto curve = std::make_unique<CBezierLine>(committedCurve.vertices);
        CEntity* added = curve.get();
        drawing->AddEntity(std::move(curve));
        drawing->ClearSelection();
        drawing->AddToSelection(added);
        drawing->SetModified(true);
        TDrawMode normal = view;
        normal.drawKind = DrawNormal;
        added->Draw(normal);
    }
    return 0;
}

int CCreateBezierLine::Cancel(TDrawMode&)
{
    clickCount = 0;
    finished = true;
    return 0;
}

std::unique_ptr<CEntity> CCreateBezierLine::NewEntity()
{
    auto result = std::make_unique<CBezierLine>(committedCurve.vertices);
    const std::vector<TPosition2D>& t = pendingPoints;
    if (t.size() > 3) {
        // The stored incoming handle t[2] is left out: h lies from t[3] towards t[0], as far as
        // t[1] is from t[0]. For t[0] (0, 0), t[1] (3, 0) and t[3] (9, 0) it is (6, 0).
        // pendingPoints stays unchanged, so the call can be repeated.
        const TPosition2D h = PolarPoint(t[3], t[0].DistanceTo(t[1]), LineAngle(t[3], t[0]));
        const CBezierLine segment(std::vector<TPosition2D>{t[0], t[1], h, t[3]});
        result->JoinPolyline(&segment, JoinLastToFirst);
    }
    if (result->VertexCount() < 4)
        return nullptr;
    return result;
}

void CCreateBezierLine::Paint(TDrawMode view)
{
    if (clickCount <= 0)
        return;
    // The preview gives way to the curve in normal drawing, which leaves the piece on screen when
    // the mixed polyline tool replaces this tool.
    ErasePreview(view);
    if (std::unique_ptr<CEntity> curve = NewEntity()) {
        TDrawMode normal = view;
        normal.drawKind = DrawNormal;
        curve->Draw(normal);
    }
}
