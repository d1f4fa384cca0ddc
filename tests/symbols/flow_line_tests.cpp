#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "test_support.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "symbols/entities/flow_line.h"

namespace {

using Points = std::vector<TPosition2D>;
using classchecks::TEntitySample;

std::unique_ptr<CEntity> OwnLine(Points points, int width = 1)
{
    auto line = std::make_unique<CFlowLine>(std::move(points));
    line->SetPenWidth(width);
    return line;
}

const TEntitySample kFlowLineSamples[] = {
    {"route", [] { return OwnLine({{-60, 20}, {0, 20}, {0, -30}, {50, -30}}, 2); }, {-30.0, 20.0}},
    {"straight", [] { return OwnLine({{-40, 0}, {40, 0}}); }, {0.0, 0.0}},
};

ENTITY_CLASS_CHECKS(FlowLineClass, kFlowLineSamples);

TEST(FlowLine, DefaultsFactoryAndRecord)
{
    const CFlowLine line;
    EXPECT_EQ(line.GetTypeId(), EtFlowLine);
    EXPECT_EQ(line.name, QStringLiteral("连接线"));
    EXPECT_EQ(line.brushStyle, 1);
    EXPECT_EQ(line.brushColor, platform::TColor(0xFFFFFF));
    EXPECT_EQ(line.width, 1.5);
    EXPECT_FALSE(line.startCap);
    EXPECT_FALSE(line.endCap);
    EXPECT_FALSE(line.closed);
    EXPECT_EQ(line.headLength, 2.5);
    EXPECT_FALSE(line.headClosed);
    EXPECT_TRUE(line.singleLineArrow);
    EXPECT_EQ(line.arrowPosition, 1);
    EXPECT_EQ(line.headAngle, 45.0);
    EXPECT_TRUE(line.headFilled);
    EXPECT_TRUE(line.vertices.empty());
    const CFlowLine routed(Points{{0, 0}, {5, 0}, {5, 5}});
    EXPECT_EQ(routed.vertices.size(), 3u);
    EXPECT_EQ(routed.width, 1.5);

    const std::unique_ptr<CEntity> sample = OwnLine({{0, 0}, {5, 0}, {5, 5}}, 3);
    ExpectFactoryAndListRoundTrip(EtFlowLine, QStringLiteral("连接线"), dynamic_cast<CFlowLine&>(*sample));

    // The arrow's record under the connector's code: written by an arrow of
    // the same fields, it reads back as the same bytes.
    CArrowDBLine arrow;
    arrow.CopyFrom(dynamic_cast<CFlowLine&>(*sample));
    arrow.SetTypeId(EtFlowLine);
    platform::BinaryWriter a, b;
    arrow.Save(a);
    sample->Save(b);
    EXPECT_EQ(testsupport::HexBytes(a.Buffer()), testsupport::HexBytes(b.Buffer()));
    // An unmarked record is refused.
    CFlowLine read;
    platform::BinaryReader in(testsupport::BytesFromHex("00000000") + b.Buffer().mid(4));
    EXPECT_THROW(read.Load(in), platform::ReadError);
}

TEST(FlowLine, DrawsTheCentreLineToTheTipAndTwoBarbs)
{
    platform::ImageCanvas canvas(240, 160);
    // Ten millimetres to the pixel... one to one here: a head of 2.5 is
    // too small to see, so the route is drawn at a view scale of 0.1.
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 0.1, 1.0, 120, 80, 0, 0);
    mode.mmPerInch = canvas.LogPixelsX();
    const CFlowLine line(Points{{-10, 0}, {10, 0}});
    line.Draw(mode);
    const QImage image = canvas.Image();
    // The centre line runs to the tip (x = 10 mm = 100 px right of centre).
    EXPECT_TRUE(pixelprobes::InkedNear(image, 120 + 98, 80));
    // The barb ends: 2.5 behind the tip, 1.0355 to either side.
    EXPECT_TRUE(pixelprobes::InkedNear(image, 120 + 75, 80 - 10));
    EXPECT_TRUE(pixelprobes::InkedNear(image, 120 + 75, 80 + 10));
    // No double line and no fill: nothing 7.5 px (the half width) off the
    // centre line, and the head's inside is white.
    EXPECT_FALSE(pixelprobes::InkedNear(image, 120, 80 - 7));
    EXPECT_EQ(pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(120 + 78, 80 - 3, 4, 2)), 0);
}

