/*
 * Checks the dimension line CArrowLine from its stored bytes to its pixels. Sample builders feed
 * the checks shared by entity classes, while the record tests assemble expected bytes with
 * Parameters and compare them with what Save writes or hand them to Load. The geometry tests
 * place, drag and transform dimensions with numbers that can be followed by hand. The drawing
 * tests render into an image and count ink at predicted points; they rely on PixMode and Px using
 * the same origin, so a change to one has to be made in the other.
 */
#include <gtest/gtest.h>

#include <QPolygonF>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "entity/slanted_text.h"
#include "symbols/entities/dimension_line.h"
#include "test_support.h"
#include "text_record_bytes.h"

namespace {

using classchecks::TEntitySample;
using textrecords::Bytes;

// Samples on paper at scale 1, where a label is a few millimetres tall.
// Heads at both ends, ticks and dots, label above.
std::unique_ptr<CEntity> Decorated()
{
    auto d = std::make_unique<CArrowLine>(TPosition2D(-50.0, -20.0), TPosition2D(60.0, -10.0),
                                          TPosition2D(0.0, 15.0), DimensionAligned);
    d->arrowPosition = 2;
    d->showTicks = true;
    d->showDots = true;
    d->SetPenColor(0x0000FF);
    d->SetPenWidth(2);
    return d;
}

// A vertical dimension with a middle label and a free text.
std::unique_ptr<CEntity> MiddleLabel()
{
    auto d = std::make_unique<CArrowLine>(TPosition2D(0.0, -40.0), TPosition2D(20.0, 45.0), TPosition2D(-30.0, 0.0),
                                          DimensionVertical);
    d->SetLabelPosition(1);
    // With autoLabel off the label shows its own text and not the measured length.
    d->autoLabel = false;
    d->label.SetText(QStringLiteral("墙厚"));
    d->arrowPosition = 0;
    d->arrowClosed = false;
    d->SetPenStyle(1);
    return d;
}

// SetPoints takes no placing point, so the dimension line lies directly on the measured points.
std::unique_ptr<CEntity> CraneDimension()
{
    auto d = std::make_unique<CArrowLine>();
    d->SetCraneDefaults();
    d->SetPoints(TPosition2D(-25.0, 5.0), TPosition2D(30.0, -15.0));
    return d;
}

// The point in each row lies on that sample's dimension line. (2.5, -5) is the midpoint of (-25,
// 5) and (30, -15), while (-30, -25) keeps well away from the middle label around y 2.5, where the
// line is interrupted.
const TEntitySample kDimensionSamples[] = {
    {"Decorated", Decorated, {0.0, 15.0}, true, classchecks::TXorRestore::Highlight},
    {"MiddleLabel", MiddleLabel, {-30.0, -25.0}, true, classchecks::TXorRestore::Highlight},
    {"Crane", CraneDimension, {2.5, -5.0}, true, classchecks::TXorRestore::Highlight},
};

ENTITY_CLASS_CHECKS(DimensionLineClass, kDimensionSamples);

// The label drawn smaller than a pixel is not drawn at the canvas's default
// size: at every drawing scale and zoom, scaled with the drawing or not, its
// ink keeps within a pixel of its text box.
TEST(DimensionLine, LabelInkKeepsToItsTextBoxAtEveryScale)
{
    // The points grow with n and so does the view scale, so the line covers the same pixels at
    // each n. What varies is how the label is sized, with the drawing or on paper.
    for (const double n : {1.0, 100.0, 500.0}) {
        for (const bool withDrawing : {false, true}) {
            for (const double zoom : {1.0, 2.0, 4.0, 8.0, 15.0, 17.0, 32.0, 100.0, 1024.0}) {
                SCOPED_TRACE(testing::Message() << "1:" << n << (withDrawing ? " scaled" : " paper") << " zoom " << zoom);
                const TPosition2D o(0.0, 0.0);
                CArrowLine line(o, TPosition2D(30.0 * n, 17.0 * n), TPosition2D(15.0 * n, 12.0 * n), DimensionAligned);
                line.label.scaleWithDrawing = withDrawing;
                platform::ImageCanvas canvas(600, 400);
                TDrawMode view;
                view.Init(&canvas, DrawNormal, zoom * n, n, 0, 0, 0, 0);
                // The view starts with its device origin at 0, so this gives the bare offset of
                // the midpoint. Shifting the origin by the difference centres the label on the 600
                // by 400 canvas: a midpoint at (80, -40) would need the origin (220, 240).
                const TPosition2D mid = view.DocToDevice(line.MidPoint());
                view.SetDeviceOrigin(300 - mid.x, 200 - mid.y);

                // The expected box is worked out on a copy of the label that gets the generated
                // text and the placed corners, as DrawLabel does its own placing from the line
                // itself.
                CRText placed(line.label);
                placed.SetText(line.LabelText(view));
                TPosition2D origin, endCorner;
                line.PlaceLabel(view, origin, endCorner);
                placed.SetOrigin(origin);
                placed.SetEndCorner(endCorner);
                const CRectangle box = placed.TextBox(view, placed.GetText());
                // The text box can be slanted, so its four corners are mapped one by one and the
                // upright rectangle around them is used.
                QPolygonF device;
                for (const TPosition2D& p : {box.p1, box.p2, box.p3, box.p4}) {
                    const TPosition2D d = view.DocToDevice(p);
                    device << QPointF(d.x, d.y);
                }
                // Rounded outwards to whole pixels, then widened by one pixel on each side for the
                // tolerance.
                const QRect bounds = device.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);

                line.DrawLabel(view);
                const QRect ink = pixelprobes::InkBounds(canvas.Image());
                // No ink at all is accepted here, because a label far below a pixel in size may
                // vanish.
                EXPECT_TRUE(ink.isNull() || bounds.contains(ink))
                    << "ink " << ink.width() << "x" << ink.height() << " box " << bounds.width() << "x"
                    << bounds.height();
                // A label this tall has to be visible; otherwise drawing nothing would pass at
                // each scale. The height includes the two pixels of margin just added.
                if (bounds.height() >= 8) {
                    EXPECT_FALSE(ink.isNull());
                }
            }
        }
    }
}

