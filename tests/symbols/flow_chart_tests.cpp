#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "document/drawing.h"
#include "drawing_lookup_support.h"
#include "entity/line.h"
#include "entity/entity_factory.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/read_error.h"
#include "support/canvas_text.h"
#include "symbols/entities/flow_chart.h"
#include "test_support.h"

namespace {

using classchecks::TEntitySample;
using pixelprobes::ApertureMode;
using pixelprobes::PixelMode;

platform::FontValue Song(int points = 12)
{
    platform::FontValue f;
    f.name = QStringLiteral("宋体");
    f.SetSize(points);
    f.color = platform::kBlack;
    return f;
}

// The box as the box tool makes it: p1 top left, p2 bottom right.
CFlowChart Box(double left, double top, double right, double bottom, int kind,
               const QStringList& lines = {QStringLiteral("文本")})
{
    const CRectangle r(TPosition2D(left, top), TPosition2D(right, bottom));
    return CFlowChart(r, kind, lines, Song());
}

std::unique_ptr<CEntity> OwnBox(int kind)
{
    auto box = std::make_unique<CFlowChart>(CRectangle(TPosition2D(-60, 30), TPosition2D(60, -30)), kind,
                                            QStringList{QStringLiteral("Start"), QStringLiteral("开始")}, Song());
    box->SetPenWidth(2);
    return box;
}

constexpr auto kHighlightOnly = classchecks::TXorRestore::Highlight;

const TEntitySample kFlowChartSamples[] = {
    {"rectangle", [] { return OwnBox(0); }, {60.0, 0.0}, false, kHighlightOnly},
    {"parallelogram", [] { return OwnBox(1); }, {30.0, 30.0}, false, kHighlightOnly},
    {"diamond", [] { return OwnBox(2); }, {30.0, 15.0}, false, kHighlightOnly},
    {"ellipse", [] { return OwnBox(3); }, {0.0, -30.0}, false, kHighlightOnly},
    {"roundedRectangle", [] { return OwnBox(4); }, {0.0, 30.0}, false, kHighlightOnly},
};

ENTITY_CLASS_CHECKS(FlowChartClass, kFlowChartSamples);

TEST(FlowChart, DefaultsAndFactory)
{
    const CFlowChart box;
    EXPECT_EQ(box.GetTypeId(), EtFlowChart);
    EXPECT_EQ(box.name, QStringLiteral("流程图"));
    EXPECT_EQ(box.lines, QStringList{QStringLiteral("文本")});
    EXPECT_EQ(box.font->name, QStringLiteral("宋体"));
    EXPECT_EQ(box.font->Size(), 12);
    EXPECT_EQ(box.penStyle, 0);
    EXPECT_EQ(box.brushStyle, 1);
    EXPECT_EQ(box.GetAlignment(), 1);
    EXPECT_EQ(box.verticalMode, 1);
    EXPECT_FALSE(box.singleLine);
    EXPECT_EQ(box.shapeKind, 0);
    const std::unique_ptr<CEntity> sample = OwnBox(3);
    ExpectFactoryAndListRoundTrip(EtFlowChart, QStringLiteral("流程图"), dynamic_cast<CFlowChart&>(*sample));
}

TEST(FlowChart, ConstructorKeepsADegenerateBox)
{
    const CFlowChart box = Box(5, 5, 5, 5, 2);
    for (const TPosition2D& c : {box.p1, box.p2, box.p3, box.p4})
        EXPECT_TRUE(IsEqual(c, TPosition2D(5, 5)));
    EXPECT_EQ(box.shapeKind, 2);
    // No width: no line yields a piece, so no text is drawn.
    platform::ImageCanvas canvas(100, 100);
    EXPECT_TRUE(box.WrappedLines(ApertureMode(&canvas)).isEmpty());
}

TEST(FlowChart, OutlinesAndConnectionPoints)
{
    const std::vector<TPosition2D> connections{{50, 50}, {0, 25}, {50, 0}, {100, 25}};
    for (int kind = 0; kind <= 4; ++kind) {
        const CFlowChart box = Box(0, 50, 100, 0, kind);
        const auto points = box.ConnectionPoints();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(IsEqual(points[i], connections[i])) << "kind " << kind << " side " << i;
    }
    const struct {
        int kind;
        std::vector<TPosition2D> outline;
    } cases[] = {
        {1, {{20, 50}, {100, 50}, {80, 0}, {0, 0}}},
        {2, {{50, 50}, {100, 25}, {50, 0}, {0, 25}}},
        {0, {}},
        {3, {}},
    };
    for (const auto& c : cases) {
        const std::vector<TPosition2D> got = Box(0, 50, 100, 0, c.kind).OutlineVertices();
        ASSERT_EQ(got.size(), c.outline.size()) << "kind " << c.kind;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(IsEqual(got[i], c.outline[i])) << "kind " << c.kind << " vertex " << i;
    }
}

// One millimetre to the pixel, (0, 0) at the image's centre.
QImage Drawn(const CFlowChart& box, int kind = DrawNormal)
{
    platform::ImageCanvas canvas(240, 160);
    box.Draw(PixelMode(&canvas, kind, 120, 80));
    return canvas.Image();
}

bool InkAt(const QImage& image, double x, double y)
{
    return pixelprobes::InkedNear(image, int(std::lround(120 + x)), int(std::lround(80 - y)));
}

TEST(FlowChart, EachShapeDrawsItsOwnOutline)
{
    // Box (-100, 50) - (100, -50); probes away from the text in the middle.
    const struct {
        int kind;
        bool topLeftCorner;   // (-100, 50)
        bool leftMid;         // (-100, 0)
        bool topMid;          // (0, 50)
        bool slantedEdge;     // (-80, 0), on the parallelogram's left edge
    } cases[] = {
        {0, true, true, true, false},
        {1, false, false, true, true},
        {2, false, true, true, false},
        {3, false, true, true, false},
        {4, false, true, true, false},
        {7, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        const QImage image = Drawn(Box(-100, 50, 100, -50, c.kind, {}));
        EXPECT_EQ(InkAt(image, -100, 50), c.topLeftCorner);
        EXPECT_EQ(InkAt(image, -100, 0), c.leftMid);
        EXPECT_EQ(InkAt(image, 0, 50), c.topMid);
        EXPECT_EQ(InkAt(image, -80, 0), c.slantedEdge);
    }
}

TEST(FlowChart, HighlightDrawsTheBoundingRectangleOnly)
{
    for (const int kind : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const CFlowChart box = Box(-100, 50, 100, -50, kind, {QStringLiteral("WWWWWWWW")});
        const QImage image = Drawn(box, DrawXorHighlight);
        EXPECT_TRUE(InkAt(image, -100, 50));
        EXPECT_TRUE(InkAt(image, 100, -50));
        // No text: the middle stays white.
        EXPECT_EQ(pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(30, 40, 180, 80)), 0);
    }
}

TEST(FlowChart, TextIsClippedToTheOutline)
{
    // One long line kept whole (single line) in a narrow box overflows it
    // unless clipped.
    CFlowChart box = Box(-20, 20, 20, -20, 0, {QString(40, QLatin1Char('W'))});
    box.singleLine = true;
    box.SetPenStyle(kPenStyleNone);
    const QImage image = Drawn(box);
    EXPECT_GT(pixelprobes::InkedPixels(image), 0);
    const QRect ink = pixelprobes::InkBounds(image);
    EXPECT_TRUE(QRect(120 - 21, 80 - 21, 43, 43).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

    // The same in a diamond: nothing in the box's corners.
    box.shapeKind = 2;
    const QImage diamond = Drawn(box);
    EXPECT_GT(pixelprobes::InkedPixels(diamond), 0);
    EXPECT_EQ(pixelprobes::CountNot(diamond, pixelprobes::kWhiteRgb, QRect(100, 60, 8, 8)), 0);
}

// Screen width of a text in millimetres, measured as the wrapping does.
double ScreenWidthMm(const QString& text, const platform::FontValue& font)
{
    platform::Canvas& screen = support::ScreenMeasuringCanvas();
    const platform::Font saved = screen.GetFont();
    screen.SetFont(font.ToCanvasFont());
    const double px = screen.TextExtent(text).width();
    screen.SetFont(saved);
    return support::ScreenPixelsToMm(px);
}

TEST(FlowChart, LinesAreWrappedToTheBoxWidth)
{
    const QString ten(10, QLatin1Char('W'));
    const double width = ScreenWidthMm(ten, Song()) / 2.5;
    platform::ImageCanvas canvas(100, 100);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 50, 50, 0, 0);

    CFlowChart box = Box(0, 30, width, 0, 0, {ten, QString(), QStringLiteral("W")});
    EXPECT_EQ(box.WrappedLines(mode), (QStringList{QStringLiteral("WWWW"), QStringLiteral("WWWW"),
                                                   QStringLiteral("WW"), QString(), QStringLiteral("W")}));
    // The stored lines are never changed by wrapping.
    EXPECT_EQ(box.lines.size(), 3);

    // Text of a paper size is drawn larger at a larger drawing scale: the
    // wrapping follows what is drawn.
    mode.drawingScale = 2.0;
    box.SetWidth(2 * width);
    EXPECT_EQ(box.WrappedLines(mode).size(), 5);
}

TEST(FlowChart, HitTests)
{
    platform::ImageCanvas canvas(400, 300);
    // An aperture of 3.5 pixels is 3.5 millimetres here.
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 200, 150);
    const struct {
        int kind;
        TPosition2D point;
        bool hit;
    } cases[] = {
        {2, {-100, 48}, true},   // on the undrawn bounding edge
        {2, {-50, 25}, true},    // on the diamond's edge
        {2, {-60, 30}, false},   // empty interior, between outline and edge
        {3, {-80, 0}, false},    // inside the ellipse, away from everything
        {3, {0, -50}, true},     // bottom of the ellipse and of the box
        {1, {-80, 0}, true},     // the parallelogram's slanted edge
        {1, {-85, 20}, false},
        {7, {-100, 0}, false},   // no outline: only the text answers
        {7, {0, 0}, false},
    };
    for (const auto& c : cases) {
        const CFlowChart box = Box(-100, 50, 100, -50, c.kind, {});
        EXPECT_EQ(box.HitTest(mode, c.point, PickAperture), c.hit)
            << "kind " << c.kind << " at " << c.point.x << "," << c.point.y;
    }

