// The T-junction tool: the crossroad tool's two clicks; the through road
// runs 8 below the rectangle's top edge from its west to its east side, and
// the side road from its middle down to the bottom edge's midpoint.
#pragma once

#include "symbols/tools/create_db_cross.h"

class CCreateDBThreefork : public CCreateDBCross {
public:
    CCreateDBThreefork();
    ~CCreateDBThreefork() override;

    std::int32_t GetId() const override { return CmdCreateDBThreefork; }
    std::unique_ptr<CEntity> MakeJunction(const CRectangle& box) const override;
};

// How far below the rectangle's top edge the through road runs.
inline constexpr double kThroughRoadDrop = 8.0;
