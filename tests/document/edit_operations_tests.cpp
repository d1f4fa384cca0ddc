// One-step edits of a drawing and the entity clipboard, without windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/drawing.h"
#include "document/edit_operations.h"
#include "document/entity_clipboard.h"
#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/spline.h"
#include "geometry/draw_mode.h"

namespace {

// Hands ownership to the drawing and returns a plain pointer for later comparisons, usable only
// while the drawing keeps the entity. Selected entities join the selection in call order, which
// several tests rely on.
CEntity* Add(Tpmtgra& drawing, std::unique_ptr<CEntity> entity, bool select = true)
{
    // The address has to be read before the move, which gives the entity away.
    CEntity* raw = entity.get();
    drawing.AddEntity(std::move(entity));
    if (select)
        drawing.AddToSelection(raw);
    return raw;
}

std::unique_ptr<CLine> Line(double y)
{
    return std::make_unique<CLine>(TPosition2D(0.0, y), TPosition2D(10.0, y));
}

// Every second point is raised by 5: Zigzag(4) gives (0,0), (10,5), (20,0), (30,5). The same n
// gives the same points, so a test can call it again for the expected vertices.
std::vector<TPosition2D> Zigzag(int n)
{
    std::vector<TPosition2D> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(10.0 * i, (i % 2) * 5.0);
    return points;
}

// Lists the class codes in drawing order, back to front, so one comparison checks both which
// entities exist and where they stand.
std::vector<int> Codes(const Tpmtgra& drawing)
{
    std::vector<int> codes;
    for (const auto& e : drawing.Entities())
        codes.push_back(e->ClassTypeCode());
    return codes;
}

TEST(DrawingDeleteEntities, RemovesListedEntitiesInOnePassAndKeepsSelectionAndIndexInStep)
{
    Tpmtgra drawing;
    std::vector<CEntity*> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(Add(drawing, Line(10.0 * i), i % 2 == 0));
    // The index has seen every entity before the deletion.
    ASSERT_EQ(drawing.EntitiesNear(TBox2D{-1, -1, 11, 51}).size(), 6u);
    // Lives on the stack and is never added, so a deletion that tried to free it would corrupt
    // memory.
    CLine stranger(TPosition2D(0, 0), TPosition2D(1, 1));
    // Besides two real entries the list holds a duplicate, an entity from outside the drawing and
    // a null. All three must be passed over, leaving 6 - 2 = 4 entities.
    const CEntity* doomed[] = {lines[2], lines[3], lines[2], &stranger, nullptr};
    drawing.DeleteEntities(doomed);

    ASSERT_EQ(drawing.GetCount(), 4);
    const std::vector<CEntity*> left = {lines[0], lines[1], lines[4], lines[5]};
    // Comparing addresses shows that the survivors are the same objects in their old order, not
    // copies.
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(drawing.Entities()[i].get(), left[i]);
    EXPECT_EQ(drawing.Selection(), (TEntityList{lines[0], lines[4]}));
    EXPECT_FALSE(drawing.IsSelected(lines[2]));
    EXPECT_EQ(drawing.EntitiesNear(TBox2D{-1, -1, 11, 51}), left);
    // The selection order goes on after the removal.
    drawing.AddToSelection(lines[1]);
    EXPECT_EQ(drawing.Selection().back(), lines[1]);
}

TEST(EntityClipboard, CopyCutAndPasteKeepOrderPlaceAndOwnership)
{
    TEntityClipboard clipboard;
    int changes = 0;
    // The counter separates calls that change the clipboard from those that don't: a successful
    // cut or copy and a clear add one each, while refused calls and pastes add nothing.
    clipboard.SetChangeListener([&changes] { ++changes; });
    TDrawMode mode;

    // Held by pointer so that the drawing can be destroyed halfway through, while the clipboard
    // still has its content.
    auto source = std::make_unique<Tpmtgra>();
    // With nothing selected both calls return false and the listener stays silent.
    EXPECT_FALSE(clipboard.CopyFrom(*source));
    EXPECT_FALSE(clipboard.CutFrom(*source));
    EXPECT_EQ(changes, 0);
    // An empty clipboard pastes nothing; its box is all zeros.
    EXPECT_EQ(clipboard.PasteInto(*source, mode, TPosition2D(3, 3)), 0);
    EXPECT_EQ(source->GetCount(), 0);

    Add(*source, Line(0), false);
    CEntity* b = Add(*source, Line(8), false);
    CEntity* a = Add(*source, std::make_unique<CLine>(TPosition2D(-4, 2), TPosition2D(-4, 6)), false);
    // The selection order, a then b, is deliberately the reverse of the drawing order, to show
    // which of the two the clipboard follows.
    source->AddToSelection(a);
    source->AddToSelection(b);
    ASSERT_TRUE(clipboard.CutFrom(*source));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(source->GetCount(), 1);
    EXPECT_EQ(source->GetSelectedCount(), 0);
    EXPECT_TRUE(source->modified);
    ASSERT_EQ(clipboard.Count(), 2);
    // The first entry is a, so the clipboard keeps the order of selection.
    EXPECT_EQ(dynamic_cast<const CLine&>(*clipboard.Content()[0]).start, TPosition2D(-4, 2));
    // The box joins a, from (-4,2) to (-4,6), with b, from (0,8) to (10,8). That gives x from -4
    // to 10 and y from 2 to 8, with the centre (3,5) used by the paste below.
    const TBox2D box = clipboard.Extent(1.0);
    EXPECT_EQ(box.minX, -4);
    EXPECT_EQ(box.maxX, 10);
    EXPECT_EQ(box.minY, 2);
    EXPECT_EQ(box.maxY, 8);

    // The drawing it came from goes; the clones stay.
    source.reset();
    Tpmtgra target;
    Add(target, Line(100));
    EXPECT_EQ(clipboard.PasteInto(target, mode, TPosition2D(100, 100)), 2);
    // A second paste at the same point adds two more clones, so the target holds 1 + 2 + 2 = 5
    // entities.
    EXPECT_EQ(clipboard.PasteInto(target, mode, TPosition2D(100, 100)), 2);
    ASSERT_EQ(target.GetCount(), 5);
    // Centre (3, 5) onto (100, 100); pasted entities stay unselected.
    EXPECT_EQ(dynamic_cast<const CLine&>(*target.Entities()[1]).start, TPosition2D(93, 97));
    // The shift is (100,100) - (3,5) = (97,95), which takes the end of b from (10,8) to (107,103).
    // Both entities move by the same amount and so keep their relative places.
    EXPECT_EQ(dynamic_cast<const CLine&>(*target.Entities()[2]).end, TPosition2D(107, 103));
    // Entity 3 opens the second paste and entity 1 the first. Their equality shows that shifts
    // don't add up from one paste to the next.
    EXPECT_TRUE(target.Entities()[3]->IsEqual(*target.Entities()[1]));
    EXPECT_EQ(target.GetSelectedCount(), 1);
    // Pasting leaves the clipboard as it was.
    EXPECT_EQ(dynamic_cast<const CLine&>(*clipboard.Content()[0]).start, TPosition2D(-4, 2));
    EXPECT_EQ(changes, 1);

    target.ClearSelection();
    target.AddToSelection(target.Entities()[0].get());
    // A copy replaces the two earlier entries instead of adding to them, and leaves the target's
    // five entities alone.
    ASSERT_TRUE(clipboard.CopyFrom(target));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clipboard.Count(), 1);
    EXPECT_EQ(target.GetCount(), 5);
    clipboard.Clear();
    EXPECT_TRUE(clipboard.IsEmpty());
    EXPECT_EQ(changes, 3);
}