    // The text answers on its laid-out line boxes, also for an unknown shape.
    CFlowChart text = Box(-100, 50, 100, -50, 7, {QStringLiteral("WWWW")});
    TTextLineBoxes boxes;
    text.LayoutLines(boxes, mode);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(text.HitTest(mode, (boxes[0].p1 + boxes[0].p4) * 0.5, PickAperture));
}

// A point of a laid-out line: u along the line, v across it (0..1 inside).
TPosition2D OnLine(const TTextLineBox& line, double u, double v)
{
    return line.p1 + (line.p4 - line.p1) * u + (line.p3 - line.p1) * v;
}

TEST(FlowChart, TextAnswersAnywhereInsideItsLines)
{
    platform::ImageCanvas canvas(400, 300);
    // 3.5 millimetres of aperture; lines of 72 points are some 25 mm tall,
    // so the middle of a line is far from its edges.
    const TDrawMode mode = ApertureMode(&canvas, DrawNormal, 200, 150);
    enum Where { LineMiddle, SecondLineMiddle, NearLineStart, RightOfShortLine, EmptyInterior, Outline, PastTheBox };
    const struct {
        int kind;
        Where where;
        bool hit;
    } cases[] = {
        {0, LineMiddle, true},       {0, SecondLineMiddle, true}, {0, NearLineStart, true},
        {0, RightOfShortLine, false}, {0, EmptyInterior, false},  {0, Outline, true},
        {1, LineMiddle, true},       {1, EmptyInterior, false},   {1, Outline, true},
        {2, LineMiddle, true},       {2, SecondLineMiddle, true}, {2, EmptyInterior, false},
        {2, Outline, true},          {3, LineMiddle, true},       {3, RightOfShortLine, false},
        {3, EmptyInterior, false},   {3, Outline, true},          {4, LineMiddle, true},
        {4, EmptyInterior, false},   {4, Outline, true},          {7, LineMiddle, true},
        {7, EmptyInterior, false},   {7, Outline, false},
        // Unwrapped lines of a narrow box reach past its sides and answer there.
        {0, PastTheBox, true},       {2, PastTheBox, true},
    };
    for (const auto& c : cases) {
        const bool narrow = c.where == PastTheBox;
        CFlowChart box(narrow ? CRectangle(TPosition2D(-10, 50), TPosition2D(10, -50))
                              : CRectangle(TPosition2D(-100, 50), TPosition2D(100, -50)),
                       c.kind, {QStringLiteral("W"), QStringLiteral("WWWWW")}, Song(72));
        TTextLineBoxes lines;
        box.LayoutLines(lines, mode);
        ASSERT_EQ(lines.size(), 2u);
        const TTextLineBox& first = lines[0];
        const TTextLineBox& second = lines[1];
        ASSERT_GT(first.p1.DistanceTo(first.p3), 4 * 3.5);
        ASSERT_GT(second.p1.DistanceTo(second.p4), first.p1.DistanceTo(first.p4) + 8 * 3.5);
        TPosition2D point;
        switch (c.where) {
        case LineMiddle: point = OnLine(first, 0.5, 0.5); break;
        case SecondLineMiddle: point = OnLine(second, 0.5, 0.5); break;
        case NearLineStart: point = OnLine(first, 0.2, 0.6); break;
        // Beside the short first line, over the longer second one's end.
        case RightOfShortLine: point = TPosition2D((first.p4.x + second.p4.x) / 2, OnLine(first, 0.5, 0.3).y); break;
        case EmptyInterior: point = TPosition2D(-60, 30); break;
        case Outline: point = TPosition2D(0, 51); break;
        case PastTheBox: point = OnLine(second, 0.05, 0.5); break;
        }
        if (c.where == PastTheBox) {
            ASSERT_LT(point.x, -10 - 2 * 3.5);
        }
        EXPECT_EQ(box.HitTest(mode, point, PickAperture), c.hit)
            << "kind " << c.kind << " case " << int(c.where) << " at " << point.x << "," << point.y;
    }

    // A plain text still answers only near the edges of its lines.
    CMText text(CRectangle(TPosition2D(-100, 50), TPosition2D(100, -50)), {QStringLiteral("WWWWW")}, Song(72));
    TTextLineBoxes lines;
    text.LayoutLines(lines, mode);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(text.HitTest(mode, OnLine(lines[0], 0.5, 0.5), PickAperture));
    EXPECT_TRUE(text.HitTest(mode, OnLine(lines[0], 0.5, 0.0), PickAperture));
}

