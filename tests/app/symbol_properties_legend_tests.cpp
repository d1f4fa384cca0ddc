/*
 * Tests the legend and edge line tabs of the property dialog through its widgets, which are looked
 * up by object name. A test hands entity pointers to a dialog, edits fields or list rows, clicks
 * OK or Cancel, and then reads the entities themselves. Edits stay in the widgets until an
 * accepted OK, so Cancel or a refused input must leave the entities as they were. Each test
 * registers the legend and edge line properties before it builds a dialog, either directly or
 * through LegendFixture.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_legend.h"
#include "dialog_test_support.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/line.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/legend.h"

using namespace dialogtest;

namespace {

// The id is the group's place in the legend: -1 keeps it hidden, 0 and up give its position among
// the shown items. The single line only gives the group some content; the tests look at name and
// id.
std::unique_ptr<CZuhe> NamedGroup(const QString& name, int groupId)
{
    std::vector<std::unique_ptr<CEntity>> parts;
    parts.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 10)));
    auto group = std::make_unique<CZuhe>(TOwnedEntitySpan(parts));
    group->name = name;
    group->groupId = groupId;
    return group;
}

// Reads the rows from top to bottom, so comparing the result checks their order as well as their
// texts.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

// Reports a missing or wrongly typed widget by name. It uses EXPECT because gtest's fatal
// assertions need a function returning void, so the test runs on after the report and gets null.
template <class T>
T* Find(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Exactly one row must match, so a duplicate fails as well as a missing one. The ASSERT leaves
// only this helper, not the test that called it.
void Select(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found.first());
}

// The button's slots have run by the time this returns. Qt ignores click() on a disabled button,
// so such a step shows up only in the later checks.
void Click(const QObject* dialog, const char* button)
{
    Find<QPushButton>(dialog, button)->click();
}

// Three groups (甲 shown first, 乙 hidden, 丙 shown second) and a picture
// block (丁, shown third), listed by a legend as the drawing hands them.
struct LegendFixture {
    std::unique_ptr<CZuhe> a = NamedGroup(QStringLiteral("甲"), 0);
    std::unique_ptr<CZuhe> b = NamedGroup(QStringLiteral("乙"), -1);
    std::unique_ptr<CZuhe> c = NamedGroup(QStringLiteral("丙"), 1);
    std::unique_ptr<CGraphic> d = std::make_unique<CGraphic>();
    // Declared after the groups and the block, so it is destroyed before the objects whose raw
    // pointers it was given.
    CTuli legend{TPosition2D(0, 100), TPosition2D(60, 60)};
    LegendFixture()
    {
        app::RegisterLegendAndEdgeLineProperties();
        d->name = QStringLiteral("丁");
        d->blockId = 2;
        legend.SetItems({a.get(), b.get(), c.get(), d.get()});
    }
};

TEST(LegendPropertyTab, ShowsTheListsAndSizesOnItsOwnTab)
{
    LegendFixture f;
    // Differs from the other sizes, which are left at the legend's defaults, and has decimals, so
    // the check also covers how a fraction is shown.
    f.legend.nameGap = 2.25;
    Tshuxingfm dialog({&f.legend});
    EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageTuli));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageTuli), QStringLiteral("图例属性"));
    // The legend tab is available, but the dialog still opens on the general one.
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageGeneral);
    EXPECT_EQ(Lines(Find<QListWidget>(&dialog, "tukulist")), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(Lines(Find<QListWidget>(&dialog, "tulilist")),
              (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("丁")}));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "grawidthedit")->text(), QStringLiteral("4"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "graheightedit")->text(), QStringLiteral("4"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "colcountedit")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "row_intervaledit")->text(), QStringLiteral("5"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "tu_nameinvedit")->text(), QStringLiteral("2.25"));
    EXPECT_EQ(Find<QPushButton>(&dialog, "lesstulibut")->toolTip(), QStringLiteral("取出"));
}

// A shown item taken out gets -1; the shown ones get 0, 1, 2 ... in list
// order; the indexes land on the drawing's own groups and blocks.
TEST(LegendPropertyTab, ListButtonsSetTheIndexesOnOk)
{
    LegendFixture f;
    {
        Tshuxingfm dialog({&f.legend});
        auto* hidden = Find<QListWidget>(&dialog, "tukulist");
        auto* shown = Find<QListWidget>(&dialog, "tulilist");
        // Shown list step by step: 甲丙丁 at first, 甲丙丁乙 once 乙 is added at the end, 丙丁乙 without 甲,
        // 丙乙丁 after 乙 moves up, and 乙丙丁 after 丙 moves down.
        Select(hidden, QStringLiteral("乙"));
        Click(&dialog, "addtulibut");
        Select(shown, QStringLiteral("甲"));
        Click(&dialog, "lesstulibut");
        Select(shown, QStringLiteral("乙"));
        Click(&dialog, "tulimoveupbut");
        // Nothing above the first line: no change.
        Select(shown, QStringLiteral("丙"));
        Click(&dialog, "tulimoveupbut");
        Select(shown, QStringLiteral("丙"));
        Click(&dialog, "tulimovedwbut");
        EXPECT_EQ(Lines(shown), (QStringList{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}));
        EXPECT_EQ(Lines(hidden), QStringList{QStringLiteral("甲")});
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog is gone by now, so these values come from the entities and not from its lists. 丁
    // keeps 2 because it is third both before and after.
    EXPECT_EQ(f.a->groupId, -1);
    EXPECT_EQ(f.b->groupId, 0);
    EXPECT_EQ(f.c->groupId, 1);
    EXPECT_EQ(f.d->blockId, 2);
}

TEST(LegendPropertyTab, AddAllShowsEverythingInOrderAndCancelWritesNothing)
{
    LegendFixture f;
    {
        Tshuxingfm dialog({&f.legend});
        Select(Find<QListWidget>(&dialog, "tulilist"), QStringLiteral("甲"));
        Click(&dialog, "lesstulibut");
        Click(&dialog, "alladdtulibut");
        EXPECT_EQ(Lines(Find<QListWidget>(&dialog, "tukulist")), QStringList());
        dialog.cancelbut()->click();
    }
    // Both lists were changed before Cancel, yet the ids are still those the fixture set.
    EXPECT_EQ(f.a->groupId, 0);
    EXPECT_EQ(f.b->groupId, -1);
    {
        // Starts again from the same lists, since the cancelled dialog wrote nothing. Only the
        // closing button differs from the first round.
        Tshuxingfm dialog({&f.legend});
        Select(Find<QListWidget>(&dialog, "tulilist"), QStringLiteral("甲"));
        Click(&dialog, "lesstulibut");
        Click(&dialog, "alladdtulibut");
        dialog.okbut()->click();
    }
    // 丙, 丁, then 乙 and 甲 in the order they stood in the hidden list.
    EXPECT_EQ(f.c->groupId, 0);
    EXPECT_EQ(f.d->blockId, 1);
    EXPECT_EQ(f.b->groupId, 2);
    EXPECT_EQ(f.a->groupId, 3);
}

TEST(LegendPropertyTab, WritesTheSizesAndTheChosenFont)
{
    LegendFixture f;
    f.legend.legendFont->name = QStringLiteral("宋体");
    {
        Tshuxingfm dialog({&f.legend});
        ShowActive(&dialog);
        TypeInto(Find<QLineEdit>(&dialog, "grawidthedit"), QStringLiteral("6.5"));
        TypeInto(Find<QLineEdit>(&dialog, "colcountedit"), QStringLiteral("3"));
        // A negative gap is a valid entry and is stored as typed.
        TypeInto(Find<QLineEdit>(&dialog, "tu_nameinvedit"), QStringLiteral("-1"));
        // Answers the font dialog that opens inside the click on Tulifontbut, so it must be in
        // place before that click. The value it returns stands for the sub-dialog's result.
        app::ScopedModalRunner runner([](QDialog& sub) {
            EXPECT_EQ(sub.objectName(), QStringLiteral("fontdlg"));
            auto* fonts = dynamic_cast<TFontColorDialog*>(&sub);
            EXPECT_NE(fonts, nullptr);
            // The lambda returns a value, so it can't use ASSERT; this check keeps a wrong dialog
            // type from being dereferenced.
            if (fonts) {
                // Changes a copy of the current font, so everything but the point size stays as
                // the panel had it.
                QFont font = fonts->FontPanel()->currentFont();
                font.setPointSize(16);
                fonts->FontPanel()->setCurrentFont(font);
                fonts->ColorList()->setCurrentIndex(fonts->ColorList()->findText(QStringLiteral("蓝色")));
            }
            return int(QDialog::Accepted);
        });
        Click(&dialog, "Tulifontbut");
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.legend.symbolWidth, 6.5);
    // The height field was not typed into, so the default stays, as does the row spacing below.
    EXPECT_EQ(f.legend.symbolHeight, 4.0);
    EXPECT_EQ(f.legend.columnCount, 3);
    EXPECT_EQ(f.legend.nameGap, -1.0);
    EXPECT_EQ(f.legend.rowSpacing, 5.0);
    EXPECT_EQ(f.legend.legendFont->Size(), 16);
    // TColor holds blue in its high byte, so the 蓝色 entry gives 0xFF0000, which would be red in
    // RGB order.
    EXPECT_EQ(f.legend.legendFont->color, platform::TColor(0xFF0000));
    // The lists were not touched: the indexes stay.
    EXPECT_EQ(f.c->groupId, 1);
}

TEST(LegendPropertyTab, RefusesAColumnCountThatIsNoWholeNumber)
{
    LegendFixture f;
    // A fraction, a letter and an empty field must all be refused. Each gets a new dialog on the
    // same legend, so the single check after the loop catches a write by any of them.
    for (const char* text : {"1.5", "x", ""}) {
        SCOPED_TRACE(text);
        Tshuxingfm dialog({&f.legend});
        ShowActive(&dialog);
        auto* edit = Find<QLineEdit>(&dialog, "colcountedit");
        TypeInto(edit, QLatin1String(text));
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_EQ(Texts(recorder), QStringList{QStringLiteral("请输入整型数字!")});
        // Rejected is also the result of a dialog that has not been closed, so this only says that
        // OK did not accept it. The tab check below shows the dialog has turned to the page with
        // the bad field.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageTuli);
        dialog.close();
    }
    EXPECT_EQ(f.legend.columnCount, 2);
}

TEST(EdgeLinePropertyTab, ShowsDegreesAndWritesRadiansAndBothEnds)
{
    app::RegisterLegendAndEdgeLineProperties();
    CBYBreakLine first(std::vector<TPosition2D>{{0, 0}, {10, 0}});
    CBYBreakLine second(std::vector<TPosition2D>{{0, 5}, {10, 5}});
    // Makes the two lines differ in one value that the test never types, to show that OK does not
    // level it.
    second.endSymbolWidth = 9.0;
    {
        Tshuxingfm dialog({&first, &second});
        ShowActive(&dialog);
        EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageEdgeLine));
        EXPECT_EQ(dialog.pageshuxing()->tabText(PageEdgeLine), QStringLiteral("边缘线属性"));
        auto* angle = Find<QLineEdit>(&dialog, "edtbyline_angle");
        EXPECT_EQ(angle->text(), QStringLiteral("90"));
        EXPECT_EQ(Find<QLineEdit>(&dialog, "edtbyline_interval")->text(), QStringLiteral("4"));
        EXPECT_EQ(Find<QLineEdit>(&dialog, "edtbyportwidth")->text(), QStringLiteral("1"));
        auto* showEnds = Find<QCheckBox>(&dialog, "cbkbyline_showentity");
        EXPECT_TRUE(showEnds->isChecked());
        // Degrees in the field, radians in the entity: 45 becomes pi / 4, about 0.7854, which is
        // checked below with a small tolerance for rounding.
        TypeInto(angle, QStringLiteral("45"));
        TypeInto(Find<QLineEdit>(&dialog, "edtbyline_length2"), QStringLiteral("3.5"));
        TypeInto(Find<QLineEdit>(&dialog, "edtbyportheight"), QStringLiteral("6"));
        // Clears the box, which stores mode 3 in both lines.
        showEnds->click();
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    for (const CBYBreakLine* line : {&first, &second}) {
        EXPECT_NEAR(line->tickAngle, std::acos(-1.0) / 4, 1e-12);
        EXPECT_EQ(line->tickLength2, 3.5);
        EXPECT_EQ(line->tickLength1, 2.0);
        EXPECT_EQ(line->endSymbolMode, 3);
        // There is one height field for both ends, so the typed 6 lands in the start and the end
        // symbol of each line.
        EXPECT_EQ(line->startSymbolHeight, 6.0);
        EXPECT_EQ(line->endSymbolHeight, 6.0);
    }
    // A width not typed is not written: the second line keeps its own.
    EXPECT_EQ(second.endSymbolWidth, 9.0);

    // Ticking the box again writes mode 0, whatever mode the line had.
    first.endSymbolMode = 2;
    {
        Tshuxingfm dialog({&first});
        auto* showEnds = Find<QCheckBox>(&dialog, "cbkbyline_showentity");
        // Mode 2 shows as an unticked box, so the click below ticks it.
        EXPECT_FALSE(showEnds->isChecked());
        TypeInto(Find<QLineEdit>(&dialog, "edtbyportwidth"), QStringLiteral("2"));
        showEnds->click();
        dialog.okbut()->click();
    }
    EXPECT_EQ(first.endSymbolMode, 0);
    EXPECT_EQ(first.startSymbolWidth, 2.0);
    EXPECT_EQ(first.endSymbolWidth, 2.0);
}

TEST(EdgeLinePropertyTab, RefusesANonNumber)
{
    app::RegisterLegendAndEdgeLineProperties();
    CBYBreakLine line(std::vector<TPosition2D>{{0, 0}, {10, 0}});
    Tshuxingfm dialog({&line});
    ShowActive(&dialog);
    TypeInto(Find<QLineEdit>(&dialog, "edtbyline_interval"), QStringLiteral("abc"));
    // This entry is valid, but the bad spacing must keep it from being written too: tickLength1 is
    // still 2 at the end.
    TypeInto(Find<QLineEdit>(&dialog, "edtbyline_length1"), QStringLiteral("7"));
    platform::MessageRecorder recorder;
    dialog.okbut()->click();
    EXPECT_EQ(Texts(recorder), QStringList{kNumber});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageEdgeLine);
    dialog.close();
    EXPECT_EQ(line.tickSpacing, 4.0);
    EXPECT_EQ(line.tickLength1, 2.0);
}

}  // namespace
