/*
 * Drives the property dialog over dimension lines and tower cranes built on the test's stack, then
 * reads the entities back. Each test passes pointers to the dialog, checks what its widgets show,
 * edits some of them and clicks okbut. An accepted dialog writes the edited fields into the
 * entities it was given; a refused number leaves the entity as it was. Widgets on the tabs are
 * found by object name, and the nested font dialog is answered by a callback that has to be
 * installed before the button opening it is clicked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_dim.h"
#include "dialog_test_support.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/tower_crane.h"

using namespace dialogtest;

namespace {

class DimensionCraneProperties : public testing::Test {
protected:
    // Runs again before each test of the fixture, so the registration has to tolerate repeated
    // calls within one process.
    void SetUp() override { app::RegisterDimensionAndCraneProperties(); }
};

TEST_F(DimensionCraneProperties, DimensionLengthMovesTheEndAlongTheLine)
{
    // The measured points lie 30 and 40 apart, so the length is the root of 900 + 1600, the 50.00
    // expected in the field.
    CArrowLine d({0.0, 0.0}, {30.0, 40.0}, {-20.0, 20.0}, DimensionAligned);
    const TPosition2D start = d.start;
    const double angle = LineAngle(d.start, d.end);
    Tshuxingfm dialog({&d});
    EXPECT_FALSE(dialog.lblength()->isHidden());
    EXPECT_TRUE(dialog.lbwidth()->isHidden());
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("长度："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("50.00"));
    TypeInto(dialog.editlength(), QStringLiteral("80"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The start must match exactly because it is not recomputed; length and angle get a tolerance
    // because the end is.
    EXPECT_EQ(d.start, start);
    EXPECT_NEAR(d.Length(), 80.0, 1e-9);
    EXPECT_NEAR(LineAngle(d.start, d.end), angle, 1e-9);
    // The edit moves the drawn end only: the measured point stays at (30, 40) although the drawn
    // length is now 80.
    EXPECT_EQ(d.measuredPoint2, TPosition2D(30.0, 40.0));
}

TEST_F(DimensionCraneProperties, CraneLengthMovesTheTipAndTheRadius)
{
    // Mast and tip lie 60 and 80 apart, which makes the length 100.
    CTadiao c({10.0, 10.0}, {70.0, 90.0}, 1.0);
    Tshuxingfm dialog({&c});
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("塔吊长度："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("100.00"));
    TypeInto(dialog.editlength(), QStringLiteral("150"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Tip, sweep arc and radius dimension hold the same length separately and must change
    // together. With the direction kept, 150 puts the tip at (10 + 90, 10 + 120) = (100, 130).
    EXPECT_NEAR(c.mastCentre.DistanceTo(c.jibTip), 150.0, 1e-9);
    EXPECT_NEAR(c.sweepArc.GetRadius(), 150.0, 1e-9);
    EXPECT_NEAR(c.radiusDimension.Length(), 150.0, 1e-9);
    EXPECT_NEAR(LineAngle(c.mastCentre, c.jibTip), LineAngle({0.0, 0.0}, {60.0, 80.0}), 1e-9);

    // Untouched, the length is not written back rounded.
    CTadiao odd({0.0, 0.0}, {100.004, 0.0}, 1.0);
    // With two decimals the field reads 100.00, so writing it back would shift the tip by 0.004,
    // far more than the tolerance allows.
    Tshuxingfm again({&odd});
    again.okbut()->click();
    EXPECT_NEAR(odd.jibTip.x, 100.004, 1e-12);
}

// Searches all descendants for this name and type; a widget of another type counts as missing. The
// failure is non-fatal and null is returned, so callers that use the result at once need a name
// that exists.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Comparing two saved records covers whatever the entity stores, not only the fields a test thinks
// of naming.
QByteArray RecordOf(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// The font dialog answered with OK on a 20-point red font.
int AcceptTwentyPoints(QDialog& sub)
{
    EXPECT_EQ(sub.objectName(), QStringLiteral("fontdlg"));
    auto* fonts = dynamic_cast<TFontColorDialog*>(&sub);
    EXPECT_NE(fonts, nullptr);
    // EXPECT_NE does not leave the function, so the null case needs its own guard.
    if (fonts) {
        // Starting from the current font changes the size alone and keeps the family and style
        // already chosen.
        QFont f = fonts->FontPanel()->currentFont();
        f.setPointSize(20);
        fonts->FontPanel()->setCurrentFont(f);
        fonts->ColorList()->setCurrentIndex(fonts->ColorList()->findText(QStringLiteral("红色")));
    }
    return int(QDialog::Accepted);
}

TEST_F(DimensionCraneProperties, DimensionTabShowsAndWritesTheEditedFields)
{
    CArrowLine d({0.0, 0.0}, {30.0, 40.0}, {-20.0, 20.0}, DimensionAligned);
    // The third decimal shows that this field is not cut to two decimals as the length on the
    // general sheet is.
    d.arrowLength = 4.004;
    d.tickUp = 2.5;
    d.label.SetText(QStringLiteral("标注"));
    Tshuxingfm dialog({&d});
    // Shown beside the general sheet, which stays in front.
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), 0);
    EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageArrowLine));
    EXPECT_FALSE(dialog.pageshuxing()->isTabVisible(PageTadiao));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageArrowLine), QStringLiteral("标称线属性"));
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "rgpptarrow3")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "rgpptlabel0")->isChecked());
    // The test sets only the arrow length, the upper tick and the label; the 16 and 135 are what
    // the constructor left in the entity.
    EXPECT_EQ(Child<QLineEdit>(&dialog, "editarrowjiaodu")->text(), QStringLiteral("16"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "editarrowlength")->text(), QStringLiteral("4.004"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "editbiaslefttop")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "editbiasangle")->text(), QStringLiteral("135"));
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "chkdroopline")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "chkblautolabel")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "chkround")->isChecked());
    auto* label = Child<QLineEdit>(&dialog, "editlabel");
    EXPECT_EQ(label->text(), QStringLiteral("标注"));
    EXPECT_EQ(label->font().pointSize(), 10);

    // The number ending a radio button's name is the value stored: rgpptarrow2 gives arrowPosition
    // 2 and rgpptlabel1 gives label position 1.
    Child<QRadioButton>(&dialog, "rgpptarrow2")->click();
    Child<QRadioButton>(&dialog, "rgpptlabel1")->click();
    // A click toggles, so the results below depend on the states checked above: the ticked
    // chkdroopline goes off and the clear chkround goes on.
    Child<QCheckBox>(&dialog, "chkdroopline")->click();
    Child<QCheckBox>(&dialog, "chkbiasline")->click();
    Child<QCheckBox>(&dialog, "chkround")->click();
    Child<QCheckBox>(&dialog, "chkblautolabel")->click();
    TypeInto(Child<QLineEdit>(&dialog, "editdrooplefttop"), QStringLiteral("5"));
    TypeInto(Child<QLineEdit>(&dialog, "editbiasangle"), QStringLiteral("60"));
    // Chinese text cannot be typed key by key here: set and noted as typed.
    label->setText(QStringLiteral("墙厚"));
    // Qt emits textEdited for user input but not for setText, so the signal is raised by hand.
    Q_EMIT label->textEdited(label->text());
    {
        // The runner answers modal dialogs only while it is in scope, so it must exist before the
        // click opens one.
        app::ScopedModalRunner runner(&AcceptTwentyPoints);
        Child<QPushButton>(&dialog, "Arrowfontbut")->click();
    }
    // The label field previews the chosen font before OK writes it to the entity.
    EXPECT_EQ(label->font().pointSize(), 20);
    EXPECT_EQ(label->palette().color(QPalette::Text), QColor(Qt::red));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.arrowPosition, 2);
    EXPECT_EQ(d.GetLabelPosition(), 1);
    EXPECT_FALSE(d.showExtensionLines);
    EXPECT_TRUE(d.showTicks);
    EXPECT_TRUE(d.showDots);
    EXPECT_FALSE(d.autoLabel);
    EXPECT_EQ(d.extensionUp, 5.0);
    EXPECT_EQ(d.tickAngle, 60.0);
    EXPECT_EQ(d.label.GetText(), QStringLiteral("墙厚"));
    EXPECT_EQ(d.GetFont()->Size(), 20);
    // Red sits in the low byte here, so 0x0000FF is the colour the palette check above calls
    // Qt::red.
    EXPECT_EQ(d.GetFont()->color, platform::TColor(0x0000FF));
    // Untouched fields keep their exact values.
    EXPECT_EQ(d.arrowLength, 4.004);
    EXPECT_EQ(d.tickUp, 2.5);
    EXPECT_EQ(d.extensionDown, 3.0);
    EXPECT_TRUE(d.arrowFilled && d.arrowClosed);
}

TEST_F(DimensionCraneProperties, BadNumberOnATabIsRefusedAndWritesNothing)
{
    for (const char* field : {"editarrowlength", "editbiasrightbottom"}) {
        SCOPED_TRACE(field);
        CArrowLine d({0.0, 0.0}, {30.0, 40.0}, {-20.0, 20.0}, DimensionAligned);
        const QByteArray before = RecordOf(d);
        Tshuxingfm dialog({&d});
        ShowActive(&dialog);
        // A valid edit made beside the bad one: it must not be written either, since a refusal
        // applies to the whole dialog.
        Child<QCheckBox>(&dialog, "chkround")->click();
        TypeInto(Child<QLineEdit>(&dialog, field), QStringLiteral("4x"));
        // Created after the typing, so it records only what the OK click reports.
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_EQ(Texts(recorder), QStringList{kNumber});
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The dialog turns from the general sheet to the tab that holds the refused field.
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageArrowLine));
        EXPECT_EQ(RecordOf(d), before);
        dialog.close();
    }
}

TEST_F(DimensionCraneProperties, CraneTabShowsAndWritesTheEditedFields)
{
    CTadiao c({0.0, 0.0}, {100.0, 0.0}, 1.0);
    c.radiusDimension.arrowAngle = 22.5;
    // The second crane differs in arrow length and counterweight. The fields show the first
    // crane's values, hence 4 and not 7 below.
    CTadiao other({50.0, 50.0}, {50.0, 150.0}, 2.0);
    other.radiusDimension.arrowLength = 7.0;
    other.showCounterweight = false;
    Tshuxingfm dialog({&c, &other});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), 0);
    EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageTadiao));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageTadiao), QStringLiteral("塔吊属性"));
    for (const char* name : {"chkblleftrec", "chkblrightrec", "chkblarc", "chkblarrowline", "chktadiaolabel"})
        EXPECT_TRUE(Child<QCheckBox>(&dialog, name)->isChecked()) << name;
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "rgptadiaoarrow0")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "rgptadiaoptlabel0")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edittdarrowjiaodu")->text(), QStringLiteral("22.5"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edittdarrowlength")->text(), QStringLiteral("4"));

    Child<QCheckBox>(&dialog, "chkblrightrec")->click();
    Child<QCheckBox>(&dialog, "chktadiaolabel")->click();
    Child<QRadioButton>(&dialog, "rgptadiaoarrow1")->click();
    Child<QRadioButton>(&dialog, "rgptadiaoptlabel2")->click();
    TypeInto(Child<QLineEdit>(&dialog, "edittadiaolabel"), QStringLiteral("R=50m"));
    TypeInto(Child<QLineEdit>(&dialog, "edittdarrowjiaodu"), QStringLiteral("30"));
    {
        app::ScopedModalRunner runner(&AcceptTwentyPoints);
        Child<QPushButton>(&dialog, "Tadiaofontbut")->click();
    }
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Edited fields go to both cranes, whatever each held before.
    for (CTadiao* crane : {&c, &other}) {
        const CArrowLine& d = crane->radiusDimension;
        EXPECT_FALSE(crane->showMast);
        EXPECT_FALSE(d.autoLabel);
        EXPECT_EQ(crane->GetArrowType(), 1);
        EXPECT_FALSE(d.arrowFilled);
        EXPECT_EQ(d.GetLabelPosition(), 2);
        EXPECT_EQ(d.label.GetText(), QStringLiteral("R=50m"));
        EXPECT_EQ(d.arrowAngle, 30.0);
        EXPECT_EQ(d.GetFont()->Size(), 20);
        EXPECT_EQ(d.GetFont()->color, platform::TColor(0x0000FF));
        EXPECT_TRUE(crane->showSweepArc);
    }
    // Each keeps what was not edited.
    EXPECT_TRUE(c.showCounterweight);
    // Writing all shown fields instead of the edited ones would give this crane the first one's
    // counterweight and its arrow length of 4.
    EXPECT_FALSE(other.showCounterweight);
    EXPECT_EQ(c.radiusDimension.arrowLength, 4.0);
    EXPECT_EQ(other.radiusDimension.arrowLength, 7.0);
}

}  // namespace