// Picks go through the drawing's index: the box is filed where its text
// answers, also where the unwrapped lines reach past its sides, and every
// pick answers as a scan of the whole list does.
TEST(FlowChart, TextPastTheBoxIsPickedThroughTheIndexAsByAScan)
{
    platform::ImageCanvas canvas(400, 400);
    for (const double ds : {1.0, 50.0}) {
        Tpmtgra indexed, scanned;
        scanned.SetSpatialIndexEnabled(false);
        for (Tpmtgra* d : {&indexed, &scanned}) {
            d->settings.drawingScale = ds;
            d->AddEntity(std::make_unique<CLine>(TPosition2D(-60 * ds, -30 * ds), TPosition2D(60 * ds, -30 * ds)));
            // Narrow, so that the wrapped text fits and the stored lines do not.
            d->AddEntity(std::make_unique<CFlowChart>(
                CRectangle(TPosition2D(-6 * ds, 10 * ds), TPosition2D(6 * ds, -10 * ds)), 2,
                QStringList{QStringLiteral("WWWWWWWW"), QStringLiteral("流程图的文本")}, Song(24)));
            d->AddEntity(std::make_unique<CLine>(TPosition2D(-9000 * ds, 0.0), TPosition2D(-8990 * ds, 0.0)));
        }
        const auto* box = dynamic_cast<const CFlowChart*>(indexed.Entities()[1].get());
        ASSERT_NE(box, nullptr);
        // Near, and farther out (still with room inside the lines).
        for (const double zoom : {0.1, 1.0}) {
            SCOPED_TRACE(testing::Message() << "drawing scale " << ds << " zoom " << zoom);
            TDrawMode view;
            view.Init(&canvas, DrawNormal, zoom * ds, ds, 200, 200, 0, 0);
            const double reach = view.PickReach(PickAperture);
            TTextLineBoxes lines;
            box->LayoutLines(lines, view);
            ASSERT_EQ(lines.size(), 2u);

            int past = 0;
            for (const TTextLineBox& line : lines) {
                ASSERT_GT(line.p1.DistanceTo(line.p3), 4 * reach);
                for (double u = 0.02; u < 1.0; u += 0.04) {
                    const TPosition2D p = OnLine(line, u, 0.5);
                    if (std::fabs(p.x) < 6 * ds + 2 * reach)
                        continue;
                    ++past;
                    EXPECT_EQ(indexed.FindEntityAt(view, p), box) << p.x << " " << p.y;
                }
            }
            EXPECT_GT(past, 10);

            TBox2D area{lines[0].p1.x, lines[0].p1.y, lines[0].p1.x, lines[0].p1.y};
            for (const TTextLineBox& line : lines)
                for (const TPosition2D& c : {line.p1, line.p2, line.p3, line.p4})
                    BoxGrow(area, c);
            const double margin = 3 * reach;
            const double step = ((area.maxX - area.minX) + (area.maxY - area.minY)) / 90;
            for (double x = area.minX - margin; x <= area.maxX + margin; x += step) {
                for (double y = std::min(area.minY, -10 * ds) - margin; y <= std::max(area.maxY, 10 * ds) + margin;
                     y += step) {
                    const TPosition2D p(x, y);
                    ASSERT_EQ(PositionOf(indexed, indexed.FindEntityAt(view, p)),
                              PositionOf(scanned, scanned.FindEntityAt(view, p)))
                        << x << " " << y;
                }
            }
        }
    }
}

