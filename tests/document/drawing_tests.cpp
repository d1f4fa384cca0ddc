/*
 * Checks the drawing document through its public interface: defaults and bounded settings, layer
 * states, the entity list, selection and hover, grouping, snapping, and copying with its file
 * records. Most tests fill a Tpmtgra with rectangles and compare raw entity pointers, which the
 * drawing lends out while it keeps ownership. Picking takes two calls that share the hot entity:
 * UpdateHoverCursor sets it from a point, then SelectHotEntity acts on it. Deleting the selection
 * asks the user first, so those tests keep a MessageRecorder in scope to supply the answer and
 * hold the question.
 */
#include <gtest/gtest.h>

#include <bit>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/custom_brush.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "platform/binary_file.h"
#include "platform/block_arena.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"

namespace {

using platform::MessageResult;

// State texts of the layer records. StateTextsAndCodes ties them to codes 0, 1 and 2 by exact
// comparison, so one altered character here would make a layer count as editable.
const QString kEditable = QStringLiteral("可编辑");
const QString kDisplayOnly = QStringLiteral("只显示");
const QString kHidden = QStringLiteral("隐藏");

// Adds a rectangle and hands back the lent pointer.
CEntity* AddRect(Tpmtgra& drawing, TPosition2D a, TPosition2D b, int layer = 0)
{
    auto rect = std::make_unique<CRectangle>(a, b);
    rect->layer = layer;
    // Taken before the move, because rect is null afterwards. The pointer stays usable only while
    // the drawing keeps the entity.
    CEntity* raw = rect.get();
    drawing.AddEntity(std::move(rect));
    return raw;
}

// Two rectangles sharing their left edge at x = 0, so a point on that edge
// hits both; the first is drawn below.
struct OverlapFixture {
    Tpmtgra drawing;
    CEntity* lower = nullptr;
    CEntity* upper = nullptr;
    TDrawMode mode;
    // Lies on both left edges: the lower one spans y 0 to 10, the upper one y 2 to 8. It is const,
    // so tests copy it before UpdateHoverCursor, which takes the point by reference and may move
    // it.
    const TPosition2D onEdge{0.0, 5.0};

    OverlapFixture(int lowerLayer, int upperLayer)
    {
        // The order of these two calls matters: with nothing selected, a hit on both goes to the
        // entity added first.
        lower = AddRect(drawing, {0.0, 0.0}, {10.0, 10.0}, lowerLayer);
        upper = AddRect(drawing, {0.0, 2.0}, {20.0, 8.0}, upperLayer);
        // Layers 0, 1 and 2 get one state each. Any other number, such as the 7 used below, has no
        // record and counts as editable.
        drawing.layers = {{kEditable, 0}, {kDisplayOnly, 1}, {kHidden, 2}};
    }
};

TBox2D Window(double x1, double y1, double x2, double y2)
{
    return BoxFromCorners(TPosition2D(x1, y1), TPosition2D(x2, y2));
}

}  // namespace

// ---------------------------------------------------------------------------
// Defaults and settings

TEST(DrawingTest, NewDrawingHasDocumentedDefaults)
{
    Tpmtgra d;
    EXPECT_EQ(d.pageWidth, 297.0);
    EXPECT_EQ(d.pageHeight, 210.0);
    EXPECT_EQ(d.pageColor, 0xFFFFFFu);
    EXPECT_TRUE(d.unitText.isEmpty());
    EXPECT_TRUE(d.layers.empty());
    EXPECT_FALSE(d.hasFile);
    EXPECT_FALSE(d.modified);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.HotEntity(), nullptr);
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(d.printDevMode, (KvPrintDevMode{9, 1, QStringLiteral("A4")}));

    const TDrawingSettings& s = d.settings;
    // Paper and orientation are held twice, here and in printDevMode, so the defaults 9 and 1 must
    // agree in both places.
    EXPECT_EQ(s.paperCode, 9);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.drawingScale, 1.0);
    EXPECT_EQ(s.reservedValue, 100.0);
    EXPECT_EQ(s.gridShown, 1);
    EXPECT_EQ(s.gridX, 10.0);
    EXPECT_EQ(s.gridY, 10.0);
    EXPECT_EQ(s.gridColor, 0xC0C0C0);
    EXPECT_EQ(s.gridPenStyle, 2);
    EXPECT_EQ(s.frameShown, 1);
    EXPECT_EQ(s.frameWidth, 5);
    EXPECT_EQ(s.marginTop, 10);
    EXPECT_EQ(s.marginLeft, 20);
    EXPECT_EQ(s.marginBottom, 10);
    EXPECT_EQ(s.marginRight, 10);
    EXPECT_EQ(s.frameColor, 0);

    EXPECT_EQ(d.titleBlock.ColCount(), 4);
    EXPECT_EQ(d.titleBlock.RowCount(), 4);
    // 16 cells, two merges of three cells each into one: 16 - 6 + 2.
    EXPECT_EQ(d.titleBlock.cells.size(), 12u);
    EXPECT_EQ(d.titleBlock.colWidths, (std::vector<double>{20.0, 20.0, 20.0, 20.0}));
    EXPECT_EQ(d.titleBlock.rowHeights, (std::vector<double>{6.0, 6.0, 6.0, 6.0}));
    EXPECT_EQ(d.countersignTable.ColCount(), 4);
    EXPECT_EQ(d.countersignTable.rowHeights, (std::vector<double>{6.0}));
}

