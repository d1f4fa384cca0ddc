/*
 * Checks what the entity base class gives its derived classes: starting values, reset, copying,
 * comparison, ownership of the custom brush, and the neutral answers of operations that a class
 * does not override. The tests reach the base through two small probe classes, each with its own
 * type code and name. One helper pushes the base attributes away from their defaults, so that a
 * later reset or copy cannot pass by accident, and another checks the defaults that both probes
 * share. Pointer comparisons tell whether a brush was copied, shared or kept.
 */
#include <gtest/gtest.h>

#include <functional>

#include "entity/entity.h"
#include "probe_entities.h"

using probe::ProbeMarked;
using probe::ProbeShape;

namespace {

// Leaves out the type code and the name, because those differ by class and level; the callers
// check them separately.
void ExpectBaseDefaults(const CEntity& e)
{
    EXPECT_EQ(e.penColor, 0u);
    EXPECT_EQ(e.penStyle, 0);
    EXPECT_EQ(e.penWidth, 1);
    EXPECT_EQ(e.brushStyle, 1);
    EXPECT_EQ(e.brushColor, 0u);
    EXPECT_EQ(e.layer, 0);
    EXPECT_EQ(e.GetCustomBrush(), nullptr);
}

// Each value differs from its default, for example pen width 9 against 1 and brush style 6 against
// 1, so an attribute that a reset or copy misses shows up.
void Scribble(CEntity& e)
{
    e.SetTypeId(40);
    e.SetPenColor(0x123456);
    e.SetPenStyle(3);
    e.SetPenWidth(9);
    e.SetBrushStyle(6);
    e.SetBrushColor(0x00FF00);
    e.SetLayer(4);
    e.SetName(QStringLiteral("改名"));
    const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
    // The local brush dies when this function returns, so whatever the tests read through
    // GetCustomBrush afterwards has to be the entity's own copy.
    e.SetCustomBrush(brush.get());
}

TEST(EntityBase, EachConstructorLevelLeavesItsOwnDefaults)
{
    const ProbeShape shape;
    EXPECT_EQ(shape.GetTypeId(), probe::kShapeCode);
    EXPECT_EQ(shape.name, QStringLiteral("探针"));
    ExpectBaseDefaults(shape);

    const ProbeMarked marked;
    EXPECT_EQ(marked.GetTypeId(), probe::kMarkedCode);
    EXPECT_EQ(marked.name, QStringLiteral("子探针"));
    EXPECT_EQ(marked.weight, 7);
    EXPECT_EQ(marked.point, TPosition2D());
    ExpectBaseDefaults(marked);
    // Operations a class does not override answer (0, 0).
    EXPECT_EQ(marked.GetStartPoint(), TPosition2D());
    EXPECT_EQ(marked.GetEndPoint(), TPosition2D());
}

TEST(EntityBase, SetDefaultsRestoresTheMostDerivedClassAndDropsTheBrush)
{
    ProbeMarked marked;
    Scribble(marked);
    marked.weight = 1;
    marked.point = TPosition2D(5.0, 5.0);
    ASSERT_NE(marked.GetCustomBrush(), nullptr);

    // Called through a base reference so that only virtual dispatch can reach the derived reset.
    // The base version alone would leave type code 40 and an empty name, as the second half of the
    // test shows.
    static_cast<CEntity&>(marked).SetDefaults();
    EXPECT_TRUE(marked.IsEqual(ProbeMarked()));
    EXPECT_EQ(marked.GetCustomBrush(), nullptr);

    // The base level alone resets the attributes but never the type code.
    Scribble(marked);
    // The qualified name switches virtual dispatch off, so the base body runs alone: 40 from
    // Scribble survives, and the name becomes empty instead of going back to the probe's own.
    marked.CEntity::SetDefaults();
    EXPECT_EQ(marked.GetTypeId(), 40);
    EXPECT_EQ(marked.name, QString());
    ExpectBaseDefaults(marked);
}

TEST(EntityBase, CopyAttributesKeepsTheTypeCodeAndCopiesTheBrush)
{
    ProbeShape source;
    Scribble(source);
    ProbeMarked target;

    // The source carries type code 40 and belongs to another class; the target must still answer
    // with its own code afterwards, while the attributes come across.
    CEntity& result = target.Assign(source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.GetTypeId(), probe::kMarkedCode);
    EXPECT_EQ(target.penColor, 0x123456u);
    EXPECT_EQ(target.penStyle, 3);
    EXPECT_EQ(target.penWidth, 9);
    EXPECT_EQ(target.brushStyle, 6);
    EXPECT_EQ(target.brushColor, 0x00FF00u);
    EXPECT_EQ(target.layer, 4);
    EXPECT_EQ(target.name, QStringLiteral("改名"));
    ASSERT_NE(target.GetCustomBrush(), nullptr);
    // Different pointers with equal contents mean a deep copy, so neither entity depends on the
    // other's lifetime.
    EXPECT_NE(target.GetCustomBrush(), source.GetCustomBrush());
    EXPECT_TRUE(target.HasEqualCustomBrush(source.GetCustomBrush()));
    // Own fields are the class's business.
    EXPECT_EQ(target.weight, 7);

    // Copying from itself keeps everything, brush included.
    target.CopyAttributes(target);
    // Source and target are one object here, so a copy that dropped the target's brush before
    // reading the source's would end up without any.
    ASSERT_NE(target.GetCustomBrush(), nullptr);
    EXPECT_EQ(target.GetCustomBrush()->pattern.size(), 1u);
}

TEST(EntityBase, IsEqualComparesEveryAttributeAndTheExactName)
{
    // The three brushes separate the two parts of a brush: the second differs from the first only
    // in the pattern's point, the third only in its two colours.
    const std::unique_ptr<TKvCusBrush> brush = probe::MakeBrush(1, 1, 0, 0xFFFFFF);
    const std::unique_ptr<TKvCusBrush> otherPattern = probe::MakeBrush(2, 1, 0, 0xFFFFFF);
    const std::unique_ptr<TKvCusBrush> otherColours = probe::MakeBrush(1, 1, 0xFF, 0x00FF00);

    struct Case {
        const char* what;
        std::function<void(CEntity&)> change;
        bool equal;
    };
    // Every row after the first changes one thing on a clone. The name row turns abc into Abc, so
    // the comparison has to respect case. The last row expects equality, because brush colours do
    // not count, only the pattern does.
    const Case cases[] = {
        {"nothing", [](CEntity&) {}, true},
        {"type code", [](CEntity& e) { e.SetTypeId(3); }, false},
        {"pen colour", [](CEntity& e) { e.SetPenColor(1); }, false},
        {"pen style", [](CEntity& e) { e.SetPenStyle(2); }, false},
        {"pen width", [](CEntity& e) { e.SetPenWidth(2); }, false},
        {"brush style", [](CEntity& e) { e.SetBrushStyle(0); }, false},
        {"brush colour", [](CEntity& e) { e.SetBrushColor(1); }, false},
        {"name case", [](CEntity& e) { e.SetName(QStringLiteral("Abc")); }, false},
        {"layer", [](CEntity& e) { e.SetLayer(1); }, false},
        {"no brush", [](CEntity& e) { e.SetCustomBrush(nullptr); }, false},
        {"other pattern", [&](CEntity& e) { e.SetCustomBrush(otherPattern.get()); }, false},
        {"brush colours only", [&](CEntity& e) { e.SetCustomBrush(otherColours.get()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeShape a;
        a.SetName(QStringLiteral("abc"));
        a.SetCustomBrush(brush.get());
        // The clone starts out equal to the original, so the row's change is the only possible
        // difference; the comparison then runs both ways to catch an asymmetric IsEqual.
        const std::unique_ptr<CEntity> b = a.Clone();
        c.change(*b);
        EXPECT_EQ(a.IsEqual(*b), c.equal);
        EXPECT_EQ(b->IsEqual(a), c.equal);
    }
    // One side without a brush is unequal in both directions.
    ProbeShape plain;
    EXPECT_TRUE(plain.HasEqualCustomBrush(nullptr));
    EXPECT_FALSE(plain.HasEqualCustomBrush(brush.get()));
}

TEST(EntityBase, CopiesOwnTheirBrushWithBothColours)
{
    // Held on the heap so that it can be destroyed before its copies are inspected.
    auto source = std::make_unique<ProbeShape>();
    const std::unique_ptr<TKvCusBrush> brush = probe::MakeBrush(3, 4, 0x0000FF, 0x00FF00);
    source->SetCustomBrush(brush.get());
    // The entity keeps a copy, not the caller's brush.
    ASSERT_NE(source->GetCustomBrush(), brush.get());

    const std::unique_ptr<CEntity> clone = source->Clone();
    const ProbeShape copied(*source);
    const std::unique_ptr<TKvCusBrush> taken = source->CopyCustomBrush();
    ASSERT_TRUE(taken);
    EXPECT_NE(taken.get(), source->GetCustomBrush());
    // From here on, a copy that still shared the source's brush or its pattern entities would be
    // reading freed memory.
    source.reset();

    for (const CEntity* e : {static_cast<const CEntity*>(clone.get()), static_cast<const CEntity*>(&copied)}) {
        const TKvCusBrush* fill = e->GetCustomBrush();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->foreground, 0x0000FFu);
        EXPECT_EQ(fill->background, 0x00FF00u);
        ASSERT_EQ(fill->pattern.size(), 1u);
        // MakeBrush(3, 4, ...) puts one ProbeShape at (3, 4) into the pattern, which is what makes
        // the downcast valid.
        EXPECT_EQ(static_cast<const ProbeShape&>(*fill->pattern[0]).point, TPosition2D(3.0, 4.0));
    }
    EXPECT_EQ(copied.GetTypeId(), probe::kShapeCode);
    EXPECT_EQ(taken->background, 0x00FF00u);
    EXPECT_EQ(ProbeShape().CopyCustomBrush(), nullptr);
}

TEST(EntityBase, HandingAnEntityItsOwnBrushKeepsIt)
{
    ProbeShape shape;
    const auto brush = probe::MakeBrush(1, 1, 0, 0x00FF00);
    shape.SetCustomBrush(brush.get());
    TKvCusBrush* own = shape.GetCustomBrush();
    // The argument points into the entity itself. Releasing the old brush before copying the new
    // one would destroy the argument, so the setter has to keep the very same object.
    shape.SetCustomBrush(own);
    ASSERT_EQ(shape.GetCustomBrush(), own);
    EXPECT_EQ(own->pattern.size(), 1u);
}

TEST(EntityBase, ClearFillAndHideOutline)
{
    ProbeShape shape;
    // Starts from brush style 6, pen style 3 and a custom brush, so both calls have something to
    // change. ClearFill must drop style and brush yet leave the outline visible.
    Scribble(shape);
    shape.ClearFill();
    EXPECT_EQ(shape.brushStyle, 1);
    EXPECT_EQ(shape.GetCustomBrush(), nullptr);
    EXPECT_FALSE(shape.HasNoOutline());
    shape.HideOutline();
    EXPECT_EQ(shape.penStyle, 5);
    EXPECT_TRUE(shape.HasNoOutline());
}

TEST(EntityBase, BaseOperationsTakeNoPart)
{
    ProbeShape shape;
    const TDrawMode mode;
    const TPosition2D p(1.0, 1.0);
    // Starting at (7, 7) makes a write by an operation that answers false visible.
    TPosition2D out(7.0, 7.0), a(7.0, 7.0), b(7.0, 7.0);
    EXPECT_FALSE(shape.HitTest(mode, p, PickAperture));
    EXPECT_FALSE(shape.HitGrip(mode, p, out, PickAperture));
    EXPECT_FALSE(shape.SnapKeyPoint(mode, p, out, PickAperture));
    EXPECT_FALSE(shape.SnapMidPoint(mode, p, out, PickAperture));
    EXPECT_FALSE(shape.HitSegment(mode, p, PickAperture, a, b));
    EXPECT_FALSE(shape.SnapNearest(mode, p, out));
    EXPECT_FALSE(shape.SnapPerpendicular(mode, p, p, out));
    EXPECT_FALSE(shape.MatchKeyPoint(out));
    EXPECT_EQ(out, TPosition2D(7.0, 7.0));
    EXPECT_EQ(a, TPosition2D(7.0, 7.0));

    TBox2D box{1.0, 2.0, 3.0, 4.0};
    shape.GetExtent(box);
    EXPECT_EQ(box.minX, 1.0);
    EXPECT_EQ(box.maxY, 4.0);
    // Even a very large rectangle does not contain an entity whose class gives no answer of its
    // own.
    EXPECT_FALSE(shape.IsInsideRect(TBox2D{-100.0, -100.0, 100.0, 100.0}));

    int i = -1, j = -1;
    EXPECT_FALSE(shape.FindMatchingSegment(shape, i, j));
    EXPECT_FALSE(shape.InsertVertex(mode, p));
    EXPECT_EQ(shape.BreakAt(mode, p), nullptr);
    EXPECT_EQ(shape.BreakBetween(mode, p, p), nullptr);
    EXPECT_TRUE(shape.Fillet(mode, p, p, p).empty());
    EXPECT_EQ(shape.GetFont(), nullptr);

    // Transforms of the base leave the attributes alone.
    shape.Rotate(p, 1.0);
    shape.Mirror(p, TPosition2D(2.0, 3.0));
    shape.Scale(p, 2.0, 2.0);
    shape.MoveGrip(mode, p, TPosition2D(2.0, 2.0), 2);
    EXPECT_TRUE(shape.IsEqual(ProbeShape()));
}

}  // namespace