TEST(FlowChart, ExtentAndWindowSelectionUseTheCorners)
{
    // A text far wider than the box.
    const CFlowChart box = Box(0, 10, 10, 0, 0, {QString(60, QLatin1Char('W'))});
    TBox2D extent;
    box.GetExtent(extent);
    EXPECT_DOUBLE_EQ(extent.minX, 0);
    EXPECT_DOUBLE_EQ(extent.maxX, 10);
    EXPECT_DOUBLE_EQ(extent.minY, 0);
    EXPECT_DOUBLE_EQ(extent.maxY, 10);
    EXPECT_TRUE(box.IsInsideRect(TBox2D{-1, -1, 11, 11}));
    EXPECT_FALSE(box.IsInsideRect(TBox2D{0, -1, 11, 11}));  // a corner on the window's edge
    // The query extent still reaches the unwrapped text that answers hits.
    const TQueryExtent q = box.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    TBox2D text;
    box.CMText::GetExtent(text);
    EXPECT_LE(q.box.minX, text.minX);
    EXPECT_GE(q.box.maxX, text.maxX);
}

TEST(FlowChart, TransformsAndGrips)
{
    CFlowChart box = Box(0, 50, 100, 0, 2);
    const std::unique_ptr<CEntity> before = box.Clone();
    box.Rotate(TPosition2D(7, 3), 0.7);
    box.Mirror(TPosition2D(0, 0), TPosition2D(1, 1));
    EXPECT_TRUE(box.IsEqual(*before));

    box.Scale(TPosition2D(0, 0), 2, 3);
    EXPECT_NEAR(box.Width(), 200, 1e-9);
    EXPECT_NEAR(box.Height(), 150, 1e-9);
    EXPECT_EQ(box.font->Size(), 24);
    CFlowChart small = Box(0, 50, 100, 0, 0);
    small.Scale(TPosition2D(0, 0), 0.05, 0.05);
    EXPECT_EQ(small.font->Size(), 1);

    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = ApertureMode(&canvas);
    CFlowChart grip = Box(0, 50, 100, 0, 3);
    TPosition2D g;
    ASSERT_TRUE(grip.HitGrip(mode, TPosition2D(99, 49), g, PickAperture));
    EXPECT_TRUE(IsEqual(g, TPosition2D(100, 50)));
    grip.MoveGrip(mode, TPosition2D(100, 50), TPosition2D(110, 60), 1);
    EXPECT_TRUE(IsEqual(grip.p4, TPosition2D(110, 60)));
    EXPECT_TRUE(IsEqual(grip.p1, TPosition2D(0, 60)));
    EXPECT_TRUE(IsEqual(grip.p3, TPosition2D(0, 0)));
    TPosition2D a, b;
    ASSERT_TRUE(grip.HitSegment(mode, TPosition2D(50, 61), PickAperture, a, b));
    EXPECT_TRUE(IsEqual((a + b) * 0.5, TPosition2D(55, 60)));
    // No key points of its own.
    EXPECT_FALSE(grip.SnapKeyPoint(mode, TPosition2D(0, 60), g, PickAperture));
}

