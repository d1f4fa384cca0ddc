// The piece list of the rebar symbols (straight bar and stirrups). A rebar
// keeps its defining points and sizes; its bar, ring and hooks are plain
// entities carrying its attributes, built from its record and kept with it
// until the record changes (TPiecesMemo), so any change of a field or a
// point shows at once.
#pragma once

#include "entity/entity.h"
#include "entity/entity_list.h"
#include "entity/query_extent_memo.h"

// Owned pieces in drawing order.
using TRebarPieces = TOwnedEntityList;

namespace rebarpieces {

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
