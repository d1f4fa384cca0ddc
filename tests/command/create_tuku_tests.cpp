// The library block tool: the block selected in the category at the second
// click, fitted into the dragged box (or at its own size for two clicks on
// one spot), its name on request, a one-member block placed as its member;
// and the whole road from a drawing's selection saved into a category back
// into a drawing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "command/create_tuku.h"
#include "document/library_save.h"
#include "document/library_test_support.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "tool_harness.h"

using namespace toolharness;
using platform::MessageResult;

namespace {

// A block of a 20 x 10 rectangle and a diagonal, filled solid.
std::unique_ptr<CZuhe> TwoMemberBlock(const QString& name)
{
    auto block = std::make_unique<CZuhe>();
    block->SetName(name);
    block->members.push_back(std::make_unique<CRectangle>(TPosition2D(0, 10), TPosition2D(20, 0)));
    block->members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(20, 10)));
    block->brushStyle = 0;
    return block;
}

TBox2D ExtentOf(const CEntity& entity)
{
    TBox2D box;
    entity.GetExtent(box);
    return box;
}

// Plays a drag from a to b with the block tool on the library.
void Drag(ToolHarness& h, const Ctuku& library, TPosition2D a, TPosition2D b)
{
    h.SetTool(std::make_unique<CCreatetuku>(&library));
    h.Play({Press(a), Release(a), Move(b), Press(b), Release(b)});
}

}  // namespace

TEST(LibraryBlockTool, FitsTheSelectedBlockIntoTheBoxWhateverTheDragDirection)
{
    Ctuku library;
    library.AddSymbol(TwoMemberBlock(QStringLiteral("塔吊")).get());
    library.SetSelectedIndex(0);
    const std::pair<TPosition2D, TPosition2D> drags[] = {
        {{-20.0, 10.0}, {30.0, -15.0}},
        {{30.0, -15.0}, {-20.0, 10.0}},
        {{-20.0, -15.0}, {30.0, 10.0}},
        {{30.0, 10.0}, {-20.0, -15.0}},
    };
    for (const auto& [a, b] : drags) {
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y));
        ToolHarness h;
        h.Messages().SetAnswer(MessageResult::No);
        Drag(h, library, a, b);
        EXPECT_EQ(h.Tool()->GetId(), CmdCreatetuku);
        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        auto* placed = dynamic_cast<CZuhe*>(h.Drawing().Entities().back().get());
        ASSERT_NE(placed, nullptr);
        // The same as the fitting constructor into the normalised box.
        CZuhe expected(h.View(), TPosition2D(-20.0, 10.0), TPosition2D(30.0, -15.0), *library.GetSymbol(0));
        expected.brushStyle = 1;
        EXPECT_TRUE(placed->IsEqual(expected));
        // Scaled up by the tighter direction: taller than the block, inside
        // the box, its top-left corner near the box's.
        const TBox2D box = ExtentOf(*placed);
        EXPECT_GT(box.maxY - box.minY, 15.0);
        EXPECT_GE(box.minX, -20.0);
        EXPECT_LE(box.maxX, 30.0);
        EXPECT_GE(box.minY, -15.0);
        EXPECT_LE(box.maxY, 10.0);
        EXPECT_NEAR((box.maxX - box.minX) / (box.maxY - box.minY), 2.0, 1e-9);
        EXPECT_EQ(placed->name, QStringLiteral("塔吊"));
        // The group's own fill is clear; its members keep theirs.
        EXPECT_EQ(placed->brushStyle, 1);
        EXPECT_EQ(h.Selection(), TEntityList{placed});
        EXPECT_TRUE(h.Drawing().modified);
        // The name question was asked once, as a question.
        ASSERT_EQ(h.Messages().Messages().size(), 1u);
        EXPECT_EQ(h.Messages().Messages()[0].text, QStringLiteral("需要显示该图块的名称吗?"));
        EXPECT_EQ(h.Messages().Messages()[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(h.Messages().Messages()[0].buttons, platform::MessageButtons::YesNo);
    }
}