TEST(FlowChart, GripsAreSquaresOnTheConnectionPoints)
{
    platform::ImageCanvas canvas(240, 160);
    const CFlowChart box = Box(-100, 50, 100, -50, 0, {});
    box.DrawGrips(PixelMode(&canvas, DrawNormal, 120, 80));
    const QImage image = canvas.Image();
    // A square grip is inked at its corners; a round one is not.
    // A square grip is filled, a round one is a ring: count the ink about
    // each mark.
    auto inkAbout = [&](int x, int y) { return pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(x - 4, y - 4, 9, 9)); };
    for (const QPoint mid : {QPoint(120, 30), QPoint(20, 80), QPoint(120, 130), QPoint(220, 80)})
        EXPECT_GE(inkAbout(mid.x(), mid.y()), 60) << mid.x() << "," << mid.y();
    for (const QPoint corner : {QPoint(20, 30), QPoint(220, 130), QPoint(20, 130), QPoint(220, 30)})
        EXPECT_LE(inkAbout(corner.x(), corner.y()), 45) << corner.x() << "," << corner.y();
}

TEST(FlowChart, CloneAndEquality)
{
    const std::unique_ptr<CEntity> box = OwnBox(4);
    const std::unique_ptr<CEntity> copy = box->Clone();
    EXPECT_TRUE(copy->IsEqual(*box));
    EXPECT_EQ(dynamic_cast<CFlowChart&>(*copy).shapeKind, 4);
    const std::unique_ptr<CEntity> other = OwnBox(3);
    EXPECT_FALSE(other->IsEqual(*box));
    // A text box with the same text is no box.
    CMText text;
    text.CopyFrom(dynamic_cast<CMText&>(*box));
    EXPECT_FALSE(box->IsEqual(text));
}

