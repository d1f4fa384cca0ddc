// The portal frame, break symbol, stirrups, crane and dimension line
// remember their query extents. Fields are written in place by
// transforms, grip drags, dialogs, loads and copies, so after each the
// remembered answer must be a fresh copy's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "record_reload.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/tower_crane.h"

namespace {

using Make = std::function<std::unique_ptr<CEntity>()>;

// One entity class under test: a maker for a specimen and one change made through the concrete
// class. The Dialog step is expected to move the extent, so the value written by dialog must
// differ from the specimen's and must reach as far as its bounds.
struct Kind {
    const char* name;
    // Called anew for every change, so one change never builds on another, and called again by
    // LoadOther for the entity whose record is loaded.
    Make make;
    // A field a dialog writes directly.
    std::function<void(CEntity&)> dialog;
};

CRectangle Box()
{
    return CRectangle(TPosition2D(0.0, 0.0), TPosition2D(60.0, 40.0));
}

// The dialog functions use static_cast, which checks nothing at run time. A row's dialog may
// therefore only be given an entity of that row's class, as made by its own make.
std::vector<Kind> Kinds()
{
    return {
        {"CMenjia", [] { return std::make_unique<CMenjia>(Box()); },
         [](CEntity& e) { static_cast<CMenjia&>(e).uprightRadius = 9.0; }},
        {"CZheDuanLine",
         [] { return std::make_unique<CZheDuanLine>(CLine(TPosition2D(0.0, 0.0), TPosition2D(80.0, 10.0))); },
         [](CEntity& e) { static_cast<CZheDuanLine&>(e).zigzagHeight = 40.0; }},
        {"CRectangleGangjin", [] { return std::make_unique<CRectangleGangjin>(Box()); },
         [](CEntity& e) { static_cast<CRectangleGangjin&>(e).SetPenWidth(30); }},
        {"CLGangjin", [] { return std::make_unique<CLGangjin>(Box()); },
         [](CEntity& e) { static_cast<CLGangjin&>(e).hookRadius = 25.0; }},
        {"CCircleGangjin",
         [] { return std::make_unique<CCircleGangjin>(TPosition2D(0.0, 0.0), TPosition2D(30.0, 0.0)); },
         [](CEntity& e) { static_cast<CCircleGangjin&>(e).SetPenWidth(30); }},
        {"CTadiao",
         [] { return std::make_unique<CTadiao>(TPosition2D(0.0, 0.0), TPosition2D(70.0, 20.0), 1.0); },
         [](CEntity& e) { static_cast<CTadiao&>(e).jibTip = TPosition2D(150.0, 90.0); }},
        {"CArrowLine",
         [] {
             return std::make_unique<CArrowLine>(TPosition2D(-50.0, -20.0), TPosition2D(60.0, -10.0),
                                                 TPosition2D(0.0, 15.0), DimensionAligned);
         },
         [](CEntity& e) { static_cast<CArrowLine&>(e).arrowLength = 60.0; }},
    };
}

struct Change {
    const char* name;
    // False demands nothing about the old extent: it may stay or differ, and only the agreement
    // with a copy is tested.
    bool moves;  // the extent must differ afterwards
    std::function<void(CEntity&, const Make&)> apply;
};

// The Dialog and LoadOther functions capture kind by reference, so the returned list must not
// outlive the Kind it was built from.
std::vector<Change> Changes(const Kind& kind)
{
    // The fixed points and axes are chosen so that specimens do not map onto themselves. Mirroring
    // about the line x = 100, for instance, takes the x range 0 to 60 of Box to 140 to 200.
    return {
        {"Rotate", true, [](CEntity& e, const Make&) { e.Rotate(TPosition2D(5.0, 7.0), 0.7); }},
        {"Mirror", true,
         [](CEntity& e, const Make&) { e.Mirror(TPosition2D(100.0, 0.0), TPosition2D(100.0, 10.0)); }},
        {"Scale", true, [](CEntity& e, const Make&) { e.Scale(TPosition2D(-3.0, 2.0), 2.5, 1.5); }},
        {"GripStart", false,
         [](CEntity& e, const Make&) {
             TDrawMode mode;
             // Held by value and read before the drag, because MoveGrip may move the very point
             // that both of its position arguments are worked out from.
             const TPosition2D from = e.GetStartPoint();
             e.MoveGrip(mode, from, from + TPosition2D(17.0, -9.0), 0);
         }},
        {"GripAll", false,
         [](CEntity& e, const Make&) {
             TDrawMode mode;
             const TPosition2D from = e.GetStartPoint();
             e.MoveGrip(mode, from, from + TPosition2D(17.0, -9.0), 2);
         }},
        {"Dialog", true, [&kind](CEntity& e, const Make&) { kind.dialog(e); }},
        {"LoadOther", true,
         [&kind](CEntity& e, const Make& make) {
             // The second entity is first scaled by 3 and then given the dialog value, so the
             // record loaded into e differs from its own in size as well as in that field.
             const std::unique_ptr<CEntity> other = make();
             other->Scale(TPosition2D(0.0, 0.0), 3.0, 3.0);
             kind.dialog(*other);
             // The load writes into an entity that has already answered once. An extent surviving
             // from before the load would equal the old one and fail the check that it moved.
             LoadRecordOf(e, *other);
         }},
        {"NoteScale", false, [](CEntity& e, const Make&) { e.NoteExtentDrawingScale(40.0); }},
    };
}

}  // namespace

