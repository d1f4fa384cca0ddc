/*
 * Tests the property dialog on portal frames, scissor braces, break symbols and beams, from the
 * rows it shows to the values that OK writes back. Each test builds a symbol in memory, opens a
 * Tshuxingfm on a raw pointer to it, types into the fields and clicks OK. It then reads the symbol
 * itself, or compares its saved bytes from before and after. The fixture registers the frame
 * symbol rows before each test, and the dialogs are created after that. Refused input must leave
 * the record as it was and the dialog unaccepted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>

#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_frame.h"
#include "dialog_test_support.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/scissor_brace.h"

using namespace dialogtest;

namespace {

// Saves the entity into a memory buffer, so two states can be compared byte by byte. That catches
// a change in any saved field, also one the test doesn't name.
QByteArray RecordOf(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// A box 10 wide and 5 high that hangs down from p1 at the origin. The corners come in the order p1
// to p4, with p2 diagonally opposite p1, p3 below p1 and p4 to its right.
CRectangle Box()
{
    return CRectangle(TPosition2D(0.0, 0.0), TPosition2D(10.0, -5.0), TPosition2D(0.0, -5.0), TPosition2D(10.0, 0.0));
}

class FrameSymbolProperties : public ::testing::Test {
protected:
    // Runs before each test body, so the rows are registered by the time a dialog is built.
    void SetUp() override { app::RegisterFrameSymbolProperties(); }
};

// Both symbols share the width, height and size rows and differ in the label of the last one. The
// test reads the defaults, types three new sizes and checks the corners and the half sizes
// written.
TEST_F(FrameSymbolProperties, PortalFrameAndScissorBraceShowTheirBoxAndTubeRows)
{
    struct Case {
        // The case owns its symbol and the dialog gets the raw pointer, so the symbol outlives the
        // dialog made in the loop.
        std::unique_ptr<CRectangle> symbol;
        const char16_t* radiusLabel;
    };
    Case cases[] = {
        {std::make_unique<CMenjia>(Box()), u"立杆直径："},
        {std::make_unique<CJianDaoCheng>(Box()), u"撑杆宽度："},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.symbol->GetTypeId());
        Tshuxingfm dialog({c.symbol.get()});
        EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("宽："));
        EXPECT_EQ(dialog.lbwidth()->text(), QStringLiteral("高："));
        EXPECT_EQ(dialog.lblRadius()->text(), QString::fromUtf16(c.radiusLabel));
        EXPECT_FALSE(dialog.edtRadius()->isHidden());
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("10.00"));
        EXPECT_EQ(dialog.editwidth()->text(), QStringLiteral("5.00"));
        // The field shows the full size while the symbol stores half of it: 1.00 here, and the 3
        // typed below is stored as 1.5.
        EXPECT_EQ(dialog.edtRadius()->text(), QStringLiteral("1.00"));
        EXPECT_TRUE(dialog.cbklineclose()->isHidden());
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageGeneral);
        TypeInto(dialog.editlength(), QStringLiteral("30"));
        TypeInto(dialog.editwidth(), QStringLiteral("12"));
        TypeInto(dialog.edtRadius(), QStringLiteral("3"));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const CRectangle& r = *c.symbol;
        // p1 stays put and the other corners move: width 30 puts p4 at x = 30, height 12 puts p3
        // at y = -12, and p2 takes both.
        EXPECT_EQ(r.p1, TPosition2D(0, 0));
        EXPECT_NEAR(r.p4.x, 30, 1e-9);
        EXPECT_NEAR(r.p3.y, -12, 1e-9);
        EXPECT_NEAR(r.p2.x, 30, 1e-9);
        EXPECT_NEAR(r.p2.y, -12, 1e-9);
        // The base class has only the corners, so the cast picks the checks for the fields of the
        // type at hand.
        if (auto* frame = dynamic_cast<CMenjia*>(c.symbol.get())) {
            EXPECT_EQ(frame->uprightRadius, 1.5);
            EXPECT_EQ(frame->topBarRadius, 1.5);
            // The one diameter row sets the upright and the top bar together; the spare radii keep
            // their 0.5.
            EXPECT_EQ(frame->spareRadiusX, 0.5);
            EXPECT_EQ(frame->spareRadiusY, 0.5);
        }
        if (auto* brace = dynamic_cast<CJianDaoCheng*>(c.symbol.get())) {
            EXPECT_EQ(brace->braceHalfWidth, 1.5);
        }
    }
}

// A row the user left alone must not be written back from its text, since that text has fewer
// decimals than the value.
TEST_F(FrameSymbolProperties, OnlyTheEditedRowIsWritten)
{
    CMenjia frame(Box());
    // Two different radii, one with a third decimal. Writing the single diameter row back would
    // make them equal and round 2.004, so both checks below would fail.
    frame.uprightRadius = 0.25;
    frame.topBarRadius = 2.004;
    // Copied before the dialog edits the frame, so the second half starts from a symbol with the
    // same awkward radii.
    CMenjia other = frame;
    Tshuxingfm dialog({&frame});
    TypeInto(dialog.editwidth(), QStringLiteral("7"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(frame.uprightRadius, 0.25);
    EXPECT_EQ(frame.topBarRadius, 2.004);
    EXPECT_NEAR(frame.Width(), 10, 1e-9);
    EXPECT_NEAR(frame.Height(), 7, 1e-9);

    // OK without edits changes no byte.
    const QByteArray before = RecordOf(other);
    Tshuxingfm untouched({&other});
    untouched.okbut()->click();
    EXPECT_EQ(RecordOf(other), before);
}

TEST_F(FrameSymbolProperties, BreakSymbolShowsItsSpacingAndTheSingleLineBox)
{
    // Starts once from two lines and once from one, so the click on the box is tested in both
    // directions: 2 becomes 1 and 1 becomes 2.
    for (const int count : {2, 1}) {
        SCOPED_TRACE(count);
        CZheDuanLine symbol(CLine(TPosition2D(0.0, 0.0), TPosition2D(40.0, 0.0)));
        symbol.lineCount = count;
        Tshuxingfm dialog({&symbol});
        // The break symbol borrows the length row for its spacing and hides the width and radius
        // rows.
        EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("折断线间距："));
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("6.00"));
        EXPECT_TRUE(dialog.lbwidth()->isHidden());
        EXPECT_TRUE(dialog.edtRadius()->isHidden());
        EXPECT_FALSE(dialog.cbklineclose()->isHidden());
        EXPECT_EQ(dialog.cbklineclose()->text(), QStringLiteral("单根"));
        EXPECT_EQ(dialog.cbklineclose()->isChecked(), count == 1);
        EXPECT_TRUE(dialog.chkFengkou1()->isHidden());
        TypeInto(dialog.editlength(), QStringLiteral("2.5"));
        dialog.cbklineclose()->click();
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(symbol.lineSpacing, 2.5);
        EXPECT_EQ(symbol.lineCount, count == 1 ? 2 : 1);
    }
}

// A tube diameter or bar width of 0 draws the plain centre lines and a
// negative one is drawn as it stands; a break spacing of 0 puts both copies
// on the line. Each is any number; only text that is no number is refused.
TEST_F(FrameSymbolProperties, TubeSizesAndBreakSpacingTakeAnyNumber)
{
    struct Case {
        const char* text;
        bool refused;
        // For "-3" the half is -1.5. The brace stores that number; the spacing isn't halved, so
        // its target expects 2 * -1.5 = -3.
        double half;  // the half size written, or the spacing
    } cases[] = {{"0", false, 0.0}, {"-3", false, -1.5}, {"abc", true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMenjia frame(Box());
        CJianDaoCheng brace(Box());
        CZheDuanLine symbol(CLine(TPosition2D(0.0, 0.0), TPosition2D(40.0, 0.0)));
        // Ties a symbol to the dialog field that edits it and to a function that reads the result.
        // The functions capture by reference and run after OK, so they see the written value.
        struct Target {
            CEntity* entity;
            QLineEdit* (Tshuxingfm::*field)() const;
            std::function<double()> written;
            double expected;
        } targets[] = {
            {&frame, &Tshuxingfm::edtRadius, [&] { return frame.uprightRadius + frame.topBarRadius; }, 2 * c.half},
            {&brace, &Tshuxingfm::edtRadius, [&] { return brace.braceHalfWidth; }, c.half},
            {&symbol, &Tshuxingfm::editlength, [&] { return symbol.lineSpacing; }, 2 * c.half},
        };
        for (const Target& t : targets) {
            SCOPED_TRACE(t.entity->GetTypeId());
            const QByteArray before = RecordOf(*t.entity);
            Tshuxingfm dialog({t.entity});
            platform::MessageRecorder recorder;
            TypeInto((dialog.*t.field)(), QLatin1String(c.text));
            dialog.okbut()->click();
            if (c.refused) {
                EXPECT_EQ(Texts(recorder), QStringList{kNumber});
                // A QDialog's result is Rejected until it is accepted, so this says that OK did
                // not go through.
                EXPECT_EQ(dialog.result(), QDialog::Rejected);
                EXPECT_EQ(RecordOf(*t.entity), before);
            } else {
                EXPECT_TRUE(Texts(recorder).isEmpty());
                ASSERT_EQ(dialog.result(), QDialog::Accepted);
                EXPECT_EQ(t.written(), t.expected);
            }
            dialog.close();
        }
    }
}

// ---------------------------------------------------------------------------
// The beam's tab

QLineEdit* Edit(QWidget* dialog, const char* name)
{
    // Looks a field up by object name; the result is null if the dialog has no such child.
    return dialog->findChild<QLineEdit*>(QLatin1String(name));
}

// The radio buttons are numbered from 0: T beam, edge beam, independent beam.
QRadioButton* Kind(QWidget* dialog, int i)
{
    return dialog->findChild<QRadioButton*>(QStringLiteral("rgLiangtype%1").arg(i));
}

// A beam opens on its own tab instead of the general one. The test checks the tab, the kind
// buttons and the four size rows with their labels.
TEST_F(FrameSymbolProperties, BeamTabShowsItsSizesAndKind)
{
    CLiang beam(CRectangle(TPosition2D(0.0, 50.0), TPosition2D(100.0, 0.0)));
    beam.beamKind = CLiang::EdgeBeam;
    Tshuxingfm dialog({&beam});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageLiang);
    EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageLiang));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageLiang), QStringLiteral("梁参数"));
    EXPECT_TRUE(dialog.lblength()->isHidden());
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("rgLiangtype"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("梁类型"));
    EXPECT_EQ(Kind(&dialog, 0)->text(), QStringLiteral("T型梁"));
    EXPECT_EQ(Kind(&dialog, 1)->text(), QStringLiteral("边梁"));
    EXPECT_EQ(Kind(&dialog, 2)->text(), QStringLiteral("独立梁"));
    EXPECT_TRUE(Kind(&dialog, 1)->isChecked());
    // The slab width and the section height come from the 100 by 50 box; the other two rows show
    // the values a new beam starts with.
    const struct {
        const char* edit;
        const char16_t* label;
        const char* text;
    } rows[] = {
        {"edtLbWidth", u"楼板宽度：", "100.00"},
        {"edtlbHD", u"楼板厚度：", "15.00"},
        {"edtljmWidth", u"梁截面宽度：", "30.00"},
        {"edtljmHeight", u"梁截面高度：", "50.00"},
    };
    for (const auto& row : rows) {
        ASSERT_NE(Edit(&dialog, row.edit), nullptr) << row.edit;
        EXPECT_EQ(Edit(&dialog, row.edit)->text(), QLatin1String(row.text)) << row.edit;
        // Each label is named after its edit with "lbl" in front, so one table row finds both.
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lbl") + QLatin1String(row.edit));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf16(row.label));
    }
}

TEST_F(FrameSymbolProperties, BeamTabWritesSizesParametersAndKind)
{
    // Mirrored, so its section runs counter-clockwise of the slab: a new
    // size lays it out clockwise from p1 again.
    CLiang beam(CRectangle(TPosition2D(0.0, 50.0), TPosition2D(100.0, 0.0)));
    // Mirroring at the line y = 25 turns y into 50 - y, so p1 moves from (0, 50) to (0, 0), now at
    // the bottom of the slab.
    beam.Mirror(TPosition2D(0, 25), TPosition2D(1, 25));
    ASSERT_EQ(beam.p1, TPosition2D(0, 0));
    Tshuxingfm dialog({&beam});
    TypeInto(Edit(&dialog, "edtLbWidth"), QStringLiteral("80"));
    // Neither a negative thickness nor a section wider than the slab, 120 against 80, is refused;
    // both are stored as typed.
    TypeInto(Edit(&dialog, "edtlbHD"), QStringLiteral("-4"));
    TypeInto(Edit(&dialog, "edtljmWidth"), QStringLiteral("120"));
    Kind(&dialog, 2)->click();
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // p1 is the fixed corner. The typed width 80 runs to the right of it and the untouched height
    // 50 runs down, which gives p2 at (80, -50).
    EXPECT_EQ(beam.p1, TPosition2D(0, 0));
    EXPECT_NEAR(beam.p4.x, 80, 1e-9);
    EXPECT_NEAR(beam.p4.y, 0, 1e-9);
    EXPECT_NEAR(beam.p3.x, 0, 1e-9);
    EXPECT_NEAR(beam.p3.y, -50, 1e-9);
    EXPECT_NEAR(beam.p2.x, 80, 1e-9);
    EXPECT_NEAR(beam.p2.y, -50, 1e-9);
    EXPECT_EQ(beam.slabThickness, -4);
    EXPECT_EQ(beam.sectionWidth, 120);
    EXPECT_EQ(beam.beamKind, CLiang::IndependentBeam);

    // OK without edits keeps every byte, the mirrored layout included.
    CLiang mirrored(CRectangle(TPosition2D(0.0, 50.0), TPosition2D(100.0, 0.0)));
    mirrored.Mirror(TPosition2D(0, 25), TPosition2D(1, 25));
    // The field shows two decimals, so writing its text back would turn 15.004 into 15.00 and
    // change the record.
    mirrored.slabThickness = 15.004;
    const QByteArray before = RecordOf(mirrored);
    Tshuxingfm untouched({&mirrored});
    untouched.okbut()->click();
    EXPECT_EQ(RecordOf(mirrored), before);
}

// One bad field must stop the whole write, even when another field holds a good new value.
TEST_F(FrameSymbolProperties, BeamTabRefusesTextsThatAreNoNumbers)
{
    for (const char* field : {"edtLbWidth", "edtlbHD", "edtljmWidth", "edtljmHeight"}) {
        SCOPED_TRACE(field);
        CLiang beam(CRectangle(TPosition2D(0.0, 50.0), TPosition2D(100.0, 0.0)));
        const QByteArray before = RecordOf(beam);
        Tshuxingfm dialog({&beam});
        // The dialog has to be shown and active, because the focus is checked below.
        ShowActive(&dialog);
        // Puts a valid 3 into a field other than the one under test: the section width when the
        // slab thickness is tested, otherwise the slab thickness. If OK wrote field by field, this
        // 3 would show up in the record.
        TypeInto(Edit(&dialog, "edtlbHD") == Edit(&dialog, field) ? Edit(&dialog, "edtljmWidth")
                                                                    : Edit(&dialog, "edtlbHD"),
                 QStringLiteral("3"));
        TypeInto(Edit(&dialog, field), QStringLiteral("abc"));
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_EQ(Texts(recorder), QStringList{kNumber});
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageLiang);
        // The focus goes to the refused field, so the user can correct it at once.
        EXPECT_EQ(QApplication::focusWidget(), Edit(&dialog, field));
        EXPECT_EQ(RecordOf(beam), before);
        dialog.close();
    }
}

}  // namespace
