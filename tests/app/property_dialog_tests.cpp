/*
 * Drives the property dialog Tshuxingfm through its widgets and checks what it shows, what it
 * refuses and what OK or Cancel leaves in the entities. MakeShaped supplies entities with known
 * geometry; a test builds the dialog on raw pointers to them, types or clicks, presses OK and
 * reads the fields back or compares saved bytes. Nested modal dialogs are answered by lambdas held
 * in a ScopedModalRunner, so a runner must be in scope before the button that opens one is
 * clicked. Refusal messages are collected by a MessageRecorder, which likewise has to exist before
 * OK is pressed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/shape_swatch.h"
#include "app/dialogs/style_chooser.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "document/table_entity.h"
#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "platform/binary_file.h"

using namespace dialogtest;

namespace {

// A default entity of the class with a known shape: boxes 10 x 5 from the
// origin, circles and arcs of radius 10.
std::unique_ptr<CEntity> MakeShaped(int code)
{
    // The grid is constructed directly, while other codes go through the factory, which may return
    // null. Null is passed on to the caller, so a table-driven test has to assert the result
    // before using it.
    std::unique_ptr<CEntity> entity = code == EtPmtGrid ? std::make_unique<TPmtGrid>() : CreateEntityByType(code);
    if (!entity)
        return nullptr;
    // The casts below are independent tests, not an else chain, so a class derived from one of
    // these types gets its shape as well. The box runs downwards from the origin to y = -5, yet
    // the dialog has to show its height as 5.00.
    if (auto* r = dynamic_cast<CRectangle*>(entity.get()))
        r->SetCorners(TPosition2D(0, 0), TPosition2D(10, -5), TPosition2D(0, -5), TPosition2D(10, 0));
    if (auto* c = dynamic_cast<CCircle*>(entity.get())) {
        c->centre = TPosition2D(1, 2);
        c->radius = 10;
    }
    // The ends lie 20 apart and the third point is (0, 10), so the arc sits on the circle of
    // radius 10 round the origin. That is exactly half the chord, the smallest radius that can
    // join these ends; the radius tests depend on it.
    if (auto* a = dynamic_cast<CArc*>(entity.get()))
        a->SetPoints(TPosition2D(10, 0), TPosition2D(-10, 0), TPosition2D(0, 10));
    if (auto* t = dynamic_cast<CMText*>(entity.get()))
        t->SetLines({QStringLiteral("第一行"), QStringLiteral("second")});
    if (auto* s = dynamic_cast<CRText*>(entity.get()))
        s->SetText(QStringLiteral("斜文字"));
    return entity;
}

// Serialises one entity through its own Save. Comparing two such records covers all saved fields
// at once, but a member that Save does not write would go unnoticed.
QByteArray RecordOf(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// The same idea as RecordOf for a whole drawing, used to show that a dialog run left no trace in
// the entities the drawing owns.
QByteArray DrawingBytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.Buffer();
}

// findChild gives null when no checkbox has this name, and callers use the result directly, so a
// renamed widget crashes the test instead of failing it.
QCheckBox* Check(QWidget* dialog, const char* name)
{
    return dialog->findChild<QCheckBox*>(QLatin1String(name));
}

TEST(PropertyDialog, FrameSheetsAndGeneralControls)
{
    // The general fields get values that differ from one another, so a control wired to the wrong
    // field shows up as a wrong number or colour.
    auto line = MakeShaped(EtLine);
    line->name = QStringLiteral("直线");
    line->penWidth = 3;
    line->layer = 4;
    line->penColor = 0x0000FF;
    line->penStyle = 2;
    line->brushColor = 0x00FF00;
    line->brushStyle = 9;
    Tshuxingfm dialog({line.get()});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("属性设置"));
    EXPECT_EQ(dialog.size(), QSize(402, 282));
    EXPECT_EQ(dialog.okbut()->text(), QStringLiteral("确定"));
    EXPECT_TRUE(dialog.okbut()->isDefault());
    EXPECT_EQ(dialog.cancelbut()->text(), QStringLiteral("取消"));
    QTabWidget* pages = dialog.pageshuxing();
    ASSERT_EQ(pages->count(), PropertyPageCount);
    // The position in this list is the page number, and the loop below indexes it up to
    // PropertyPageCount. A new page therefore needs a name here at the same position, or the loop
    // reads past the array.
    const char* names[] = {"TabSheet1",        "tabzbreakline",  "tabmtext",      "tabarrowline",
                           "tabtadiao",        "tabtuli",        "tabbianyuanline", "tabLiang",
                           "tabGangjin",       "tabCircleGangjin", "tabRectGangjin", "tabLGangjin",
                           "tabZhouXian",      "tabBiaoGaoLine", "tabTielu",      "tabArrowdbLine"};
    for (int page = 0; page < PropertyPageCount; ++page) {
        EXPECT_EQ(pages->widget(page)->objectName(), QLatin1String(names[page]));
        // All sheets exist from the start and keep their index; the ones that do not apply are
        // merely hidden. For a plain line that leaves just page 0.
        EXPECT_EQ(pages->isTabVisible(page), page == 0) << page;
    }
    EXPECT_EQ(pages->tabText(2), QStringLiteral("文本属性"));
    EXPECT_EQ(pages->tabText(15), QStringLiteral("箭头设置"));
    EXPECT_EQ(pages->currentIndex(), 0);

    EXPECT_EQ(dialog.editname()->text(), QStringLiteral("直线"));
    EXPECT_EQ(dialog.Editlinewidth()->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.gralayeredit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.Shapepencolor()->BrushColor(), 0x0000FFu);
    EXPECT_EQ(dialog.Shapepenstyle()->PenStyle(), 2);
    EXPECT_EQ(dialog.Shapebrushcolor()->BrushColor(), 0x00FF00u);
    EXPECT_EQ(dialog.WorkBrushStyle(), 9);
    EXPECT_EQ(dialog.pbbrush()->size(), QSize(50, 25));
    for (const char* button : {"btnLintStyle", "btnLineColor", "btnBrushColor", "btnBrushStyle"})
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QLatin1String(button))) << button;
    // The casts give the braced list a single element type. isHidden reads the widget's own hide
    // state and so works on a dialog that was never shown, where isVisible would be false for any
    // widget.
    for (QWidget* hidden : {static_cast<QWidget*>(dialog.editlength()), static_cast<QWidget*>(dialog.editwidth()),
                            static_cast<QWidget*>(dialog.edtRadius()), static_cast<QWidget*>(dialog.cbklineclose()),
                            static_cast<QWidget*>(dialog.chkFengkou1()), static_cast<QWidget*>(dialog.lbdanwei())})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
}

// Each general type: the rows and tab it shows, the first values, and what
// typing new values writes.
TEST(PropertyDialog, EachGeneralTypeShowsAndAppliesItsFields)
{
    // One row per entity type: which size rows are shown with which labels and first values,
    // whether the closed box is offered, and which page opens. An activePage of 0 means that no
    // extra tab is visible.
    struct Case {
        int code;
        const char16_t* lengthLabel;  // null: row hidden
        const char16_t* widthLabel;
        const char* length;
        const char* width;
        bool closedBox;
        int activePage;
    };
    // Sizes are expected with two decimals, taken from the MakeShaped geometry: a 10 x 5 box gives
    // "10.00" and "5.00", a circle or arc gives its radius of 10. The first row doubles as the
    // radius field for round shapes.
    const Case cases[] = {
        {EtLine, nullptr, nullptr, "", "", false, 0},
        {EtRectangle, u"宽：", u"高：", "10.00", "5.00", false, 0},
        {EtCircle, u"半径：", nullptr, "10.00", "", false, 0},
        {EtArc, u"半径：", nullptr, "10.00", "", false, 0},
        {EtChord, u"半径：", nullptr, "10.00", "", false, 0},
        {EtPie, u"半径：", nullptr, "10.00", "", false, 0},
        {EtEllipse, u"长：", u"宽：", "10.00", "5.00", false, 0},
        {EtRoudRect, u"长：", u"宽：", "10.00", "5.00", false, 0},
        {EtGraphic, u"长：", u"宽：", "10.00", "5.00", false, 0},
        {EtPicture, u"长：", u"宽：", "10.00", "5.00", false, 0},
        {EtBreakLine, nullptr, nullptr, "", "", false, 0},
        {EtBezierLine, nullptr, nullptr, "", "", false, 0},
        {EtPolygon, nullptr, nullptr, "", "", false, 0},
        {EtZuhe, nullptr, nullptr, "", "", false, 0},
        {EtCurveline, nullptr, nullptr, "", "", true, 0},
        {EtAllEntity, nullptr, nullptr, "", "", true, 0},
        {EtMText, nullptr, nullptr, "", "", false, PageText},
        {EtRText, nullptr, nullptr, "", "", false, PageText},
        {EtPmtGrid, nullptr, nullptr, "", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto entity = MakeShaped(c.code);
        ASSERT_TRUE(entity);
        Tshuxingfm dialog({entity.get()});
        // Asserted rather than expected, because the steps below type into these rows according to
        // the same table columns.
        ASSERT_EQ(dialog.lblength()->isHidden(), c.lengthLabel == nullptr);
        ASSERT_EQ(dialog.lbwidth()->isHidden(), c.widthLabel == nullptr);
        EXPECT_TRUE(dialog.edtRadius()->isHidden());
        EXPECT_EQ(dialog.cbklineclose()->isHidden(), !c.closedBox);
        EXPECT_TRUE(dialog.chkFengkou1()->isHidden());
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), c.activePage);
        // Starts at 1 because the general sheet is not the subject here; a text entity must show
        // PageText and no other extra tab.
        for (int page = 1; page < PropertyPageCount; ++page)
            EXPECT_EQ(dialog.pageshuxing()->isTabVisible(page), page == c.activePage) << page;
        if (c.lengthLabel) {
            EXPECT_EQ(dialog.lblength()->text(), QString::fromUtf16(c.lengthLabel));
            EXPECT_EQ(dialog.editlength()->text(), QLatin1String(c.length));
            TypeInto(dialog.editlength(), QStringLiteral("20"));
        }
        if (c.widthLabel) {
            EXPECT_EQ(dialog.lbwidth()->text(), QString::fromUtf16(c.widthLabel));
            EXPECT_EQ(dialog.editwidth()->text(), QLatin1String(c.width));
            TypeInto(dialog.editwidth(), QStringLiteral("8"));
        }
        if (c.closedBox) {
            EXPECT_EQ(dialog.cbklineclose()->text(), QStringLiteral("闭合"));
            EXPECT_FALSE(dialog.cbklineclose()->isChecked());
            // The box starts unchecked, so one click means closed, which the spline and mixed
            // polyline checks below look for after OK.
            dialog.cbklineclose()->click();
        }
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);

        // The label condition leaves out classes that derive from CRectangle but have no size
        // rows, since 20 and 8 were never typed for them.
        if (auto* r = dynamic_cast<CRectangle*>(entity.get()); r && c.lengthLabel) {
            EXPECT_NEAR(r->Width(), 20, 1e-9);
            EXPECT_NEAR(r->Height(), 8, 1e-9);
            // The first corner and the side directions stay.
            EXPECT_EQ(r->p1, TPosition2D(0, 0));
            // The new size is applied from p1 outwards: p4 moves along x to 20, and p3 goes to -8
            // because the box still runs downwards.
            EXPECT_NEAR(r->p4.x, 20, 1e-9);
            EXPECT_NEAR(r->p3.y, -8, 1e-9);
        }
        if (auto* circle = dynamic_cast<CCircle*>(entity.get())) {
            EXPECT_EQ(circle->radius, 20);
            EXPECT_EQ(circle->centre, TPosition2D(1, 2));
        }
        // A radius of 20 is more than half the 20-unit chord, so an arc through the same two ends
        // exists and both can stay where they were.
        if (auto* arc = dynamic_cast<CArc*>(entity.get())) {
            EXPECT_NEAR(arc->GetRadius(), 20, 1e-9);
            EXPECT_EQ(arc->start, TPosition2D(10, 0));
            EXPECT_EQ(arc->end, TPosition2D(-10, 0));
        }
        if (auto* spline = dynamic_cast<CCurveline*>(entity.get())) {
            EXPECT_TRUE(spline->closed);
        }
        if (auto* mixed = dynamic_cast<CAllEntity*>(entity.get())) {
            EXPECT_TRUE(mixed->closed);
        }
    }
}

// The circle's typeId claims to be a rectangle. The dialog must still offer a radius, treat both
// circles as one class, write 3 to both, and leave the wrong typeId as it is.
TEST(PropertyDialog, RowsFollowTheClassNotADamagedTypeField)
{
    auto circle = MakeShaped(EtCircle);
    circle->typeId = EtRectangle;
    auto other = MakeShaped(EtCircle);
    Tshuxingfm dialog({circle.get(), other.get()});
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("半径："));
    EXPECT_TRUE(dialog.editwidth()->isHidden());
    TypeInto(dialog.editlength(), QStringLiteral("3"));
    dialog.okbut()->click();
    EXPECT_EQ(static_cast<CCircle*>(circle.get())->radius, 3);
    EXPECT_EQ(static_cast<CCircle*>(other.get())->radius, 3);
    EXPECT_EQ(circle->typeId, EtRectangle);
}

TEST(PropertyDialog, TextTabShowsAndAppliesTheText)
{
    auto text = MakeShaped(EtMText);
    auto* mtext = static_cast<CMText*>(text.get());
    // Alignment 1 corresponds to the radio button rgpposition1; the values set here differ from
    // what the clicks below choose, so the change can be seen.
    mtext->SetAlignment(1);
    mtext->scaleWithDrawing = true;
    mtext->font->name = QStringLiteral("黑体");
    {
        Tshuxingfm dialog({text.get()});
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext"));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("第一行\nsecond"));
        EXPECT_TRUE(memo->textCursor().hasSelection());
        auto* centre = dialog.findChild<QRadioButton*>(QStringLiteral("rgpposition1"));
        ASSERT_TRUE(centre);
        EXPECT_TRUE(centre->isChecked());
        EXPECT_FALSE(Check(&dialog, "chkmode")->isChecked());
        EXPECT_TRUE(Check(&dialog, "chkPrintscale")->isChecked());

        // Replaces the text with one that has an empty line in the middle, to check that blank
        // lines survive the split into lines.
        memo->setPlainText(QStringLiteral("a\n\nb"));
        dialog.findChild<QRadioButton*>(QStringLiteral("rgpposition2"))->click();
        Check(&dialog, "chkmode")->click();
        Check(&dialog, "chkPrintscale")->click();
        // The dialog-font pattern: the font dialog's font goes to the text.
        app::ScopedModalRunner runner([](QDialog& sub) {
            // The font dialog is accepted without choosing anything. The text must then still have
            // the font 黑体, which holds if the font dialog was opened with the text's own font.
            EXPECT_EQ(sub.objectName(), QStringLiteral("fontdlg"));
            return int(QDialog::Accepted);
        });
        dialog.findChild<QPushButton*>(QStringLiteral("mtextfontbut"))->click();
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // "a\n\nb" becomes three lines, with the middle one empty rather than dropped.
    EXPECT_EQ(mtext->GetLines(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(mtext->GetAlignment(), 2);
    EXPECT_TRUE(mtext->singleLine);
    EXPECT_FALSE(mtext->scaleWithDrawing);
    EXPECT_EQ(mtext->font->name, QStringLiteral("黑体"));

    // The slanted text: no alignment or single-line choice, its one text.
    auto slanted = MakeShaped(EtRText);
    auto* rtext = static_cast<CRText*>(slanted.get());
    // Alignment 2 and singleLine are set beforehand because their controls are hidden for slanted
    // text. If OK wrote the state of hidden controls, these values could be lost.
    rtext->SetAlignment(2);
    rtext->singleLine = true;
    Tshuxingfm dialog({slanted.get()});
    auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("斜文字"));
    EXPECT_TRUE(dialog.findChild<QGroupBox*>(QStringLiteral("rgpposition"))->isHidden());
    EXPECT_TRUE(Check(&dialog, "chkmode")->isHidden());
    memo->setPlainText(QStringLiteral("新"));
    dialog.okbut()->click();
    EXPECT_EQ(rtext->GetText(), QStringLiteral("新"));
    EXPECT_EQ(rtext->GetAlignment(), 2);
    EXPECT_TRUE(rtext->singleLine);
}

// Entering the memo selects its content when that content is nothing but whitespace, so that
// typing replaces it. " \n\t " trims to nothing and must end up selected, while "x " keeps a
// letter and must not.
TEST(PropertyDialog, ABlankMemoIsSelectedWholeOnEntry)
{
    for (const char* text : {" \n\t ", "x "}) {
        auto entity = MakeShaped(EtMText);
        Tshuxingfm dialog({entity.get()});
        // Focus moves between widgets only in an active window, so the dialog has to be shown
        // before the focus steps below.
        ShowActive(&dialog);
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext"));
        memo->setPlainText(QString::fromLatin1(text));
        memo->moveCursor(QTextCursor::End);
        // Focus goes to another widget first, so that the next call is a real entry into the memo.
        // The cursor move before it has already cleared any earlier selection.
        dialog.okbut()->setFocus();
        memo->setFocus();
        EXPECT_EQ(memo->textCursor().hasSelection(), QByteArray(text).trimmed().isEmpty()) << text;
        dialog.close();
    }
}

TEST(PropertyDialog, ColourDialogCancelKeepsTheSwatch)
{
    auto line = MakeShaped(EtLine);
    line->penColor = 0x123456;
    Tshuxingfm dialog({line.get()});
    app::ScopedModalRunner runner([](QDialog& sub) {
        EXPECT_EQ(sub.objectName(), QStringLiteral("Colordlg"));
        // Entity colours keep red in the lowest byte and blue in the highest: 0x123456 is red
        // 0x56, green 0x34, blue 0x12. QColor takes red first, hence the reversed order.
        EXPECT_EQ(static_cast<QColorDialog&>(sub).currentColor(), QColor(0x56, 0x34, 0x12));
        // A different colour is picked before rejecting, so the checks would catch a dialog that
        // reads the colour without looking at the result.
        static_cast<QColorDialog&>(sub).setCurrentColor(Qt::green);
        return int(QDialog::Rejected);
    });
    dialog.btnLineColor()->click();
    EXPECT_EQ(dialog.Shapepencolor()->BrushColor(), 0x123456u);
    // The edit mark matters as much as the swatch, since OK writes the fields that were edited.
    EXPECT_FALSE(dialog.IsEdited(dialog.Shapepencolor()));
}

// A bad value must stop OK before anything is written: one message, the dialog still open, the
// general sheet in front, the focus in the bad field, and the entity's record byte for byte as
// before.
TEST(PropertyDialog, RefusalsShowThePageFocusTheFieldAndWriteNothing)
{
    struct Case {
        int code;
        const char* field;
        const char* text;
        QString message;
    };
    // The line width takes whole numbers from 1 to 100, so 0 and 101 are the nearest refused
    // values. The layer refuses a fraction or an empty field, and sizes must be numbers above
    // zero.
    const Case cases[] = {
        {EtLine, "Editlinewidth", "0", kInteger},
        {EtLine, "Editlinewidth", "101", kInteger},
        {EtLine, "Editlinewidth", "-3", kInteger},
        {EtLine, "Editlinewidth", "1.5", kInteger},
        {EtMText, "Editlinewidth", "x", kInteger},  // from the text tab back to the general sheet
        {EtLine, "gralayeredit", "2.5", kNumber},
        {EtLine, "gralayeredit", "", kNumber},
        {EtCircle, "editlength", "-5", kNumber},
        {EtCircle, "editlength", "0", kNumber},
        {EtArc, "editlength", "abc", kNumber},
        {EtRectangle, "editlength", "-3", kNumber},
        {EtRectangle, "editwidth", "0", kNumber},
        {EtEllipse, "editwidth", "-1e3", kNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        auto entity = MakeShaped(c.code);
        // Taken before the dialog is built, so a write during construction would be caught too.
        const QByteArray before = RecordOf(*entity);
        Tshuxingfm dialog({entity.get()});
        ShowActive(&dialog);
        auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_TRUE(edit);
        // A valid edit of another field is not written either.
        if (edit != dialog.editname())
            TypeInto(dialog.editname(), QStringLiteral("renamed"));
        TypeInto(edit, QLatin1String(c.text));
        // Puts the focus elsewhere, so that finding it in the edit afterwards shows that the
        // refusal moved it there.
        dialog.Sheet(0)->setFocus();
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_EQ(Texts(recorder), QStringList{c.message});
        // A QDialog that has not finished also reports Rejected, so this check needs the
        // visibility check below to show that the dialog stayed open.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(RecordOf(*entity), before);
        dialog.close();
    }
}

// The accepting side of the limits in the refusal test: widths 1 and 100 pass without a message.
// The radius 0.001 is stored as typed, although sizes are first shown with just two decimals.
TEST(PropertyDialog, BoundaryValuesPass)
{
    for (const char* width : {"1", "100"}) {
        auto line = MakeShaped(EtLine);
        Tshuxingfm dialog({line.get()});
        TypeInto(dialog.Editlinewidth(), QLatin1String(width));
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_EQ(line->penWidth, QByteArray(width).toInt());
    }
    auto circle = MakeShaped(EtCircle);
    Tshuxingfm dialog({circle.get()});
    TypeInto(dialog.editlength(), QStringLiteral("0.001"));
    dialog.okbut()->click();
    EXPECT_EQ(static_cast<CCircle*>(circle.get())->radius, 0.001);
}

// The ends are 20 apart, so no circle of radius 4 can pass through both. This is not treated as a
// refused field: one message appears, the arc keeps its radius of 10, and the line width of 6 is
// still written.
TEST(PropertyDialog, AnArcRadiusBelowHalfTheChordKeepsTheArcAndAppliesTheRest)
{
    auto arc = MakeShaped(EtArc);
    Tshuxingfm dialog({arc.get()});
    TypeInto(dialog.editlength(), QStringLiteral("4"));
    TypeInto(dialog.Editlinewidth(), QStringLiteral("6"));
    platform::MessageRecorder recorder;
    dialog.okbut()->click();
    EXPECT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(static_cast<CArc*>(arc.get())->GetRadius(), 10, 1e-9);
    EXPECT_EQ(arc->penWidth, 6);
}

// A drawing, its selection and the modal run of the dialog through the
// tool host's entry point.
struct DrawingFixture {
    Tpmtgra drawing;
    // Raw pointers to entities that the drawing owns, in the order circle, rectangle, text, arc.
    // They are usable only while the drawing lives and keeps those entities.
    TEntityList selection;

    DrawingFixture()
    {
        for (int code : {EtCircle, EtRectangle, EtMText, EtArc}) {
            auto entity = MakeShaped(code);
            // Colour and layer are derived from the type code, so the four entities differ and a
            // value copied from one to another changes the bytes.
            entity->penColor = platform::TColor(0x100 * code);
            entity->layer = code;
            entity->SetCustomBrush(nullptr);
            // The pointer has to be taken before the move on the next line, after which the local
            // unique_ptr is empty.
            selection.push_back(entity.get());
            drawing.AddEntity(std::move(entity));
        }
        TKvCusBrush brush;
        brush.pattern.push_back(MakeShaped(EtLine));
        // The rectangle alone carries a custom pattern and a style of its own, so losing or
        // spreading the pattern shows in the drawing's bytes.
        selection[1]->SetCustomBrush(&brush);
        selection[1]->brushStyle = 5;
    }
};

TEST(PropertyDialog, CancelAfterEditsLeavesTheDrawingsBytesUnchanged)
{
    // With 1 the selection is the circle alone, so its radius row is edited too. With 4 the types
    // are mixed, the row is hidden and only general fields are changed.
    for (int selected : {1, 4}) {
        SCOPED_TRACE(selected);
        DrawingFixture f;
        TEntityList list(f.selection.begin(), f.selection.begin() + selected);
        const QByteArray before = DrawingBytes(f.drawing);
        bool ran = false;
        // One runner serves nested dialogs. The buttons clicked in the property dialog's branch
        // open further dialogs that come back into this same lambda, so the type of the dialog
        // decides which branch answers.
        app::ScopedModalRunner runner([&](QDialog& d) {
            if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
                colours->setCurrentColor(QColor(12, 34, 56));
                return int(QDialog::Accepted);
            }
            if (auto* chooser = qobject_cast<Tsetstylefm*>(&d)) {
                // Mode 'b' is the brush chooser, where a click in the middle of cell 20 selects
                // that style; otherwise the pen chooser is open and sample 4 is pressed.
                if (chooser->styleMode == 'b')
                    QTest::mouseClick(chooser->paintboxbrush(), Qt::LeftButton, {},
                                      FillCellRect(20, chooser->paintboxbrush()->width()).center());
                else
                    emit chooser->Sample(4)->pressed();
                chooser->okbut()->click();
                return chooser->result();
            }
            auto* dialog = qobject_cast<Tshuxingfm*>(&d);
            EXPECT_TRUE(dialog);
            ran = true;
            TypeInto(dialog->Editlinewidth(), QStringLiteral("9"));
            TypeInto(dialog->gralayeredit(), QStringLiteral("7"));
            TypeInto(dialog->editname(), QStringLiteral("new name"));
            if (!dialog->editlength()->isHidden())
                TypeInto(dialog->editlength(), QStringLiteral("33"));
            dialog->btnLineColor()->click();
            dialog->btnBrushColor()->click();
            dialog->btnLintStyle()->click();
            dialog->btnBrushStyle()->click();
            // Shows that the edits really reached the dialog's working values, so the unchanged
            // bytes afterwards are due to Cancel and not to clicks that missed.
            EXPECT_EQ(dialog->WorkBrushStyle(), 20);
            dialog->cancelbut()->click();
            return dialog->result();
        });
        EXPECT_FALSE(app::RunPropertyDialog(list));
        // RunPropertyDialog could also return false without opening anything; the flag rules that
        // out.
        EXPECT_TRUE(ran);
        EXPECT_EQ(DrawingBytes(f.drawing), before);
    }
}

// OK must not write back fields nobody touched. The radius 5.00437 is shown as "5.00", so writing
// the displayed text back would change the saved bytes.
TEST(PropertyDialog, OkWithoutEditsKeepsEveryEntityAsItWas)
{
    DrawingFixture f;
    // A radius the fixed two decimals would round.
    static_cast<CCircle*>(f.selection[0])->radius = 5.00437;
    const QByteArray before = DrawingBytes(f.drawing);
    // Each entity is confirmed on its own first, with a runner that lasts for one pass of the
    // loop; the whole mixed selection follows.
    for (int first = 0; first < 4; ++first) {
        TEntityList one{f.selection[first]};
        app::ScopedModalRunner runner([](QDialog& d) {
            static_cast<Tshuxingfm&>(d).okbut()->click();
            return d.result();
        });
        EXPECT_TRUE(app::RunPropertyDialog(one));
    }
    app::ScopedModalRunner runner([](QDialog& d) {
        static_cast<Tshuxingfm&>(d).okbut()->click();
        return d.result();
    });
    EXPECT_TRUE(app::RunPropertyDialog(f.selection));
    EXPECT_EQ(DrawingBytes(f.drawing), before);
    // The runner above is still in scope and would accept a dialog, so false here means that an
    // empty selection opens none.
    TEntityList none;
    EXPECT_FALSE(app::RunPropertyDialog(none));
}

// Two circles that differ in their general fields and radius are edited one field at a time.
// Expected results are clones with just that field changed, compared as whole records, so any
// other field that leaks from one circle to the other fails the test.
TEST(PropertyDialog, MultiSelectionWritesOnlyTheEditedField)
{
    // The layer number also serves as brush style and name, and the colour is used for pen and
    // brush, which makes the two circles differ throughout with few arguments.
    auto makeCircle = [](double r, platform::TColor colour, int layer, int width) {
        auto c = std::make_unique<CCircle>(TPosition2D(0, 0), r);
        c->penColor = colour;
        c->brushColor = colour;
        c->layer = layer;
        c->penWidth = width;
        c->brushStyle = layer;
        c->name = QString::number(layer);
        return c;
    };
    struct Edit {
        const char* what;
        std::function<void(Tshuxingfm&)> act;
    };
    const std::vector<Edit> edits = {
        {"layer", [](Tshuxingfm& d) { TypeInto(d.gralayeredit(), QStringLiteral("9")); }},
        {"radius", [](Tshuxingfm& d) { TypeInto(d.editlength(), QStringLiteral("7")); }},
        {"pen width", [](Tshuxingfm& d) { TypeInto(d.Editlinewidth(), QStringLiteral("4")); }},
        {"name", [](Tshuxingfm& d) { TypeInto(d.editname(), QStringLiteral("same")); }},
        {"pen colour",
         [](Tshuxingfm& d) {
             app::ScopedModalRunner runner([](QDialog& sub) {
                 // Pure blue in QColor's order is stored as 0xFF0000, the value expected for the
                 // pen colour below.
                 static_cast<QColorDialog&>(sub).setCurrentColor(QColor(0, 0, 255));
                 return int(QDialog::Accepted);
             });
             d.btnLineColor()->click();
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        auto a = makeCircle(5, 0x0000FF, 1, 2);
        auto b = makeCircle(8, 0x00FF00, 3, 6);
        TKvCusBrush brush;
        brush.pattern.push_back(MakeShaped(EtLine));
        // Set on the second circle before it is cloned, so the expected record contains the
        // pattern and an unrelated edit must not drop it.
        b->SetCustomBrush(&brush);
        auto expectA = a->Clone();
        auto expectB = b->Clone();
        auto* ea = static_cast<CCircle*>(expectA.get());
        auto* eb = static_cast<CCircle*>(expectB.get());
        // The "name" case has no branch here: with several entities selected a typed name is not
        // written, so the unchanged clones are the expected result.
        const std::string what = edit.what;
        if (what == "layer")
            ea->layer = eb->layer = 9;
        else if (what == "radius")
            ea->radius = eb->radius = 7;
        else if (what == "pen width")
            ea->penWidth = eb->penWidth = 4;
        else if (what == "pen colour")
            ea->penColor = eb->penColor = 0xFF0000;

        Tshuxingfm dialog({a.get(), b.get()});
        // With several entities the dialog shows the first one's values, here 5.00 and not the
        // second circle's 8.
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("5.00"));
        edit.act(dialog);
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(RecordOf(*a), RecordOf(*expectA));
        EXPECT_EQ(RecordOf(*b), RecordOf(*expectB));
    }
}

// A circle and a rectangle share no size rows or extra tabs. The edited layer goes to both, the
// typed name to neither, and the differing pen colours show that untouched fields are not levelled
// to the first entity's.
TEST(PropertyDialog, MixedTypesShowOnlyTheGeneralFieldsAndKeepTheirGeometry)
{
    auto circle = MakeShaped(EtCircle);
    auto rect = MakeShaped(EtRectangle);
    circle->penColor = 0x0000FF;
    rect->penColor = 0x00FF00;
    Tshuxingfm dialog({circle.get(), rect.get()});
    EXPECT_TRUE(dialog.editlength()->isHidden());
    for (int page = 1; page < PropertyPageCount; ++page)
        EXPECT_FALSE(dialog.pageshuxing()->isTabVisible(page));
    TypeInto(dialog.gralayeredit(), QStringLiteral("5"));
    TypeInto(dialog.editname(), QStringLiteral("unwritten"));
    dialog.okbut()->click();
    EXPECT_EQ(circle->layer, 5);
    EXPECT_EQ(rect->layer, 5);
    EXPECT_EQ(circle->penColor, 0x0000FFu);
    EXPECT_EQ(rect->penColor, 0x00FF00u);
    EXPECT_NE(circle->name, QStringLiteral("unwritten"));
    EXPECT_EQ(static_cast<CCircle*>(circle.get())->radius, 10);
}

TEST(PropertyDialog, SeveralTextsTakeOnlyTheEditedAlignment)
{
    auto a = MakeShaped(EtMText);
    auto b = MakeShaped(EtMText);
    // The second text differs from the first in content and font. The tab shows the first text's
    // values, so these would be overwritten if OK wrote the whole tab instead of the clicked
    // alignment.
    static_cast<CMText*>(b.get())->SetLines({QStringLiteral("other")});
    b->GetFont()->name = QStringLiteral("楷体");
    Tshuxingfm dialog({a.get(), b.get()});
    dialog.findChild<QRadioButton*>(QStringLiteral("rgpposition1"))->click();
    dialog.okbut()->click();
    EXPECT_EQ(static_cast<CMText*>(a.get())->GetAlignment(), 1);
    EXPECT_EQ(static_cast<CMText*>(b.get())->GetAlignment(), 1);
    EXPECT_EQ(static_cast<CMText*>(b.get())->GetLines(), QStringList{QStringLiteral("other")});
    EXPECT_EQ(b->GetFont()->name, QStringLiteral("楷体"));
}

TEST(PropertyDialog, StyleChoicesAreStoredAsTheirCodes)
{
    for (int value : {0, 1, 2, 30, 54}) {
        SCOPED_TRACE(value);
        auto rect = MakeShaped(EtRectangle);
        // Style 4 is not among the chosen values, so it serves both to check that the chooser
        // opens on the current style and to make the change visible.
        rect->brushStyle = 4;
        TKvCusBrush brush;
        brush.pattern.push_back(MakeShaped(EtLine));
        rect->SetCustomBrush(&brush);
        Tshuxingfm dialog({rect.get()});
        // Starts at a value that differs from the expected 4, so the check after the click also
        // fails if the chooser was never run.
        int preset = -1;
        app::ScopedModalRunner runner([&](QDialog& d) {
            auto& chooser = static_cast<Tsetstylefm&>(d);
            preset = chooser.FillStyle();
            EXPECT_EQ(chooser.PageStyleSet()->currentIndex(), 1);
            QTest::mouseClick(chooser.paintboxbrush(), Qt::LeftButton, {},
                              FillCellRect(value, chooser.paintboxbrush()->width()).center());
            chooser.okbut()->click();
            return chooser.result();
        });
        dialog.btnBrushStyle()->click();
        EXPECT_EQ(preset, 4);
        dialog.okbut()->click();
        EXPECT_EQ(rect->brushStyle, value);
        // Confirmed without a custom pattern: the pattern is cleared.
        EXPECT_EQ(rect->GetCustomBrush(), nullptr);
    }
    for (int style = 0; style <= 5; ++style) {
        auto line = MakeShaped(EtLine);
        // The starting style always differs from the one about to be picked: 3 when picking 0,
        // otherwise 0. Without this a choice that was not stored could pass.
        line->penStyle = style == 0 ? 3 : 0;
        Tshuxingfm dialog({line.get()});
        app::ScopedModalRunner runner([&](QDialog& d) {
            auto& chooser = static_cast<Tsetstylefm&>(d);
            EXPECT_EQ(chooser.styleMode, 'p');
            QTest::mouseClick(chooser.Sample(style), Qt::LeftButton);
            chooser.okbut()->click();
            return chooser.result();
        });
        dialog.btnLintStyle()->click();
        EXPECT_EQ(dialog.Shapepenstyle()->PenStyle(), style);
        dialog.okbut()->click();
        EXPECT_EQ(line->penStyle, style);
    }
    // Cancel in the chooser changes nothing.
    auto rect = MakeShaped(EtRectangle);
    rect->brushStyle = 6;
    const QByteArray before = RecordOf(*rect);
    Tshuxingfm dialog({rect.get()});
    app::ScopedModalRunner runner([](QDialog& d) {
        auto& chooser = static_cast<Tsetstylefm&>(d);
        QTest::mouseClick(chooser.paintboxbrush(), Qt::LeftButton, {}, FillCellRect(9, 323).center());
        chooser.btncancel()->click();
        return chooser.result();
    });
    dialog.btnBrushStyle()->click();
    EXPECT_EQ(dialog.WorkBrushStyle(), 6);
    // The property dialog itself is confirmed, so the equal records show that the cancelled
    // chooser left no edit behind for OK to write.
    dialog.okbut()->click();
    EXPECT_EQ(RecordOf(*rect), before);
}

TEST(PropertyDialog, RegisteredTabsPlugInAtTheirPage)
{
    // A minimal tab that shows the layer but writes ten times the typed number. Typing 4 must
    // therefore give 40, a result the general layer field would not produce, which shows that
    // Apply ran.
    struct ProbeTab : TPropertyTab {
        // The sheet owns this widget as its Qt parent; the tab merely points to it, and the build
        // function must set it before Show or Apply is called.
        QLineEdit* edit = nullptr;
        void Show(const CEntity& first) override { edit->setText(QString::number(first.layer)); }
        std::vector<TCheckedField> CheckedFields() const override { return {{edit, app::TFieldRule::Positive}}; }
        void Apply(CEntity& entity) const override { entity.layer = edit->text().toInt() * 10; }
    };
    // A code no general class uses.
    const int code = EtPolygon;
    const TPropertyTabProvider* previous = FindPropertyTab(code);
    ASSERT_EQ(previous, nullptr);
    TPropertyTabProvider provider;
    provider.page = PageLiang;
    provider.activate = true;
    // Called for a dialog on a polygon with the sheet of the chosen page. It fills the sheet and
    // hands back the tab object that the dialog then shows, checks and applies.
    provider.build = [](QWidget* sheet, Tshuxingfm& dialog) {
        auto tab = std::make_unique<ProbeTab>();
        tab->edit = new QLineEdit(sheet);
        tab->edit->setObjectName(QStringLiteral("edtLbWidth"));
        dialog.TrackEdits(sheet);
        // Spelled out as a base-class pointer so that the lambda's return type is TPropertyTab and
        // not ProbeTab.
        return std::unique_ptr<TPropertyTab>(std::move(tab));
    };
    RegisterPropertyTab(code, provider);
    auto polygon = MakeShaped(code);
    polygon->layer = 3;
    {
        Tshuxingfm dialog({polygon.get()});
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageLiang));
        EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(PageLiang));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edtLbWidth"));
        EXPECT_EQ(edit->text(), QStringLiteral("3"));
        TypeInto(edit, QStringLiteral("-2"));
        platform::MessageRecorder recorder;
        // Leaves the tab before OK, so that the refusal of -2 under the Positive rule has to bring
        // the page back to the front.
        dialog.pageshuxing()->setCurrentIndex(0);
        dialog.okbut()->click();
        EXPECT_EQ(Texts(recorder), QStringList{kNumber});
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageLiang));
        // The same dialog goes on after the refusal: the corrected value is accepted by the second
        // OK.
        TypeInto(edit, QStringLiteral("4"));
        dialog.okbut()->click();
        EXPECT_EQ(polygon->layer, 40);
    }
    // Registrations outlive the test, and the table test expects polygons to open on the general
    // sheet without an extra tab. The entry is therefore reset, after the dialog that used it has
    // gone out of scope.
    RegisterPropertyTab(code, TPropertyTabProvider{});
}

}  // namespace