// Each pair of kind and change gets its own entity, which is asked, changed in place and asked
// again. Two checks work together: the new answer must equal a copy's, and for changes that move
// the entity it must also differ from the old one.
TEST(RememberedQueryExtent, EveryChangeGivesAFreshCopysExtent)
{
    for (const Kind& kind : Kinds()) {
        for (const Change& change : Changes(kind)) {
            SCOPED_TRACE(std::string(kind.name) + " " + change.name);
            const std::unique_ptr<CEntity> e = kind.make();
            // Asked before the change so that there is an answer to go stale; without this call
            // the later one would simply be a first computation.
            const TQueryExtent before = e->GetQueryExtent();
            // An ASSERT leaves the whole test, so a kind with an unbounded extent also ends the
            // run for the pairs after it.
            ASSERT_TRUE(before.bounded);
            EXPECT_EQ(before, e->GetQueryExtent());  // asked again: the same
            change.apply(*e, kind.make);
            const TQueryExtent after = e->GetQueryExtent();
            // Guards against a change that does nothing, which would otherwise pass the comparison
            // with the copy.
            if (change.moves) {
                EXPECT_FALSE(after == before);
            }
            EXPECT_EQ(after, e->Clone()->GetQueryExtent());
        }
    }
}

// A copy made of a remembering entity, then changed, answers for itself.
TEST(RememberedQueryExtent, ChangedCopyAnswersForItself)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<CEntity> e = kind.make();
        // The extent is asked before cloning, so the copy is taken from an entity that already
        // holds an answer.
        const TQueryExtent original = e->GetQueryExtent();
        const std::unique_ptr<CEntity> copy = e->Clone();
        EXPECT_EQ(copy->GetQueryExtent(), original);
        // Scaling by 3 about the origin takes the 60 by 40 Box to 180 by 120, so an answer carried
        // over from the original cannot pass for the copy's own.
        copy->Scale(TPosition2D(0.0, 0.0), 3.0, 3.0);
        EXPECT_FALSE(copy->GetQueryExtent() == original);
        EXPECT_EQ(copy->GetQueryExtent(), copy->Clone()->GetQueryExtent());
        // Asked last, after the copy has changed and answered, so that anything the two share
        // would show up here.
        EXPECT_EQ(e->GetQueryExtent(), original);
    }
}
