/*
 * Feeds extreme numbers into the beam, portal frame, scissor brace and break symbol, then draws,
 * picks, drags and scales them. The test at the end puts a value from kOdd into the corners or the
 * size fields and passes the entity to UseEverywhere, which repeats the work at three zooms. Many
 * calls there have no expectation on their result: returning at all is the check. Ink and picking
 * are compared only for values that classchecks::Drawable accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "pixel_probes.h"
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
// no fault, no endless loop, no huge allocation; whatever is drawn lies in
// the query extent, and at the sheet's own zoom the symbol is hit where it
// is drawn.
void UseEverywhere(CEntity& entity, bool drawable)
{
    platform::ImageCanvas canvas(48, 48);
    const int kinds[] = {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua, 9};
    for (const double zoom : {96 / 25.4, 1e-7, 1e7}) {
        SCOPED_TRACE(testing::Message() << entity.name.toStdString() << " zoom " << zoom);
        // Only the ink checks depend on this flag; the drawing, picking and dragging further down
        // run for undrawable values as well.
        if (drawable) {
            TDrawMode mode;
            mode.Init(&canvas, DrawNormal, zoom, 1.0, 24, 24, 0, 0);
            const QRect ink = classchecks::ExpectInkInsideExtent(entity, mode, canvas);
            // Comparing doubles exactly works here because zoom was copied from the same constant
            // expression. Without ink there is no pixel to pick.
            if (zoom == 96 / 25.4 && !ink.isNull()) {
                QPoint at = classchecks::FirstPixelOf(canvas.Image(), pixelprobes::Rgb(entity.penColor));
                // The portal frame is picked on its rectangle alone: its left
                // edge, where the upright is drawn.
                if (dynamic_cast<const CMenjia*>(&entity)) {
                    // Takes the middle of the extent's left edge: for corners at -10 and 10 that
                    // is (-10, 0) in the drawing. The 5 by 5 pixel probe proves something is drawn
                    // there before the pick is tried.
                    TBox2D box{};
                    entity.GetExtent(box);
                    const TPosition2D edge = mode.DocToDevice(TPosition2D(box.minX, (box.minY + box.maxY) / 2));
                    at = QPoint(int(edge.x), int(edge.y));
                    EXPECT_GT(pixelprobes::CountNot(canvas.Image(), pixelprobes::kWhiteRgb, QRect(at.x() - 2, at.y() - 2, 5, 5)), 0);
                }
                // A negative x means no pixel was found to aim at, so the pick check is skipped.
                if (at.x() >= 0) {
                    EXPECT_TRUE(entity.HitTest(mode, mode.DeviceToDoc(TPosition2D(at.x(), at.y())), 4))
                        << "ink at " << at.x() << "," << at.y();
                }
            }
        }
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
        // Drag and scale work on a clone, since the caller's entity is used again at the next zoom
        // and must keep the values under test.
        std::unique_ptr<CEntity> moved = entity.Clone();
        moved->MoveGrip(mode, TPosition2D(0, 0), TPosition2D(1, 1), 0);
        moved->Scale(TPosition2D(0, 0), 2, 3);
    }
}

TEST(FrameSymbolsOddValues, DrawPickAndDragWithoutFault)
{
    for (const double v : kOdd) {
        SCOPED_TRACE(v);
        // The first box is ordinary, so only the size fields are odd; the second carries the odd
        // value in its corners too. With v = 0 it shrinks to a point, and with v = -1 its corners
        // swap sides.
        const CRectangle box(TPosition2D(-10.0, 10.0), TPosition2D(10.0, -10.0));
        const CRectangle far(TPosition2D(-v, v), TPosition2D(v, -v));
        const bool drawable = classchecks::Drawable(v);
        for (const CRectangle* corners : {&box, &far}) {
            CLiang beam(*corners);
            // The two sizes get opposite signs, so a single pass tries a positive and a negative
            // value together, except where v is NaN.
            beam.slabThickness = v;
            beam.sectionWidth = -v;
            for (const int kind : {0, 1, 2, 77})
                beam.beamKind = kind, UseEverywhere(beam, drawable);

            CMenjia frame(*corners);
            frame.uprightRadius = v;
            frame.topBarRadius = -v;
            UseEverywhere(frame, drawable);
            // A plain upright radius leaves the top bar's odd radius to act alone.
            frame.uprightRadius = 0.5;
            UseEverywhere(frame, drawable);

            CJianDaoCheng brace(*corners);
            brace.braceHalfWidth = v;
            UseEverywhere(brace, drawable);

            CZheDuanLine symbol(CLine(corners->p1, corners->p2));
            symbol.zigzagLength = v;
            symbol.zigzagHeight = -v;
            symbol.lineSpacing = v;
            // The same symbol is reused, with just the line count changing between passes; zero
            // lines must be survived as well.
            for (const int count : {1, 2, 0})
                symbol.lineCount = count, UseEverywhere(symbol, drawable);
        }
    }
}

}  // namespace
