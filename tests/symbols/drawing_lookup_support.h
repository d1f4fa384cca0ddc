// Where an entity stands in a drawing and whether an answer holds it, for
// tests comparing indexed answers with the drawing's own list.
#pragma once

#include <algorithm>
#include <cstddef>

#include "document/drawing.h"

inline std::ptrdiff_t PositionOf(const Tpmtgra& d, const CEntity* e)
{
    const auto& list = d.Entities();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == e)
            return std::ptrdiff_t(i);
    return -1;
}

inline bool Holds(const TEntityList& list, const CEntity* e)
{
    return std::find(list.begin(), list.end(), e) != list.end();
}