TEST(LibraryBlockTool, TwoClicksOnOneSpotPlaceTheBlockAtItsOwnSize)
{
    Ctuku library;
    library.AddSymbol(TwoMemberBlock(QStringLiteral("门架")).get());
    library.SetSelectedIndex(0);
    // At two zooms: the frame margin is pixels, so its size in drawing units
    // changes, the block's does not.
    for (double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        ToolHarness h(400, 300, zoom);
        h.Messages().SetAnswer(MessageResult::No);
        const TPosition2D spot(-30.0, 20.0);
        Drag(h, library, spot, spot);
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const TBox2D box = ExtentOf(*h.Drawing().Entities().back());
        EXPECT_NEAR(box.maxX - box.minX, 20.0, 1e-6);
        EXPECT_NEAR(box.maxY - box.minY, 10.0, 1e-6);
        // Its frame's top-left corner at the spot.
        CRectangle frame;
        EntityFrameRectangle(*h.Drawing().Entities().back(), frame, h.View());
        EXPECT_NEAR(frame.p1.x, spot.x, 1e-6);
        EXPECT_NEAR(frame.p1.y, spot.y, 1e-6);
    }
}

TEST(LibraryBlockTool, YesWritesTheNameUnderTheBlockAndNoWritesNothing)
{
    Ctuku library;
    library.AddSymbol(TwoMemberBlock(QStringLiteral("钢筋")).get());
    library.SetSelectedIndex(0);
    for (MessageResult answer : {MessageResult::Yes, MessageResult::No}) {
        ToolHarness h;
        h.Messages().SetAnswer(answer);
        Drag(h, library, {-20.0, 10.0}, {30.0, -15.0});
        if (answer == MessageResult::No) {
            EXPECT_EQ(h.Drawing().GetCount(), 1);
            continue;
        }
        ASSERT_EQ(h.Drawing().GetCount(), 2);
        auto* group = dynamic_cast<CZuhe*>(h.Drawing().Entities()[0].get());
        auto* text = dynamic_cast<CMText*>(h.Drawing().Entities()[1].get());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->lines, QStringList{QStringLiteral("钢筋")});
        EXPECT_EQ(text->font->name, QStringLiteral("宋体"));
        // Under the group's frame, from its left edge; the text is not selected.
        CRectangle frame;
        EntityFrameRectangle(*group, frame, h.View());
        const TBox2D textBox = ExtentOf(*text);
        EXPECT_NEAR(text->p1.x, frame.p3.x, 1e-9);
        EXPECT_LE(textBox.maxY, frame.p3.y + 1e-9);
        EXPECT_EQ(h.Selection(), TEntityList{group});
    }
}