// Entities are told apart by class: a record's type field that names
// another class must not make a line pass for a group, and a mixed
// polyline (a group by descent) or a polygon (a polyline by descent) are
// not taken for their bases.
TEST(EditOperations, ClassesDecideNotTheRecordsTypeField)
{
    struct Case {
        const char* what;
        // A factory, so that each case gives its drawing a fresh entity to own.
        std::function<std::unique_ptr<CEntity>()> make;
        bool (*operation)(Tpmtgra&);
    };
    // Each case pairs an entity with an operation that must refuse it, although its type field or
    // its base class suggests a match.
    const Case cases[] = {
        {"line carrying the group code, ungrouped",
         [] {
             auto line = Line(0);
             line->SetTypeId(EtZuhe);
             return std::unique_ptr<CEntity>(std::move(line));
         },
         &edit::UngroupSelected},
        {"mixed polyline, ungrouped", [] { return std::unique_ptr<CEntity>(std::make_unique<CAllEntity>()); },
         &edit::UngroupSelected},
        {"group, exploded", [] { return std::unique_ptr<CEntity>(std::make_unique<CZuhe>()); },
         &edit::ExplodeSelected},
        {"polygon, converted", [] { return std::unique_ptr<CEntity>(std::make_unique<CPolygon>(Zigzag(4))); },
         &edit::ConvertSelected},
        {"polygon, closed", [] { return std::unique_ptr<CEntity>(std::make_unique<CPolygon>(Zigzag(4))); },
         &edit::CloseSelected},
        {"polygon, combined", [] { return std::unique_ptr<CEntity>(std::make_unique<CPolygon>(Zigzag(4))); },
         &edit::CombineSelected},
        {"line carrying the polyline code, converted",
         [] {
             auto line = Line(0);
             line->SetTypeId(EtBreakLine);
             return std::unique_ptr<CEntity>(std::move(line));
         },
         &edit::ConvertSelected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tpmtgra drawing;
        CEntity* e = Add(drawing, c.make());
        // Cleared after the setup, so that the flag checked at the end can only come from the
        // operation itself.
        drawing.modified = false;
        EXPECT_FALSE(c.operation(drawing));
        ASSERT_EQ(drawing.GetCount(), 1);
        // A refusal must leave the very same object in place, not an equal replacement.
        EXPECT_EQ(drawing.Entities()[0].get(), e);
        EXPECT_FALSE(drawing.modified);
    }
}

TEST(EditOperations, CloseReplacesPolylinesAndClosesTheOthersInPlace)
{
    Tpmtgra drawing;
    // Two points are too few to be turned into a polygon, so this polyline stays as it is even
    // though it is selected.
    auto two = std::make_unique<CBreakLine>(Zigzag(2));
    auto four = std::make_unique<CBreakLine>(Zigzag(4));
    // Pen values are set here to check that the replacing polygon takes them over.
    four->SetPenColor(0x0000FF);
    four->SetPenWidth(3);
    CEntity* kept = Add(drawing, std::move(two));
    Add(drawing, std::move(four));
    auto* spline = static_cast<CCurveline*>(Add(drawing, std::make_unique<CCurveline>(Zigzag(3))));
    // The drawing goes on owning the two-point polyline; the span only lends it to the
    // constructor.
    const CEntity* pieces[] = {drawing.Entities()[0].get()};
    auto* mixed = static_cast<CAllEntity*>(Add(drawing, std::make_unique<CAllEntity>(TEntitySpan(pieces))));
    CEntity* line = Add(drawing, Line(40));
    drawing.modified = false;

    ASSERT_TRUE(edit::CloseSelected(drawing));
    // The four-point polyline leaves its place and its polygon is appended at the end, while the
    // others keep their order.
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtBreakLine, EtCurveline, EtAllEntity, EtLine, EtPolygon}));
    EXPECT_TRUE(spline->closed);
    EXPECT_TRUE(mixed->closed);
    EXPECT_TRUE(drawing.modified);
    const auto& polygon = dynamic_cast<const CPolygon&>(*drawing.Entities()[4]);
    EXPECT_EQ(polygon.vertices, Zigzag(4));
    EXPECT_EQ(polygon.penColor, 0x0000FFu);
    EXPECT_EQ(polygon.penWidth, 3);
    // The new polygon is not selected; the rest of the selection stays.
    EXPECT_EQ(drawing.Selection(), (TEntityList{kept, spline, mixed, line}));

    // Everything closed already: nothing to do.
    drawing.modified = false;
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_FALSE(drawing.modified);
    EXPECT_EQ(drawing.GetCount(), 5);

    // A class with a flag of its own closes through its registered closer.
    int closed = 0;
    // The closer's result tells whether it changed anything. It returns true on the first call
    // only, so the first run succeeds and the second reports nothing to do, though both runs call
    // it.
    edit::RegisterEntityCloser(EtLine, [&closed](CEntity&) { return ++closed == 1; });
    EXPECT_TRUE(edit::CloseSelected(drawing));
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_EQ(closed, 2);
    // Passing null removes the closer. It is registered outside the drawing and refers to a local
    // variable, so it must be gone before this test returns.
    edit::RegisterEntityCloser(EtLine, nullptr);
    EXPECT_FALSE(edit::CloseSelected(drawing));
    EXPECT_EQ(closed, 2);
}