TEST(FlowChart, RecordLayout)
{
    CFlowChart box = Box(1, 2, 3, 0, 9);  // an unknown shape is kept as read
    platform::BinaryWriter out;
    box.Save(out);
    // marker -1, the text box record, the shape.
    CMText text;
    text.CopyFrom(box);
    text.SetTypeId(EtFlowChart);  // the entity record holds the type code
    platform::BinaryWriter textPart;
    text.Save(textPart);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()),
              testsupport::HexBytes(testsupport::BytesFromHex("ffffffff") + textPart.Buffer() +
                                    testsupport::BytesFromHex("09000000")));
}

TEST(FlowChart, RecordRoundTripKeepsAnUnknownShape)
{
    const CFlowChart box = Box(1, 2, 3, 0, 9);
    platform::BinaryWriter out;
    WriteEntityWithType(out, box);
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CFlowChart*>(read.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CFlowChart&>(*read).shapeKind, 9);
    EXPECT_TRUE(read->IsEqual(box));
}

// Drawings made before grip drags kept the corners' names hold boxes whose
// corners are turned over or upside down. They load and save as stored; the
// outline is drawn from the stored corners (a parallelogram keeps its
// slant), the text upright in the middle as in the box drawn there.
TEST(FlowChart, TurnedCornersLoadAsStoredAndTheirTextIsUpright)
{
    const TPosition2D tl(-60, 30), tr(60, 30), bl(-60, -30), br(60, -30);
    const struct {
        const char* name;
        TPosition2D p1, p2, p3, p4;
    } turned[] = {
        {"left for right", tr, bl, br, tl},
        {"top for bottom", bl, tr, tl, br},
        {"upside down", br, tl, tr, bl},
    };
    const QStringList lines{QStringLiteral("框1")};
    platform::ImageCanvas canvas(240, 160);
    const TDrawMode mode = PixelMode(&canvas, DrawNormal, 120, 80);
    for (int kind = 0; kind <= 4; ++kind) {
        // Centred as made, and left as the property dialog may set it (but
        // not in the parallelogram: one turned over slants the other way
        // and cuts a line that starts at its left side otherwise).
        for (const int alignment : {1, 0}) {
            if (kind == 1 && alignment == 0)
                continue;
            CFlowChart upright = Box(-60, 30, 60, -30, kind, lines);
            upright.SetAlignment(alignment);
            upright.SetPenStyle(kPenStyleNone);
            const QImage uprightText = Drawn(upright);
            const QRect ink = pixelprobes::InkBounds(uprightText);
            const TPosition2D inkCentre(ink.center().x() - 120, 80 - ink.center().y());
            for (const auto& t : turned) {
                SCOPED_TRACE(testing::Message() << "shape " << kind << ", alignment " << alignment << ", " << t.name);
                CFlowChart stored = Box(-60, 30, 60, -30, kind, lines);
                stored.SetAlignment(alignment);
                stored.SetCorners(t.p1, t.p2, t.p3, t.p4);
                platform::BinaryWriter out;
                WriteEntityWithType(out, stored);
                platform::BinaryReader in(out.Buffer());
                const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
                auto* box = dynamic_cast<CFlowChart*>(read.get());
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->p1, t.p1);
                EXPECT_EQ(box->p2, t.p2);
                EXPECT_EQ(box->p3, t.p3);
                EXPECT_EQ(box->p4, t.p4);

                box->SetPenStyle(kPenStyleNone);
                EXPECT_TRUE(Drawn(*box) == uprightText);
                // The text answers where it is drawn.
                EXPECT_TRUE(box->HitTest(mode, inkCentre, 1.0));

                box->SetPenStyle(0);
                platform::BinaryWriter again;
                WriteEntityWithType(again, *box);
                EXPECT_EQ(again.Buffer(), out.Buffer());
            }
        }
    }
    // The parallelogram stored left for right slants the other way.
    CFlowChart slant = Box(-60, 30, 60, -30, 1, {});
    slant.SetCorners(tr, bl, br, tl);
    const QImage image = Drawn(slant);
    EXPECT_TRUE(InkAt(image, -56, 20));
    EXPECT_FALSE(InkAt(image, -40, 20));
    EXPECT_TRUE(InkAt(Drawn(Box(-60, 30, 60, -30, 1, {})), -40, 20));
}