void ExpectRoute(const CFlowLine& line, const Points& expected)
{
    ASSERT_EQ(line.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The polyline's segment drag offsets through an angle: near, not exact.
        EXPECT_NEAR(line.vertices[i].x, expected[i].x, 1e-6) << "vertex " << i;
        EXPECT_NEAR(line.vertices[i].y, expected[i].y, 1e-6) << "vertex " << i;
    }
}

TEST(FlowLine, GripDragKeepsTheRouteOrthogonal)
{
    platform::ImageCanvas canvas(400, 300);
    // An aperture of 3.5 pixels is 3.5 millimetres here.
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    const Points ell{{0, 0}, {20, 0}, {20, 30}};
    const Points stair{{0, 0}, {10, 0}, {10, 20}, {20, 20}};
    const struct {
        const char* name;
        Points route;
        TPosition2D from, to;
        int kind;
        Points expected;
    } cases[] = {
        {"first end", ell, {0, 0}, {5, 4}, 1, {{5, 4}, {20, 4}, {20, 30}}},
        {"last end", ell, {20, 30}, {26, 35}, 1, {{0, 0}, {26, 0}, {26, 35}}},
        {"middle segment", stair, {10, 10}, {14, 10}, 1, {{0, 0}, {14, 0}, {14, 20}, {20, 20}}},
        {"oblique end segment", {{0, 0}, {10, 10}, {30, 10}}, {0, 0}, {-3, 2}, 1, {{-3, 2}, {10, 10}, {30, 10}}},
        {"two vertices", {{0, 0}, {20, 0}}, {20, 0}, {25, 7}, 1, {{0, 0}, {25, 7}}},
        {"inner vertex", stair, {10, 0}, {12, 3}, 1, stair},
        {"very short: the first end", {{0, 0}, {1, 0}, {1, 1}}, {0.5, 0.2}, {0.5, 5.0}, 1, {{0.5, 5.0}, {1, 5}, {1, 1}}},
        {"whole move", stair, {3, 3}, {5, 0}, 2, {{2, -3}, {12, -3}, {12, 17}, {22, 17}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFlowLine line(c.route);
        line.MoveGrip(mode, c.from, c.to, c.kind);
        ExpectRoute(line, c.expected);
    }
}

TEST(FlowLine, VerticesCanBeNeitherInsertedNorDeleted)
{
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    const Points route{{0, 0}, {10, 0}, {10, 20}, {20, 20}};
    CFlowLine line(route);
    EXPECT_FALSE(line.InsertVertex(mode, TPosition2D(5, 0)));
    line.DeleteVertex(mode, TPosition2D(10, 0));
    ExpectRoute(line, route);
}

TEST(FlowLine, GripsAtTheEndsAndSegmentMidpointsOnly)
{
    platform::ImageCanvas canvas(240, 160);
    const CFlowLine line(Points{{-100, 0}, {0, 0}, {0, 60}});
    line.DrawGrips(pixelprobes::PixelMode(&canvas, DrawNormal, 120, 80));
    const QImage image = canvas.Image();
    auto inkAbout = [&](double x, double y) {
        return pixelprobes::CountNot(image, pixelprobes::kWhiteRgb, QRect(int(120 + x) - 4, int(80 - y) - 4, 9, 9));
    };
    EXPECT_GE(inkAbout(-100, 0), 40);  // first end
    EXPECT_GE(inkAbout(0, 60), 40);    // last end
    EXPECT_GE(inkAbout(-50, 0), 40);   // midpoints
    EXPECT_GE(inkAbout(0, 30), 40);
    EXPECT_EQ(inkAbout(0, 0), 0);      // the inner vertex has none
}

}  // namespace