TEST(EditOperations, ConvertTurnsPolylinesAndSplinesIntoEachOther)
{
    Tpmtgra drawing;
    auto polyline = std::make_unique<CBreakLine>(Zigzag(3));
    polyline->SetBrushColor(0x00FF00);
    polyline->name = QStringLiteral("p");
    auto spline = std::make_unique<CCurveline>(Zigzag(5));
    spline->closed = true;
    Add(drawing, std::move(polyline));
    CEntity* line = Add(drawing, Line(9));
    Add(drawing, std::move(spline));

    ASSERT_TRUE(edit::ConvertSelected(drawing));
    // Both converted entities leave their places and their replacements are appended in the
    // original order, so the untouched line moves to the front of the list.
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtLine, EtCurveline, EtBreakLine}));
    const auto& toSpline = dynamic_cast<const CCurveline&>(*drawing.Entities()[1]);
    EXPECT_EQ(toSpline.vertices, Zigzag(3));
    EXPECT_EQ(toSpline.brushColor, 0x00FF00u);
    EXPECT_EQ(toSpline.name, QStringLiteral("p"));
    EXPECT_FALSE(toSpline.closed);
    // The spline was closed, yet the polyline has exactly its five vertices, with no repeated
    // start point.
    EXPECT_EQ(dynamic_cast<const CBreakLine&>(*drawing.Entities()[2]).vertices, Zigzag(5));
    // Replacements come unselected, so only the line is left in the selection.
    EXPECT_EQ(drawing.Selection(), TEntityList{line});
}

