/*
 * Checks CRText, a single line of text that starts at p1 and runs towards p4, stored as a
 * rectangle with multi-line text data beneath. The text box, computed from the measured text, is
 * the reference for the drawing, hit and extent tests, while grips and mirroring work on the four
 * stored corners. Sheet gives each drawing its own canvas, so results can be compared as whole
 * images. The record tests build the expected bytes by hand, read them, and save again in the
 * current layout.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <cmath>
#include <memory>
#include <vector>

#include "entity/entity_factory.h"
#include "entity/rectangle.h"
#include "entity/slanted_text.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/read_error.h"
#include "support/font_records.h"
#include "test_support.h"
#include "text_record_bytes.h"

using testsupport::HexBytes;
using textrecords::Bytes;
using textrecords::FontRecord;
using textrecords::OldFontRecord;

namespace {

// Both points are evaluated once, and the label tells apart failures inside loops over cases. The
// expected point has to be written with its type name: the comma in a bare braced pair would split
// it into two macro arguments.
#define EXPECT_POINT_NEAR(actual, expected, what)        \
    do {                                                 \
        const TPosition2D a_ = (actual), e_ = (expected); \
        EXPECT_NEAR(a_.x, e_.x, 1e-6) << (what);         \
        EXPECT_NEAR(a_.y, e_.y, 1e-6) << (what);         \
    } while (0)

// The type name as narrow bytes, needed for the oldest record layout, which holds no wide text.
const QByteArray kGbkRText("\xD0\xB1\xCE\xC4\xB1\xBE");  // 斜文本
const QByteArray kGbkMText("\xB6\xE0\xD0\xD0\xCE\xC4\xB1\xBE");  // 多行文本

// Used wherever a test needs a font that is not the default one; the name here differs from the
// default that ExpectLabelDefaults looks for.
platform::FontValue Font(int size, platform::TColor colour = 0)
{
    platform::FontValue f;
    f.name = QStringLiteral("黑体");
    f.SetSize(size);
    f.color = colour;
    return f;
}

// A label at (20, 30) running along +x.
CRText Label(const QString& text = QStringLiteral("WWW"))
{
    // The corners go in as p1, p2, p3, p4. p1 and p2 are opposite each other, p4 lies along the
    // baseline from p1, and p3 is the corner below p1.
    return CRText(TPosition2D(20.0, 30.0), TPosition2D(60.0, 10.0), TPosition2D(20.0, 10.0), TPosition2D(60.0, 30.0),
                  text, Font(12));
}

// A white 96-dpi sheet: drawing (0, 0) at device (10, 390).
class Sheet {
public:
    Sheet() : canvas_(500, 400) {}
    // The returned mode refers to canvas_, so it must not outlive the Sheet. Tests that vary the
    // scale pass the same number for both scales.
    TDrawMode Mode(double scale = 1.0, double drawingScale = 1.0, int kind = DrawNormal)
    {
        TDrawMode m;
        m.Init(&canvas_, kind, scale, drawingScale, 10.0, 390.0, 0.0, 0.0);
        return m;
    }
    platform::ImageCanvas& Canvas() { return canvas_; }
    // A deep copy, so that later drawing on the canvas does not change an image taken before.
    QImage Snapshot() const { return canvas_.Image().copy(); }
    // The smallest rectangle around all pixels that are not white, with alpha ignored. Starting
    // from a null rectangle makes the first union equal to the first inked pixel, and a blank
    // sheet gives a null result.
    QRect Ink() const
    {
        const QImage& img = canvas_.Image();
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

private:
    platform::ImageCanvas canvas_;
};

// Only the extremes of the four corners matter, so their order, which would cross itself as an
// outline, does no harm. toAlignedRect rounds outwards, and the margin leaves room for glyph edges
// that reach over the measured box.
QRect DeviceBounds(const TDrawMode& mode, const CRectangle& box, int margin)
{
    QPolygonF poly;
    for (const TPosition2D& p : {box.p1, box.p2, box.p3, box.p4}) {
        const TPosition2D d = mode.DocToDevice(p);
        poly << QPointF(d.x, d.y);
    }
    return poly.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

// Shared by the constructor and the factory, which must give the same label. The label's own text
// and the inherited lines are separate data, so both are checked.
void ExpectLabelDefaults(const CRText& t, const char* what)
{
    EXPECT_EQ(t.GetTypeId(), 15) << what;
    EXPECT_EQ(t.name, QStringLiteral("斜文本")) << what;
    EXPECT_EQ(t.text, QStringLiteral("斜文本")) << what;
    EXPECT_EQ(t.GetText(), QStringLiteral("斜文本")) << what;
    // Two default lines: the multi-line text's defaults, then its own.
    EXPECT_EQ(t.GetLines(), (QStringList{QStringLiteral("文本"), QStringLiteral("文本")})) << what;
    EXPECT_EQ(t.GetFont()->name, QStringLiteral("宋体")) << what;
    EXPECT_EQ(t.GetFont()->Size(), 12) << what;
    EXPECT_EQ(t.brushStyle, 1) << what;
    EXPECT_EQ(t.penStyle, 5) << what;
    for (const TPosition2D& p : {t.p1, t.p2, t.p3, t.p4})
        EXPECT_POINT_NEAR(p, TPosition2D(0.0, 0.0), what);
}

// ---------------------------------------------------------------------------
// Construction and copies

TEST(SlantedText, DefaultsFromConstructorAndFactory)
{
    ExpectLabelDefaults(CRText(), "constructor");
    const std::unique_ptr<CEntity> made = CreateEntityByType(15);
    const auto* label = dynamic_cast<const CRText*>(made.get());
    ASSERT_NE(label, nullptr);
    ExpectLabelDefaults(*label, "factory");
    EXPECT_EQ(EntityCaption(15), QStringLiteral("斜文本"));

    // The default record carries both lines.
    platform::BinaryWriter out;
    CRText().Save(out);
    const QByteArray rect = textrecords::RectanglePart(QStringLiteral("斜文本"), 15);
    const QByteArray twoLines = Bytes().I32(2).Text(QStringLiteral("文本")).Text(QStringLiteral("文本")).Get();
    // Skips two layout markers of four bytes each, the label's and the multi-line text's, and then
    // the rectangle part; the line count and the lines follow directly.
    EXPECT_EQ(HexBytes(out.Buffer().mid(8 + rect.size(), twoLines.size())), HexBytes(twoLines));
}

TEST(SlantedText, ConstructorsTextAndEndCorner)
{
    const platform::FontValue font = Font(20, 0xFF);
    // An empty string given to the constructor is stored as one blank, just as SetText does below.
    const CRText fromCorners(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0), TPosition2D(5.0, 6.0),
                             TPosition2D(7.0, 8.0), QString(), font);
    EXPECT_EQ(fromCorners.text, QStringLiteral(" "));
    EXPECT_EQ(*fromCorners.GetFont(), font);
    EXPECT_POINT_NEAR(fromCorners.p3, TPosition2D(5.0, 6.0), "four corners");
    EXPECT_EQ(fromCorners.GetTypeId(), 15);

    // A box given by two opposite corners: p1 = (0, 10) and p2 = (20, 0). p4 takes its x from p2
    // and its y from p1, which makes the baseline the upper edge.
    const CRText fromBox(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0)), QStringLiteral("标高"), font);
    EXPECT_EQ(fromBox.GetText(), QStringLiteral("标高"));
    EXPECT_POINT_NEAR(fromBox.p4, TPosition2D(20.0, 10.0), "box");
    EXPECT_POINT_NEAR(fromBox.p2, TPosition2D(20.0, 0.0), "box");

    CRText t;
    t.SetText(QString());
    EXPECT_EQ(t.text, QStringLiteral(" "));
    // Clearing the field goes round SetText and leaves it truly empty. GetText still answers with
    // a blank, so callers that measure or draw never see an empty string.
    t.text.clear();
    EXPECT_EQ(t.GetText(), QStringLiteral(" "));
    t.SetText(QStringLiteral("±0.000"));
    EXPECT_EQ(t.GetText(), QStringLiteral("±0.000"));
    t.SetEndCorner(TPosition2D(-3.0, 4.0));
    EXPECT_POINT_NEAR(t.p4, TPosition2D(-3.0, 4.0), "end corner");
    t.SetOrigin(TPosition2D(9.0, 9.0));
    EXPECT_POINT_NEAR(t.p1, TPosition2D(9.0, 9.0), "origin");
}

TEST(SlantedText, CopiesAreEqualAndDifferencesCount)
{
    CRText source = Label(QStringLiteral("AB"));
    // The values set here differ from those of a new label, so a copy that left out the inherited
    // options or lines has something to show.
    source.SetAlignment(2);
    source.scaleWithDrawing = true;
    source.SetLines({QStringLiteral("x"), QStringLiteral("y")});

    const CRText copy(source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_EQ(copy.GetTypeId(), 15);
    const std::unique_ptr<CEntity> clone = source.Clone();
    ASSERT_NE(dynamic_cast<CRText*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(source));
    CRText assigned;
    assigned.CopyFrom(source);
    EXPECT_TRUE(assigned.IsEqual(source));

    // A plain function pointer is enough, because none of the lambdas captures anything.
    struct Case {
        const char* what;
        void (*change)(CRText&);
    };
    const Case cases[] = {
        {"text", [](CRText& t) { t.SetText(QStringLiteral("AC")); }},
        {"p4 farther along the same direction", [](CRText& t) { t.p4 = TPosition2D(80.0, 30.0); }},
        {"base lines", [](CRText& t) { t.lines.removeLast(); }},
        {"font colour", [](CRText& t) { t.GetFont()->color = 5; }},
    };
    for (const Case& c : cases) {
        CRText other(source);
        c.change(other);
        // Compared from both sides, because the call is made on either object and must not depend
        // on which one it is.
        EXPECT_FALSE(other.IsEqual(source)) << c.what;
        EXPECT_FALSE(source.IsEqual(other)) << c.what;
    }
    // An empty text and a blank are the same label.
    CRText empty(source);
    // The field is cleared directly, as SetText would already turn it into a blank and the two
    // labels would be trivially equal.
    empty.text.clear();
    CRText blank(source);
    blank.SetText(QStringLiteral(" "));
    EXPECT_TRUE(empty.IsEqual(blank));
    // A multi-line text with the same base is not a label.
    EXPECT_FALSE(source.IsEqual(CMText(source)));
}

// ---------------------------------------------------------------------------
// Text box

TEST(SlantedText, TextBoxRunsAlongTheBaselineWithTheTextOnItsRight)
{
    Sheet sheet;
    struct Case {
        const char* what;
        TPosition2D p4;
        double angle;
    };
    // The angle is that of the direction from p1 to p4. With p4 on p1 there is no direction, and
    // the box falls back to running along +x.
    const Case cases[] = {
        {"along +x", {60, 30}, 0.0},
        {"straight up", {20, 90}, PI / 2},
        {"backwards", {-5, 30}, PI},
        {"30 degrees", {20 + std::cos(PI / 6), 30 + std::sin(PI / 6)}, PI / 6},
        {"p4 on p1", {20, 30}, 0.0},
    };
    for (const double n : {1.0, 10.0}) {
        const TDrawMode mode = sheet.Mode(n, n);
        for (const Case& c : cases) {
            CRText t = Label();
            t.SetEndCorner(c.p4);
            // The measured width and height are multiplied by n to get the sides of the box in
            // drawing units.
            const double w = t.TextWidth(mode) * n;
            const double h = t.TextHeight(mode) * n;
            // Without this a box of no size would put all four corners on p1 and pass in every
            // direction.
            ASSERT_GT(w, 0.0);
            ASSERT_GT(h, 0.0);
            EXPECT_NEAR(w, t.MeasureTextWidth(mode, QStringLiteral("WWW")) * n, 1e-9);
            const CRectangle box = t.TextBox(mode, t.GetText());
            const TPosition2D along(std::cos(c.angle), std::sin(c.angle));
            // The baseline direction turned a quarter clockwise. For text running straight up,
            // along is (0, 1) and right is (1, 0), so the box lies on the +x side of the baseline.
            const TPosition2D right(std::sin(c.angle), -std::cos(c.angle));
            EXPECT_POINT_NEAR(box.p1, t.p1, c.what);
            EXPECT_POINT_NEAR(box.p4, t.p1 + along * w, c.what);
            EXPECT_POINT_NEAR(box.p3, t.p1 + right * h, c.what);
            EXPECT_POINT_NEAR(box.p2, t.p1 + along * w + right * h, c.what);
        }
    }
}

TEST(SlantedText, EmptyTextIsMeasuredAsABlank)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    CRText t = Label();
    t.text.clear();
    // The text field stays empty, so the blank has to be supplied while measuring. A width of zero
    // would leave a box with no area to pick or draw.
    EXPECT_NEAR(t.TextWidth(mode), t.ViewTextWidth(mode, QStringLiteral(" ")), 1e-12);
    EXPECT_GT(t.TextWidth(mode), 0.0);
}

// ---------------------------------------------------------------------------
// Drawing, grips, hit tests, extents

TEST(SlantedText, DrawsInsideItsTextBox)
{
    struct Case {
        const char* what;
        TPosition2D p4;
        int kind;
    };
    const Case cases[] = {
        {"along +x", {60, 30}, DrawNormal},
        {"up", {20, 90}, DrawNormal},
        {"30 degrees", {50.0, 30 + 30 * std::tan(PI / 6)}, DrawNormal},
        {"outline kind", {60, 30}, DrawOutline},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        const TDrawMode mode = sheet.Mode(1, 1, c.kind);
        CRText t = Label();
        t.GetFont()->color = 0x0000FF;
        t.SetEndCorner(c.p4);
        t.Draw(mode);
        const QRect ink = sheet.Ink();
        // Checked first so that a label which drew nothing is reported as such.
        ASSERT_FALSE(ink.isNull()) << c.what;
        EXPECT_TRUE(DeviceBounds(mode, t.TextBox(mode, t.GetText()), 2).contains(ink)) << c.what;
    }

    // Running up, the text lies right of p1 and above it.
    Sheet up;
    CRText t = Label();
    t.SetEndCorner(TPosition2D(20.0, 90.0));
    const TDrawMode mode = up.Mode();
    t.Draw(mode);
    const TPosition2D origin = mode.DocToDevice(t.p1);
    const QRect ink = up.Ink();
    // Device y grows downwards, so lying above p1 means a bottom edge no greater than the origin's
    // y. Two pixels of slack cover glyph edges and rounding.
    EXPECT_GE(ink.left(), int(origin.x) - 2);
    EXPECT_LE(ink.bottom(), int(origin.y) + 2);
    EXPECT_GT(ink.height(), ink.width());
}

TEST(SlantedText, OnlyTheDirectionOfP4AndNotTheBaseOptionsCount)
{
    // The unchanged label serves as the picture that each changed label must match pixel for
    // pixel.
    Sheet reference;
    Label().Draw(reference.Mode());
    const QImage expected = reference.Snapshot();

    struct Case {
        const char* what;
        void (*change)(CRText&);
    };
    // Both new positions of p4 stay at y = 30 and to the right of p1, so the angle is still 0. The
    // other cases touch the opposite corners and the inherited options, which the data keeps but
    // the drawing must not use.
    const Case cases[] = {
        {"p4 farther", [](CRText& t) { t.SetEndCorner(TPosition2D(400.0, 30.0)); }},
        {"p4 nearer", [](CRText& t) { t.SetEndCorner(TPosition2D(20.5, 30.0)); }},
        {"p2 and p3 elsewhere", [](CRText& t) { t.p2 = t.p3 = TPosition2D(-50.0, -50.0); }},
        {"flipped", [](CRText& t) { t.SetFlipped(1); }},
        {"right-aligned", [](CRText& t) { t.SetAlignment(2); }},
        {"vertical mode, single line, other lines",
         [](CRText& t) {
             t.verticalMode = 1;
             t.singleLine = true;
             t.SetLines({QStringLiteral("XXXXXXXX")});
         }},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        CRText t = Label();
        c.change(t);
        t.Draw(sheet.Mode());
        EXPECT_EQ(sheet.Snapshot(), expected) << c.what;
    }
}

// Drawing twice restores the image: the class checks.
TEST(SlantedText, XorKindOutlinesTheTextBox)
{
    Sheet sheet;
    CRText t = Label();
    t.SetEndCorner(TPosition2D(40.0, 50.0));
    const QImage before = sheet.Snapshot();
    const TDrawMode mode = sheet.Mode(1, 1, DrawXorHighlight);
    t.Draw(mode);
    const QImage once = sheet.Snapshot();
    EXPECT_NE(once, before);

    // The box is measured with the first sheet's mode and drawn on a second sheet of the same
    // scale. Equal images show that the label adds no glyphs of its own in this kind.
    Sheet boxOnly;
    t.TextBox(mode, t.GetText()).Draw(boxOnly.Mode(1, 1, DrawXorHighlight));
    EXPECT_EQ(boxOnly.Snapshot(), once);
}

TEST(SlantedText, GripsShownAreTheGripsThatRespond)
{
    Sheet withLabel;
    Sheet withBox;
    const CRText t = Label();
    t.DrawGrips(withLabel.Mode());
    // The comparison rectangle uses the stored corners, not the measured text box: the grips sit
    // where the user placed the corners, even when the text is shorter or longer.
    CRectangle(t.p1, t.p2, t.p3, t.p4).DrawGrips(withBox.Mode());
    EXPECT_EQ(withLabel.Snapshot(), withBox.Snapshot());

    const TDrawMode mode = withLabel.Mode();
    for (const TPosition2D& g : {t.p1, t.p2, t.p3, t.p4}) {
        TPosition2D grip;
        EXPECT_TRUE(t.HitGrip(mode, g, grip, PickAperture));
        EXPECT_POINT_NEAR(grip, g, "grip");
    }
    // The rectangle's grip drag: p4 takes its two edges along.
    CRText dragged = Label();
    // The mode must be the one of the canvas in use, and the grip is named by its position.
    // Dragging p4 to (70, 40) leaves p3, diagonally opposite, at (20, 10).
    dragged.MoveGrip(mode, dragged.p4, TPosition2D(70.0, 40.0), 0);
    EXPECT_POINT_NEAR(dragged.p4, TPosition2D(70.0, 40.0), "dragged p4");
    EXPECT_POINT_NEAR(dragged.p3, TPosition2D(20.0, 10.0), "opposite corner stays");
}

TEST(SlantedText, HitTestsTheTextBoxEdges)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();
    CRText t = Label(QStringLiteral("WWWWWWWW"));
    // p4 straight above p1 makes the text run up from (20, 30), with its box to the right. The
    // stored p2 at (60, 10) is then 20 below the box and shows that picking ignores the stored
    // rectangle.
    t.SetEndCorner(TPosition2D(20.0, 80.0));
    const CRectangle box = t.TextBox(mode, t.GetText());
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    const Case cases[] = {
        {"baseline edge", (box.p1 + box.p4) * 0.5, true},
        {"far edge", (box.p3 + box.p2) * 0.5, true},
        {"end edge", (box.p4 + box.p2) * 0.5, true},
        {"middle of the text", (box.p1 + box.p2) * 0.5, false},
        {"the stored p2", t.p2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.HitTest(mode, c.point, PickAperture), c.hit) << c.what;
}

TEST(SlantedText, ExtentAndWindowSelectionUseTheDrawnScale)
{
    Sheet sheet;
    CRText t = Label();
    t.SetEndCorner(TPosition2D(30.0, 40.0));
    for (const double n : {1.0, 25.0}) {
        const TDrawMode mode = sheet.Mode(n, n);
        // GetExtent and IsInsideRect take no mode, so they depend on the scale of the last Draw.
        // Drawing has to come first, and the second pass shows that a new scale replaces the
        // remembered one.
        t.Draw(mode);
        TBox2D expected;
        t.TextBox(mode, t.GetText()).GetExtent(expected);
        // The sevens must be overwritten; widening the incoming box instead would leave a 7 in a
        // minimum.
        TBox2D extent{7, 7, 7, 7};
        t.GetExtent(extent);
        EXPECT_NEAR(extent.minX, expected.minX, 1e-6) << n;
        EXPECT_NEAR(extent.minY, expected.minY, 1e-6) << n;
        EXPECT_NEAR(extent.maxX, expected.maxX, 1e-6) << n;
        EXPECT_NEAR(extent.maxY, expected.maxY, 1e-6) << n;
        const TBox2D around{expected.minX - 0.1, expected.minY - 0.1, expected.maxX + 0.1, expected.maxY + 0.1};
        EXPECT_TRUE(t.IsInsideRect(around)) << n;
        TBox2D cut = around;
        // Cuts the window at half the width, so part of the text box sticks out and the label no
        // longer counts as inside.
        cut.maxX = (expected.minX + expected.maxX) / 2;
        EXPECT_FALSE(t.IsInsideRect(cut)) << n;
    }
}

// ---------------------------------------------------------------------------
// Transforms

TEST(SlantedText, MirrorKeepsTheTextReadable)
{
    Sheet sheet;
    const TDrawMode mode = sheet.Mode();

    // Across a vertical axis: the ends swap, the text starts at the mirrored
    // p4 and still runs along +x.
    CRText v = Label();
    // Mirroring alone gives p1 = (180, 30) and p4 = (140, 30), which would run backwards. Swapping
    // the ends gives p1 = (140, 30) and p4 = (180, 30), and p2 and p3 are swapped in the same way.
    v.Mirror(TPosition2D(100.0, 0.0), TPosition2D(100.0, 1.0));
    EXPECT_POINT_NEAR(v.p1, TPosition2D(140.0, 30.0), "vertical axis");
    EXPECT_POINT_NEAR(v.p4, TPosition2D(180.0, 30.0), "vertical axis");
    EXPECT_POINT_NEAR(v.p2, TPosition2D(180.0, 10.0), "vertical axis");
    EXPECT_POINT_NEAR(v.p3, TPosition2D(140.0, 10.0), "vertical axis");
    EXPECT_FALSE(v.IsFlipped());
    EXPECT_NEAR(LineAngle(v.p1, v.p4), 0.0, 1e-12);

    // Across a horizontal axis: corners mirrored, flip toggled, and the
    // drawing ignores the flip: the text runs along +x from the mirrored p1.
    CRText h = Label();
    // Here y becomes 40 - y, so p1 goes from (20, 30) to (20, 10). The direction along +x is
    // unchanged and no ends need swapping, so the mirroring is recorded in the flip alone.
    h.Mirror(TPosition2D(0.0, 20.0), TPosition2D(1.0, 20.0));
    EXPECT_POINT_NEAR(h.p1, TPosition2D(20.0, 10.0), "horizontal axis");
    EXPECT_POINT_NEAR(h.p4, TPosition2D(60.0, 10.0), "horizontal axis");
    EXPECT_TRUE(h.IsFlipped());
    h.Draw(mode);
    Sheet plain;
    CRText moved = Label();
    // Only p1 and p4 are moved. p2 and p3 keep their old places, which is enough since the drawing
    // does not use them.
    moved.SetOrigin(TPosition2D(20.0, 10.0));
    moved.SetEndCorner(TPosition2D(60.0, 10.0));
    moved.Draw(plain.Mode());
    EXPECT_EQ(sheet.Snapshot(), plain.Snapshot());
}

TEST(SlantedText, RotateAndScale)
{
    CRText t = Label();
    // A quarter turn counter-clockwise about p1. The offset of p4, (40, 0), becomes (0, 40), and
    // that of p2, (40, -20), becomes (20, 40).
    t.Rotate(TPosition2D(20.0, 30.0), PI / 2);
    EXPECT_POINT_NEAR(t.p1, TPosition2D(20.0, 30.0), "rotate");
    EXPECT_POINT_NEAR(t.p4, TPosition2D(20.0, 70.0), "rotate");
    EXPECT_POINT_NEAR(t.p2, TPosition2D(40.0, 70.0), "rotate");

    CRText s = Label();
    // A negative x factor mirrors the corners: (20, 30) becomes (-21, 31.5). The font size stays
    // at 12, where the exact product with 1.05 would be 12.6.
    s.Scale(TPosition2D(0.0, 0.0), -1.05, 1.05);
    EXPECT_EQ(s.GetFont()->Size(), 12);
    EXPECT_POINT_NEAR(s.p1, TPosition2D(-21.0, 31.5), "scale");
}

// ---------------------------------------------------------------------------
// Records

// The multi-line text part of a label record: -4 layout, one line.
QByteArray MTextPart(const QStringList& lines, const platform::FontValue& font)
{
    // After the marker come the rectangle part, the counted lines, the font, an integer and three
    // bytes. The second of these bytes is scaleWithDrawing, and labels read from this tail report
    // alignment 2 and the flip. The loading tests rely on these values.
    Bytes b;
    b.I32(-4).Raw(textrecords::RectanglePart(QStringLiteral("斜文本"), 15)).I32(lines.size());
    for (const QString& line : lines)
        b.Text(line);
    return b.Raw(FontRecord(font)).I32(0x06).U8(0).U8(1).U8(0).Get();
}

TEST(SlantedTextRecord, CurrentLayoutReadsAndWritesBackByteForByte)
{
    const platform::FontValue font = Font(20, 0xFF);
    // The second pass has an empty text, which Load must keep empty and not turn into a blank, or
    // saving would change the bytes.
    for (const QString& text : {QStringLiteral("±0.000"), QString()}) {
        const QByteArray record = Bytes().I32(-2).Raw(MTextPart({QStringLiteral("文本")}, font)).Text(text).Get();
        CRText t;
        platform::BinaryReader in(record);
        t.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(t.text, text);
        EXPECT_EQ(t.GetText(), text.isEmpty() ? QStringLiteral(" ") : text);
        EXPECT_EQ(t.GetAlignment(), 2);
        EXPECT_TRUE(t.IsFlipped());
        EXPECT_TRUE(t.scaleWithDrawing);
        EXPECT_EQ(t.layer, 2);
        EXPECT_POINT_NEAR(t.p4, TPosition2D(100.0, 10.0), "p4");
        EXPECT_TRUE(support::FontsEqual(*t.GetFont(), font));

        platform::BinaryWriter out;
        t.Save(out);
        EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(record)) << text.toStdString();
        // A copy (undo, clipboard) saves the same bytes, an empty text too.
        platform::BinaryWriter copied;
        // A clone that passed its text through SetText would store a blank for the empty text and
        // write a different record.
        t.Clone()->Save(copied);
        EXPECT_EQ(HexBytes(copied.Buffer()), HexBytes(record)) << text.toStdString();
    }
}

TEST(SlantedTextRecord, OlderLayoutsReadAndWriteBackInTheCurrentOne)
{
    // The same label text and options in older forms, with the inherited lines and the scale flag
    // each should yield. The flag is false where the layout has no byte for it.
    struct Case {
        const char* what;
        QByteArray record;
        QStringList lines;
        bool scaled;
    };
    // One byte shorter at the end than the current layout, but it already holds the scale flag,
    // here 1.
    const QByteArray mtextMinus3 = Bytes()
                                       .I32(-3)
                                       .Raw(textrecords::RectanglePart(QStringLiteral("斜文本"), 15))
                                       .I32(1)
                                       .Text(QStringLiteral("x"))
                                       .Raw(OldFontRecord())
                                       .I32(0x06)
                                       .U8(0)
                                       .U8(1)
                                       .Get();
    // Holds the line as narrow text and ends after a single byte, so scaleWithDrawing has to keep
    // its default.
    const QByteArray mtextMinus1 = Bytes()
                                       .I32(-1)
                                       .Raw(textrecords::RectanglePart(QStringLiteral("斜文本"), 15))
                                       .I32(1)
                                       .Narrow("x")
                                       .Raw(OldFontRecord())
                                       .I32(0x06)
                                       .U8(0)
                                       .Get();
    // The label's marker and that of its base are versioned separately, so each record carries
    // two. The oldest form has neither: it stores the label text before the font and knows no
    // lines, which leaves the two default lines in place.
    const Case cases[] = {
        {"-3 with an older base", Bytes().I32(-3).Raw(mtextMinus3).Text(QStringLiteral("一行")).Get(),
         {QStringLiteral("x")}, true},
        {"-1: narrow text", Bytes().I32(-1).Raw(mtextMinus1).Narrow(textrecords::kGbkLine).Get(), {QStringLiteral("x")},
         false},
        {"oldest: no markers, base lines untouched",
         Bytes()
             .Raw(textrecords::OldestRectanglePart(kGbkRText, 15))
             .Narrow(textrecords::kGbkLine)
             .Raw(OldFontRecord())
             .I32(0x06)
             .U8(0)
             .Get(),
         {QStringLiteral("文本"), QStringLiteral("文本")}, false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CEntity> made = CreateEntityByType(15);
        // Casting to a reference throws if the factory made another class, which fails the test
        // before anything is read.
        auto& t = dynamic_cast<CRText&>(*made);
        platform::BinaryReader in(c.record);
        t.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_EQ(t.GetText(), QStringLiteral("一行")) << c.what;
        EXPECT_EQ(t.GetLines(), c.lines) << c.what;
        EXPECT_EQ(t.scaleWithDrawing, c.scaled) << c.what;
        EXPECT_EQ(t.GetAlignment(), 2) << c.what;
        EXPECT_TRUE(t.IsFlipped()) << c.what;
        EXPECT_EQ(t.GetFont()->Size(), 14) << c.what;
        EXPECT_EQ(t.GetFont()->color, 0xFFu) << c.what;
        EXPECT_EQ(t.layer, 2) << c.what;

        Bytes expected;
        // Whatever was read, saving uses the current markers -2 and -4 and wide text. The oldest
        // record therefore gains the two default lines it never held.
        expected.I32(-2).I32(-4).Raw(textrecords::RectanglePart(QStringLiteral("斜文本"), 15)).I32(c.lines.size());
        for (const QString& line : c.lines)
            expected.Text(line);
        expected.Raw(FontRecord(*t.GetFont())).I32(0x06).U8(0).U8(c.scaled).U8(0).Text(QStringLiteral("一行"));
        platform::BinaryWriter out;
        t.Save(out);
        EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(expected.Get())) << c.what;
    }
}

TEST(SlantedTextRecord, DamageAndListsWithTheTypeCode)
{
    const QByteArray whole =
        Bytes().I32(-2).Raw(MTextPart({QStringLiteral("文本")}, Font(12))).Text(QStringLiteral("AB")).Get();
    // The first two cuts fall near the end of the record, one of them a single byte short. The cut
    // at 6 leaves the label's marker whole and ends inside the four bytes of the base marker.
    for (const qsizetype cut : {whole.size() - 1, whole.size() - 6, qsizetype(6)}) {
        CRText t;
        platform::BinaryReader in(whole.left(cut));
        EXPECT_THROW(t.Load(in), platform::ReadError) << cut;
    }

    const CRText sample = Label(QStringLiteral("标高"));
    platform::BinaryWriter out;
    WriteEntityWithType(out, sample);
    // Four integers in a row: the type code, the label's marker, the multi-line text's marker and
    // the first integer of the rectangle part. The code stands outside the label's own record.
    EXPECT_EQ(HexBytes(out.Buffer().left(16)), HexBytes(Bytes().I32(15).I32(-2).I32(-4).I32(-1).Get()));
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CRText*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(sample));
    EXPECT_TRUE(in.AtEnd());
}

}  // namespace