TEST(DimensionLine, FactoryMakesTheDefaults)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtArrowLine);
    ASSERT_NE(dynamic_cast<CArrowLine*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(CArrowLine()));
    EXPECT_EQ(EntityCaption(EtArrowLine), QStringLiteral("标称线"));
    const CArrowLine d;
    EXPECT_EQ(d.GetTypeId(), EtArrowLine);
    EXPECT_EQ(d.name, QStringLiteral("标称线"));
    EXPECT_EQ(d.arrowPosition, 3);
    EXPECT_EQ(d.arrowAngle, 16.0);
    EXPECT_EQ(d.arrowLength, 4.0);
    EXPECT_TRUE(d.arrowFilled && d.arrowClosed && d.showExtensionLines && d.autoLabel);
    EXPECT_FALSE(d.showTicks || d.showDots);
    EXPECT_EQ(d.extensionUp, 3.0);
    EXPECT_EQ(d.tickAngle, 135.0);
    EXPECT_EQ(d.dotRadius, 1.5);
    EXPECT_EQ(d.placement, 0);
    EXPECT_EQ(d.label.GetText(), QStringLiteral("标注"));
    EXPECT_EQ(d.GetFont()->Size(), 10);

    CArrowLine crane;
    // Orientation 2 in the upper nibble and label position 1 in the lower, so the check at the end
    // can tell which of the two SetCraneDefaults resets.
    crane.placement = 0x21;
    crane.SetCraneDefaults();
    EXPECT_EQ(crane.arrowPosition, 1);
    EXPECT_FALSE(crane.showExtensionLines);
    EXPECT_DOUBLE_EQ(crane.extensionUp, 2.64);
    EXPECT_DOUBLE_EQ(crane.extensionDown, 2.64);
    EXPECT_EQ(crane.tickAngle, 45.0);
    // The defaults reset the label position but keep the orientation.
    EXPECT_EQ(crane.placement, 0x20);
}