TEST(DrawingTest, ResetDefaultsRestoresAChangedDrawing)
{
    Tpmtgra d;
    // Alters one item in each part that ResetDefaults has to restore: settings, page size, title
    // block, print mode and the modified flag.
    d.settings.drawingScale = 50.0;
    d.pageWidth = 420.0;
    d.titleBlock.AddCol(5.0);
    d.SetPrintDevMode({8, 0, QStringLiteral("A3")});
    d.modified = true;
    d.ResetDefaults();
    EXPECT_EQ(d.settings, TDrawingSettings{});
    EXPECT_EQ(d.pageWidth, 297.0);
    EXPECT_EQ(d.titleBlock.ColCount(), 4);
    // Back to 12 cells, so the reset restores the two default merges as well as the column count;
    // an unmerged 4 by 4 table would have 16.
    EXPECT_EQ(d.titleBlock.cells.size(), 12u);
    EXPECT_EQ(d.printDevMode.paperId, 9);
    EXPECT_FALSE(d.modified);
}

TEST(DrawingTest, SetPrintDevModeKeepsSettingsInStep)
{
    Tpmtgra d;
    d.SetPrintDevMode({8, 0, QStringLiteral("A3")});
    EXPECT_EQ(d.GetPrintDevMode(), (KvPrintDevMode{8, 0, QStringLiteral("A3")}));
    EXPECT_EQ(d.settings.paperCode, 8);
    EXPECT_EQ(d.settings.orientation, 0);
}

// Odd values stay in the block; what the view and output use is bounded.
TEST(DrawingSettingsTest, ValuesInUseAreBoundedWithoutChangingTheBlock)
{
    // NaN and the infinities can sit in a stored double, so the accessors have to cope with them
    // as well as with zero and negative numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct ScaleCase {
        double stored, used;
    };
    // Finite positive scales pass unchanged, however small or large; zero, negative, NaN and
    // infinite ones fall back to 1.0. Only the first element names its type, which is enough for
    // the list type to be deduced.
    for (const ScaleCase c : {ScaleCase{2.5, 2.5}, {0.001, 0.001}, {1e300, 1e300}, {0.0, 1.0}, {-100.0, 1.0},
                              {nan, 1.0}, {inf, 1.0}, {-inf, 1.0}}) {
        SCOPED_TRACE(c.stored);
        TDrawingSettings s;
        s.drawingScale = c.stored;
        EXPECT_EQ(s.ScaleInUse(), c.used);
        // Compares bit patterns because NaN is not equal to itself, so a plain comparison would
        // fail for that case even when the stored value is untouched.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s.drawingScale), std::bit_cast<std::uint64_t>(c.stored));
    }

    struct GridCase {
        std::uint8_t shown;
        double x, y;
        bool drawn;
    };
    // The grid is drawn when the flag is not zero, so 2 counts as on, and both spacings are
    // positive numbers. One bad spacing is enough to suppress it: 10 by -5 draws nothing.
    for (const GridCase c : {GridCase{1, 10, 10, true}, {1, 1e-9, 1e300, true}, {0, 10, 10, false}, {1, 0, 10, false},
                             {1, 10, -5, false}, {1, nan, 10, false}, {1, 10, -inf, false}, {2, 10, 10, true}}) {
        // The cast makes the flag print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << int(c.shown) << " " << c.x << " x " << c.y);
        TDrawingSettings s;
        s.gridShown = c.shown;
        s.gridX = c.x;
        s.gridY = c.y;
        EXPECT_EQ(s.GridDrawn(), c.drawn);
    }

    using Limits = std::numeric_limits<std::int32_t>;
    // Margins may be negative, so the bound applies on both sides. The smallest int32 is the
    // awkward input, since its negation does not fit in the type.
    EXPECT_EQ(TDrawingSettings::MarginInUse(20), 20);
    EXPECT_EQ(TDrawingSettings::MarginInUse(-5), -5);
    EXPECT_EQ(TDrawingSettings::MarginInUse(Limits::max()), TDrawingSettings::kMaxMargin);
    EXPECT_EQ(TDrawingSettings::MarginInUse(Limits::min()), -TDrawingSettings::kMaxMargin);
    for (const auto& [stored, used] : {std::pair{5, 5}, {0, 0}, {-1, 0}, {Limits::min(), 0},
                                       {100000, TDrawingSettings::kMaxFrameWidth}}) {
        TDrawingSettings s;
        s.frameWidth = stored;
        // Unlike margins, a negative frame width becomes 0 and not a negative bound; 100000 is cut
        // to kMaxFrameWidth.
        EXPECT_EQ(s.FrameWidthInUse(), used) << stored;
        EXPECT_EQ(s.frameWidth, stored);
    }
}

