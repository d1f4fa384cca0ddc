/*
 * Tests the portal frame and scissor brace symbols, both rectangles with extra measures, from
 * construction and records through geometry and drawing to the tools that create them. The
 * geometry tests never read pixels: Members collects what ForEachMember visits, and the expected
 * centre lines are worked out from the box corners. The drawing tests render to an image and probe
 * points for ink, using the mode of the last drawing to map document points to pixels. Record
 * tests build the expected bytes from the base class's own Save, so they pin only what each symbol
 * adds. The closing samples pass both classes to the shared entity checks.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include <memory>
#include <typeinfo>
#include <vector>

#include "class_checks.h"
#include "entity/bezier.h"
#include "entity/mixed_polyline.h"
#include "entity/polyline.h"
#include "frame_test_support.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/scissor_brace.h"
#include "symbols/tools/create_jian_dao_cheng.h"
#include "symbols/tools/create_menjia.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

namespace {

using frametest::ExpectPoint;
using Points = std::vector<TPosition2D>;

// The frame of the worked example: 60 wide, 100 high, as the box tool
// makes it.
CMenjia Frame(double w = 60, double h = 100)
{
    // The corners are upper left, lower right, lower left and upper right, in the order p1 to p4.
    // The diagonals are therefore p1-p2 and p3-p4.
    return CMenjia(CRectangle(TPosition2D(0.0, h), TPosition2D(w, 0.0), TPosition2D(0.0, 0.0), TPosition2D(w, h)));
}

void ExpectPoints(const Points& actual, const Points& expected, double tolerance = 1e-9)
{
    // Stops the helper before the loop can index past the shorter list. It ends only the helper;
    // the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        ExpectPoint(actual[i], expected[i], tolerance);
    }
}

// What the frame draws, member by member: a tube's centre line and width,
// or an outline's pieces.
struct TMember {
    bool tube = false;
    Points centre;
    double width = 0;
    // Owned clones, because the visitor only lends its entities by reference and the results are
    // examined after the visit is over.
    std::vector<std::unique_ptr<CEntity>> pieces;
    platform::TColor penColor = 0;
};

std::vector<TMember> Members(const CMenjia& frame)
{
    std::vector<TMember> out;
    frame.ForEachMember([&](const CEntity& e) {
        TMember m;
        m.penColor = e.penColor;
        if (const auto* tube = dynamic_cast<const CDBbreakLine*>(&e)) {
            m.tube = true;
            m.centre = tube->vertices;
            m.width = tube->width;
        } else if (const auto* outline = dynamic_cast<const CAllEntity*>(&e)) {
            // The outline ends on the upright at both ends, so a closed one would draw a stray
            // line along it.
            EXPECT_FALSE(outline->closed);
            for (const auto& piece : outline->members)
                m.pieces.push_back(piece->Clone());
        } else {
            // The member is still appended after the failure, which keeps the indices of the later
            // members in step with the drawing order.
            ADD_FAILURE() << "unexpected member " << typeid(e).name();
        }
        out.push_back(std::move(m));
    });
    return out;
}

TEST(PortalFrame, DefaultsAndTheBoxConstructor)
{
    const CMenjia plain;
    EXPECT_EQ(plain.GetTypeId(), EtMenjia);
    EXPECT_EQ(plain.name, QStringLiteral("门架"));
    for (const double r : {plain.uprightRadius, plain.spareRadiusX, plain.topBarRadius, plain.spareRadiusY})
        EXPECT_EQ(r, 0.5);
    EXPECT_EQ(plain.penColor, platform::kBlack);
    EXPECT_EQ(plain.penWidth, 1);
    EXPECT_EQ(plain.brushStyle, kBrushStyleClear);
    ExpectPoint(plain.p4, {0.0, 0.0});

    // The frame takes pen colour and layer from the rectangle but keeps its own type and name. The
    // scissor brace behaves differently and takes only the corners.
    CRectangle red(TPosition2D(0, 100), TPosition2D(60, 0), TPosition2D(0, 0), TPosition2D(60, 100));
    red.SetPenColor(0x0000FF);
    red.SetLayer(2);
    const CMenjia frame(red);
    EXPECT_EQ(frame.GetTypeId(), EtMenjia);
    EXPECT_EQ(frame.name, QStringLiteral("门架"));
    EXPECT_EQ(frame.penColor, 0x0000FFu);
    EXPECT_EQ(frame.layer, 2);
    ExpectPoints({frame.p1, frame.p2, frame.p3, frame.p4}, {red.p1, red.p2, red.p3, red.p4});
    for (const double r : {frame.uprightRadius, frame.spareRadiusX, frame.topBarRadius, frame.spareRadiusY})
        EXPECT_EQ(r, 0.5);
}

TEST(PortalFrame, EachRadiusCountsToEightDecimals)
{
    // Pointers to members let one loop vary a single radius at a time, so a radius missing from
    // the comparison cannot hide behind another.
    double CMenjia::*const fields[] = {&CMenjia::uprightRadius, &CMenjia::spareRadiusX, &CMenjia::topBarRadius,
                                       &CMenjia::spareRadiusY};
    for (double CMenjia::*field : fields) {
        CMenjia a = Frame(), b = Frame();
        // The first step of 1e-9 is below the tolerance and still counts as equal; the second
        // brings the difference to 1.01e-7, which has to count.
        b.*field += 1e-9;
        EXPECT_TRUE(a.IsEqual(b));
        b.*field += 1e-7;
        EXPECT_FALSE(a.IsEqual(b));
        EXPECT_TRUE(b.Clone()->IsEqual(b));
    }
    // Copying the frame into a CRectangle keeps the same corners but drops the type, and that
    // alone must make the two unequal.
    EXPECT_FALSE(Frame().IsEqual(CRectangle(Frame())));
}

TEST(PortalFrame, ScaleTakesXForTheUprightsAndYForTheTopBar)
{
    CMenjia frame = Frame();
    frame.Scale(TPosition2D(0, 0), 2, 3);
    // The x factor gives 0.5 * 2 = 1.0 and the y factor 0.5 * 3 = 1.5. The two spare radii scale
    // in the same way as the ones in use.
    EXPECT_DOUBLE_EQ(frame.uprightRadius, 1.0);
    EXPECT_DOUBLE_EQ(frame.spareRadiusX, 1.0);
    EXPECT_DOUBLE_EQ(frame.topBarRadius, 1.5);
    EXPECT_DOUBLE_EQ(frame.spareRadiusY, 1.5);
    ExpectPoint(frame.p2, {120.0, 0.0});
    ExpectPoint(frame.p1, {0.0, 300.0});
}

TEST(PortalFrameRecord, MarkerZeroTheRectangleThenFourDoubles)
{
    CMenjia frame = Frame();
    frame.uprightRadius = 0.75;
    frame.spareRadiusX = -1;
    frame.topBarRadius = 2.5;
    frame.spareRadiusY = 0;
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    // The qualified call writes just the rectangle part, with no virtual dispatch to the frame's
    // own Save. Its length is then the position less the four bytes of the marker.
    frame.CRectangle::Save(expected);
    const qint64 rectangleBytes = expected.Position() - 4;
    // The order is upright, spare X, top bar, spare Y. The -1 and 0 show that a record keeps such
    // values as they are, without clamping.
    for (const double d : {0.75, -1.0, 2.5, 0.0})
        expected.WriteDouble(d);
    const QByteArray bytes = frametest::RecordBytes(frame);
    EXPECT_EQ(bytes, expected.Buffer());
    EXPECT_EQ(bytes.size(), 4 + rectangleBytes + 32);

    CMenjia read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(frame));

    // Cuts the record at 0, 5, 10 and so on, always short of its full length. Steps of 5 fall at
    // varying places inside the 4- and 8-byte fields, so a partly present value has to be refused
    // too.
    for (qsizetype n = 0; n < bytes.size(); n += 5) {
        platform::BinaryReader cut(bytes.left(n));
        CMenjia partial;
        EXPECT_THROW(partial.Load(cut), platform::ReadError) << n;
    }
}

TEST(PortalFrameRecord, OtherMarkersAreRefusedAfterFourBytes)
{
    for (const std::int32_t marker : {1.0, -1.0}) {
        QByteArray bytes = frametest::RecordBytes(Frame());
        const std::int32_t le = qToLittleEndian(marker);
        bytes.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
        platform::BinaryReader in(bytes);
        CMenjia frame;
        EXPECT_THROW(frame.Load(in), platform::ReadError);
        // Loading must stop right after the marker. Together with the next check this shows that
        // no corner or radius was touched before the throw.
        EXPECT_EQ(in.Position(), 4);
        EXPECT_TRUE(frame.IsEqual(CMenjia()));
    }
    frametest::ExpectDrawingReadsOnlyWithMarker(std::make_unique<CMenjia>(Frame()), 1);
}

// ---------------------------------------------------------------------------
// Geometry of the tubes

TEST(PortalFrameGeometry, WorkedExample)
{
    const CMenjia frame = Frame();
    // The arch foot depth of 75 less the quarter width of 15 gives the inner post depth of 60.
    // Depths count down from the top bar's centre line at 100 - 6 = 94.
    EXPECT_NEAR(frame.TopBarInset(), 6, 1e-12);
    EXPECT_NEAR(frame.LowerBarDrop(), 14.1, 1e-12);
    EXPECT_NEAR(frame.QuarterWidth(), 15, 1e-12);
    EXPECT_NEAR(frame.HalfWidth(), 30, 1e-12);
    EXPECT_NEAR(frame.ArchFootDepth(), 75, 1e-12);
    EXPECT_NEAR(frame.InnerPostDepth(), 60, 1e-12);
    TPosition2D a, b;
    frame.TopBarEnds(a, b);
    // The upright centre lines run along the box sides, so the bar starts one upright radius
    // further in, at 0 + 0.5 and 60 - 0.5.
    ExpectPoint(a, {0.5, 94.0});
    ExpectPoint(b, {59.5, 94.0});

    const std::vector<TMember> m = Members(frame);
    // Uprights, top bar, two outlines, two rungs a side, two feet, lower
    // bar, centre post.
    ASSERT_EQ(m.size(), 13u);
    struct Tube {
        std::size_t index;
        Points centre;
    };
    // Heights follow from the top bar at 94: the rungs lie 22.5 and 45 below it, the lower bar
    // 14.1 below at 79.9. The centre post spans the gap between the two bars, from 79.9 + 0.5 to
    // 94 - 0.5. Indices 3 and 4 are left out because they are the brace outlines.
    const Tube tubes[] = {
        {0, {{0.0, 100.0}, {0.0, 0.0}}},
        {1, {{60.0, 100.0}, {60.0, 0.0}}},
        {2, {{0.5, 94.0}, {59.5, 94.0}}},
        {5, {{0.5, 71.5}, {14.5, 71.5}}},
        {6, {{59.5, 71.5}, {45.5, 71.5}}},
        {7, {{0.5, 49.0}, {14.5, 49.0}}},
        {8, {{59.5, 49.0}, {45.5, 49.0}}},
        {9, {{0.5, 6.0}, {2.5, 6.0}}},
        {10, {{59.5, 6.0}, {57.5, 6.0}}},
        {11, {{15.5, 79.9}, {44.5, 79.9}}},
        {12, {{30.0, 80.4}, {30.0, 93.5}}},
    };
    for (const Tube& t : tubes) {
        SCOPED_TRACE(testing::Message() << "member " << t.index);
        ASSERT_TRUE(m[t.index].tube);
        ExpectPoints(m[t.index].centre, t.centre, 1e-6);
        // The width is the full thickness, twice the default radius of 0.5.
        EXPECT_DOUBLE_EQ(m[t.index].width, 1.0);
    }
    EXPECT_FALSE(m[3].tube);
    EXPECT_FALSE(m[4].tube);
}

TEST(PortalFrameGeometry, LeftBraceIsOneOpenOutlineFromUprightToUpright)
{
    // The three pieces join end to end: the first arch runs from the upright to (14.5, 34), the
    // post goes over its top to (15.5, 34), and the second arch leads back to the upright. The
    // order and direction of the pieces therefore matter.
    const std::vector<std::unique_ptr<CEntity>> pieces = Frame().BuildLeftBrace();
    ASSERT_EQ(pieces.size(), 3u);
    const auto* rightArch = dynamic_cast<const CBezierLine*>(pieces[0].get());
    const auto* post = dynamic_cast<const CBreakLine*>(pieces[1].get());
    const auto* leftArch = dynamic_cast<const CBezierLine*>(pieces[2].get());
    ASSERT_NE(rightArch, nullptr);
    ASSERT_NE(leftArch, nullptr);
    ASSERT_NE(post, nullptr);
    // The cast to CBreakLine would also accept a class derived from it, so a curve is ruled out
    // separately.
    EXPECT_EQ(dynamic_cast<const CBezierLine*>(post), nullptr);
    // The post: up its outer side, across its top, down its inner side.
    ExpectPoints(post->vertices, {{14.5, 34.0}, {14.5, 93.5}, {15.5, 93.5}, {15.5, 34.0}}, 1e-9);
    // The arches start on the upright's inner edge half a tube either side
    // of the arch foot and end at the post's foot.
    ASSERT_EQ(rightArch->vertices.size(), 4u);
    ASSERT_EQ(leftArch->vertices.size(), 4u);
    // The arch foot lies at 94 - 75 = 19, giving 19.5 and 18.5 for the two edges of the tube. The
    // post ends at 94 - 60 = 34.
    ExpectPoint(rightArch->vertices.front(), {0.5, 19.5}, 1e-9);
    ExpectPoint(rightArch->vertices.back(), {14.5, 34.0}, 1e-9);
    ExpectPoint(leftArch->vertices.front(), {15.5, 34.0}, 1e-9);
    ExpectPoint(leftArch->vertices.back(), {0.5, 18.5}, 1e-9);
    // The handles are the offset midpoints K1 (14.75, 26.5) and K2 (7.5, 19).
    EXPECT_NEAR(rightArch->vertices[2].DistanceTo({14.75, 26.5}), 0.5, 0.05);
    EXPECT_NEAR(leftArch->vertices[1].DistanceTo({14.75, 26.5}), 0.5, 0.05);
    // A handle at the same height as the end point makes the curve leave the upright horizontally;
    // the other arch arrives in the same way at 18.5.
    EXPECT_NEAR(rightArch->vertices[1].y, 19.5, 1e-6);
    EXPECT_NEAR(leftArch->vertices[2].y, 18.5, 1e-6);

    // The right-hand outline is the left one mirrored about x = 30.
    const std::vector<TMember> m = Members(Frame());
    ASSERT_EQ(m[3].pieces.size(), 3u);
    ASSERT_EQ(m[4].pieces.size(), 3u);
    // Mirroring maps x to 60 - x, so 14.5 becomes 45.5 and 15.5 becomes 44.5 while the heights and
    // the vertex order stay.
    const auto* mirroredPost = dynamic_cast<const CBreakLine*>(m[4].pieces[1].get());
    ASSERT_NE(mirroredPost, nullptr);
    ExpectPoints(mirroredPost->vertices, {{45.5, 34.0}, {45.5, 93.5}, {44.5, 93.5}, {44.5, 34.0}}, 1e-9);
}

TEST(PortalFrameGeometry, LowFramesLoseRungsAndFlatOnesTheirArches)
{
    {
        SCOPED_TRACE("wide and low");
        const CMenjia frame = Frame(200, 40);
        // The arch foot depth is 30 here and the quarter width 50, so their difference is
        // negative. The post depth then equals the lower bar drop of 5.64 instead of turning the
        // post upwards.
        EXPECT_NEAR(frame.InnerPostDepth(), 5.64, 1e-12);
        EXPECT_NEAR(frame.LowerBarDrop(), 5.64, 1e-12);
        const std::vector<TMember> m = Members(frame);
        // Uprights, top bar, two outlines, two feet, lower bar, centre post.
        ASSERT_EQ(m.size(), 9u);
        EXPECT_FALSE(m[3].tube);
        // With the four rungs gone the feet move up to index 5. Their height of 2.4 equals the top
        // bar's inset, as 6 did in the taller frame.
        ExpectPoints(m[5].centre, {{0.5, 2.4}, {2.5, 2.4}}, 1e-9);
        // The arch foot lies 30 below the top bar's centre line (37.6).
        const auto* arch = dynamic_cast<const CBezierLine*>(m[3].pieces[0].get());
        ASSERT_NE(arch, nullptr);
        EXPECT_NEAR(arch->vertices.front().y, 37.6 - 30 + 0.5, 1e-9);
    }
    {
        SCOPED_TRACE("one rung a side");
        // ArchFootDepth 60, quarter 40: post depth 20 reaches 18, not 36.
        EXPECT_EQ(Members(Frame(160, 80)).size(), 11u);
    }
    {
        SCOPED_TRACE("no height");
        const CMenjia flat = Frame(60, 0);
        // A flat frame must give a depth of exactly zero and no brace pieces, leaving five
        // straight tubes and no outlines.
        EXPECT_EQ(flat.InnerPostDepth(), 0);
        EXPECT_TRUE(flat.BuildLeftBrace().empty());
        const std::vector<TMember> m = Members(flat);
        ASSERT_EQ(m.size(), 5u);
        for (const TMember& t : m)
            EXPECT_TRUE(t.tube);
    }
}

TEST(PortalFrameGeometry, TheTubesFollowTheCornersWhenMirroredOrTurned)
{
    CMenjia upsideDown = Frame();
    // The axis is the horizontal y = 50, so y becomes 100 - y: the top bar goes from 94 to 6 and
    // the centre post from 80.4..93.5 to 19.6..6.5.
    upsideDown.Mirror(TPosition2D(0, 50), TPosition2D(1, 50));
    TPosition2D a, b;
    upsideDown.TopBarEnds(a, b);
    ExpectPoint(a, {0.5, 6.0});
    ExpectPoint(b, {59.5, 6.0});
    const std::vector<TMember> m = Members(upsideDown);
    ASSERT_EQ(m.size(), 13u);
    ExpectPoints(m[9].centre, {{0.5, 94.0}, {2.5, 94.0}}, 1e-9);   // the feet are at the top now
    ExpectPoints(m[12].centre, {{30.0, 19.6}, {30.0, 6.5}}, 1e-9);  // the centre post hangs down to the bar

    CMenjia turned = Frame();
    // A quarter turn maps (x, y) to (-y, x), so the bar end (0.5, 94) lands at (-94, 0.5). The
    // tubes have to be built along the frame's own sides, not along the page axes.
    turned.Rotate(TPosition2D(0, 0), PI / 2);
    const std::vector<TMember> t = Members(turned);
    ASSERT_EQ(t.size(), 13u);
    ExpectPoints(t[2].centre, {{-94.0, 0.5}, {-94.0, 59.5}}, 1e-9);
    ExpectPoints(t[11].centre, {{-79.9, 15.5}, {-79.9, 44.5}}, 1e-9);
}

// ---------------------------------------------------------------------------
// Drawing

class PortalFrameDraw : public ::testing::Test {
protected:
    // 4 pixels to the millimetre; the frame (0..60, 0..100) fills most of
    // the image.
    QImage Draw(const CEntity& e, int kind = DrawNormal)
    {
        // At 4 pixels to the unit the frame takes 240 by 400 pixels, which leaves a margin of 20
        // on each side.
        platform::ImageCanvas canvas(280, 440);
        mode = frametest::ZoomMode(&canvas, kind, 4, 20, 420);
        e.Draw(mode);
        mode.canvas = nullptr;  // the probes map points at the same 96 dpi
        // The deep copy lets the image outlive the canvas, which is destroyed on return.
        return canvas.Image().copy();
    }
    // Filled in by Draw and then used by the probes, so a test has to draw before it looks for ink
    // or converts points.
    TDrawMode mode;
};

TEST_F(PortalFrameDraw, DrawsTheTubesInsideTheRectangle)
{
    const CMenjia frame = Frame();
    const QImage image = Draw(frame);
    const auto ink = [&](double x, double y) { return frametest::InkNear(image, mode, {x, y}); };
    // Both sides of the top bar, its middle clear.
    EXPECT_TRUE(ink(20, 94.5));
    EXPECT_TRUE(ink(20, 93.5));
    // The sides of the bar are only 0.5 units, or 2 pixels, from its centre line, so this probe
    // has to be tighter than the others.
    EXPECT_FALSE(frametest::InkNear(image, mode, {20.0, 94.0}, 0));
    // The centre post and the lower bar, a rung and a foot stub.
    EXPECT_TRUE(ink(29.5, 87));
    // The probes sit on the upper sides of their tubes: 79.9 + 0.5 for the lower bar, 71.5 + 0.5
    // for the rung and 6 + 0.5 for the foot.
    EXPECT_TRUE(ink(35, 80.4));
    EXPECT_TRUE(ink(7, 72));
    EXPECT_TRUE(ink(2, 6.5));
    // The inner posts bend into arches (nothing drawn in the open door).
    EXPECT_TRUE(ink(14.5, 60));
    EXPECT_TRUE(ink(45.5, 60));
    EXPECT_FALSE(ink(30, 40));
    EXPECT_FALSE(ink(8, 30));
    // The outer sides of the uprights lie half a tube outside the box.
    EXPECT_TRUE(ink(-0.5, 50));
    EXPECT_TRUE(ink(60.5, 50));
}

TEST_F(PortalFrameDraw, HighlightDrawsOnlyTheRectangle)
{
    const CMenjia frame = Frame();
    const QImage frameImage = Draw(frame, DrawXorHighlight);
    // Copying into a CRectangle leaves the same corners and pen without the tubes, which makes it
    // the exact reference for the highlight.
    const QImage boxImage = Draw(CRectangle(frame), DrawXorHighlight);
    EXPECT_EQ(frameImage, boxImage);
    EXPECT_FALSE(frametest::InkNear(frameImage, mode, {30.0, 87.0}));
}

TEST_F(PortalFrameDraw, OnlyTheTopBarUsesItsRadiusAndTheSpareOnesDrawNothing)
{
    const CMenjia frame = Frame();
    const QImage base = Draw(frame);
    CMenjia spare = Frame();
    spare.spareRadiusX = 7;
    spare.spareRadiusY = 9;
    EXPECT_EQ(Draw(spare), base);

    CMenjia thick = Frame();
    // The bar now reaches from 92 to 96 instead of 93.5 to 94.5, so the band from 91 to 97 covers
    // the change.
    thick.topBarRadius = 2;
    const QImage changed = Draw(thick);
    // Without this the pixel loop below would also pass if the radius had no effect at all.
    EXPECT_NE(changed, base);
    // Only the band round the top bar differs.
    const TPosition2D top = mode.DocToDevice({0.0, 97.0});
    const TPosition2D bottom = mode.DocToDevice({0.0, 91.0});
    for (int y = 0; y < base.height(); ++y) {
        // Device y grows downwards, so the band's top has the smaller value. One extra row on
        // either side allows for rounding.
        if (y >= top.y - 1 && y <= bottom.y + 1)
            continue;
        for (int x = 0; x < base.width(); ++x)
            ASSERT_EQ(changed.pixel(x, y), base.pixel(x, y)) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Scissor brace

CJianDaoCheng Brace()
{
    return CJianDaoCheng(CRectangle(TPosition2D(0, 40), TPosition2D(40, 0), TPosition2D(0, 0), TPosition2D(40, 40)));
}

TEST(ScissorBrace, DefaultsAndTheBoxConstructorTakeOnlyTheCorners)
{
    const CJianDaoCheng plain;
    EXPECT_EQ(plain.GetTypeId(), EtJianDaoCheng);
    EXPECT_EQ(plain.name, QStringLiteral("剪刀撑"));
    EXPECT_EQ(plain.braceHalfWidth, 0.5);
    EXPECT_EQ(plain.brushStyle, kBrushStyleClear);

    // Colour and width are set to unusual values on purpose: the brace must come out black and one
    // wide, having taken nothing but the corners.
    CRectangle red(TPosition2D(0, 40), TPosition2D(40, 0));
    red.SetPenColor(0x0000FF);
    red.SetPenWidth(4);
    const CJianDaoCheng brace(red);
    EXPECT_EQ(brace.GetTypeId(), EtJianDaoCheng);
    EXPECT_EQ(brace.name, QStringLiteral("剪刀撑"));
    EXPECT_EQ(brace.penColor, platform::kBlack);
    EXPECT_EQ(brace.penWidth, 1);
    ExpectPoints({brace.p1, brace.p2, brace.p3, brace.p4}, {red.p1, red.p2, red.p3, red.p4});
}

TEST(ScissorBrace, EqualityScaleAndGripDrag)
{
    CJianDaoCheng a = Brace(), b = Brace();
    b.braceHalfWidth += 1e-9;
    EXPECT_TRUE(a.IsEqual(b));
    b.braceHalfWidth += 1e-7;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_TRUE(b.Clone()->IsEqual(b));

    CJianDaoCheng scaled = Brace();
    scaled.Scale(TPosition2D(0, 0), 2, 4);
    // The half-width grows by the mean of the two factors: 0.5 * (2 + 4) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(scaled.braceHalfWidth, 1.5);
    ExpectPoint(scaled.p1, {0.0, 160.0});

    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    struct Case {
        TPosition2D from, to;
        int kind;
        Points corners;
    };
    // Dragging p2 moves the two neighbouring corners along and leaves p1 fixed, while an edge
    // midpoint ignores the movement along its edge. With kind 2 the same corner grip shifts the
    // whole box by (10, -5).
    const Case cases[] = {
        {{40.0, 0.0}, {50.0, -5.0}, 0, {{0.0, 40.0}, {50.0, -5.0}, {0.0, -5.0}, {50.0, 40.0}}},   // corner p2
        {{20.0, 40.0}, {25.0, 45.0}, 0, {{0.0, 45.0}, {40.0, 0.0}, {0.0, 0.0}, {40.0, 45.0}}},    // top edge midpoint
        {{20.0, 20.0}, {25.0, 20.0}, 0, {{5.0, 40.0}, {45.0, 0.0}, {5.0, 0.0}, {45.0, 40.0}}},    // the crossing: moves
        {{40.0, 0.0}, {50.0, -5.0}, 2, {{10.0, 35.0}, {50.0, -5.0}, {10.0, -5.0}, {50.0, 35.0}}}, // kind 2 translates
    };
    for (const Case& c : cases) {
        CJianDaoCheng brace = Brace();
        // A value other than the default shows that dragging a grip reshapes the box without
        // resizing or resetting the bars.
        brace.braceHalfWidth = 3;
        brace.MoveGrip(mode, c.from, c.to, c.kind);
        ExpectPoints({brace.p1, brace.p2, brace.p3, brace.p4}, c.corners, 1e-4);
        EXPECT_EQ(brace.braceHalfWidth, 3);
    }
}

TEST(ScissorBrace, DrawsTwoCappedBarsAndNoOutline)
{
    // Unlike the portal frame, the brace draws its bars for the highlight too, so both kinds share
    // the same expectations.
    for (const int kind : {DrawNormal, DrawXorHighlight}) {
        SCOPED_TRACE(kind);
        platform::ImageCanvas canvas(440, 440);
        const TDrawMode mode = frametest::ZoomMode(&canvas, kind, 10, 20, 420);
        Brace().Draw(mode);
        const QImage& image = canvas.Image();
        // A quarter along p1-p2: the sides half a unit either way, the
        // diagonal itself between them clear.
        const double s = 0.5 / std::sqrt(2.0);
        // The diagonal falls at 45 degrees, so moving 0.5 across it means 0.5 / sqrt(2) = 0.354 in
        // both x and y. For p3-p4 one of the signs flips.
        EXPECT_TRUE(frametest::InkNear(image, mode, {10 + s, 30 + s}));
        EXPECT_TRUE(frametest::InkNear(image, mode, {10 - s, 30 - s}));
        EXPECT_FALSE(frametest::InkNear(image, mode, {10.0, 30.0}, 1));
        // The same along p3-p4.
        EXPECT_TRUE(frametest::InkNear(image, mode, {10 - s, 10 + s}));
        EXPECT_TRUE(frametest::InkNear(image, mode, {10 + s, 10 - s}));
        // The end caps close the bars at the corners; the box edges are
        // not drawn.
        EXPECT_TRUE(frametest::InkNear(image, mode, {0.0, 40.0}));
        EXPECT_FALSE(frametest::InkNear(image, mode, {20.0, 40.0}, 2));
        EXPECT_FALSE(frametest::InkNear(image, mode, {0.0, 20.0}, 2));
    }
    // A wider bar: sides 5 from the diagonal.
    CJianDaoCheng wide = Brace();
    wide.braceHalfWidth = 5;
    platform::ImageCanvas canvas(440, 440);
    const TDrawMode mode = frametest::ZoomMode(&canvas, DrawNormal, 10, 20, 420);
    wide.Draw(mode);
    const double s = 5 / std::sqrt(2.0);
    EXPECT_TRUE(frametest::InkNear(canvas.Image(), mode, {10 + s, 30 + s}));
    // This point is about 1 unit off the diagonal, well inside the wide bar, and must stay clear
    // because only the sides at 5 are drawn.
    EXPECT_FALSE(frametest::InkNear(canvas.Image(), mode, {10 + 0.7, 30 + 0.7}, 1));
}

TEST(ScissorBrace, HitsTheEdgesAndTheDiagonalsAtTheDefaultWidth)
{
    // An aperture of one pixel is one millimetre here.
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    CJianDaoCheng brace = Brace();
    // Ten times the default, so that picking at the default width and picking at the drawn width
    // give different answers.
    brace.braceHalfWidth = 5;
    const double k = 1 / std::sqrt(2.0);
    struct Case {
        const char* what;
        TPosition2D point;
        bool hit;
    };
    const Case cases[] = {
        {"on the diagonal p1-p2", {10.0, 30.0}, true},
        {"on the diagonal p3-p4", {30.0, 30.0}, true},
        {"1.5 off the diagonal: the picked side at 1", {10 + 1.5 * k, 30 + 1.5 * k}, true},
        {"on a drawn side 5 off the diagonal", {12 + 5 * k, 28 + 5 * k}, false},
        {"on the box edge", {20.0, 40.5}, true},
        {"inside, clear of everything", {20.0, 33.0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brace.HitTest(mode, c.point, 1.0), c.hit) << c.what;
}

TEST(ScissorBraceRecord, MarkerZeroTheRectangleThenTheHalfWidth)
{
    CJianDaoCheng brace = Brace();
    brace.braceHalfWidth = 1.25;
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    brace.CRectangle::Save(expected);
    expected.WriteDouble(1.25);
    const QByteArray bytes = frametest::RecordBytes(brace);
    EXPECT_EQ(bytes, expected.Buffer());
    CJianDaoCheng read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(brace));

    QByteArray bad = bytes;
    // Sets the low byte of the little-endian marker, turning 0 into 1. Loading must stop after
    // those four bytes and leave the brace at its defaults.
    bad[0] = 1;
    platform::BinaryReader badIn(bad);
    CJianDaoCheng refused;
    EXPECT_THROW(refused.Load(badIn), platform::ReadError);
    EXPECT_EQ(badIn.Position(), 4);
    EXPECT_TRUE(refused.IsEqual(CJianDaoCheng()));
    frametest::ExpectDrawingReadsOnlyWithMarker(std::make_unique<CJianDaoCheng>(brace), -1);
}

// ---------------------------------------------------------------------------
// The two tools

using toolharness::Press;
using toolharness::Release;
using toolharness::ToolHarness;

struct TBoxToolCase {
    const char* what;
    int id;
    // The type code expected on the entity the tool makes, kept apart from id, which names the
    // tool in the registry.
    int typeCode;
    std::function<std::unique_ptr<CCommand>()> make;
};

const TBoxToolCase kBoxTools[] = {
    {"portal frame", 34, EtMenjia, [] { return std::make_unique<CCreateMenjia>(); }},
    {"scissor brace", 31, EtJianDaoCheng, [] { return std::make_unique<CCreateJianDaoCheng>(); }},
};

TEST(FrameTools, TwoCornersMakeTheSymbolAfterTheDialog)
{
    for (const TBoxToolCase& t : kBoxTools) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << t.what << (reversed ? " reversed" : ""));
            // Has to come before the lookup: operator[] would insert an empty factory for a
            // missing id, and calling that would throw.
            ASSERT_EQ(SymbolToolFactories().count(t.id), 1u);
            EXPECT_EQ(SymbolToolFactories()[t.id](-1)->GetId(), t.id);
            ToolHarness h;
            h.SetTool(t.make());
            EXPECT_EQ(h.Tool()->GetId(), t.id);
            const TPosition2D a(10, 50), b(70, -50);
            h.Play({Press(reversed ? b : a), Release(reversed ? b : a), toolharness::Move(reversed ? a : b)});
            // The hint gives the absolute extents, 70 - 10 = 60 and 50 + 50 = 100, so dragging in
            // either direction shows the same text.
            EXPECT_EQ(h.HintText(), QStringLiteral("长：60.00 ，宽：100.00 "));
            h.Play(Press(reversed ? a : b));
            ASSERT_TRUE(h.Finished());
            ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
            ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
            auto* symbol = dynamic_cast<CRectangle*>(h.Host().propertiesRequests[0][0]);
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(symbol->GetTypeId(), t.typeCode);
            ASSERT_EQ(h.Drawing().GetCount(), 1);
            EXPECT_EQ(h.Drawing().Entities().front().get(), symbol);
            EXPECT_EQ(h.Selection(), TEntityList{symbol});
            EXPECT_TRUE(h.Drawing().modified);
            // The corners come out the same for both directions, so the tool has to sort the
            // clicks and not store them as they came.
            ExpectPoints({symbol->p1, symbol->p2, symbol->p3, symbol->p4}, {{10.0, 50.0}, {70.0, -50.0}, {10.0, -50.0}, {70.0, 50.0}});
            if (auto* frame = dynamic_cast<CMenjia*>(symbol)) {
                TPosition2D ta, tb;
                frame->TopBarEnds(ta, tb);
                // The top bar lies 6 below the upper edge at 50 and starts the upright radius of
                // 0.5 in from the sides at 10 and 70.
                ExpectPoint(ta, {10.5, 44.0});
                ExpectPoint(tb, {69.5, 44.0});
            }
        }
    }
}

TEST(FrameTools, CancelAddsNothingAndTheToolStillFinishes)
{
    for (const TBoxToolCase& t : kBoxTools) {
        SCOPED_TRACE(t.what);
        ToolHarness h;
        h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-80, -80), TPosition2D(-70, -80)));
        CEntity* line = h.Drawing().Entities().front().get();
        // With an entity already selected, the test can show that a refused dialog leaves the
        // earlier selection alone as well as the drawing.
        h.Drawing().AddToSelection(line);
        h.Host().propertiesAnswer = false;
        h.SetTool(t.make());
        h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Press({30.0, 30.0})});
        EXPECT_TRUE(h.Finished());
        // Either the harness has let go of the tool, or the tool is back at zero clicks and ready
        // for a new first corner.
        EXPECT_EQ(h.Tool() == nullptr || h.Tool()->clickCount == 0, true);
        EXPECT_EQ(h.Host().propertiesRequests.size(), 1u);
        EXPECT_EQ(h.Drawing().GetCount(), 1);
        EXPECT_EQ(h.Selection(), TEntityList{line});
    }
}

// ---------------------------------------------------------------------------
// Shared checks

CMenjia ShownFrame()
{
    CMenjia frame(CRectangle(TPosition2D(-60, 100), TPosition2D(60, -100)));
    frame.SetPenWidth(2);
    return frame;
}

CMenjia TurnedFrame()
{
    CMenjia frame = ShownFrame();
    frame.uprightRadius = 3;
    frame.topBarRadius = 5;
    // Turns the frame by 36 degrees about its centre, so no side stays parallel to the axes. The
    // thicker tubes make the drawing reach further beyond the box.
    frame.Rotate(TPosition2D(0, 0), PI / 5);
    return frame;
}

CJianDaoCheng ShownBrace(double halfWidth)
{
    CJianDaoCheng brace(CRectangle(TPosition2D(-80, 60), TPosition2D(80, -60)));
    brace.braceHalfWidth = halfWidth;
    // Replaces the clear brush that a new brace starts with, so the shared checks also meet a
    // brace with a fill set.
    brace.SetBrushStyle(0);
    brace.SetBrushColor(0xFF0000);
    return brace;
}

// The points lie on the shapes themselves: (0, 100) on the frame's top side, (40, 30) on the
// brace's rising diagonal. The turned frame's point is rotated by the same angle as the frame, and
// the two have to be changed together.
const classchecks::TEntitySample kFrameSamples[] = {
    // The arches are a mixed polyline, drawn as a path outside the
    // highlight kind: the aqua kind paints it as it is.
    {"CMenjia", [] { return std::make_unique<CMenjia>(ShownFrame()); }, {0.0, 100.0}, false,
     classchecks::TXorRestore::Highlight},
    {"CMenjia_turned_thick", [] { return std::make_unique<CMenjia>(TurnedFrame()); },
     RotatePoint({60.0, 0.0}, {0.0, 0.0}, PI / 5), false, classchecks::TXorRestore::Highlight},
    {"CJianDaoCheng", [] { return std::make_unique<CJianDaoCheng>(ShownBrace(0.5)); }, {40.0, 30.0}, false,
     classchecks::TXorRestore::Highlight},
    {"CJianDaoCheng_wide", [] { return std::make_unique<CJianDaoCheng>(ShownBrace(12)); }, {40.0, 30.0}, false,
     classchecks::TXorRestore::Highlight},
};

ENTITY_CLASS_CHECKS(FrameClass, kFrameSamples);

}  // namespace