TEST(EditOperations, CombineAndExplodeRoundTripThePieces)
{
    Tpmtgra drawing;
    CEntity* arc = Add(drawing, std::make_unique<CArc>(TPosition2D(0, 0), TPosition2D(20, 0), TPosition2D(10, 10)), false);
    CEntity* polyline = Add(drawing, std::make_unique<CBreakLine>(Zigzag(3)), false);
    CEntity* spline = Add(drawing, std::make_unique<CCurveline>(Zigzag(4)), false);
    Add(drawing, Line(3), false);
    EXPECT_FALSE(edit::CombineSelected(drawing));
    // Selected in an order other than the drawing order; the members checked below follow the
    // selection.
    for (CEntity* e : {spline, arc, polyline})
        drawing.AddToSelection(e);
    ASSERT_TRUE(edit::CombineSelected(drawing));
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtLine, EtAllEntity}));
    EXPECT_EQ(drawing.HotEntity(), nullptr);
    // Unlike closing and converting, combining selects its result, which lets the next combine and
    // explode work on it directly.
    ASSERT_EQ(drawing.GetSelectedCount(), 1);
    const auto& mixed = dynamic_cast<const CAllEntity&>(*drawing.Selection()[0]);
    ASSERT_EQ(mixed.members.size(), 3u);
    EXPECT_EQ(mixed.members[0]->ClassTypeCode(), EtCurveline);
    EXPECT_EQ(mixed.members[1]->ClassTypeCode(), EtArc);
    EXPECT_EQ(mixed.members[2]->ClassTypeCode(), EtBreakLine);

    // A mixed polyline composes again with an arc.
    Add(drawing, std::make_unique<CArc>(TPosition2D(0, 0), TPosition2D(-20, 0), TPosition2D(-10, 10)));
    // The mixed polyline goes in whole as one member, beside the new arc.
    ASSERT_TRUE(edit::CombineSelected(drawing));
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtLine, EtAllEntity}));

    // Exploding undoes one level at a time: the first call brings back the inner mixed polyline
    // and the arc, both selected.
    ASSERT_TRUE(edit::ExplodeSelected(drawing));
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtLine, EtAllEntity, EtArc}));
    EXPECT_EQ(drawing.GetSelectedCount(), 2);
    ASSERT_TRUE(edit::ExplodeSelected(drawing));
    // The three inner pieces are appended behind the arc that was already free. With that arc
    // still selected, the selection counts 1 + 3 = 4.
    EXPECT_EQ(Codes(drawing), std::vector<int>({EtLine, EtArc, EtCurveline, EtArc, EtBreakLine}));
    EXPECT_EQ(drawing.GetSelectedCount(), 4);
    EXPECT_FALSE(edit::ExplodeSelected(drawing));
}

// Front is the end of the list and back is index 0. Starting from a, b, c, bringing a to the front
// gives b, c, a, and sending c to the back then gives c, b, a.
TEST(EditOperations, OrderChangesNeedExactlyOneSelected)
{
    Tpmtgra drawing;
    CEntity* a = Add(drawing, Line(0), false);
    CEntity* b = Add(drawing, Line(1), false);
    CEntity* c = Add(drawing, Line(2), false);
    EXPECT_FALSE(edit::BringSelectedToFront(drawing));
    drawing.AddToSelection(a);
    drawing.AddToSelection(b);
    // Two selected entities are refused just like none, and the order stays untouched.
    EXPECT_FALSE(edit::BringSelectedToFront(drawing));
    EXPECT_FALSE(edit::SendSelectedToBack(drawing));
    EXPECT_EQ(drawing.Entities()[0].get(), a);
    drawing.ClearSelection();
    drawing.AddToSelection(a);
    ASSERT_TRUE(edit::BringSelectedToFront(drawing));
    EXPECT_EQ(drawing.Entities()[2].get(), a);
    drawing.ClearSelection();
    drawing.AddToSelection(c);
    ASSERT_TRUE(edit::SendSelectedToBack(drawing));
    EXPECT_EQ(drawing.Entities()[0].get(), c);
    EXPECT_EQ(drawing.Entities()[1].get(), b);
    // The index follows the order.
    EXPECT_EQ(drawing.EntitiesNear(TBox2D{-1, -1, 11, 3}), (TEntityList{c, b, a}));
}

}  // namespace