// ---------------------------------------------------------------------------
// Layers

TEST(DrawingLayerTest, StateTextsAndCodes)
{
    struct Case {
        QString text;
        int code;
        QString readBack;
    };
    // A text that matches none of the three states gives code 0 and reads back as the editable
    // text, so the odd wording does not come back from GetStateText.
    const Case cases[] = {
        {kEditable, 0, kEditable},
        {kDisplayOnly, 1, kDisplayOnly},
        {kHidden, 2, kHidden},
        {QStringLiteral("xyz"), 0, kEditable},
        {QString(), 0, kEditable},
        {QStringLiteral("隐藏 "), 0, kEditable},  // exact compare only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Tgralayer layer;
        layer.SetState(c.text);
        EXPECT_EQ(layer.GetStateCode(), c.code);
        EXPECT_EQ(layer.GetStateText(), c.readBack);
    }
}

TEST(DrawingLayerTest, FirstRecordDecidesAndMissingRecordIsEditable)
{
    Tpmtgra d;
    // Number 3 appears twice on purpose: the hidden record comes first and wins over the editable
    // one. Display-only layer 4 still counts as visible.
    d.layers = {{kHidden, 3}, {kEditable, 3}, {kDisplayOnly, 4}};
    EXPECT_FALSE(d.IsLayerVisible(3));
    EXPECT_TRUE(d.IsLayerVisible(4));
    EXPECT_TRUE(d.IsLayerVisible(7));
    CEntity* on3 = AddRect(d, {0, 0}, {1, 1}, 3);
    CEntity* on4 = AddRect(d, {0, 0}, {1, 1}, 4);
    CEntity* on7 = AddRect(d, {0, 0}, {1, 1}, 7);
    EXPECT_EQ(d.GetEntityLayerState(on3), LayerHidden);
    EXPECT_EQ(d.GetEntityLayerState(on4), LayerDisplayOnly);
    EXPECT_EQ(d.GetEntityLayerState(on7), LayerEditable);
}

TEST(DrawingLayerTest, AddMissingLayersAppendsEachNumberOnce)
{
    Tpmtgra d;
    d.layers = {{kHidden, 2}};
    // Layer 2 already has a record and must keep its hidden state. Of the others, 7 is met first
    // and 0 later, so the new records follow entity order and not numeric order.
    for (int layer : {7, 2, 7, 0, 7})
        AddRect(d, {0, 0}, {1, 1}, layer);
    d.AddMissingLayers();
    EXPECT_EQ(d.layers, (std::vector<Tgralayer>{{kHidden, 2}, {kEditable, 7}, {kEditable, 0}}));
    // A second call finds a record for each number and adds nothing, so repeating it is harmless.
    d.AddMissingLayers();
    EXPECT_EQ(d.layers.size(), 3u);
}

// ---------------------------------------------------------------------------
// Entity list

TEST(DrawingListTest, AddDeleteAndOrder)
{
    Tpmtgra d;
    CEntity* a = AddRect(d, {0, 0}, {1, 1});
    CEntity* b = AddRect(d, {0, 0}, {2, 2});
    CEntity* c = AddRect(d, {0, 0}, {3, 3});
    EXPECT_TRUE(d.modified);
    EXPECT_EQ(d.GetCount(), 3);

    // The end of the list is the front. From a, b, c this gives b, c, a; sending c to the back
    // then gives c, b, a.
    d.BringToFront(a);
    EXPECT_EQ(d.Entities()[2].get(), a);
    d.SendToBack(c);
    EXPECT_EQ(d.Entities()[0].get(), c);
    EXPECT_EQ(d.Entities()[1].get(), b);

    // A foreign pointer is neither moved nor destroyed.
    CRectangle foreign({0, 0}, {1, 1});
    // The rectangle lives on the stack, so the drawing must look a pointer up in its own list
    // before acting on it; deleting this one would be undefined behaviour.
    d.BringToFront(&foreign);
    d.SendToBack(&foreign);
    d.DeleteEntity(&foreign);
    d.DeleteEntity(nullptr);
    EXPECT_EQ(d.GetCount(), 3);

    d.AddToSelection(b);
    d.AddToSelection(a);
    // b is selected when it is deleted, so it has to leave the selection too, or the selection
    // would keep a dangling pointer.
    d.DeleteEntity(b);
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.GetSelection(), TEntityList{a});
    EXPECT_FALSE(d.IsSelected(b));
}

TEST(DrawingListTest, DeletingTheHotEntityClearsIt)
{
    OverlapFixture f(0, 0);
    TPosition2D p = f.onEdge;
    f.drawing.UpdateHoverCursor(f.mode, p);
    ASSERT_EQ(f.drawing.HotEntity(), f.lower);
    // Deleting some other entity must leave the hot one alone; only the deletion of the hot entity
    // itself resets the pointer to null.
    f.drawing.DeleteEntity(f.upper);
    EXPECT_EQ(f.drawing.HotEntity(), f.lower);
    f.drawing.DeleteEntity(f.lower);
    EXPECT_EQ(f.drawing.HotEntity(), nullptr);
}

