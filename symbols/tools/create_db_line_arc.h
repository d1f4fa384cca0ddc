// The road tool: the parallel-line tool's clicks collect the centre line;
// the right click builds a road with every corner at 8 and adds it only
// when its property dialog is closed with OK.
#pragma once

#include "symbols/tools/create_db_line.h"

class CCreateDBLineArc : public CCreateDBline {
public:
    CCreateDBLineArc();
    ~CCreateDBLineArc() override;

    std::int32_t GetId() const override { return CmdCreateDBLineArc; }
    // A road along the vertices so far; null below two.
    std::unique_ptr<CEntity> NewEntity() override;
};

// The corner distance of a road the tool makes.
inline constexpr double kNewRoadCornerDistance = 8.0;
