/*
 * Drives the property dialog over rebar and stirrup entities, checking what its tabs show and what
 * OK writes back. Each test builds its entities on the stack, hands their addresses to a
 * Tshuxingfm, changes widgets found by object name, clicks okbut and then reads the entities
 * themselves. The entities are declared ahead of the dialog that edits them, so they outlive it.
 * The fixture registers the rebar tabs before each test body, and so before a dialog is built.
 * Where nothing may change, the saved bytes of the entity are compared instead of single fields.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

#include "app/dialogs/property_dialog.h"
#include "app/dialogs/rebar_property_tabs.h"
#include "dialog_test_support.h"
#include "platform/binary_file.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"

using namespace dialogtest;

namespace {

class RebarPropertyTabs : public testing::Test {
protected:
    // Runs before each test, so within one process the registration is repeated and has to bear
    // that.
    void SetUp() override { app::RegisterRebarPropertyTabs(); }
};

// Saves the entity into memory, so that two records can be compared whole. This covers whatever
// Save writes, also fields that no test names; a field that Save leaves out would go unnoticed.
QByteArray RecordOf(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// The ASSERT macros need a function returning void, so a missing widget is recorded as a failure
// under its name and null goes back to the caller.
template <class T>
T* Find(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A missing edit gives an empty string, so the comparison in the caller fails as well, and the
// test runs on.
QString Text(QWidget* dialog, const char* name)
{
    QLineEdit* edit = Find<QLineEdit>(dialog, name);
    return edit ? edit->text() : QString();
}

// Takes two opposite corners and hands over all four in the order p1, p2, p3, p4. Box({0, 0}, {40,
// 30}) has p1 (0, 30), p2 (40, 0), p3 (0, 0) and p4 (40, 30), so its length 40 runs from p1 to p4
// and its width 30 from p1 to p3.
CRectangle Box(TPosition2D a, TPosition2D b)
{
    return CRectangle(TPosition2D(a.x, b.y), TPosition2D(b.x, a.y), a, b);
}

// Each class opens on its own tab with its values, and OK without edits
// leaves it byte for byte as it was.
TEST_F(RebarPropertyTabs, EachClassShowsItsTab)
{
    // A 3-4-5 triangle, so the length field has to read 5.00.
    CGangjin bar({0, 0}, {3, 4});
    bar.hookRadius = -2.5;
    bar.hookEnds = 2;
    bar.hookKind = 1;
    // The radius 12.345 has more digits than its field shows, 12.35. An OK that wrote the shown
    // text back would change the ring, and the byte comparison would catch it.
    CCircleGangjin ring({0.0, 0.0}, {0.0, 12.345});
    ring.hookRadius = 1.25;
    CRectangleGangjin rect(Box({0, 0}, {40, 30}));
    CLGangjin l(Box({0, 0}, {40, 30}));
    l.side = 1;

    struct Case {
        CEntity* entity;
        int page;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> fields;
    } cases[] = {
        {&bar, PageGangjin, "钢筋参数", {{"edtGangjinLength", "5.00"}, {"edtWgRadius", "-2.5"}}},
        {&ring, PageCircleGangjin, "圆形箍筋参数", {{"edtGangjinRadius", "12.35"}, {"edtCircleWgradius", "1.25"}}},
        {&rect, PageRectGangjin, "矩形箍筋参数",
         {{"edtRectWgLength", "5.00"}, {"edtRectGangjinLength", "40.00"}, {"edtRectGangjinWidth", "30.00"}}},
        {&l, PageLGangjin, "L形箍筋参数",
         {{"edtLGangjinLength", "40.00"}, {"edtLGangjinWidth", "30.00"}, {"edtV_Width", "20.00"},
          {"edtH_Height", "15.00"}, {"edtLGangjinWg", "2.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Taken before the dialog is built, so a change made by merely opening it would show up
        // too.
        const QByteArray before = RecordOf(*c.entity);
        Tshuxingfm dialog({c.entity});
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), c.page);
        EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(c.page));
        EXPECT_EQ(dialog.pageshuxing()->tabText(c.page), QString::fromUtf8(c.caption));
        for (const auto& [name, text] : c.fields)
            EXPECT_EQ(Text(&dialog, name), QString::fromUtf8(text)) << name;
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(RecordOf(*c.entity), before);
    }
}

TEST_F(RebarPropertyTabs, RebarHooksAndLength)
{
    // hookEnds 0 ticks both boxes, 1 the left, 2 the right, and other values such as -1 and 5 tick
    // none. Going back, both ticked gives 0 and none gives -1: from 0, a click on the left box
    // leaves only the right one, so 2 is written.
    struct Case {
        int hookEnds;
        bool left, right;
        bool clickLeft, clickRight;
        int written;
    } cases[] = {
        {0, true, true, true, false, 2},   {0, true, true, false, true, 1},  {0, true, true, true, true, -1},
        {-1, false, false, true, true, 0}, {5, false, false, true, false, 1}, {1, true, false, false, true, 0},
        {2, false, true, false, false, 2},  // untouched boxes keep the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hookEnds << " " << c.clickLeft << c.clickRight);
        CGangjin bar({0, 0}, {10, 0});
        bar.hookEnds = c.hookEnds;
        Tshuxingfm dialog({&bar});
        QCheckBox* left = Find<QCheckBox>(&dialog, "chkGangjinLeft");
        QCheckBox* right = Find<QCheckBox>(&dialog, "chkGangjinRight");
        EXPECT_EQ(left->text(), QStringLiteral("左钩"));
        EXPECT_EQ(left->isChecked(), c.left);
        EXPECT_EQ(right->isChecked(), c.right);
        // A click toggles the box, so its starting state had to be checked before this.
        if (c.clickLeft)
            left->click();
        if (c.clickRight)
            right->click();
        dialog.okbut()->click();
        EXPECT_EQ(bar.hookEnds, c.written);
    }

    // The length is 5 in the direction (0.6, 0.8). Typing 10 keeps the start and the direction, so
    // the end moves to (1 + 6, 1 + 8) = (7, 9).
    CGangjin bar({1, 1}, {4, 5});
    Tshuxingfm dialog({&bar});
    ShowActive(&dialog);
    auto* bent = Find<QRadioButton>(&dialog, "rgGangjinMode0");
    auto* straight = Find<QRadioButton>(&dialog, "rgGangjinMode1");
    EXPECT_TRUE(bent->isChecked());
    EXPECT_EQ(straight->text(), QStringLiteral("直钩"));
    QLabel* radiusLabel = Find<QLabel>(&dialog, "lbWgRadius");
    EXPECT_EQ(radiusLabel->text(), QStringLiteral("弯钩半径："));
    // The caption follows the buttons at once, without OK. The clicks end on the straight hook,
    // which is why hookKind 1 is expected below.
    straight->click();
    EXPECT_EQ(radiusLabel->text(), QStringLiteral("直钩长度："));
    bent->click();
    EXPECT_EQ(radiusLabel->text(), QStringLiteral("弯钩半径："));
    straight->click();
    TypeInto(Find<QLineEdit>(&dialog, "edtGangjinLength"), QStringLiteral("10"));
    TypeInto(Find<QLineEdit>(&dialog, "edtWgRadius"), QStringLiteral("-3.5"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(::IsEqual(bar.start, TPosition2D(1, 1)));
    EXPECT_NEAR(bar.end.x, 7, 1e-9);
    EXPECT_NEAR(bar.end.y, 9, 1e-9);
    EXPECT_EQ(bar.hookRadius, -3.5);
    EXPECT_EQ(bar.hookKind, 1);

    // A kind without a button shows none and keeps its value.
    CGangjin odd({0, 0}, {10, 0});
    odd.hookKind = 4;
    Tshuxingfm oddDialog({&odd});
    EXPECT_FALSE(Find<QRadioButton>(&oddDialog, "rgGangjinMode0")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(&oddDialog, "rgGangjinMode1")->isChecked());
    oddDialog.okbut()->click();
    EXPECT_EQ(odd.hookKind, 4);
}

TEST_F(RebarPropertyTabs, StirrupEditsGoThroughTheirSetters)
{
    // The ring point lies 10 above the centre (5, 5). A radius of 25 moves it along the same
    // direction to (5, 30), and the centre stays.
    CCircleGangjin ring({5, 5}, {5, 15});
    {
        Tshuxingfm dialog({&ring});
        TypeInto(Find<QLineEdit>(&dialog, "edtGangjinRadius"), QStringLiteral("25"));
        TypeInto(Find<QLineEdit>(&dialog, "edtCircleWgradius"), QStringLiteral("3"));
        dialog.okbut()->click();
    }
    EXPECT_TRUE(::IsEqual(ring.end, TPosition2D(5, 30)));
    EXPECT_EQ(ring.hookRadius, 3.0);

    CRectangleGangjin rect(Box({0, 0}, {40, 30}));
    {
        Tshuxingfm dialog({&rect});
        TypeInto(Find<QLineEdit>(&dialog, "edtRectWgLength"), QStringLiteral("7"));
        TypeInto(Find<QLineEdit>(&dialog, "edtRectGangjinLength"), QStringLiteral("50"));
        TypeInto(Find<QLineEdit>(&dialog, "edtRectGangjinWidth"), QStringLiteral("20"));
        dialog.okbut()->click();
    }
    EXPECT_EQ(rect.hookLength, 7.0);
    EXPECT_EQ(rect.hookSetback, 2.0);
    // p1 stays; the box grows along p1 -> p4 and shrinks along p1 -> p3.
    EXPECT_TRUE(::IsEqual(rect.p1, TPosition2D(0, 30)));
    // The length goes from 40 to 50 and the width from 30 to 20, so p4 moves to x = 50, p3 rises
    // to y = 10, and p2 takes both changes.
    EXPECT_TRUE(::IsEqual(rect.p4, TPosition2D(50, 30)));
    EXPECT_TRUE(::IsEqual(rect.p3, TPosition2D(0, 10)));
    EXPECT_TRUE(::IsEqual(rect.p2, TPosition2D(50, 10)));

    // Side first, then the sides, then the legs clamped to the new sides.
    CLGangjin l(Box({0, 0}, {40, 30}));
    {
        Tshuxingfm dialog({&l});
        Find<QRadioButton>(&dialog, "rgLGangjinMode1")->click();
        TypeInto(Find<QLineEdit>(&dialog, "edtLGangjinLength"), QStringLiteral("15"));
        TypeInto(Find<QLineEdit>(&dialog, "edtLGangjinWidth"), QStringLiteral("12"));
        TypeInto(Find<QLineEdit>(&dialog, "edtV_Width"), QStringLiteral("18"));
        TypeInto(Find<QLineEdit>(&dialog, "edtH_Height"), QStringLiteral("6"));
        TypeInto(Find<QLineEdit>(&dialog, "edtLGangjinWg"), QStringLiteral("1.5"));
        dialog.okbut()->click();
    }
    EXPECT_EQ(l.side, 1);
    EXPECT_DOUBLE_EQ(l.Width(), 15.0);
    EXPECT_DOUBLE_EQ(l.Height(), 12.0);
    // The typed 18 is wider than the new length 15 and is cut to it; the typed 6 fits into the
    // height 12 and stays.
    EXPECT_DOUBLE_EQ(l.verticalLegWidth, 15.0);
    EXPECT_DOUBLE_EQ(l.horizontalLegHeight, 6.0);
    EXPECT_EQ(l.hookRadius, 1.5);

    // Only the length edited: the vertical leg shrinks with it.
    CLGangjin shorter(Box({0, 0}, {40, 30}));
    {
        Tshuxingfm dialog({&shorter});
        TypeInto(Find<QLineEdit>(&dialog, "edtLGangjinLength"), QStringLiteral("10"));
        dialog.okbut()->click();
    }
    // The leg started at 20, half of the length 40, and is cut to the new length 10 though its own
    // field was not edited. The other leg keeps 15, since the height is still 30.
    EXPECT_EQ(shorter.verticalLegWidth, 10.0);
    EXPECT_EQ(shorter.horizontalLegHeight, 15.0);
    EXPECT_EQ(shorter.side, 0);
}

TEST_F(RebarPropertyTabs, RefusalsAndSignedValues)
{
    // Only text that is not a number is refused; zero and negative numbers pass.
    struct Case {
        const char* field;
        const char* text;
        bool refused;
    } cases[] = {
        {"edtGangjinLength", "abc", true}, {"edtGangjinLength", "0", false}, {"edtGangjinLength", "-4", false},
        {"edtWgRadius", "x1", true},       {"edtWgRadius", "-2", false},     {"edtGangjinLength", "12.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        CGangjin bar({0, 0}, {10, 0});
        const QByteArray before = RecordOf(bar);
        Tshuxingfm dialog({&bar});
        // QApplication::focusWidget() reports a widget only in the active window, so the focus
        // check below needs the dialog shown and active.
        ShowActive(&dialog);
        QLineEdit* edit = Find<QLineEdit>(&dialog, c.field);
        TypeInto(edit, QLatin1String(c.text));
        // Leaves the rebar tab before OK, so a refusal has to bring that tab back as well as the
        // focus.
        dialog.pageshuxing()->setCurrentIndex(PageGeneral);
        // Must exist before the click, to catch the message that OK raises.
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        if (c.refused) {
            EXPECT_EQ(Texts(recorder), QStringList{kNumber});
            // Rejected is also the result a QDialog starts with, so this shows that OK did not
            // accept.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageGangjin));
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(RecordOf(bar), before);
        } else {
            EXPECT_TRUE(Texts(recorder).isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // Each accepted text has to differ from the value the bar starts with, or the record
            // would stay the same.
            EXPECT_NE(RecordOf(bar), before);
        }
        dialog.close();
    }
}

// The size fields take any number: a negative one goes through the setter
// as it stands (the ring point or the far end turns to the other side), 0
// makes the size 0.
TEST_F(RebarPropertyTabs, SizesMayBeZeroOrNegative)
{
    CGangjin bar({0, 0}, {10, 0});
    {
        Tshuxingfm dialog({&bar});
        TypeInto(Find<QLineEdit>(&dialog, "edtGangjinLength"), QStringLiteral("-4"));
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(::IsEqual(bar.end, TPosition2D(-4, 0)));

    // The negative radius puts the ring point on the other side of the centre, while GetRadius
    // still gives the positive distance 25.
    CCircleGangjin ring({0, 0}, {10, 0});
    {
        Tshuxingfm dialog({&ring});
        TypeInto(Find<QLineEdit>(&dialog, "edtGangjinRadius"), QStringLiteral("-25"));
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(::IsEqual(ring.end, TPosition2D(-25, 0)));
    EXPECT_EQ(ring.GetRadius(), 25.0);

    // Only the edited side falls to 0; the other keeps its 40 or 30.
    struct Case {
        const char* field;
        double width, height;
    } cases[] = {{"edtRectGangjinLength", 0, 30}, {"edtRectGangjinWidth", 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CRectangleGangjin rect(Box({0, 0}, {40, 30}));
        Tshuxingfm dialog({&rect});
        TypeInto(Find<QLineEdit>(&dialog, c.field), QStringLiteral("0"));
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(rect.Width(), c.width);
        EXPECT_DOUBLE_EQ(rect.Height(), c.height);
    }

    for (const char* field : {"edtLGangjinLength", "edtLGangjinWidth"}) {
        SCOPED_TRACE(field);
        CLGangjin l(Box({0, 0}, {40, 30}));
        Tshuxingfm dialog({&l});
        TypeInto(Find<QLineEdit>(&dialog, field), QStringLiteral("0"));
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The product is 0 whichever of the two sides was edited, so one check serves both fields.
        EXPECT_DOUBLE_EQ(l.Width() * l.Height(), 0.0);
    }
}

// Several stirrups: an untouched radius keeps each its own.
TEST_F(RebarPropertyTabs, SeveralStirrupsTakeOnlyTheEditedField)
{
    // The radii differ on purpose: the field shows the first ring's 10.00, and writing it to both
    // would turn the second ring's 20 into 10.
    CCircleGangjin a({0, 0}, {10, 0});
    CCircleGangjin b({0, 0}, {0, 20});
    {
        Tshuxingfm dialog({&a, &b});
        EXPECT_EQ(Text(&dialog, "edtGangjinRadius"), QStringLiteral("10.00"));
        TypeInto(Find<QLineEdit>(&dialog, "edtCircleWgradius"), QStringLiteral("4"));
        dialog.okbut()->click();
    }
    EXPECT_DOUBLE_EQ(a.GetRadius(), 10.0);
    EXPECT_DOUBLE_EQ(b.GetRadius(), 20.0);
    EXPECT_EQ(a.hookRadius, 4.0);
    EXPECT_EQ(b.hookRadius, 4.0);

    // Different classes: no tab at all.
    CGangjin bar({0, 0}, {10, 0});
    Tshuxingfm mixed({&a, &bar});
    EXPECT_EQ(mixed.pageshuxing()->currentIndex(), int(PageGeneral));
    EXPECT_FALSE(mixed.pageshuxing()->isTabVisible(PageGangjin));
    EXPECT_FALSE(mixed.pageshuxing()->isTabVisible(PageCircleGangjin));
}

}  // namespace