// ---------------------------------------------------------------------------
// Selection

TEST(DrawingSelectionTest, SelectionNeverHoldsAnEntityTwice)
{
    Tpmtgra d;
    CEntity* a = AddRect(d, {1, 1}, {2, 2});
    CEntity* b = AddRect(d, {3, 3}, {4, 4});
    // The result tells whether the entity was newly added, so a repeat and a null pointer both
    // give false.
    EXPECT_TRUE(d.AddToSelection(a));
    EXPECT_FALSE(d.AddToSelection(a));
    EXPECT_FALSE(d.AddToSelection(nullptr));
    EXPECT_EQ(d.GetSelectedCount(), 1);
    EXPECT_FALSE(d.IsSelected(nullptr));

    // Window selection twice over the same area: each entity once, in list order.
    d.ClearSelection();
    EXPECT_TRUE(d.SelectInsideRect(Window(0, 0, 5, 5)));
    // The window result follows the same rule: false when nothing new was added, although both
    // entities lie inside.
    EXPECT_FALSE(d.SelectInsideRect(Window(0, 0, 5, 5)));
    EXPECT_EQ(d.GetSelection(), (TEntityList{a, b}));

    // Clicking an entity selected by the window does not add it again.
    d.ClearSelection();
    // The window ends at 2.5, so it takes a, which spans 1 to 2, and leaves out b, which starts at
    // 3.
    d.SelectInsideRect(Window(0, 0, 2.5, 2.5));
    TDrawMode mode;
    TPosition2D p(1.0, 1.5);
    d.UpdateHoverCursor(mode, p);
    ASSERT_EQ(d.HotEntity(), a);
    // Flag value 2 stands for a click with Ctrl held and 0 for a plain one. The result is true
    // because an entity was hit, even though a was already selected.
    EXPECT_TRUE(d.SelectHotEntity(2));
    EXPECT_EQ(d.GetSelection(), TEntityList{a});
    EXPECT_EQ(d.GetCount(), 2);
}

TEST(DrawingSelectionTest, ClickSelectionWithAndWithoutCtrl)
{
    OverlapFixture f(0, 0);
    Tpmtgra& d = f.drawing;
    d.AddToSelection(f.upper);

    // Ctrl-click on empty space keeps the selection, a plain click clears it.
    TPosition2D empty(100.0, 100.0);
    d.UpdateHoverCursor(f.mode, empty);
    EXPECT_EQ(d.HoverCursor(), THoverCursor::Arrow);
    // With no hot entity the click returns false either way; only the flag decides whether the
    // selection survives.
    EXPECT_FALSE(d.SelectHotEntity(2));
    EXPECT_EQ(d.GetSelectedCount(), 1);
    EXPECT_FALSE(d.SelectHotEntity(0));
    EXPECT_EQ(d.GetSelectedCount(), 0);

    // Hovering the lower rectangle's own edge, away from the other.
    TPosition2D p(5.0, 0.0);
    d.UpdateHoverCursor(f.mode, p);
    ASSERT_EQ(d.HotEntity(), f.lower);
    d.AddToSelection(f.upper);
    EXPECT_TRUE(d.SelectHotEntity(2));
    // The selection keeps the order in which entities were picked, upper then lower, which here is
    // the reverse of the drawing's list order.
    EXPECT_EQ(d.GetSelection(), (TEntityList{f.upper, f.lower}));
    d.ClearSelection();
    d.AddToSelection(f.upper);
    EXPECT_TRUE(d.SelectHotEntity(0));
    EXPECT_EQ(d.GetSelection(), TEntityList{f.lower});
}

TEST(DrawingSelectionTest, HoverPrefersSelectedEntitiesAndSnapsToGrips)
{
    OverlapFixture f(0, 0);
    Tpmtgra& d = f.drawing;
    TPosition2D p = f.onEdge;
    d.UpdateHoverCursor(f.mode, p);
    EXPECT_EQ(d.HotEntity(), f.lower);  // earlier in the list
    EXPECT_EQ(d.HoverCursor(), THoverCursor::SizeAll);

    d.AddToSelection(f.upper);
    // Starts again from the fixture's point, since the previous hover call could have changed p.
    p = f.onEdge;
    d.UpdateHoverCursor(f.mode, p);
    // Both edges are hit as before, but the selected rectangle now takes precedence over the
    // earlier one in the list.
    EXPECT_EQ(d.HotEntity(), f.upper);

    // Close to the selected rectangle's corner: the point moves onto the grip.
    TPosition2D nearCorner(0.3, 2.2);
    d.UpdateHoverCursor(f.mode, nearCorner);
    EXPECT_EQ(d.HotEntity(), f.upper);
    EXPECT_EQ(d.HoverCursor(), THoverCursor::Cross);
    EXPECT_NEAR(nearCorner.x, 0.0, 1e-9);
    EXPECT_NEAR(nearCorner.y, 2.0, 1e-9);
}

