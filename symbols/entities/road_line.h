// The road: a double line of fixed width whose centre line keeps a corner
// triple (incoming tangent point, corner point, outgoing tangent point) at
// every corner, drawn as two kerbs of straight pieces and corner arcs over
// the road's fill. The corner distances live only in the vertex positions.
//
// Hit tests, snaps, extent, transforms and the record are the double line's,
// on the vertices as stored (the sides run straight through the tangent and
// corner points). The crossroad and the T-junction derive from it and give
// their own kerb pieces through DrawRoad.
#pragma once

#include <memory>
#include <vector>

#include "symbols/entities/double_line.h"
#include "symbols/entities/road_kerbs.h"

class CDBLineArc : public CDBbreakLine {
public:
    // Empty vertex list, the road defaults.
    CDBLineArc();
    // The centre polyline with every corner at the distance (not clamped).
    CDBLineArc(const std::vector<TPosition2D>& centre, double distance);
    // Attributes and fields; the type code of a road.
    CDBLineArc(const CDBLineArc& other);
    ~CDBLineArc() override;

    // Distance from the vertex to the one before it for 0 < index < count - 1
    // (a corner's distance at its corner index), else 0.
    double CornerDistance(int index) const;
    // Places both tangent points of the corner at the distance from its
    // corner point, aimed at the neighbouring key points; a non-corner index
    // changes nothing.
    void SetCornerDistance(int index, double distance);
    int PrevKeyIndex(int index) const { return RoadPrevKeyIndex(VertexCount(), index); }
    int NextKeyIndex(int index) const { return RoadNextKeyIndex(VertexCount(), index); }
    static void BuildRoadSide(TRoadPieces& pieces, const std::vector<TPosition2D>& side)
    {
        BuildRoadSidePieces(pieces, side);
    }

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The entity defaults, then the road's; the vertices stay.
    void SetDefaults() override;
    void Draw(TDrawMode mode) const override;
    void AddToPath(const TDrawMode& mode, platform::Path& path) const override;
    void DrawGrips(TDrawMode mode) const override;
    // Roads yield no intersection points.
    void IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const override;
    // kind >= 2 translates. Else: the start or end moves and its corner is
    // re-aimed; a tangent point sets its corner's distance from the foot of
    // the drop point on its line; a corner point moves keeping its distance
    // and re-aims its neighbours. A drop onto any vertex changes nothing.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    // A whole corner at the foot of the point on the key-to-key line under
    // it, with the road's width as its distance.
    bool InsertVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // A whole corner under the point; the start or end under it takes the
    // place of its neighbouring corner.
    void DeleteVertex(const TDrawMode& mode, const TPosition2D& point) override;
    // A road is never broken.
    std::unique_ptr<CEntity> BreakAt(const TDrawMode& mode, const TPosition2D& point) override;
    std::unique_ptr<CEntity> BreakBetween(const TDrawMode& mode, const TPosition2D& p1,
                                          const TPosition2D& p2) override;
    // The double line's reach united with the kerb pieces'.
    TQueryExtent GetQueryExtent() const override;

    // Appends the kerb pieces: the left kerb from start to end, then the
    // right kerb back from end to start.
    virtual void DrawRoad(TRoadPieces& pieces) const;
    // DrawRoad's pieces, remembered with what they are built from (the
    // vertices, the width, the junctions' corner distance, all compared bit
    // for bit on each use since fields are written directly), so a redraw
    // or a hit test does not offset the kerbs again. The pieces' attributes
    // are whatever their last user copied in. Copies start empty.
    const TRoadPieces& KerbPieces() const;

protected:
    // Re-aims a corner's tangent points at its own distance; non-corners
    // (the start, the end) change nothing.
    void UpdateCorner(int index);

private:
    // The query extent rebuilds every kerb piece, and the index asks for it
    // on every refresh: it is remembered with everything it is made from,
    // compared on each use (fields are written directly), so a change
    // simply misses. Copies start empty.
    struct TQueryInputs {
        std::vector<TPosition2D> vertices;
        double width = 0.0;
        double cornerDistance = 0.0;
        int penWidth = 0;
        bool closed = false;
        bool startCap = false;
        bool endCap = false;
        bool operator==(const TQueryInputs&) const = default;
    };
    struct TQueryMemo {
        TQueryMemo() = default;
        TQueryMemo(const TQueryMemo&) {}
        TQueryMemo& operator=(const TQueryMemo&)
        {
            entry.reset();
            return *this;
        }
        struct Entry {
            TQueryInputs inputs;
            TQueryExtent extent;
        };
        std::unique_ptr<Entry> entry;
    };
    TQueryInputs QueryInputs() const;
    mutable TQueryMemo queryMemo_;

    struct TPiecesMemo {
        TPiecesMemo() = default;
        TPiecesMemo(const TPiecesMemo&) {}
        TPiecesMemo& operator=(const TPiecesMemo&)
        {
            valid = false;
            pieces.clear();
            return *this;
        }
        bool valid = false;
        std::vector<TPosition2D> vertices;
        double width = 0.0;
        double cornerDistance = 0.0;
        TRoadPieces pieces;
    };
    double KerbCornerDistance() const;
    mutable TPiecesMemo piecesMemo_;
};
