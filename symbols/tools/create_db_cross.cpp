/*
 * Fits a crossroad to a rectangle given by two clicks. LButtonDown lets the rectangle tool collect
 * the corners and hands the result to the virtual MakeJunction, so a derived tool can change the
 * junction and keep the clicks.
 */
#include "symbols/tools/create_db_cross.h"

#include "document/drawing.h"
#include "entity/rectangle.h"
#include "symbols/entities/crossroad.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

static const TSymbolToolRegistrar registrar(CmdCreateDBCross,
                                            [](int) { return std::unique_ptr<CCommand>(new CCreateDBCross); });

CCreateDBCross::CCreateDBCross()
{
    clickCount = 0;
}

CCreateDBCross::~CCreateDBCross() = default;

std::unique_ptr<CEntity> CCreateDBCross::MakeJunction(const CRectangle& box) const
{
    const TPosition2D c1 = box.Corner1();
    const TPosition2D c2 = box.Corner2();
    const TPosition2D c3 = box.Corner3();
    const TPosition2D c4 = box.Corner4();
    // For corners (0,10), (20,0), (0,0) and (20,10) this gives west (0,5), north (10,10), east
    // (20,5), south (10,0) and centre (10,5).
    const TPosition2D west = (c1 + c3) * 0.5;
    const TPosition2D north = (c1 + c4) * 0.5;
    const TPosition2D east = (c4 + c2) * 0.5;
    const TPosition2D south = (c2 + c3) * 0.5;
    const TPosition2D centre = (c1 + c2) * 0.5;
    return std::make_unique<CDBCross>(std::vector<TPosition2D>{west, north, centre, east, south});
}

int CCreateDBCross::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    std::unique_ptr<CEntity> box = BuildEntity(view, drawing, modifier, point);
    if (clickCount < 2)
        return 0;
    // A null or non-rectangle result adds nothing, yet the tool still finishes below.
    if (const auto* rect = dynamic_cast<const CRectangle*>(box.get()))
        AppendConfirmedSymbol(view, drawing, MakeJunction(*rect));
    clickCount = 0;
    finished = true;
    return 0;
}
