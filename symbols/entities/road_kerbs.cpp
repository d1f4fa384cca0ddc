/*
 * Expands a road's centre line into a vertex list with a fixed pattern, offsets it to both sides
 * and turns each side into straight lines and corner arcs. The pattern is an end, then three
 * vertices for each bend (before, corner, after), then the other end; the index functions and
 * BuildRoadSidePieces all count on it. DrawRoadPieces paints the finished pieces, fill first.
 */
#include "symbols/entities/road_kerbs.h"

#include <algorithm>

#include "entity/arc.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/parallel_offset.h"
#include "entity/polyline.h"
#include "geometry/draw_mode.h"
#include "geometry/plane_routines.h"

std::vector<TPosition2D> RoadVerticesFromCentre(const std::vector<TPosition2D>& centre, double distance)
{
    if (centre.size() < 3)
        return centre;
    std::vector<TPosition2D> out;
    // Two ends plus three vertices for each inner point: 4 centre points give 2 + 3 * 2 = 8.
    out.reserve(3 * centre.size() - 4);
    out.push_back(centre.front());
    for (std::size_t i = 1; i + 1 < centre.size(); ++i) {
        const TPosition2D& p = centre[i];
        out.push_back(PolarPoint(p, distance, LineAngle(p, centre[i - 1])));
        out.push_back(p);
        out.push_back(PolarPoint(p, distance, LineAngle(p, centre[i + 1])));
    }
    out.push_back(centre.back());
    return out;
}

int RoadPrevKeyIndex(int count, int i)
{
    if (count < 2 || i < 2 || i > count - 1)
        return -1;
    if (i == count - 1)
        return i - 2;
    // With 8 vertices the last (7) leads to 5, 5 to 2, and 2 to max(-1, 0) = 0.
    return std::max(i - 3, 0);
}

int RoadNextKeyIndex(int count, int i)
{
    if (count < 2 || i < 0 || i >= count - 1)
        return -1;
    if (i == 0)
        return 2;
    // With 8 vertices, 2 leads to 5, and 5 to min(8, 7) = 7, the far end.
    return std::min(i + 3, count - 1);
}

bool IsRoadCornerIndex(int count, int i)
{
    // With 8 vertices this holds for 2 and 5.
    return i >= 2 && i < count - 1 && (i - 2) % 3 == 0;
}

namespace {

void AppendPolyline(TRoadPieces& pieces, std::vector<TPosition2D> points)
{
    pieces.push_back(std::make_unique<CBreakLine>(std::move(points)));
}

}  // namespace

void BuildRoadSidePieces(TRoadPieces& pieces, const std::vector<TPosition2D>& side)
{
    const std::size_t q = side.size();
    // A side without a bend, even an empty one, still adds one polyline.
    if (q < 3) {
        AppendPolyline(pieces, side);
        return;
    }
    for (std::size_t i = 1;; i += 3) {
        if (i >= q - 1) {
            pieces.push_back(std::make_unique<CLine>(side[q - 2], side[q - 1]));
            return;
        }
        if (i + 2 > q - 1) {
            // Off the corner pattern: the rest as one polyline.
            AppendPolyline(pieces, std::vector<TPosition2D>(side.begin() + long(i) - 1, side.end()));
            return;
        }
        pieces.push_back(std::make_unique<CLine>(side[i - 1], side[i]));
        // Where no tangent arc comes back, the corner is drawn sharp through the same three
        // points, so the kerb has no gap.
        if (std::unique_ptr<CArc> arc = TangentArcAtCorner(side[i], side[i + 2], side[i + 1]))
            pieces.push_back(std::move(arc));
        else
            AppendPolyline(pieces, {side[i], side[i + 1], side[i + 2]});
    }
}

void RoadKerbPieces(TRoadPieces& pieces, const std::vector<TPosition2D>& vertices, double width)
{
    std::vector<TPosition2D> right;
    std::vector<TPosition2D> left;
    OffsetPolyline(vertices, right, left, width, false);
    if (vertices.size() < 2)
        left.clear();
    // Left runs forwards and right backwards, so the pieces follow one another round the road,
    // which the joined fill path relies on. The vertex pattern reads the same from either end, so
    // arcs still fall on corners.
    std::reverse(right.begin(), right.end());
    BuildRoadSidePieces(pieces, left);
    BuildRoadSidePieces(pieces, right);
}

void JunctionKerbCorner(TRoadPieces& pieces, const TPosition2D& a, const TPosition2D& centre, const TPosition2D& b,
                        double cornerDistance, double width)
{
    const std::vector<TPosition2D> road = RoadVerticesFromCentre({a, centre, b}, cornerDistance);
    std::vector<TPosition2D> right;
    std::vector<TPosition2D> left;
    OffsetPolyline(road, right, left, width, false);
    // Only one side is kept, so the order of a and b picks the kerb.
    BuildRoadSidePieces(pieces, left);
}

void DrawRoadPieces(const CEntity& owner, const TRoadPieces& pieces, const TDrawMode& mode)
{
    // The outline is hidden, so without a fill the joined path paints nothing.
    if (mode.drawKind != DrawXorHighlight && owner.MayFillPath(mode)) {
        CAllEntity fill{TOwnedEntitySpan(pieces)};
        fill.CopyAttributes(owner);
        // Must follow CopyAttributes, which would bring the owner's outline back.
        fill.HideOutline();
        fill.DrawPathGdiPlus(mode, false);
    }
    // Runs after the fill so the kerbs lie on top of it. The pieces' own attributes are
    // overwritten at each draw, and clearing the fill stops a piece from filling its own shape.
    for (const std::unique_ptr<CEntity>& piece : pieces) {
        piece->CopyAttributes(owner);
        piece->ClearFill();
        piece->Draw(mode);
    }
}
