/*
 * Applies one operation to a whole list of rebar pieces, so that the symbols need not loop
 * themselves. Append is the filling end, the other functions only read the list.
 */
#include "symbols/entities/rebar_pieces.h"

namespace rebarpieces {

void Draw(const TRebarPieces& pieces, const TDrawMode& mode)
{
    for (const auto& piece : pieces)
        piece->Draw(mode);
}

bool HitTest(const TRebarPieces& pieces, const TDrawMode& mode, const TPosition2D& point, double aperture)
{
    return AnyHitTest(TOwnedEntitySpan(pieces), mode, point, aperture);
}

bool IsInsideRect(const TRebarPieces& pieces, const TBox2D& window)
{
    // Without this the loop would report an empty list as inside.
    if (pieces.empty())
        return false;
    for (const auto& piece : pieces) {
        if (!piece->IsInsideRect(window))
            return false;
    }
    return true;
}

void GetExtent(const TRebarPieces& pieces, TBox2D& box)
{
    UnionExtent(TOwnedEntitySpan(pieces), box);
}

void UniteQueryExtents(const TRebarPieces& pieces, TQueryExtent& extent)
{
    for (const auto& piece : pieces)
        extent.Unite(piece->GetQueryExtent());
}

void Append(TRebarPieces& pieces, std::unique_ptr<CEntity> piece, const CEntity& attributes)
{
    if (!piece)
        return;
    // Overwrites whatever attributes the piece was built with, so set special ones after
    // appending.
    piece->CopyAttributes(attributes);
    pieces.push_back(std::move(piece));
}

}  // namespace rebarpieces
