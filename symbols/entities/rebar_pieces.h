// The piece list of the rebar symbols (straight bar and stirrups). A rebar
// keeps only its defining points and sizes; for every draw, hit test,
// window test and extent it builds its bar, ring and hooks as new plain
// entities carrying its attributes, asks them, and lets them go. Nothing
// derived is cached, so any change of a field or a point shows at once.
#pragma once

#include "entity/entity.h"
#include "entity/entity_list.h"

// Owned pieces in drawing order.
using TRebarPieces = TOwnedEntityList;

namespace rebarpieces {

// The rebar's pieces (its ExplodeGangjin), new for each call.
template <class Rebar>
TRebarPieces Of(const Rebar& rebar)
{
    TRebarPieces pieces;
    rebar.ExplodeGangjin(pieces);
    return pieces;
}

// Each piece drawn with a copy of the mode, in order.
void Draw(const TRebarPieces& pieces, const TDrawMode& mode);
// True at the first piece hit with the aperture.
bool HitTest(const TRebarPieces& pieces, const TDrawMode& mode, const TPosition2D& point, double aperture);
// True only when every piece lies strictly inside the window; an empty list
// is never inside (nothing to select).
bool IsInsideRect(const TRebarPieces& pieces, const TBox2D& window);
// The box becomes the union of the pieces' extents; unchanged when empty.
void GetExtent(const TRebarPieces& pieces, TBox2D& box);
// The query extent grown by each piece's query extent.
void UniteQueryExtents(const TRebarPieces& pieces, TQueryExtent& extent);
// A piece given the rebar's attributes (not its type code), appended when
// not null.
void Append(TRebarPieces& pieces, std::unique_ptr<CEntity> piece, const CEntity& attributes);

}  // namespace rebarpieces
