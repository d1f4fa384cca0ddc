// Corner fillets of the polyline family: the corner between two tangent
// points is cut out and an arc through a third point takes its place.
//
// Each fillet runs on a clone of the entity and copies the vertices back only
// when it succeeds, so a refusal leaves the entity exactly as it was (no
// tangent vertex inserted for the first point survives a failure on the
// second).

#include <memory>
#include <optional>
#include <vector>

#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/polyline.h"

namespace {

// Puts the tangent point on the polyline: onto a vertex within the pick
// tolerance, else onto the vertex that the virtual insertion adds for it. The
// polyline inserts the foot on the segment hit while a derived class may
// insert the point itself, so both are looked for afterwards.
bool PlaceOnPolyline(CBreakLine& line, const TDrawMode& mode, TPosition2D& point)
{
    if (line.SnapToVertex(mode, point, PickAperture))
        return true;
    std::optional<TPosition2D> foot;
    TPosition2D a, b;
    if (line.CBreakLine::HitSegment(mode, point, PickAperture, a, b))
        foot = CLine(a, b).PerpendicularFoot(point);
    if (!line.InsertVertex(mode, point))
        return false;
    int at = line.IndexOfVertex(point);
    if (at < 0 && foot)
        at = line.IndexOfVertex(*foot);
    if (at < 0)
        return false;
    point = line.vertices[static_cast<std::size_t>(at)];
    return true;
}

}  // namespace

std::vector<std::unique_ptr<CEntity>> CBreakLine::Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                         const TPosition2D& tangent2, const TPosition2D& onArc)
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    // A clone, so that a derived class's own insertion, deletion and break run.
    std::unique_ptr<CEntity> copy = Clone();
    auto* work = dynamic_cast<CBreakLine*>(copy.get());
    if (!work)
        return pieces;

    const int before = work->VertexCount();
    TPosition2D q1 = tangent1;
    TPosition2D q2 = tangent2;
    if (!PlaceOnPolyline(*work, mode, q1) || !PlaceOnPolyline(*work, mode, q2))
        return pieces;
    // Both on one vertex: an arc from a point back to itself rounds nothing.
    if (::IsEqual(q1, q2))
        return pieces;

    // Tangent points on the first and the last segment: the corner is where
    // the chain's ends meet, so both end vertices go and the tangent points
    // become the new ends. A three-vertex chain has one corner only, between
    // its two segments.
    const int after = work->VertexCount();
    const int i1 = work->IndexOfVertex(q1);
    const int i2 = work->IndexOfVertex(q2);
    if (before >= 4 && ((i1 == 1 && i2 == after - 2) || (i2 == 1 && i1 == after - 2))) {
        const TPosition2D first = work->vertices.front();
        const TPosition2D last = work->vertices.back();
        work->DeleteVertex(mode, first);
        work->DeleteVertex(mode, last);
    }
    std::unique_ptr<CEntity> rest = work->BreakBetween(mode, q1, q2);

    // Committed: the working copy is the clone of the trimmed polyline.
    vertices = work->vertices;
    pieces.push_back(std::move(copy));
    pieces.push_back(std::make_unique<CArc>(q1, q2, onArc));
    if (rest)
        pieces.push_back(std::move(rest));
    return pieces;
}

std::vector<std::unique_ptr<CEntity>> CBezierLine::Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                          const TPosition2D& tangent2, const TPosition2D& onArc)
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    std::unique_ptr<CEntity> copy = Clone();
    auto* work = dynamic_cast<CBezierLine*>(copy.get());
    if (!work)
        return pieces;

    // The snap distance follows the view: the same pixels at every zoom.
    const double tolerance = mode.ApertureToDrawing(PickAperture);
    const auto placeOnAnchor = [&](TPosition2D& point) {
        return work->SnapToAnchor(point, tolerance) || work->InsertVertex(mode, point);
    };
    TPosition2D q1 = tangent1;
    TPosition2D q2 = tangent2;
    if (!placeOnAnchor(q1) || !placeOnAnchor(q2) || ::IsEqual(q1, q2))
        return pieces;
    std::unique_ptr<CEntity> rest = work->BreakBetween(mode, q1, q2);

    vertices = work->vertices;
    pieces.push_back(std::move(copy));
    pieces.push_back(std::make_unique<CArc>(q1, q2, onArc));
    if (rest)
        pieces.push_back(std::move(rest));
    return pieces;
}

std::vector<std::unique_ptr<CEntity>> CPolygon::Fillet(const TDrawMode& mode, const TPosition2D& tangent1,
                                                       const TPosition2D& tangent2, const TPosition2D& onArc)
{
    // Below three vertices the ring has no corner to round.
    if (vertices.size() < 3)
        return {};
    // The ring as an open chain that ends where it starts; the pieces are
    // default polylines, and this polygon stays as it is.
    std::vector<TPosition2D> ring = vertices;
    ring.push_back(vertices.front());
    CBreakLine chain(std::move(ring));
    return chain.CBreakLine::Fillet(mode, tangent1, tangent2, onArc);
}