TEST(DimensionLine, PlacesTheLineByOrientation)
{
    struct Case {
        int orientation;
        TPosition2D p1, p2, place, start, end;
    };
    const double s = std::sqrt(0.5);
    // Vertical takes x from the placing point and y from the measured points, horizontal the
    // reverse. In the fourth row the point (0, 10) lies (-5, 5) off the diagonal, measured from
    // its foot (5, 5), and that offset moves both ends. In the last row the offset (2s, -2s) has
    // length 2 and the line runs from the first measured point to the second, so start and end
    // follow the order of the points.
    const Case cases[] = {
        {DimensionVertical, {0, 0}, {4, 9}, {7, 3}, {7, 0}, {7, 9}},
        {DimensionHorizontal, {0, 0}, {4, 9}, {7, 3}, {0, 3}, {4, 3}},
        // Aligned: the measured segment moved parallel through the point,
        // whichever side it lies on.
        {DimensionAligned, {0, 0}, {10, 0}, {3, -5}, {0, -5}, {10, -5}},
        {DimensionAligned, {0, 0}, {10, 10}, {0, 10}, {-5, 5}, {5, 15}},
        {DimensionAligned, {10, 10}, {0, 0}, {10 + 2 * s, 10 - 2 * s}, {10 + 2 * s, 10 - 2 * s}, {2 * s, -2 * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const CArrowLine d(c.p1, c.p2, c.place, c.orientation);
        EXPECT_NEAR(d.start.x, c.start.x, 1e-6);
        EXPECT_NEAR(d.start.y, c.start.y, 1e-6);
        EXPECT_NEAR(d.end.x, c.end.x, 1e-6);
        EXPECT_NEAR(d.end.y, c.end.y, 1e-6);
        EXPECT_EQ(d.GetOrientation(), c.orientation);
        EXPECT_EQ(d.measuredPoint1, c.p1);
        EXPECT_EQ(d.measuredPoint2, c.p2);
    }
    // An unknown orientation leaves the line alone.
    CArrowLine d({0, 0}, {4, 9}, {7, 3}, DimensionVertical);
    d.PlaceDimensionLine({50, 50}, 3);
    EXPECT_EQ(d.start, TPosition2D(7, 0));
    EXPECT_EQ(d.end, TPosition2D(7, 9));
}

// The label position sits in the low four bits of placement and the orientation in the next four.
// Each setter masks its argument, so 0x13 stores position 3, and 0x31 stores orientation 1.
// Setting either also drops what stands above the low byte: 0x7F01 with position 2 becomes 0x02.
TEST(DimensionLine, PlacementNibbles)
{
    CArrowLine d;
    d.SetOrientation(2);
    d.SetLabelPosition(0x13);
    EXPECT_EQ(d.GetLabelPosition(), 3);
    EXPECT_EQ(d.GetOrientation(), 2);
    EXPECT_EQ(d.placement, 0x23);
    d.placement = 0x7F01;
    d.SetLabelPosition(2);
    EXPECT_EQ(d.placement, 0x02);
    d.placement = 0x7F01;
    d.SetOrientation(0x31);
    EXPECT_EQ(d.placement, 0x11);
}

// The line record as CLine writes it, then the parameters of the defaults.
QByteArray LineRecord(const CLine& line)
{
    platform::BinaryWriter out;
    // The qualified call bypasses the virtual Save and writes only the line part, even when the
    // object is a dimension.
    line.CLine::Save(out);
    return out.Buffer();
}

QByteArray LabelRecord(const CRText& label)
{
    platform::BinaryWriter out;
    label.Save(out);
    return out.Buffer();
}

// Builds the part that the record layouts share: the line record, the parameters, then the label
// record. The marker before it and the measured points after it are added by the callers. Only the
// line and the label are taken from the argument. The numbers are fixed, so a change here needs
// the same change in ExpectParameters and in the test of Save.
QByteArray Parameters(const CArrowLine& d)
{
    return Bytes().Raw(LineRecord(d))
        .I32(5)  // arrowPosition
        .F64(20.0)
        .F64(7.5)
        .U8(0)
        .U8(1)
        .U8(1)
        .F64(3.0)
        .F64(4.0)
        .U8(1)
        .F64(6.0)
        .F64(2.0)
        .F64(120.0)
        .U8(1)
        .F64(2.5)
        .U8(0)
        .I32(0x12)
        .Raw(LabelRecord(d.label))
        .Get();
}

// The reading side of Parameters. The packed 0x12 comes back as label position 2 and orientation
// 1.
void ExpectParameters(const CArrowLine& d)
{
    EXPECT_EQ(d.arrowPosition, 5);
    EXPECT_EQ(d.arrowAngle, 20.0);
    EXPECT_EQ(d.arrowLength, 7.5);
    EXPECT_FALSE(d.arrowFilled);
    EXPECT_TRUE(d.arrowClosed && d.showExtensionLines && d.showTicks && d.showDots);
    EXPECT_EQ(d.extensionUp, 3.0);
    EXPECT_EQ(d.extensionDown, 4.0);
    EXPECT_EQ(d.tickUp, 6.0);
    EXPECT_EQ(d.tickDown, 2.0);
    EXPECT_EQ(d.tickAngle, 120.0);
    EXPECT_EQ(d.dotRadius, 2.5);
    EXPECT_FALSE(d.autoLabel);
    EXPECT_EQ(d.GetLabelPosition(), 2);
    EXPECT_EQ(d.GetOrientation(), 1);
    EXPECT_EQ(d.label.GetText(), QStringLiteral("层高"));
}

// Sets only what Parameters takes from its argument, the line and the label; the other fields stay
// at their defaults, so the values expected after loading must have come from the bytes.
CArrowLine RecordSource()
{
    CArrowLine d;
    d.SetPoints({0, 0}, {10, 0});
    d.label.SetText(QStringLiteral("层高"));
    d.SetPenColor(0x00FF00);
    return d;
}

TEST(DimensionLine, RecordLayoutsAndMarkers)
{
    const CArrowLine source = RecordSource();
    struct Case {
        const char* name;
        QByteArray bytes;
        TPosition2D m1, m2;
    };
    // A negative marker names the layout. With -2 both measured points follow the label, and -7
    // shows that a marker further down is read in the same way. With -1 only the first point is
    // stored: (0, -5) and a line of length 10 give (10, -5).
    const Case cases[] = {
        {"current", Bytes().I32(-2).Raw(Parameters(source)).F64(0).F64(-5).F64(3).F64(4).Get(), {0, -5}, {3, 4}},
        {"beyond current read as current",
         Bytes().I32(-7).Raw(Parameters(source)).F64(0).F64(-5).F64(3).F64(4).Get(), {0, -5}, {3, 4}},
        // Layout -1: the second point lies the line's length on from the first.
        {"no second point", Bytes().I32(-1).Raw(Parameters(source)).F64(0).F64(-5).Get(), {0, -5}, {10, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::BinaryReader in(c.bytes);
        CArrowLine d;
        d.Load(in);
        // The whole record must be used up; bytes left over would be taken for the start of
        // whatever follows in a file.
        EXPECT_TRUE(in.AtEnd());
        ExpectParameters(d);
        EXPECT_EQ(d.start, TPosition2D(0, 0));
        EXPECT_EQ(d.end, TPosition2D(10, 0));
        EXPECT_EQ(d.penColor, platform::TColor(0x00FF00));
        EXPECT_EQ(d.measuredPoint1, c.m1);
        EXPECT_EQ(d.measuredPoint2, c.m2);
    }

    // The oldest record has no marker, its line record none either (the
    // oldest entity record: narrow caption and seven int32), and no point
    // follows the label.
    const CArrowLine old = RecordSource();
    // Made from the current bytes by exchanging the line record at the front for the unmarked one,
    // so the parameters and the label stay identical to the other cases.
    QByteArray oldest = Parameters(old);
    const QByteArray lineRecord = LineRecord(old);
    const QByteArray unmarkedLine = Bytes()
                                        .Narrow(QByteArray("\xB1\xEA\xB3\xC6\xCF\xDF"))  // 标称线
                                        .I32(EtArrowLine)
                                        .I32(0x00FF00)
                                        .I32(0)
                                        .I32(1)
                                        .I32(1)
                                        .I32(0)
                                        .I32(0)
                                        .F64(0)
                                        .F64(0)
                                        .F64(10)
                                        .F64(0)
                                        .Get();
    // The exchange below cuts by length, which is right only if the parameters really begin with
    // these bytes.
    ASSERT_TRUE(oldest.startsWith(lineRecord));
    oldest = unmarkedLine + oldest.mid(lineRecord.size());
    CArrowLine d;
    // Values that are neither the defaults nor the expected result, so the check at the end proves
    // that Load sets the points itself.
    d.measuredPoint1 = TPosition2D(1, 1);
    d.measuredPoint2 = TPosition2D(1, 1);
    platform::BinaryReader in(oldest + QByteArray("tail"));
    d.Load(in);
    // The four bytes of the tail must be untouched. A reader that looked for measured points in
    // this layout would run into them.
    EXPECT_EQ(in.Remaining(), 4);
    ExpectParameters(d);
    EXPECT_EQ(d.end, TPosition2D(10, 0));
    // No measured points stored: they go onto the line's ends.
    EXPECT_EQ(d.measuredPoint1, TPosition2D(0, 0));
    EXPECT_EQ(d.measuredPoint2, TPosition2D(10, 0));
}

// Sets the fields whose defaults differ from the constants in Parameters. arrowClosed,
// showExtensionLines and extensionUp are left alone because their defaults already match: true,
// true and 3.0.
TEST(DimensionLine, SaveWritesTheFieldsInRecordOrder)
{
    CArrowLine d = RecordSource();
    d.arrowPosition = 5;
    d.arrowAngle = 20.0;
    d.arrowLength = 7.5;
    d.arrowFilled = false;
    d.extensionDown = 4.0;
    d.showTicks = true;
    d.tickUp = 6.0;
    d.tickDown = 2.0;
    d.tickAngle = 120.0;
    d.showDots = true;
    d.dotRadius = 2.5;
    d.autoLabel = false;
    d.placement = 0x12;
    d.measuredPoint1 = TPosition2D(0, -5);
    d.measuredPoint2 = TPosition2D(3, 4);
    platform::BinaryWriter out;
    d.Save(out);
    // Compared as hex text so that a mismatch shows readable bytes.
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()),
              testsupport::HexBytes(Bytes().I32(-2).Raw(Parameters(d)).F64(0).F64(-5).F64(3).F64(4).Get()));
}

// A label record carrying another type code than a slanted text's: the
// copy keeps it, so a cloned dimension saves the bytes it was read from.
TEST(DimensionLine, CloneKeepsTheLabelRecordAsRead)
{
    CArrowLine source = RecordSource();
    source.label.typeId = 99;
    platform::BinaryWriter out;
    source.Save(out);
    platform::BinaryReader in(out.Buffer());
    CArrowLine read;
    read.Load(in);
    platform::BinaryWriter again;
    // The bytes go through Load, Clone and Save, so a field lost in any of the three steps shows
    // up as a difference.
    read.Clone()->Save(again);
    EXPECT_EQ(testsupport::HexBytes(again.Buffer()), testsupport::HexBytes(out.Buffer()));
}

TEST(DimensionLine, ShortRecordsAreReadErrors)
{
    platform::BinaryWriter out;
    Decorated()->Save(out);
    const QByteArray whole = out.Buffer();
    // A cut at 2 falls inside the four-byte marker. The last 32 bytes are the two measured points,
    // so dropping 20 ends the record in the middle of the first point's y, and dropping 1 loses
    // just the final byte of the second point's y.
    for (const int cut : {2, 40, int(whole.size()) - 20, int(whole.size()) - 1}) {
        SCOPED_TRACE(cut);
        platform::BinaryReader in(whole.left(cut));
        CArrowLine d;
        EXPECT_THROW(d.Load(in), platform::ReadError);
    }
}

TEST(DimensionLine, EqualityToEightDecimals)
{
    const std::unique_ptr<CEntity> a = Decorated();
    // Clone returns a pointer to the base class. Ownership is released and taken up again at once
    // under the derived type, which gives access to the fields changed below.
    auto b = std::unique_ptr<CArrowLine>(static_cast<CArrowLine*>(a->Clone().release()));
    EXPECT_TRUE(a->IsEqual(*b));
    b->arrowLength += 1e-9;
    EXPECT_TRUE(a->IsEqual(*b));
    // The two additions sum to 1.01e-7, which is beyond the eighth decimal, whereas 1e-9 alone is
    // not.
    b->arrowLength += 1e-7;
    EXPECT_FALSE(a->IsEqual(*b));
    // A new copy before each change, so that every inequality has one cause only.
    b = std::unique_ptr<CArrowLine>(static_cast<CArrowLine*>(a->Clone().release()));
    // This bit belongs to neither the label position nor the orientation, yet it still counts:
    // placement is compared as a whole.
    b->placement |= 0x100;
    EXPECT_FALSE(a->IsEqual(*b));
    b = std::unique_ptr<CArrowLine>(static_cast<CArrowLine*>(a->Clone().release()));
    b->measuredPoint2.x += 2e-4;
    EXPECT_FALSE(a->IsEqual(*b));
    b = std::unique_ptr<CArrowLine>(static_cast<CArrowLine*>(a->Clone().release()));
    b->label.SetText(QStringLiteral("x"));
    EXPECT_FALSE(a->IsEqual(*b));
    // The argument is a plain line cut out of the same dimension. Its line data are identical, so
    // the class alone makes the two unequal.
    EXPECT_FALSE(a->IsEqual(CLine(static_cast<const CLine&>(*a))));
}

TDrawMode MmMode(platform::Canvas* canvas = nullptr, int kind = DrawNormal)
{
    // A pick aperture of 3.5 pixels is 3.5 drawing units.
    return pixelprobes::ApertureMode(canvas, kind, 400, 300);
}

TEST(DimensionLine, GripsDragMeasuredPointsAndMoveTheLineSideways)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = MmMode(&canvas);
    {
        // A measured point: the line is placed again through its old midpoint.
        CArrowLine d({0, 0}, {100, 0}, {50, 20}, DimensionAligned);
        // The point is picked half a unit beside the grip and dropped at x 0.5, but the measured
        // point goes to x 0: the drag's difference (0, -30) is applied, not the drop position.
        d.MoveGrip(mode, {0.5, 0.0}, {0.5, -30.0}, 1);
        EXPECT_EQ(d.measuredPoint1, TPosition2D(0, -30));
        const CLine measured(d.measuredPoint1, d.measuredPoint2);
        // The old midpoint (50, 20) and the new start must lie at the same signed distance from
        // the new measured segment, so the line passes through that midpoint on the correct side.
        EXPECT_NEAR(measured.SignedDistance(d.start), measured.SignedDistance(TPosition2D(50, 20)), 1e-6);
        EXPECT_TRUE(CLine(d.start, d.end).IsParallelTo(measured));
    }
    {
        // The start of a vertical dimension: the whole line goes sideways.
        CArrowLine d({0, 0}, {4, 90}, {30, 3}, DimensionVertical);
        d.MoveGrip(mode, {30.5, 0.5}, {-12, 77}, 1);
        // Here the drop position counts: x becomes -12 and not -12.5, although the pick was half a
        // unit off. The 77 in y is ignored, because a vertical dimension can only go sideways.
        EXPECT_EQ(d.start, TPosition2D(-12, 0));
        EXPECT_EQ(d.end, TPosition2D(-12, 90));
        EXPECT_EQ(d.measuredPoint1, TPosition2D(0, 0));
        // The second measured point, dragged up: vertical again, same x.
        d.MoveGrip(mode, {4, 90}, {4, 120}, 1);
        // The end takes its y from the dragged measured point and keeps the x of the dimension
        // line.
        EXPECT_EQ(d.end, TPosition2D(-12, 120));
        // Midpoint, then nothing near.
        d.MoveGrip(mode, {-12, 60}, {5, 0}, 1);
        // The line now runs from y 0 to 120, so the grip at its midpoint is (-12, 60).
        EXPECT_EQ(d.start, TPosition2D(5, 0));
        d.MoveGrip(mode, {40, 40}, {90, 90}, 1);
        EXPECT_EQ(d.start, TPosition2D(5, 0));
        EXPECT_EQ(d.measuredPoint2, TPosition2D(4, 120));
        // A whole move carries everything.
        d.MoveGrip(mode, {40, 40}, {50, 30}, 2);
        // Called with 2 the drag needs no grip near the point; everything shifts by (10, -10), so
        // the start goes from (5, 0) to (15, -10).
        EXPECT_EQ(d.start, TPosition2D(15, -10));
        EXPECT_EQ(d.end, TPosition2D(15, 110));
        EXPECT_EQ(d.measuredPoint1, TPosition2D(10, -10));
        EXPECT_EQ(d.measuredPoint2, TPosition2D(14, 110));
    }
}

TEST(DimensionLine, HitsAndGripsFollowTheExtensionLines)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = MmMode(&canvas);
    // Measured points below a horizontal line at y 50.
    CArrowLine d({0, 0}, {100, 0}, {50, 50}, DimensionAligned);
    // The expected hit result with extension lines shown and with them hidden.
    struct Case {
        TPosition2D point;
        bool shown, hidden;
    };
    // The aperture reaches 3.5 units. (100.5, 55) is about 5 from the end of the dimension line,
    // so only the part of the extension line that runs past it can be hit, and at y 58 that is out
    // of reach too.
    const Case cases[] = {
        {{50, 51}, true, true},     // the line
        {{0.5, 25.0}, true, false},   // an extension line
        {{100.5, 55.0}, true, false}, // within 4 beyond the line's end
        {{100.5, 58.0}, false, false},
        {{0, -10}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        d.showExtensionLines = true;
        EXPECT_EQ(d.HitTest(mode, c.point, PickAperture), c.shown);
        d.showExtensionLines = false;
        EXPECT_EQ(d.HitTest(mode, c.point, PickAperture), c.hidden);
    }
    TPosition2D grip;
    d.showExtensionLines = true;
    ASSERT_TRUE(d.HitGrip(mode, {49, 51}, grip, PickAperture));
    EXPECT_EQ(grip, TPosition2D(50, 50));
    ASSERT_TRUE(d.HitGrip(mode, {99, 1}, grip, PickAperture));
    EXPECT_EQ(grip, TPosition2D(100, 0));
    d.showExtensionLines = false;
    // The measured points can be gripped only while the extension lines that lead to them are
    // shown.
    EXPECT_FALSE(d.HitGrip(mode, {99, 1}, grip, PickAperture));
}

TEST(DimensionLine, WindowNeedsTheMeasuredPointsAndExtentHoldsThem)
{
    CArrowLine d({0, 0}, {100, 0}, {50, 50}, DimensionAligned);
    d.showExtensionLines = false;
    // This window holds the whole dimension line at y 50 but not the measured points at y 0. They
    // count even with the extension lines hidden.
    EXPECT_FALSE(d.IsInsideRect(TBox2D{-1, 10, 101, 51}));
    EXPECT_TRUE(d.IsInsideRect(TBox2D{-1, -1, 101, 51}));
    // Starts with a box far from the dimension, so the check also shows that GetExtent replaces
    // the old values and does not merge with them.
    TBox2D box{500, 500, 600, 600};
    d.GetExtent(box);
    EXPECT_NEAR(box.minX, 0, 1e-9);
    EXPECT_NEAR(box.minY, 0, 1e-9);
    EXPECT_NEAR(box.maxX, 100, 1e-9);
    EXPECT_NEAR(box.maxY, 50, 1e-9);
}

TEST(DimensionLine, TransformsCarryTheMeasuredPoints)
{
    CArrowLine d({0, 0}, {100, 0}, {50, 50}, DimensionAligned);
    d.Scale({0, 0}, 2, 1);
    // Sizes grow by the mean of the two factors, (2 + 1) / 2 = 1.5: the arrow length goes from 4
    // to 6, the extension from 3 to 4.5 and the dot radius from 1.5 to 2.25. Angles stay, while
    // points use the factor of their own axis.
    EXPECT_EQ(d.arrowLength, 6.0);
    EXPECT_EQ(d.arrowAngle, 16.0);
    EXPECT_EQ(d.tickAngle, 135.0);
    EXPECT_EQ(d.extensionUp, 4.5);
    EXPECT_EQ(d.dotRadius, 2.25);
    EXPECT_EQ(d.measuredPoint2, TPosition2D(200, 0));
    EXPECT_EQ(d.end, TPosition2D(200, 50));
    d.Rotate({0, 0}, PI / 2);
    EXPECT_EQ(d.measuredPoint2, TPosition2D(0, 200));
    // A quarter turn takes (x, y) to (-y, x), so (200, 50) becomes (-50, 200). The mirror in the y
    // axis then flips the sign of x and leaves the measured point (0, 200), which lies on the
    // axis, where it is.
    EXPECT_EQ(d.end, TPosition2D(-50, 200));
    d.Mirror({0, 0}, {0, 1});
    EXPECT_EQ(d.measuredPoint2, TPosition2D(0, 200));
    EXPECT_EQ(d.end, TPosition2D(50, 200));
    EXPECT_EQ(d.start, TPosition2D(50, 0));
}

TEST(DimensionLine, LabelTexts)
{
    TDrawMode view;
    CArrowLine d;
    d.SetPoints({0, 0}, {12.5, 0.0});
    // The generated label is the measured length with two decimals and the view's unit, which is m
    // until another is set.
    EXPECT_EQ(d.LabelText(view), QStringLiteral("12.50m"));
    view.SetUnitText(QStringLiteral("mm"));
    d.SetPoints({0, 0}, {0.0, -1234567.8});
    // Long values switch to exponent form with six significant digits. The length is positive
    // although the second point lies below the first.
    EXPECT_EQ(d.LabelText(view), QStringLiteral("1.23457E+06mm"));
    d.autoLabel = false;
    d.label.SetText(QString());
    // An empty text of its own is turned into a single blank.
    EXPECT_EQ(d.LabelText(view), QStringLiteral(" "));
}

// ---- Drawing ----

constexpr int kOx = 400;
// The drawing origin sits at the middle of the 800 by 600 canvases; one drawing unit is one pixel,
// with y upwards.
constexpr int kOy = 300;

TDrawMode PixMode(platform::ImageCanvas& canvas, int kind)
{
    return pixelprobes::PixelMode(&canvas, kind, kOx, kOy);
}

// The device pixel of a drawing point: truncated, as the device mapping does.
QPoint Px(const TPosition2D& p)
{
    return QPoint(int(std::trunc(kOx + p.x)), int(std::trunc(kOy - p.y)));
}

bool Inked(const QImage& image, const TPosition2D& p)
{
    // Looks at one pixel exactly, for horizontal and vertical lines and for places that must stay
    // blank. Slanted lines need InkedAbout, as rounding can put them a pixel aside.
    const QPoint q = Px(p);
    return image.pixel(q) != pixelprobes::kWhiteRgb;
}

// Ink in the 3 x 3 pixels about the point.
bool InkedAbout(const QImage& image, const TPosition2D& p)
{
    const QPoint q = Px(p);
    return pixelprobes::InkedNear(image, q.x(), q.y());
}

// Ink along the segment a-b, sampled every unit, skipping `margin` at each
// end; `about` looks at the 3 x 3 pixels of each sample (slanted lines).
int InkAlong(const QImage& image, TPosition2D a, TPosition2D b, double margin = 0, bool about = false)
{
    const double length = a.DistanceTo(b);
    int count = 0;
    // Both limits are included, so a segment of length 80 without margin gives 81 samples. With
    // margin 0 the two points must differ, because t is divided by the length.
    for (double t = margin; t <= length - margin; t += 1.0) {
        const TPosition2D p = a + (b - a) * (t / length);
        count += (about ? InkedAbout(image, p) : Inked(image, p)) ? 1 : 0;
    }
    return count;
}

TEST(DimensionLineDrawing, MiddleLabelKeepsItsWidthFreeOfLine)
{
    struct Case {
        const char* name;
        TPosition2D p1, p2, place;
        int orientation;
    };
    // Both directions are covered because the label's corners need not run the same way as the
    // line. Its gap must come out right either way.
    const Case cases[] = {
        {"aligned rightwards", {-150, -60}, {150, 20}, {0, 40}, DimensionAligned},
        {"aligned leftwards", {150, 20}, {-150, -60}, {0, 40}, DimensionAligned},
        {"vertical", {0, -120}, {30, 100}, {-80, 0}, DimensionVertical},
        {"vertical downwards", {30, 100}, {0, -120}, {-80, 0}, DimensionVertical},
        {"horizontal leftwards", {150, -20}, {-150, 30}, {0, -90}, DimensionHorizontal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArrowLine d(c.p1, c.p2, c.place, c.orientation);
        d.SetLabelPosition(1);
        d.showExtensionLines = false;
        // The rubber band draws no label: only the line is on the image.
        platform::ImageCanvas canvas(800, 600);
        const TDrawMode mode = PixMode(canvas, DrawXorHighlight);
        d.Draw(mode);
        TPosition2D g1, g2;
        d.LabelGap(mode, g1, g2);
        TPosition2D origin, endCorner;
        d.PlaceLabel(mode, origin, endCorner);
        const double gap = g1.DistanceTo(g2);
        // The gap in the line is as wide as the label's box, and the next check but one puts it
        // around the midpoint.
        EXPECT_NEAR(gap, origin.DistanceTo(endCorner), 1e-9);
        EXPECT_GT(gap, 30.0);
        EXPECT_NEAR(((g1 + g2) * 0.5).DistanceTo(d.MidPoint()), 0.0, 1e-6);
        const QImage& image = canvas.Image();
        // Three units are skipped at each end, since the 3 by 3 probe would otherwise touch the
        // pieces of line beside the gap.
        EXPECT_EQ(InkAlong(image, g1, g2, 3.0, true), 0);
        // LabelGap may return its ends in either order, so the one nearer the start is picked out
        // before the two pieces are measured.
        const TPosition2D n1 = g1.DistanceTo(d.start) < g2.DistanceTo(d.start) ? g1 : g2;
        const TPosition2D n2 = n1 == g1 ? g2 : g1;
        // Each sample on the piece has to carry ink. With a margin of 1 a piece of length 50.5 is
        // sampled at 1, 2, up to 49, and the formula gives int(48.5) + 1 = 49.
        EXPECT_EQ(InkAlong(image, d.start, n1, 1.0, true), int(d.start.DistanceTo(n1) - 2) + 1);
        EXPECT_EQ(InkAlong(image, n2, d.end, 1.0, true), int(n2.DistanceTo(d.end) - 2) + 1);
    }
}

TEST(DimensionLineDrawing, LabelStandsWhereItsPositionSays)
{
    // A horizontal line at y 0 from -100 to 100: the label above, across or
    // below it, or nowhere for 3 and any value up to 15.
    for (const int position : {0, 1, 2, 3, 9, 15}) {
        SCOPED_TRACE(position);
        CArrowLine d({-100, -50}, {100, -50}, {0, 0}, DimensionAligned);
        d.showExtensionLines = false;
        d.SetLabelPosition(position);
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawNormal));
        const QImage& image = canvas.Image();
        // The two regions begin 2 units off the line so that the line's own ink is not counted. A
        // label across the line reaches into both.
        const int above = pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(Px({-60, 40}), Px({60, 2})));
        const int below = pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(Px({-60, -2}), Px({60, -40})));
        EXPECT_EQ(above > 0, position == 0 || position == 1);
        EXPECT_EQ(below > 0, position == 1 || position == 2);
        // The whole line is drawn unless the label sits in the middle.
        EXPECT_EQ(InkAlong(image, {-100, 0}, {100, 0}) > 195, position != 1);
    }
}