TEST(DrawingSelectionTest, PickingSkipsHiddenAndDisplayOnlyLayers)
{
    struct Case {
        int lowerLayer;
        int upperLayer;
        bool expectLower;
        bool expectUpper;
    };
    // Layer 0 editable, 1 display only, 2 hidden, 7 without a record.
    const Case cases[] = {
        {0, 0, true, false}, {1, 0, false, true}, {2, 0, false, true},
        {1, 2, false, false}, {7, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowerLayer << "/" << c.upperLayer);
        OverlapFixture f(c.lowerLayer, c.upperLayer);
        Tpmtgra& d = f.drawing;
        CEntity* expected = c.expectLower ? f.lower : c.expectUpper ? f.upper : nullptr;

        // FindEntityAt leaves its point alone, so the const fixture point can be passed directly.
        // It has to agree with the hover result checked next.
        EXPECT_EQ(d.FindEntityAt(f.mode, f.onEdge), expected);
        TPosition2D p = f.onEdge;
        d.UpdateHoverCursor(f.mode, p);
        EXPECT_EQ(d.HotEntity(), expected);

        // Window selection around both.
        d.SelectInsideRect(Window(-1, -1, 21, 11));
        // A window takes each editable entity it encloses, whereas a click takes one: for layers
        // 0/0 picking gives only the lower rectangle, the window gives both in list order.
        TEntityList want;
        if (c.lowerLayer == 0 || c.lowerLayer == 7)
            want.push_back(f.lower);
        if (c.upperLayer == 0 || c.upperLayer == 7)
            want.push_back(f.upper);
        EXPECT_EQ(d.GetSelection(), want);
    }
}

TEST(DrawingSelectionTest, SelectedEntityOnLockedLayerIsNotHovered)
{
    OverlapFixture f(0, 0);
    f.drawing.AddToSelection(f.lower);
    // Changing the layer does not touch the selection, so hovering has to check the layer state
    // again. Otherwise the preference for selected entities would return the locked one.
    f.lower->layer = 1;  // moved to a display-only layer after selection
    TPosition2D p = f.onEdge;
    f.drawing.UpdateHoverCursor(f.mode, p);
    EXPECT_EQ(f.drawing.HotEntity(), f.upper);
}

TEST(DrawingSelectionTest, DeleteSelectedAsksAndDeletesEachOnce)
{
    Tpmtgra d;
    AddRect(d, {1, 1}, {2, 2});
    CEntity* keep = AddRect(d, {30, 30}, {40, 40});
    AddRect(d, {3, 3}, {4, 4});

    {
        // The recorder would answer Yes, so a stray question could not pass unnoticed as a
        // refusal. Each step gets its own recorder and therefore its own message list.
        platform::MessageRecorder recorder(MessageResult::Yes);
        EXPECT_EQ(d.DeleteSelected(), 0);  // empty selection: no question
        EXPECT_TRUE(recorder.Messages().empty());
    }

    // Selecting the same area twice would expose an entity entered twice, which would then be
    // deleted twice.
    d.SelectInsideRect(Window(0, 0, 5, 5));
    d.SelectInsideRect(Window(0, 0, 5, 5));
    // AddRect has set the flag, so it is cleared here to show that a refused deletion leaves the
    // drawing unmodified.
    d.modified = false;
    {
        platform::MessageRecorder recorder(MessageResult::No);
        EXPECT_EQ(d.DeleteSelected(), 0);
        ASSERT_EQ(recorder.Messages().size(), 1u);
        const platform::MessageRequest& m = recorder.Messages()[0];
        EXPECT_EQ(m.caption, QStringLiteral("警告"));
        EXPECT_EQ(m.text, QStringLiteral("真的要删除吗?"));
        EXPECT_EQ(m.icon, platform::MessageIcon::Question);
        EXPECT_EQ(m.buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(d.GetCount(), 3);
        EXPECT_EQ(d.GetSelectedCount(), 2);
        EXPECT_FALSE(d.modified);
    }
    {
        platform::MessageRecorder recorder(MessageResult::Yes);
        // The result is 1 although two entities go: it reports that a deletion took place, not how
        // many entities it covered.
        EXPECT_EQ(d.DeleteSelected(), 1);
    }
    ASSERT_EQ(d.GetCount(), 1);
    EXPECT_EQ(d.Entities()[0].get(), keep);
    EXPECT_EQ(d.GetSelectedCount(), 0);
    EXPECT_TRUE(d.modified);
}

TEST(DrawingSelectionTest, HundredThousandEntitiesSelectAndDeleteQuickly)
{
    constexpr int kCount = 100000;
    Tpmtgra d;
    // Rectangles half a unit wide stand one unit apart, the last ending at x = 99999.5, so the
    // window up to 100001 encloses all of them.
    for (int i = 0; i < kCount; ++i)
        AddRect(d, {double(i), 0.0}, {i + 0.5, 0.5});
    // Started after the list is filled, so the limit covers selecting and deleting but not the
    // building of the drawing.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(d.SelectInsideRect(Window(-1, -1, kCount + 1, 1)));
    // The costly case for duplicate checking: each entity is already selected. A linear search
    // would need about 100000 * 100001 / 2, or 5 billion, comparisons.
    EXPECT_FALSE(d.SelectInsideRect(Window(-1, -1, kCount + 1, 1)));
    EXPECT_EQ(d.GetSelectedCount(), kCount);
    {
        platform::MessageRecorder recorder(MessageResult::Yes);
        EXPECT_EQ(d.DeleteSelected(), 1);
    }
    EXPECT_TRUE(d.IsEmpty());
    // Quadratic work would take minutes here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---------------------------------------------------------------------------
// Groups

TEST(DrawingGroupTest, GroupSelectionReplacesTheSelectedEntities)
{
    Tpmtgra d;
    CEntity* a = AddRect(d, {1, 1}, {2, 2});
    CEntity* other = AddRect(d, {30, 30}, {40, 40});
    CEntity* b = AddRect(d, {3, 3}, {4, 4});
    d.AddToSelection(b);
    d.AddToSelection(a);
    CZuhe* group = d.GroupSelection();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(d.GetCount(), 2);
    // The group replaces its members and goes to the end of the list, so the entity that was left
    // out moves down to index 0.
    EXPECT_EQ(d.Entities()[0].get(), other);
    EXPECT_EQ(d.Entities()[1].get(), group);
    EXPECT_EQ(group->members.size(), 2u);
    EXPECT_EQ(d.GetSelection(), TEntityList{group});

    // A single selected group leaves as a fresh clone on top.
    d.SendToBack(group);
    // The returned pointer takes over from the old one, which is not used after this call. The two
    // members must remain direct ones; wrapping the group in another group would leave a single
    // member.
    CZuhe* again = d.GroupSelection();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTypeId(), EtZuhe);
    EXPECT_EQ(again->members.size(), 2u);
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.Entities()[1].get(), again);

    d.ClearSelection();
    EXPECT_EQ(d.GroupSelection(), nullptr);
    EXPECT_EQ(d.GetCount(), 2);
}

