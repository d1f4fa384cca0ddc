/*
 * Checks an axis entity: a line that stops at a circle round its end point, with a number centred
 * in that circle and cut off at its outline. The circle's radius is kept in paper millimetres and
 * multiplied by the drawing scale when the parts are made, so MakeSegment, MakeCircle and the
 * query extent depend on the scale, while GetExtent uses the stored radius. Drawing is checked by
 * counting pixels of a colour in chosen rectangles, at one millimetre to the pixel. Further tests
 * cover picking, scaling, copying and the saved record, and a table of samples feeds the shared
 * entity checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/axis_line.h"
#include "test_support.h"
#include "text_record_bytes.h"

namespace {

using textrecords::Bytes;

TEST(AxisLine, SegmentStopsAtTheCircleOfThePaperRadius)
{
    struct Case {
        double drawingScale;
        double segmentStart;
        double radius;
    };
    // The radius is 4 times the scale and the segment stops that far from the centre: at scale 10
    // it is 40, and 100 - 40 = 60.
    for (const Case c : {Case{1.0, 96.0, 4.0}, Case{10.0, 60.0, 40.0}, Case{0.5, 98.0, 2.0}}) {
        SCOPED_TRACE(c.drawingScale);
        CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
        axis.penColor = 0x0000FF;
        const CLine segment = axis.MakeSegment(c.drawingScale);
        EXPECT_NEAR(segment.start.x, c.segmentStart, 1e-9);
        EXPECT_NEAR(segment.start.y, 0.0, 1e-9);
        // The segment runs backwards: its start is the point on the circle and its end is the
        // start of the axis. Code that relies on direction, such as the phase of a dash pattern,
        // has to allow for this.
        EXPECT_EQ(segment.end, TPosition2D(0.0, 0.0));
        EXPECT_EQ(segment.penStyle, 3);
        EXPECT_EQ(segment.penColor, 0x0000FFu);
        const CCircle circle = axis.MakeCircle(c.drawingScale);
        EXPECT_EQ(circle.centre, TPosition2D(100.0, 0.0));
        EXPECT_DOUBLE_EQ(circle.radius, c.radius);
        // The circle is black with pen style 0 whatever pen the axis has; only the segment takes
        // the colour of the axis.
        EXPECT_EQ(circle.penColor, platform::kBlack);
        EXPECT_EQ(circle.penStyle, 0);
    }
}

// A view at one millimetre to the pixel at the given drawing scale; the
// y axis up, (0, 0) at device (40, 150).
TDrawMode PixelView(platform::Canvas* canvas, double drawingScale)
{
    TDrawMode mode = pixelprobes::PixelMode(canvas, DrawNormal, 40, 150);
    mode.drawingScale = drawingScale;
    return mode;
}

TEST(AxisLine, DrawingColoursTheSegmentButNotTheCircle)
{
    CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
    axis.penColor = 0x0000FF;  // red
    platform::ImageCanvas canvas(400, 300);
    axis.Draw(PixelView(&canvas, 10.0));
    const QImage& img = canvas.Image();
    const QRgb red = pixelprobes::Rgb(0x0000FF);
    const QRgb black = pixelprobes::Rgb(platform::kBlack);
    // Segment 0..60 on row 150; circle of radius 40 about x = 100 (device 140).
    EXPECT_GT(pixelprobes::CountColour(img, red, QRect(40, 148, 60, 5)), 10);
    // The segment ends at device x 100, that is 40 + 60, so red to the right of it would mean a
    // line running into the circle.
    EXPECT_EQ(pixelprobes::CountColour(img, red, QRect(101, 100, 200, 100)), 0);
    EXPECT_GT(pixelprobes::CountColour(img, black, QRect(178, 145, 5, 10)), 0);  // east point
    EXPECT_GT(pixelprobes::CountColour(img, black, QRect(135, 108, 10, 5)), 0);  // north point
    // Stops at column 94, short of the circle's west point at 100, so black here could only come
    // from a segment drawn in the wrong colour.
    EXPECT_EQ(pixelprobes::CountColour(img, black, QRect(40, 140, 55, 20)), 0);
}

TEST(AxisLine, NumberIsCentredAndCutAtTheCircle)
{
    CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
    axis.label.SetText(QStringLiteral("WWWWWWWWWWWW"));
    axis.label.font->SetSize(20);
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PixelView(&canvas, 1.0);
    // The label is placed on a copy, which leaves the axis's own label as it was and lets the test
    // look at the box that results.
    CRText placed(axis.label);
    axis.PlaceLabel(placed, mode);
    // The box is centred on the circle's centre and horizontal.
    EXPECT_NEAR((placed.p1.x + placed.p4.x) / 2, 100.0, 1e-6);
    EXPECT_NEAR(placed.p1.y, placed.p4.y, 1e-9);
    EXPECT_LT(placed.p1.x, placed.p4.x);
    const double w = placed.p4.x - placed.p1.x;
    // A guard for the checks below: the label must stick out well beyond the circle's diameter of
    // 8, or there would be nothing to cut off.
    ASSERT_GT(w, 20.0);  // far wider than the circle of radius 4

    axis.Draw(mode);
    const QImage& img = canvas.Image();
    // Device x of the circle: 136..144. Nothing beyond it on the text's rows;
    // the text alone would ink there.
    const QRect rightOfCircle(146, 130, 100, 40);
    EXPECT_EQ(pixelprobes::CountNot(img, pixelprobes::kWhiteRgb, rightOfCircle), 0);
    EXPECT_GT(pixelprobes::CountNot(img, pixelprobes::kWhiteRgb, QRect(137, 147, 7, 7)), 0);
    // The counter-check: the same placed label, drawn without the axis, does ink the area right of
    // the circle, so the clip is what keeps that area white above.
    platform::ImageCanvas alone(400, 300);
    placed.Draw(PixelView(&alone, 1.0));
    EXPECT_GT(pixelprobes::CountNot(alone.Image(), pixelprobes::kWhiteRgb, rightOfCircle), 0);
    // The clip is taken off again.
    EXPECT_FALSE(canvas.ClipRegion().has_value());
}

// A circle that holds no pixel (or one only), or a clip away from it, shows
// no label: the drawing is the segment and circle alone, and the canvas
// clip is left as it was.
TEST(AxisLine, LabelClippedAwayLeavesOnlySegmentAndCircle)
{
    struct Case {
        const char* name;
        double drawingScale;
        double endX;
        std::optional<QRect> clip;
    };
    // At scale 0.01 the radius is 0.04 pixel. With the end at 100.5 the circle lies in the middle
    // of one pixel, at 100.0 on the edge between two. The clip of the third case covers columns 0
    // to 89, far from the circle at 136 to 144. An empty clip region must not be taken for no
    // clip, or the whole label would appear.
    for (const Case& c : {Case{"circle within a pixel", 0.01, 100.5, std::nullopt},
                          Case{"circle over a pixel edge", 0.01, 100.0, std::nullopt},
                          Case{"clip elsewhere", 1.0, 100.0, QRect(0, 0, 90, 300)},
                          Case{"circle within a pixel, clipped", 0.01, 100.5, QRect(0, 0, 400, 300)}}) {
        SCOPED_TRACE(c.name);
        CZhouXian axis({0.0, 0.0}, {c.endX, 0.0});
        axis.label.SetText(QStringLiteral("WWWWWWWWWWWW"));
        axis.label.font->SetSize(20);
        platform::ImageCanvas canvas(400, 300);
        platform::ImageCanvas parts(400, 300);
        // Both canvases get the same clip, so that any difference between the images comes from
        // the label.
        for (platform::ImageCanvas* target : {&canvas, &parts}) {
            if (c.clip)
                target->SetClipRegion(QRegion(*c.clip));
        }
        const TDrawMode mode = PixelView(&canvas, c.drawingScale);
        axis.Draw(mode);
        const TDrawMode partsMode = PixelView(&parts, c.drawingScale);
        axis.MakeSegment(c.drawingScale).Draw(partsMode);
        axis.MakeCircle(c.drawingScale).Draw(partsMode);
        EXPECT_TRUE(canvas.Image() == parts.Image());
        if (c.clip) {
            ASSERT_TRUE(canvas.ClipRegion().has_value());
            // Drawing narrows the clip for the label and must put back the caller's region, not
            // merely remove its own.
            EXPECT_EQ(*canvas.ClipRegion(), QRegion(*c.clip));
        } else {
            EXPECT_FALSE(canvas.ClipRegion().has_value());
        }
    }
}

TEST(AxisLine, HitOnlyOnTheSegmentUpToTheCentre)
{
    CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
    platform::ImageCanvas canvas(400, 300);
    TDrawMode mode;  // a paper view: the aperture is about 0.93 mm
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 10, 150, 0, 0);
    // Picking measures the distance to the full line up to the centre, not to the trimmed segment
    // as drawn: x = 98 is hit although the drawn segment ends at 96. The circle's outline does not
    // count, so (104, 0), 4 mm beyond the end, is a miss.
    EXPECT_TRUE(axis.HitTest(mode, {50.0, 0.5}, PickAperture));
    EXPECT_TRUE(axis.HitTest(mode, {98.0, 0.5}, PickAperture));  // inside the circle, on the line
    EXPECT_FALSE(axis.HitTest(mode, {100.0, 2.5}, PickAperture));  // inside the circle, off the line
    EXPECT_FALSE(axis.HitTest(mode, {104.0, 0.0}, PickAperture));  // on the circle's outline
}

TEST(AxisLine, ExtentTakesThePaperRadiusTheQueryTheDrawnOne)
{
    CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
    TBox2D box{};
    axis.GetExtent(box);
    EXPECT_DOUBLE_EQ(box.minX, 0.0);
    EXPECT_DOUBLE_EQ(box.maxX, 104.0);
    EXPECT_DOUBLE_EQ(box.minY, -4.0);
    EXPECT_DOUBLE_EQ(box.maxY, 4.0);
    // Noting a scale of 10 leaves GetExtent at 100 + 4 and widens just the query box, to 100 + 40.
    // A search by the smaller box would miss the drawn circle.
    axis.NoteExtentDrawingScale(10.0);
    axis.GetExtent(box);
    EXPECT_DOUBLE_EQ(box.maxX, 104.0);
    const TQueryExtent q = axis.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    EXPECT_DOUBLE_EQ(q.box.maxX, 140.0);
    EXPECT_DOUBLE_EQ(q.box.minY, -40.0);
    // A radius turned negative by a mirrored scale still has its box.
    axis.Scale({0.0, 0.0}, -1.0, -1.0);
    axis.GetExtent(box);
    EXPECT_DOUBLE_EQ(box.minX, -104.0);
    EXPECT_DOUBLE_EQ(box.maxY, 4.0);
}

TEST(AxisLine, ScaleTakesTheMeanFactorAndLeavesTheNumber)
{
    CZhouXian axis({0.0, 0.0}, {100.0, 0.0});
    axis.label.SetText(QStringLiteral("A"));
    CRText before(axis.label);
    axis.Scale({0.0, 0.0}, 2.0, 4.0);
    // The mean of 2 and 4 is 3, and 4 * 3 = 12, so the circle stays a circle under unequal
    // factors. The end point takes each factor on its own axis.
    EXPECT_DOUBLE_EQ(axis.circleRadius, 12.0);
    EXPECT_EQ(axis.end, TPosition2D(200.0, 0.0));
    EXPECT_TRUE(axis.label.IsEqual(before));
    EXPECT_EQ(axis.label.font->Size(), before.font->Size());
}

TEST(AxisLine, DefaultsCopyAndEquality)
{
    CZhouXian axis({1.0, 2.0}, {30.0, 2.0});
    EXPECT_EQ(axis.typeId, EtZhouXian);
    EXPECT_EQ(axis.name, QStringLiteral("轴线"));
    EXPECT_EQ(axis.penStyle, 3);
    // A new axis has a label of one blank, not an empty text.
    EXPECT_EQ(axis.label.GetText(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(axis.circleRadius, 4.0);
    // GetFont gives null although the label has a font; a font set through SetFont is found on the
    // label.
    EXPECT_EQ(axis.GetFont(), nullptr);
    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    axis.SetFont(&font);
    EXPECT_EQ(axis.label.font->name, QStringLiteral("黑体"));

    const std::unique_ptr<CEntity> copy = axis.Clone();
    EXPECT_TRUE(copy->IsEqual(axis));
    auto* other = dynamic_cast<CZhouXian*>(copy.get());
    ASSERT_NE(other, nullptr);
    // Radii are compared with a tolerance: a difference of 1e-9 still counts as equal, one of 0.5
    // does not.
    other->circleRadius = 4.000000001;
    EXPECT_TRUE(other->IsEqual(axis));
    other->circleRadius = 4.5;
    EXPECT_FALSE(other->IsEqual(axis));
    // Puts the radius back, so that the label alone can make the next comparison fail.
    other->circleRadius = 4.0;
    other->label.SetText(QStringLiteral("B"));
    EXPECT_FALSE(other->IsEqual(axis));
}

QByteArray Saved(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

TEST(AxisLine, RecordIsMarkerLineRadiusLabelAndOtherMarkersAreRefused)
{
    CZhouXian axis({1.0, 2.0}, {30.0, 2.0});
    axis.circleRadius = 6.5;
    axis.label.SetText(QStringLiteral("12"));
    // A plain line with the axis's points, attributes and type id supplies the expected bytes for
    // the line part of the record.
    CLine line({1.0, 2.0}, {30.0, 2.0});
    line.CopyAttributes(axis);
    line.typeId = EtZhouXian;
    // The order is fixed: an int32 marker of 0, the line, the radius as a double, then the label.
    // Load starts at the marker, without a type id in front.
    const QByteArray expected = Bytes().I32(0).Raw(Saved(line)).F64(6.5).Raw(Saved(axis.label)).Get();
    EXPECT_EQ(testsupport::HexBytes(Saved(axis)), testsupport::HexBytes(expected));

    CZhouXian read;
    platform::BinaryReader in(expected);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(axis));

    for (const std::int32_t marker : {-1, 2}) {
        SCOPED_TRACE(marker);
        // ReadEntityWithType expects the type id first, so it is put in front here. mid(4) drops
        // the four bytes of the valid marker; the rest of the record is intact, which leaves the
        // wrong marker as the cause of the refusal.
        const QByteArray bytes = Bytes().I32(EtZhouXian).I32(marker).Raw(expected.mid(4)).Get();
        platform::BinaryReader list(bytes);
        EXPECT_THROW(ReadEntityWithType(list), platform::ReadError);
    }
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

std::unique_ptr<CEntity> Axis(TPosition2D a, TPosition2D b, const char* text)
{
    auto axis = std::make_unique<CZhouXian>(a, b);
    axis->label.SetText(QString::fromUtf8(text));
    return axis;
}

// Each sample makes a new axis on every call, so a check may change its entity freely. The points
// given lie on the lines: (-5, 5) is the midpoint of the slanted one. The second sample has a
// number far wider than its circle, to bring the clipping into the shared checks as well.
const classchecks::TEntitySample kAxisSamples[] = {
    {"CZhouXian", [] { return Axis({-80.0, 0.0}, {60.0, 0.0}, "1"); }, {0.0, 0.0}, true, kHighlightOnly},
    {"CZhouXian_wideNumber_slanted", [] { return Axis({50.0, 40.0}, {-60.0, -30.0}, "WWWWWWWWWW"); },
     {-5.0, 5.0}, true, kHighlightOnly},
};

ENTITY_CLASS_CHECKS(AxisLineClass, kAxisSamples);

}  // namespace