// A label is drawn at the size it was measured at: at every point size and
// view scale its ink keeps to its text box, a few per cent and a pixel at
// most beyond, so a label across its line stays within the line's gap and
// one above its line never reaches the line.
TEST(DimensionLineDrawing, LabelKeepsToItsTextBoxAtEverySize)
{
    for (const int position : {0, 1}) {
        for (const int size : {5, 6, 7, 9, 12, 24}) {
            // A divisor below 1 enlarges the view, so sizes are tried on both sides of the natural
            // one, including scales that do not give whole pixels.
            for (const double divisor : {1.0, 1.5, 2.0, 3.7, 1 / 1.3}) {
                SCOPED_TRACE(testing::Message() << "position " << position << ", " << size << " pt, view 1:" << divisor);
                CArrowLine d({-100, -50}, {100, -50}, {0, 0}, DimensionAligned);
                d.showExtensionLines = false;
                d.SetLabelPosition(position);
                platform::FontValue font = testsupport::SongFont12();
                font.SetSize(size);
                d.SetFont(&font);
                platform::ImageCanvas canvas(800, 600);
                TDrawMode view;
                view.Init(&canvas, DrawNormal, divisor, 1.0, kOx, kOy, 0, 0);
                view.mmPerInch = 96;
                const double lineY = view.DocToDevice(TPosition2D(0, 0)).y;
                // The last check in the loop compares ink rows with kOy, which is valid only if
                // the dimension line falls exactly on that row.
                ASSERT_EQ(lineY, kOy);

                CRText placed(d.label);
                placed.SetText(d.LabelText(view));
                TPosition2D origin, endCorner;
                d.PlaceLabel(view, origin, endCorner);
                placed.SetOrigin(origin);
                placed.SetEndCorner(endCorner);
                const CRectangle box = placed.TextBox(view, placed.GetText());
                QPolygonF device;
                for (const TPosition2D& p : {box.p1, box.p2, box.p3, box.p4}) {
                    const TPosition2D q = view.DocToDevice(p);
                    device << QPointF(q.x, q.y);
                }
                const QRectF bounds = device.boundingRect();

                d.DrawLabel(view);
                const QRect ink = pixelprobes::InkBounds(canvas.Image());
                ASSERT_FALSE(ink.isNull());
                // For a box 100 pixels wide this allows 4 pixels on each side. In height only one
                // pixel is allowed at the top, as ink there cannot come from differing character
                // widths.
                const double slack = 0.03 * bounds.width() + 1;
                EXPECT_GE(ink.left(), bounds.left() - slack);
                // QRect::right() is the last pixel column inside the rectangle, while the QRectF
                // edge lies behind it, hence the 1.
                EXPECT_LE(ink.right() + 1, bounds.right() + slack);
                EXPECT_GE(ink.top(), bounds.top() - 1);
                if (position == 0) {
                    // A label above its line stands directly on it. Device y grows downwards, so
                    // its lowest inked row must be less than the row of the line.
                    ASSERT_NEAR(bounds.bottom(), lineY, 1e-9);
                    EXPECT_LT(ink.bottom(), kOy) << "the label inks its line";
                }
            }
        }
    }
}