TEST(DrawingGroupTest, UngroupAppendsClonesToListAndSelection)
{
    Tpmtgra d;
    CEntity* kept = AddRect(d, {50, 50}, {60, 60});
    AddRect(d, {1, 1}, {2, 2});
    AddRect(d, {3, 3}, {4, 4});
    d.SelectInsideRect(Window(0, 0, 5, 5));
    CZuhe* group = d.GroupSelection();
    ASSERT_NE(group, nullptr);
    d.ClearSelection();
    d.AddToSelection(kept);
    d.modified = false;

    d.Ungroup(group);
    // Four entities: the kept one, the group itself and two clones. Ungroup leaves the group in
    // the list and the modified flag as it was, so the caller has to delete the group, as done
    // below.
    ASSERT_EQ(d.GetCount(), 4);
    EXPECT_EQ(d.GetSelectedCount(), 3);
    EXPECT_EQ(d.GetSelection()[0], kept);
    EXPECT_FALSE(d.modified);
    d.DeleteEntity(group);
    EXPECT_EQ(d.GetCount(), 3);
}

TEST(DrawingGroupTest, ExtractBrushPatternSelectsTheClones)
{
    Tpmtgra d;
    // Without a brush nothing is added and the result is 0.
    EXPECT_EQ(d.ExtractBrushPattern(nullptr), 0);
    CEntity* old = AddRect(d, {50, 50}, {60, 60});
    d.AddToSelection(old);
    TKvCusBrush brush;
    std::vector<std::unique_ptr<CEntity>> pattern;
    pattern.push_back(std::make_unique<CRectangle>(TPosition2D(0, 0), TPosition2D(1, 1)));
    pattern.push_back(std::make_unique<CRectangle>(TPosition2D(2, 2), TPosition2D(3, 3)));
    brush.AddClones(pattern);
    // As with DeleteSelected, 1 means success and not a count: two clones are added. They replace
    // the earlier selection, so the old rectangle at index 0 is no longer selected.
    EXPECT_EQ(d.ExtractBrushPattern(&brush), 1);
    EXPECT_EQ(d.GetCount(), 3);
    ASSERT_EQ(d.GetSelectedCount(), 2);
    EXPECT_EQ(d.GetSelection()[0], d.Entities()[1].get());
    EXPECT_EQ(d.GetSelection()[1], d.Entities()[2].get());
}

// ---------------------------------------------------------------------------
// Snapping

