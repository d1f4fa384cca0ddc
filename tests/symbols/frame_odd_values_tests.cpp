#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/scissor_brace.h"

namespace {

// Values a damaged or hostile record can hold.
const double kOdd[] = {0.0,
                       -1.0,
                       1e300,
                       -1e300,
                       1e-300,
                       std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()};

// Everything a view asks of an entity, at zooms from far out to deep in:
// no fault, no endless loop, no huge allocation.
void UseEverywhere(CEntity& entity)
{
    platform::ImageCanvas canvas(48, 48);
    const int kinds[] = {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua, 9};
    for (const double zoom : {96 / 25.4, 1e-7, 1e7}) {
        for (const int kind : kinds) {
            TDrawMode mode;
            mode.Init(&canvas, kind, zoom, 1.0, 24, 24, 0, 0);
            entity.Draw(mode);
            entity.DrawGrips(mode);
        }
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, zoom, 1.0, 24, 24, 0, 0);
        TPosition2D grip;
        (void)entity.HitTest(mode, TPosition2D(0, 0), 4);
        (void)entity.HitGrip(mode, TPosition2D(0, 0), grip, 4);
        (void)entity.GetQueryExtent();
        std::unique_ptr<CEntity> moved = entity.Clone();
        moved->MoveGrip(mode, TPosition2D(0, 0), TPosition2D(1, 1), 0);
        moved->Scale(TPosition2D(0, 0), 2, 3);
    }
}

TEST(FrameSymbolsOddValues, DrawPickAndDragWithoutFault)
{
    for (const double v : kOdd) {
        SCOPED_TRACE(v);
        const CRectangle box(TPosition2D(-10.0, 10.0), TPosition2D(10.0, -10.0));
        const CRectangle far(TPosition2D(-v, v), TPosition2D(v, -v));
        for (const CRectangle* corners : {&box, &far}) {
            CLiang beam(*corners);
            beam.slabThickness = v;
            beam.sectionWidth = -v;
            for (const int kind : {0, 1, 2, 77})
                beam.beamKind = kind, UseEverywhere(beam);

            CMenjia frame(*corners);
            frame.uprightRadius = v;
            frame.topBarRadius = -v;
            UseEverywhere(frame);
            frame.uprightRadius = 0.5;
            UseEverywhere(frame);

            CJianDaoCheng brace(*corners);
            brace.braceHalfWidth = v;
            UseEverywhere(brace);

            CZheDuanLine symbol(CLine(corners->p1, corners->p2));
            symbol.zigzagLength = v;
            symbol.zigzagHeight = -v;
            symbol.lineSpacing = v;
            for (const int count : {1, 2, 0})
                symbol.lineCount = count, UseEverywhere(symbol);
        }
    }
}

}  // namespace
