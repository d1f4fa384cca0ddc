// The parallel-line (wall) tool: the polyline tool's clicks, snapping,
// rubber band and typed input collect the centre line; the right click
// builds a double line and adds it only when its property dialog is closed
// with OK. The road, arrow and railway tools derive from it and build their
// own entity (NewEntity) or replace the right click.
#pragma once

#include <memory>

#include "command/create_break_line.h"

class CCreateDBline : public CCreateBreakLine {
public:
    CCreateDBline();
    ~CCreateDBline() override;

    std::int32_t GetId() const override { return CmdCreateDBline; }
    // Finishes the tool in every case; the entity of NewEntity goes to
    // AddNewEntity.
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // A double line along the vertices so far; null below two.
    std::unique_ptr<CEntity> NewEntity() override;

protected:
    // The right click's last step with the entity of NewEntity (null below
    // two vertices): here the property dialog first, OK adds it.
    virtual void AddNewEntity(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> entity);
};
