// The railway tool: the parallel-line tool's clicks collect the centre
// line; the right click puts a railway with the railway defaults straight
// into the drawing, with no property dialog.
#pragma once

#include "symbols/tools/create_db_line.h"

class CCreateTielu : public CCreateDBline {
public:
    CCreateTielu();
    ~CCreateTielu() override;

    std::int32_t GetId() const override { return CmdCreateTielu; }
    // A railway along the vertices so far; null below two.
    std::unique_ptr<CEntity> NewEntity() override;

protected:
    // With two vertices or more the railway becomes the only selection. The
    // vertex list is emptied either way.
    void AddNewEntity(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> entity) override;
};