TEST(DrawingSnapTest, SnapIntersectionFindsCrossingNearThePoint)
{
    Tpmtgra d;
    CEntity* a = AddRect(d, {0, 0}, {10, 10});
    AddRect(d, {5, -5}, {15, 5});  // left edge crosses a's bottom at (5, 0)
    TDrawMode mode;
    TPosition2D out(-1, -1);
    // The query point lies on the bottom edge of a, half a unit from the crossing. The rectangles
    // also cross at (10, 5), which is too far away to be chosen.
    EXPECT_TRUE(d.SnapIntersection(a, TPosition2D(5.5, 0.0), mode, out));
    EXPECT_NEAR(out.x, 5.0, 1e-6);
    EXPECT_NEAR(out.y, 0.0, 1e-6);

    // Reset to a marker value because the successful call overwrote it. The check after the three
    // failing calls shows that a failure leaves the output alone.
    out = TPosition2D(-1, -1);
    // On the bottom edge, but 3 units from the crossing.
    EXPECT_FALSE(d.SnapIntersection(a, TPosition2D(2.0, 0.0), mode, out));  // no crossing near
    EXPECT_FALSE(d.SnapIntersection(a, TPosition2D(50.0, 50.0), mode, out));  // no segment hit
    EXPECT_FALSE(d.SnapIntersection(nullptr, TPosition2D(5.5, 0.0), mode, out));
    EXPECT_EQ(out.x, -1.0);
}

// ---------------------------------------------------------------------------
// Deep copy

TEST(DrawingCopyTest, CloneIsIndependentOfTheOriginal)
{
    Tpmtgra d;
    CEntity* a = AddRect(d, {0, 0}, {10, 10}, 3);
    AddRect(d, {20, 20}, {30, 30});
    d.layers = {{kDisplayOnly, 3}};
    d.unitText = QStringLiteral("m");
    d.settings.drawingScale = 500.0;
    d.settings.reserved1[0] = 9;
    d.pageWidth = 420.0;
    d.SetPrintDevMode({8, 0, QStringLiteral("A3")});
    d.filePath = QStringLiteral("/tmp/x.pmt");
    d.hasFile = true;
    d.modified = false;
    d.AddToSelection(a);
    TDrawMode mode;
    TPosition2D p(0.0, 5.0);
    // Hovering skips display-only layers, so layer 3 is made editable just long enough for a to
    // become hot. The source then has both a hot entity and a selection, which the copy must not
    // take over.
    d.layers[0].state = kEditable;
    d.UpdateHoverCursor(mode, p);
    d.layers[0].state = kDisplayOnly;
    ASSERT_EQ(d.HotEntity(), a);

    std::unique_ptr<Tpmtgra> copy = d.Clone();
    // The path is not carried over, although hasFile is. Selection and hot entity hold pointers
    // into the source's list, so they must start empty in the copy.
    EXPECT_TRUE(copy->filePath.isEmpty());
    EXPECT_EQ(copy->GetSelectedCount(), 0);
    EXPECT_EQ(copy->HotEntity(), nullptr);
    EXPECT_TRUE(copy->hasFile);
    EXPECT_FALSE(copy->modified);
    EXPECT_EQ(copy->settings, d.settings);
    EXPECT_EQ(copy->layers, d.layers);
    EXPECT_EQ(copy->unitText, QStringLiteral("m"));
    EXPECT_EQ(copy->pageWidth, 420.0);
    EXPECT_EQ(copy->printDevMode, d.printDevMode);
    EXPECT_EQ(copy->titleBlock.cells.size(), d.titleBlock.cells.size());
    ASSERT_EQ(copy->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Different objects with equal contents: a shared entity would fail the first check, an
        // incomplete clone the second.
        EXPECT_NE(copy->Entities()[i].get(), d.Entities()[i].get());
        EXPECT_TRUE(copy->Entities()[i]->IsEqual(*d.Entities()[i]));
    }

    // Changing the copy leaves the original.
    copy->Entities()[0]->MoveGrip(mode, TPosition2D(), TPosition2D(100, 0), 2);
    copy->Entities()[0]->layer = 0;
    copy->layers[0].state = kHidden;
    copy->settings.gridX = 1.0;
    copy->titleBlock.AddCol(7.0);
    copy->countersignTable.AddRow(3.0);
    copy->DeleteEntity(copy->Entities()[1].get());
    EXPECT_EQ(static_cast<CRectangle*>(a)->p1.x, 0.0);
    EXPECT_EQ(a->layer, 3);
    EXPECT_EQ(d.layers[0].state, kDisplayOnly);
    EXPECT_EQ(d.settings.gridX, 10.0);
    EXPECT_EQ(d.titleBlock.ColCount(), 4);
    EXPECT_EQ(d.countersignTable.RowCount(), 1);
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.GetSelection(), TEntityList{a});
}