TEST(FlowChart, AnyOtherMarkerIsRefused)
{
    for (const char* marker : {"00000000", "feffffff", "fcffffff", "01000000"}) {
        SCOPED_TRACE(marker);
        const CFlowChart good = Box(1, 2, 3, 0, 2);
        platform::BinaryWriter out;
        good.Save(out);
        QByteArray bytes = out.Buffer();
        bytes.replace(0, 4, testsupport::BytesFromHex(marker));
        CFlowChart box;
        platform::BinaryReader in(bytes);
        EXPECT_THROW(box.Load(in), platform::ReadError);
        EXPECT_EQ(in.Position(), 4);
        EXPECT_TRUE(box.IsEqual(CFlowChart()));

        // In a list, the refusal is a failed read, not a box.
        QByteArray listed = testsupport::BytesFromHex("2c000000") + bytes;
        platform::BinaryReader list(listed);
        EXPECT_THROW(ReadEntityWithType(list), platform::ReadError);
    }
}

// ---------------------------------------------------------------------------
// Connections

// A connector for the tests of this file: a polyline of the connector's type.
std::unique_ptr<CBreakLine> Connector(std::vector<TPosition2D> points)
{
    auto line = std::make_unique<CBreakLine>(std::move(points));
    line->SetTypeId(EtFlowLine);
    return line;
}

