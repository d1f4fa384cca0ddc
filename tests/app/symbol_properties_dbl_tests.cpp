/*
 * Checks how parallel lines and double-line arrows are shown and edited in the property dialog.
 * The dialog is built directly on entities that live on the test's stack, is never shown, and
 * writes to them only when OK is clicked. Parallel lines use shared fields of the general page,
 * while the arrow has a tab of its own whose controls are looked up by object name. Each test
 * changes controls, clicks OK and then reads the entity's fields, so both directions are covered.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/command_table.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "app/symbol_properties_dbl.h"
#include "dialog_test_support.h"
#include "entity/entity_factory.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"

using namespace dialogtest;

namespace {

using Points = std::vector<TPosition2D>;

class DoubleLineProperties : public ::testing::Test {
protected:
    // Runs before each test, so registering the same properties again in one process has to work.
    void SetUp() override { app::RegisterDoubleLineProperties(); }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result can be
// null, so callers must assert it before use.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The application's own registration must cover both entity types as well, not just the direct
// call in SetUp.
TEST_F(DoubleLineProperties, TheMainWindowsCommandsRegisterThem)
{
    RegisterAppCommands();
    EXPECT_NE(app::FindGeneralRows(EtDBbreakLine), nullptr);
    EXPECT_NE(FindPropertyTab(EtArrowDBLine), nullptr);
    // The arrow shows no general rows, only its tab.
    EXPECT_EQ(app::FindGeneralRows(EtArrowDBLine), nullptr);
}

TEST_F(DoubleLineProperties, TheParallelLineShowsAndWritesSpacingClosedAndCaps)
{
    CDBbreakLine wall(Points{{0, 0}, {20, 0}, {20, 20}});
    wall.width = 2.5;
    wall.SetCaps(true, false);
    Tshuxingfm dialog({&wall});
    // The length field is shared with other entities and gets a new label here; it shows the
    // spacing with two decimals, so 2.5 reads "2.50".
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("平行线间距："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("2.50"));
    EXPECT_TRUE(dialog.lbwidth()->isHidden());
    ASSERT_FALSE(dialog.cbklineclose()->isHidden());
    EXPECT_EQ(dialog.cbklineclose()->text(), QStringLiteral("闭合"));
    EXPECT_FALSE(dialog.cbklineclose()->isChecked());
    ASSERT_FALSE(dialog.chkFengkou1()->isHidden());
    EXPECT_TRUE(dialog.chkFengkou1()->isChecked());
    EXPECT_FALSE(dialog.chkFengkou2()->isChecked());
    for (int page = 1; page < PropertyPageCount; ++page)
        EXPECT_FALSE(dialog.pageshuxing()->isTabVisible(page)) << page;

    TypeInto(dialog.editlength(), QStringLiteral("3.75"));
    // Each click flips the state checked above: open becomes closed, the start cap goes off and
    // the end cap goes on.
    dialog.cbklineclose()->click();
    dialog.chkFengkou1()->click();
    dialog.chkFengkou2()->click();
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(wall.width, 3.75);
    EXPECT_TRUE(wall.closed);
    EXPECT_FALSE(wall.startCap);
    EXPECT_TRUE(wall.endCap);
}

// With several entities, a field the user did not touch must keep each entity's own value.
// Otherwise the spacing of 2 or the start cap from the first line would be copied to the second.
TEST_F(DoubleLineProperties, SeveralParallelLinesTakeOnlyTheEditedField)
{
    CDBbreakLine a(Points{{0, 0}, {20, 0}});
    a.width = 2;
    CDBbreakLine b(Points{{0, 5}, {20, 5}});
    b.width = 7;
    b.SetCaps(false, true);
    Tshuxingfm dialog({&a, &b});
    // The box starts from the first line, whose end cap is on, so one click means off. That is
    // written to both lines, while their start caps stay different.
    dialog.chkFengkou2()->click();  // a's end cap was on: now off for both
    dialog.okbut()->click();
    EXPECT_EQ(a.width, 2.0);
    EXPECT_EQ(b.width, 7.0);
    EXPECT_TRUE(a.startCap);
    EXPECT_FALSE(b.startCap);
    EXPECT_FALSE(a.endCap);
    EXPECT_FALSE(b.endCap);
}

TEST_F(DoubleLineProperties, TheArrowTabShowsAndWritesEveryField)
{
    CArrowDBLine arrow(Points{{0, 0}, {50, 0}});
    // A new arrow's defaults are checked first: head at the back, angle 45, head length 8 and
    // width 2. The edits below then move away from them.
    Tshuxingfm dialog({&arrow});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageArrowDBLine));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageArrowDBLine), QStringLiteral("箭头设置"));
    EXPECT_TRUE(dialog.editlength()->isHidden());
    EXPECT_TRUE(dialog.cbklineclose()->isHidden());
    EXPECT_TRUE(dialog.chkFengkou1()->isHidden());

    auto* back = Child<QRadioButton>(&dialog, "rgArrowdbLinept1");
    auto* both = Child<QRadioButton>(&dialog, "rgArrowdbLinept2");
    auto* angle = Child<QLineEdit>(&dialog, "edtArrowdblineangle");
    auto* length = Child<QLineEdit>(&dialog, "edtArrowdblinelength");
    auto* fill = Child<QCheckBox>(&dialog, "chkArrowdbLineFill");
    auto* closedHead = Child<QCheckBox>(&dialog, "chkArrowdbLineClose");
    auto* width = Child<QLineEdit>(&dialog, "edtArrowdbLine_inv");
    auto* single = Child<QCheckBox>(&dialog, "chkSingleLineArrow");
    auto* cap1 = Child<QCheckBox>(&dialog, "chkArrowdbLinefengkou1");
    auto* cap2 = Child<QCheckBox>(&dialog, "chkArrowdbLinefengkou2");
    ASSERT_TRUE(back && both && angle && length && fill && closedHead && width && single && cap1 && cap2);
    EXPECT_EQ(back->text(), QStringLiteral("后端"));
    EXPECT_TRUE(back->isChecked());
    EXPECT_EQ(angle->text(), QStringLiteral("45"));
    EXPECT_EQ(length->text(), QStringLiteral("8"));
    EXPECT_EQ(width->text(), QStringLiteral("2"));
    EXPECT_TRUE(fill->isChecked());
    EXPECT_TRUE(closedHead->isChecked());
    EXPECT_FALSE(single->isChecked());
    EXPECT_FALSE(cap1->isChecked());
    EXPECT_FALSE(cap2->isChecked());

    both->click();
    TypeInto(angle, QStringLiteral("60"));
    TypeInto(length, QStringLiteral("5.5"));
    TypeInto(width, QStringLiteral("0"));  // a number: a single-line shaft
    fill->click();
    closedHead->click();
    single->click();
    // The second cap box is left alone on purpose, so endCap must still be false after OK.
    cap1->click();
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // 2 stands for the second radio button; the first one was checked when the dialog opened.
    EXPECT_EQ(arrow.arrowPosition, 2);
    EXPECT_EQ(arrow.headAngle, 60.0);
    EXPECT_EQ(arrow.headLength, 5.5);
    EXPECT_EQ(arrow.width, 0.0);
    EXPECT_FALSE(arrow.headFilled);
    EXPECT_FALSE(arrow.headClosed);
    EXPECT_TRUE(arrow.singleLineArrow);
    EXPECT_TRUE(arrow.startCap);
    EXPECT_FALSE(arrow.endCap);
}

// Writing is all or nothing: the valid change to the single-line box must also be held back when
// another field is refused.
TEST_F(DoubleLineProperties, AnArrowFieldThatIsNoNumberIsRefusedAndNothingWritten)
{
    CArrowDBLine arrow(Points{{0, 0}, {50, 0}});
    // A copy taken before the dialog opens, used to show that no field of the arrow has changed.
    const std::unique_ptr<CEntity> before = arrow.Clone();
    Tshuxingfm dialog({&arrow});
    auto* length = Child<QLineEdit>(&dialog, "edtArrowdblinelength");
    auto* single = Child<QCheckBox>(&dialog, "chkSingleLineArrow");
    ASSERT_TRUE(length && single);
    single->click();
    TypeInto(length, QStringLiteral("1.2.3"));
    // The recorder must exist before OK is clicked to catch the message.
    platform::MessageRecorder recorder;
    // Leaves the arrow tab first, so that the check below proves the refusal brings back the tab
    // with the bad field.
    dialog.pageshuxing()->setCurrentIndex(PageGeneral);
    dialog.okbut()->click();
    EXPECT_EQ(Texts(recorder), QStringList{kNumber});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageArrowDBLine));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(arrow.IsEqual(*before));
    // Cancelling after a refused OK must not write the pending edits either.
    dialog.cancelbut()->click();
    EXPECT_TRUE(arrow.IsEqual(*before));
}

}  // namespace