// A table record keeps the type code it stored; the undo copy of a drawing
// read from such a file must save the same bytes as the drawing.
TEST(DrawingCopyTest, CloneSavesTheSameBytesAsTheOriginal)
{
    Tpmtgra d;
    AddRect(d, {0, 0}, {10, 10});
    // Unusual type codes, so a clone that fell back to a default code instead of copying the
    // stored one would be noticed.
    d.titleBlock.typeId = 99;
    d.countersignTable.typeId = 0;
    platform::BinaryWriter original;
    d.WriteFileRecord(original);
    Tpmtgra read;
    platform::BinaryReader in(original.Buffer());
    read.ReadFileRecord(in);

    // Clones the drawing that was read, not d, so the bytes go through the whole chain of writing,
    // reading, cloning and writing again.
    std::unique_ptr<Tpmtgra> copy = read.Clone();
    EXPECT_EQ(copy->titleBlock.typeId, 99);
    EXPECT_EQ(copy->countersignTable.typeId, 0);
    platform::BinaryWriter copied;
    copy->WriteFileRecord(copied);
    EXPECT_EQ(copied.Buffer(), original.Buffer());
}

// The copy's entities come from the block arena: thinning the copy one entity
// at a time must leave the others whole, and releasing it gives every block
// back.
TEST(DrawingCopyTest, ACopyThinnedAndReleasedKeepsItsEntitiesAndGivesItsBlocksBack)
{
    // Taken before anything is built, so that the final check compares against the same starting
    // point.
    const std::size_t blocksBefore = platform::ArenaBlocksInUse();
    Tpmtgra d;
    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    for (int i = 0; i < 20000; ++i) {
        // Lays the entities out in rows of 300: i = 301 gives a = (1, 1) and b = (3, 2). The row
        // number relies on integer division.
        const TPosition2D a(i % 300, i / 300), b(a.x + 2.0, a.y + 1.0);
        // Cycles through five kinds, 4000 of each. The last is a group, whose own members have to
        // be cloned and released along with it.
        switch (i % 5) {
        case 0: d.AddEntity(std::make_unique<CLine>(a, b)); break;
        case 1: d.AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, {b.x, a.y}})); break;
        case 2: d.AddEntity(std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + 1.0))); break;
        case 3: d.AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QString::number(i)}, font)); break;
        default: {
            std::vector<std::unique_ptr<CEntity>> members;
            members.push_back(std::make_unique<CLine>(a, b));
            members.push_back(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("基坑")}, font));
            d.AddEntity(std::make_unique<CZuhe>(TOwnedEntitySpan(members)));
        }
        }
    }
    std::unique_ptr<Tpmtgra> copy = d.Clone();
    // More than one extra block is required, so the test covers a copy spread over several blocks.
    EXPECT_GT(platform::ArenaBlocksInUse(), blocksBefore + 1);
    ASSERT_EQ(copy->GetCount(), d.GetCount());
    // Only the clones come from the arena; the originals were made with make_unique, so they do
    // not affect the block count.
    EXPECT_TRUE(platform::IsArenaPointer(copy->Entities()[0].get()));
    EXPECT_FALSE(platform::IsArenaPointer(d.Entities()[0].get()));

    // Collects every third entity before deleting, since removing them inside the loop would shift
    // the indices. Of 20000 entities 6667 go and 13333 stay, and as 3 and 5 share no factor, each
    // kind loses some.
    const auto thin = [](Tpmtgra& drawing) {
        TEntityList doomed;
        for (int i = 0; i < drawing.GetCount(); i += 3)
            doomed.push_back(drawing.Entities()[std::size_t(i)].get());
        drawing.DeleteEntities(doomed);
    };
    thin(*copy);
    // The original is thinned at the same positions, which makes it the reference for what the
    // copy should still contain.
    thin(d);
    ASSERT_EQ(copy->GetCount(), d.GetCount());
    for (int i = 0; i < d.GetCount(); ++i)
        ASSERT_TRUE(copy->Entities()[std::size_t(i)]->IsEqual(*d.Entities()[std::size_t(i)])) << i;
    platform::BinaryWriter fromCopy, fromOriginal;
    copy->WriteFileRecord(fromCopy);
    d.WriteFileRecord(fromOriginal);
    EXPECT_EQ(fromCopy.Buffer(), fromOriginal.Buffer());

    // Releases the copy while d is still alive; the block count must return to its starting value.
    copy.reset();
    EXPECT_EQ(platform::ArenaBlocksInUse(), blocksBefore);
}

TEST(DrawingCopyTest, CopyFromReplacesEntitiesAndDropsSelection)
{
    Tpmtgra src;
    AddRect(src, {0, 0}, {1, 1});
    src.modified = true;

    Tpmtgra dst;
    CEntity* old = AddRect(dst, {5, 5}, {6, 6});
    AddRect(dst, {7, 7}, {8, 8});
    dst.AddToSelection(old);
    dst.CopyFrom(src);
    EXPECT_EQ(dst.GetCount(), 1);
    EXPECT_EQ(dst.GetSelectedCount(), 0);
    // The replaced entities are gone after CopyFrom, so no pointer to them may remain in the
    // selection.
    EXPECT_FALSE(dst.IsSelected(old));
    EXPECT_TRUE(dst.modified);
    // Copying a drawing onto itself needs its own handling: clearing the target before reading the
    // source would leave nothing to copy.
    dst.CopyFrom(dst);  // self copy keeps everything
    EXPECT_EQ(dst.GetCount(), 1);
}