TEST(FlowChartConnections, ConnectorAtSide)
{
    const CFlowChart box = Box(0, 50, 100, 0, 2);
    const auto end = Connector({{200, 200}, {100, 25}});
    const auto start = Connector({{50, 50}, {50, 80}, {90, 80}});
    const auto off = Connector({{50.001, 50.0}, {50.0, 80.0}});
    const auto near = Connector({{50.00001, 50.0}, {50.0, 80.0}});
    const auto single = Connector({{50, 50}});
    auto polyline = std::make_unique<CBreakLine>(std::vector<TPosition2D>{{50, 50}, {50, 80}});
    const struct {
        const CEntity* entity;
        int side;
        bool connected;
    } cases[] = {
        {end.get(), FlowSideRight, true},  {end.get(), FlowSideTop, false},   {start.get(), FlowSideTop, true},
        {start.get(), FlowSideLeft, false}, {off.get(), FlowSideTop, false},  {near.get(), FlowSideTop, true},
        {single.get(), FlowSideTop, false}, {polyline.get(), FlowSideTop, false},
    };
    for (const auto& c : cases) {
        TPosition2D point(-1, -1);
        EXPECT_EQ(ConnectorAtSide(box, *c.entity, c.side, point), c.connected);
        if (c.connected) {
            // Exactly the midpoint, not the vertex.
            EXPECT_EQ(point.x, box.SideMidPoint(c.side).x);
            EXPECT_EQ(point.y, box.SideMidPoint(c.side).y);
        }
        else
            EXPECT_EQ(point, TPosition2D(-1, -1));
    }
}

TEST(FlowChartConnections, DragConnectorsFollowTheBox)
{
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = ApertureMode(&canvas);
    const struct {
        const char* name;
        TPosition2D from, to;
        int kind;
        TPosition2D top, left, bottom, right;
    } cases[] = {
        {"translate", {30, 30}, {50, 20}, 2, {70, 40}, {20, 15}, {70, -10}, {120, 15}},
        {"corner", {100, 50}, {110, 60}, 1, {55, 60}, {0, 30}, {55, 0}, {110, 30}},
        {"side", {100, 25}, {130, 25}, 1, {65, 50}, {0, 25}, {65, 0}, {130, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind = 0; kind <= 4; ++kind) {
            const CFlowChart box = Box(0, 50, 100, 0, kind);
            auto top = Connector({{50, 50}, {50, 90}});
            auto left = Connector({{-40, 25}, {0, 25}});
            auto bottom = Connector({{50, 0}, {50, -40}});
            auto right = Connector({{100, 25}, {150, 25}});
            auto bottom2 = Connector({{50, -70}, {50, 0}});
            auto loose = Connector({{50.001, 50.0}, {50.0, 90.0}});
            auto polyline = std::make_unique<CBreakLine>(std::vector<TPosition2D>{{100, 25}, {150, 25}});
            const TEntityList candidates{top.get(), nullptr, left.get(), bottom.get(), right.get(),
                                         bottom2.get(), loose.get(), polyline.get()};
            box.DragConnectors(candidates, c.from, c.to, c.kind, mode);
            EXPECT_EQ(top->vertices.front(), c.top);
            EXPECT_EQ(left->vertices.back(), c.left);
            EXPECT_EQ(bottom->vertices.front(), c.bottom);
            EXPECT_EQ(bottom2->vertices.back(), c.bottom);
            EXPECT_EQ(right->vertices.front(), c.right);
            // The far ends, loose ends and other entities stay.
            EXPECT_EQ(top->vertices.back(), TPosition2D(50, 90));
            EXPECT_EQ(loose->vertices.front(), TPosition2D(50.001, 50.0));
            EXPECT_EQ(polyline->vertices.front(), TPosition2D(100, 25));
            // The box itself is not moved.
            EXPECT_EQ(box.p4, TPosition2D(100, 50));
        }
    }
}

TEST(FlowChartConnections, BothEndsOnOneBoxFollow)
{
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = ApertureMode(&canvas);
    const CFlowChart box = Box(0, 50, 100, 0, 0);
    auto loop = Connector({{50, 50}, {50, 80}, {130, 80}, {130, 25}, {100, 25}});
    box.DragConnectors(TEntityList{loop.get()}, TPosition2D(10, 10), TPosition2D(15, 12), 2, mode);
    EXPECT_EQ(loop->vertices.front(), TPosition2D(55, 52));
    EXPECT_EQ(loop->vertices.back(), TPosition2D(105, 27));
}

}  // namespace