TEST(DimensionLineDrawing, PiecesByDrawKind)
{
    // A red dimension with a dashed pen of width 3: dimension line dashed and
    // red, extension lines black and solid in the normal kind.
    CArrowLine d({-150, -100}, {150, -100}, {0, 0}, DimensionAligned);
    // The lowest byte of the colour value is red.
    d.SetPenColor(0x0000FF);
    d.SetPenStyle(1);
    d.SetPenWidth(3);
    d.arrowPosition = 2;
    const QRgb red = pixelprobes::Rgb(0x0000FF);
    const QRgb black = pixelprobes::Rgb(platform::kBlack);
    {
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawNormal));
        const QImage& image = canvas.Image();
        // Three units on each side of the line take in the full width of the pen of 3.
        const int redOnLine = pixelprobes::CountColour(image, red, QRect(Px({-140, 3}), Px({140, -3})));
        EXPECT_GT(redOnLine, 100);
        // Dashes leave gaps at any width.
        const int lineInk = InkAlong(image, {-130, 0}, {-20, 0});
        // There are 111 samples from -130 to -20. A dashed line inks some of them but not nearly
        // all, while the solid line of the outline kind below has to exceed 100.
        EXPECT_GT(lineInk, 20);
        EXPECT_LT(lineInk, 100);
        // Extension lines: solid black, one pixel wide.
        EXPECT_EQ(InkAlong(image, {-150, -90}, {-150, -10}), 81);
        EXPECT_EQ(image.pixel(Px({-150, -50})), black);
        // The pixel next to the extension line is blank, so the dimension's pen width of 3 is not
        // used for it.
        EXPECT_EQ(image.pixel(Px({-149, -50})), pixelprobes::kWhiteRgb);
        // Overshoot beyond the line.
        EXPECT_TRUE(Inked(image, {150.0, 2.5}));
        // The extension goes 3 units past the line by default, so there is ink at 2.5 and none at
        // 5.
        EXPECT_FALSE(Inked(image, {150, 5}));
        // Filled heads in the pen colour.
        EXPECT_EQ(image.pixel(Px({140, 1})), red);
    }
    {
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawOutline));
        // The outline kind leaves the extension lines out altogether.
        EXPECT_EQ(InkAlong(canvas.Image(), {-150, -90}, {-150, -10}), 0);
        EXPECT_GT(InkAlong(canvas.Image(), {-130, 0}, {-20, 0}), 100);  // the kind's pen: solid
    }
    {
        // The XOR highlight: line, extension lines and heads, no label.
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawXorHighlight));
        const QImage& image = canvas.Image();
        EXPECT_GT(InkAlong(image, {-150, -90}, {-150, -10}), 75);
        // In the normal kind the label above the line would ink this region.
        EXPECT_EQ(pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(Px({-60, 40}), Px({60, 4}))), 0);
    }
}