TEST(LibraryBlockTool, AOneMemberBlockIsPlacedAsItsMember)
{
    Ctuku library;
    auto block = std::make_unique<CZuhe>();
    block->SetName(QStringLiteral("单线"));
    block->members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 0)));
    library.AddSymbol(block.get());
    library.SetSelectedIndex(0);
    ToolHarness h;
    h.Messages().SetAnswer(MessageResult::No);
    Drag(h, library, {0.0, 0.0}, {40.0, -20.0});
    ASSERT_EQ(h.Drawing().GetCount(), 1);
    auto* line = dynamic_cast<CLine*>(h.Drawing().Entities()[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(h.Selection(), TEntityList{line});
    // The library keeps its block.
    EXPECT_EQ(library.GetSymbol(0)->members.size(), 1u);
}

TEST(LibraryBlockTool, TakesTheBlockSelectedAtTheSecondClickAndNothingWhenNoneIs)
{
    Ctuku library;
    library.AddSymbol(TwoMemberBlock(QStringLiteral("甲")).get());
    library.AddSymbol(TwoMemberBlock(QStringLiteral("乙")).get());
    struct Case {
        const char* name;
        std::function<void(Ctuku&)> between;  // what happens between the clicks
        int added;
        QString placed;
    };
    const Case cases[] = {
        {"selection moved", [](Ctuku& l) { l.SetSelectedIndex(1); }, 1, QStringLiteral("乙")},
        {"selection cleared", [](Ctuku& l) { l.SetSelectedIndex(-1); }, 0, QString()},
        {"block deleted", [](Ctuku& l) { l.DeleteSymbol(0); }, 0, QString()},
        {"empty block",
         [](Ctuku& l) {
             CZuhe empty;
             l.AddSymbol(&empty);
             l.SetSelectedIndex(2);
         },
         0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctuku fresh;
        fresh.AddSymbol(library.GetSymbol(0));
        fresh.AddSymbol(library.GetSymbol(1));
        fresh.SetSelectedIndex(0);
        ToolHarness h;
        h.Messages().SetAnswer(MessageResult::No);
        h.SetTool(std::make_unique<CCreatetuku>(&fresh));
        h.Play({Press({0, 0}), Release({0, 0}), Move({30, -20})});
        c.between(fresh);
        h.Play(Press({30, -20}));
        EXPECT_TRUE(h.Finished());
        ASSERT_EQ(h.Drawing().GetCount(), c.added);
        if (c.added)
            EXPECT_EQ(h.Drawing().Entities().back()->name, c.placed);
        else
            EXPECT_TRUE(h.Messages().Messages().empty());
    }
}

// A selection saved into a category comes back through the block tool at
// the size dragged.
TEST(LibraryBlockTool, ASelectionSavedIntoACategoryIsPlacedBackFitted)
{
    using namespace librarytest;
    TLibraryFolder folder(TIndexKind::Memory);
    folder.WriteIndex({{QStringLiteral("道路"), QStringLiteral("Tuku0.htk")}, {QStringLiteral("机械"), QStringLiteral("Tuku1.htk")}});
    // The category dialog, answered: the block goes into the category offered.
    int offered = -1;
    TLibrarySaveRunner previous = SetLibrarySaveRunner([&](const QString& index, int category, CZuhe& block) {
        offered = category;
        CListTuku list(index);
        return list.AddSymbolToFile(list.FilePathOf(category), QStringLiteral("吊车"), &block);
    });

    ToolHarness source;
    auto* box = new CRectangle(TPosition2D(0, 40), TPosition2D(40, 0));
    auto* diagonal = new CLine(TPosition2D(0, 0), TPosition2D(40, 40));
    source.Drawing().AddEntity(std::unique_ptr<CEntity>(box));
    source.Drawing().AddEntity(std::unique_ptr<CEntity>(diagonal));
    source.Drawing().AddToSelection(box);
    source.Drawing().AddToSelection(diagonal);
    source.Drawing().SetModified(false);
    ASSERT_TRUE(source.Drawing().SaveSelectionToLibrary(folder.Index(), 1));
    EXPECT_EQ(offered, 1);
    // The drawing is as it was.
    EXPECT_EQ(source.Drawing().GetCount(), 2);
    EXPECT_FALSE(source.Drawing().modified);

    Ctuku category;
    ASSERT_EQ(category.Load(CListTuku(folder.Index()).FilePathOf(1)), TTukuLoad::Loaded);
    ASSERT_EQ(category.Count(), 1);
    EXPECT_EQ(category.GetSymbol(0)->name, QStringLiteral("吊车"));
    EXPECT_EQ(category.GetSymbol(0)->members.size(), 2u);
    category.SetSelectedIndex(0);

    ToolHarness target;
    target.Messages().SetAnswer(MessageResult::No);
    Drag(target, category, {-50.0, 30.0}, {10.0, -40.0});
    ASSERT_EQ(target.Drawing().GetCount(), 1);
    const TBox2D placed = ExtentOf(*target.Drawing().Entities()[0]);
    // Square, fitted to the tighter side of a 60 x 70 box less the frame.
    EXPECT_NEAR(placed.maxX - placed.minX, placed.maxY - placed.minY, 1e-6);
    EXPECT_GT(placed.maxX - placed.minX, 50.0);
    EXPECT_LE(placed.maxX - placed.minX, 60.0);
    EXPECT_GE(placed.minX, -50.0);
    EXPECT_LE(placed.maxY, 30.0);
    SetLibrarySaveRunner(std::move(previous));
}
