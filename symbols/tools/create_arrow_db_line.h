// The wide-arrow tool: the parallel-line tool whose right click builds a
// wide arrow along the vertices, added after its property dialog.
#pragma once

#include "symbols/tools/create_db_line.h"

class CCreateArrowdbLine : public CCreateDBline {
public:
    CCreateArrowdbLine();
    ~CCreateArrowdbLine() override;

    std::int32_t GetId() const override { return CmdCreateArrowdbLine; }
    // A wide arrow along the vertices so far; null below two.
    std::unique_ptr<CEntity> NewEntity() override;
};