TEST(DimensionLineDrawing, HeadsTicksAndDots)
{
    const TPosition2D s(-100, 0), e(100, 0);
    struct Head {
        // The last flag is the expected result: whether the interior of the head carries ink.
        bool closed, filled, inside;
    };
    // The third head is marked as filled but open, and its interior still stays blank: only a
    // closed head is filled.
    for (const Head h : {Head{true, true, true}, Head{true, false, false}, Head{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << h.closed << h.filled);
        CArrowLine d;
        d.SetPoints(s, e);
        d.showExtensionLines = false;
        // Position 3 draws no label, so ink near the line can come only from the line and its
        // heads.
        d.SetLabelPosition(3);
        d.arrowPosition = 2;
        d.arrowLength = 20;
        d.arrowAngle = 40;
        d.arrowClosed = h.closed;
        d.arrowFilled = h.filled;
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawNormal));
        const QImage& image = canvas.Image();
        // Inside each head, off its axis, and on each wing.
        EXPECT_EQ(Inked(image, {-85, 3}), h.inside);
        EXPECT_EQ(Inked(image, {85, -3}), h.inside);
        // A head of 40 degrees opens 20 degrees, PI / 9, to each side of the line. The probe sits
        // 15 units along such a wing of length 20.
        EXPECT_TRUE(InkedAbout(image, TPosition2D(-100, 0) + TPosition2D(std::cos(PI / 9), std::sin(PI / 9)) * 15));
        EXPECT_TRUE(InkedAbout(image, TPosition2D(100, 0) - TPosition2D(std::cos(PI / 9), std::sin(PI / 9)) * 15));
        // The closing side (x = -100 + 20 cos 20) exists only for closed heads.
        EXPECT_EQ(InkedAbout(image, {-100 + 20 * std::cos(PI / 9), 4.0}), h.closed);
    }
    {
        // Ticks of 5 up and 1 down: on a leftward horizontal line the long
        // side stays where a rightward line has it (lower left at 135).
        for (const bool leftwards : {false, true}) {
            SCOPED_TRACE(leftwards);
            CArrowLine d;
            // Swapping the points reverses the line's direction while both ends stay where they
            // are, so the same probes serve both runs.
            d.SetPoints(leftwards ? e : s, leftwards ? s : e);
            d.showExtensionLines = false;
            d.SetLabelPosition(3);
            d.showTicks = true;
            d.tickUp = 5;
            d.tickDown = 1;
            platform::ImageCanvas canvas(800, 600);
            d.Draw(PixMode(canvas, DrawNormal));
            const QImage& image = canvas.Image();
            for (const TPosition2D& p : {s, e}) {
                // (-3, -3) is 4.2 units from the end, within the long side of 5. The opposite
                // point is equally far away and well past the short side of 1.
                EXPECT_TRUE(InkedAbout(image, p + TPosition2D(-3, -3)));
                EXPECT_FALSE(Inked(image, p + TPosition2D(3, 3)));
            }
        }
    }
    {
        CArrowLine d;
        d.SetPoints(s, e);
        d.showExtensionLines = false;
        d.SetLabelPosition(3);
        d.showDots = true;
        d.dotRadius = 8;
        // Brush style 0 leaves the circles hollow, which the last two checks depend on.
        d.brushStyle = 0;
        platform::ImageCanvas canvas(800, 600);
        d.Draw(PixMode(canvas, DrawNormal));
        const QImage& image = canvas.Image();
        EXPECT_TRUE(InkedAbout(image, {100, 8}));
        EXPECT_TRUE(InkedAbout(image, {-108, 0}));
        // The probes inside the circles keep 4 units off y 0, where the dimension line itself
        // leaves ink.
        EXPECT_FALSE(Inked(image, {100, 4}));
        EXPECT_FALSE(Inked(image, {-100, -4}));
    }
}

}  // namespace
