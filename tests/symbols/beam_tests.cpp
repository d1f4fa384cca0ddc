/*
 * Checks the beam section entity CLiang: the outline polygon it builds from four corners, a slab
 * thickness and a web width, and what depends on that polygon, namely grips, hits, drawing,
 * extents and the stored record. BoxBeam supplies the same 100 by 50 section to most tests, so the
 * expected coordinates can be worked out by hand from it. The tool tests instead play mouse events
 * through a harness and look at the resulting drawing, selection and dialog requests. A table of
 * samples at the end feeds the checks shared with other entity classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "frame_test_support.h"
#include "pixel_probes.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/beam.h"
#include "symbols/tools/create_liang.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "tool_harness.h"

namespace {

using frametest::ExpectPoint;
using Points = std::vector<TPosition2D>;

// The beam of the box (0, 0)-(100, 50) as the box tool makes it: W 100,
// H 50, slab 15, web 30.
CLiang BoxBeam(std::int32_t kind = CLiang::TBeam)
{
    // The corners go in as p1 top left, p2 bottom right, p3 bottom left and p4 top right. The slab
    // hangs from the side p1-p4, so another order would change the expected rings.
    CLiang beam(CRectangle(TPosition2D(0, 50), TPosition2D(100, 0), TPosition2D(0, 0), TPosition2D(100, 50)));
    beam.beamKind = kind;
    return beam;
}

// Compares vertex by vertex, so the starting vertex and the direction of travel count as well as
// the shape. The size check must come first because the loop indexes both lists; when it fails, it
// leaves only this helper and the calling test goes on.
void ExpectRing(const Points& actual, const Points& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        ExpectPoint(actual[i], expected[i], tolerance);
    }
}

TEST(Beam, DefaultsAndTheBoxConstructorTakeOnlyTheCorners)
{
    const CLiang plain;
    EXPECT_EQ(plain.GetTypeId(), EtLiang);
    EXPECT_EQ(plain.name, QStringLiteral("梁"));
    EXPECT_EQ(plain.beamKind, 0);
    EXPECT_EQ(plain.slabThickness, 1.0);
    EXPECT_EQ(plain.sectionWidth, 1.0);
    EXPECT_EQ(plain.brushStyle, kBrushStyleClear);
    ExpectPoint(plain.p2, {0, 0});

    // The red pen and layer 3 are there to be dropped: the beam made from this rectangle must come
    // out with a black pen on layer 0 and share nothing with it but the corners.
    CRectangle red(TPosition2D(0, 50), TPosition2D(100, 0));
    red.SetPenColor(0x0000FF);
    red.SetLayer(3);
    const CLiang beam(red);
    EXPECT_EQ(beam.GetTypeId(), EtLiang);
    EXPECT_EQ(beam.penColor, platform::kBlack);
    EXPECT_EQ(beam.layer, 0);
    ExpectPoint(beam.p1, red.p1);
    ExpectPoint(beam.p2, red.p2);
    ExpectPoint(beam.p3, red.p3);
    ExpectPoint(beam.p4, red.p4);
    EXPECT_DOUBLE_EQ(beam.slabThickness, 15.0);
    EXPECT_DOUBLE_EQ(beam.sectionWidth, 30.0);
}

// The slab underside lies at 50 - 15 = 35 for both flanged kinds. The T web is centred, from (100
// - 30) / 2 = 35 to 65, while the edge beam's web is flush with the right side, from 100 - 30 = 70
// to 100. The independent beam uses neither parameter and gives the plain box. Kinds outside these
// three give an empty ring.
TEST(Beam, OutlineOfEachKind)
{
    struct Case {
        std::int32_t kind;
        Points ring;
    };
    const Case cases[] = {
        {CLiang::TBeam, {{0, 50}, {0, 35}, {35, 35}, {35, 0}, {65, 0}, {65, 35}, {100, 35}, {100, 50}}},
        {CLiang::EdgeBeam, {{0, 50}, {0, 35}, {70, 35}, {70, 0}, {100, 0}, {100, 35}, {100, 50}}},
        {CLiang::IndependentBeam, {{0, 50}, {0, 0}, {100, 0}, {100, 50}}},
        {3, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // Starts with a stray point so that the unknown kinds prove the ring is cleared; a
        // BuildOutline that merely returned early would leave one vertex behind.
        Points ring{{1, 1}};
        BoxBeam(c.kind).BuildOutline(ring);
        ExpectRing(ring, c.ring);
    }
}

// The slab hangs from p1-p4 towards p3 and the web sits in the middle of
// the width whichever way the corners were turned or mirrored.
TEST(Beam, OutlineFollowsTheCornersThroughTurnsAndMirrors)
{
    CLiang reference = BoxBeam();
    Points flat;
    reference.BuildOutline(flat);

    // Takes the beam after its corners were moved and expects its outline to equal the untouched
    // outline with the same move applied to each vertex. The order has to match too, so a mirrored
    // beam may not restart its ring at another corner.
    const auto expectMoved = [&](CLiang beam, const auto& move) {
        Points ring;
        beam.BuildOutline(ring);
        Points expected;
        for (const TPosition2D& p : flat)
            expected.push_back(move(p));
        ExpectRing(ring, expected);
    };
    {
        SCOPED_TRACE("turned a quarter");
        CLiang beam = BoxBeam();
        beam.Rotate(TPosition2D(10, 10), PI / 2);
        expectMoved(beam, [](const TPosition2D& p) { return RotatePoint(p, TPosition2D(10, 10), PI / 2); });
    }
    {
        SCOPED_TRACE("mirrored upside down");
        CLiang beam = BoxBeam();
        beam.Mirror(TPosition2D(0, 0), TPosition2D(1, 0));
        expectMoved(beam, [](const TPosition2D& p) { return TPosition2D(p.x, -p.y); });
    }
}

// Each parameter follows one factor only. Doubling x takes the web from 30 to 60 and leaves the
// slab at 15; halving y then takes the slab to 7.5 and leaves the web at 60, which also shows that
// successive scalings accumulate.
TEST(Beam, ScaleStretchesTheWebWithXAndTheSlabWithY)
{
    CLiang beam = BoxBeam();
    beam.Scale(TPosition2D(0, 0), 2, 1);
    EXPECT_DOUBLE_EQ(beam.Width(), 200);
    EXPECT_DOUBLE_EQ(beam.Height(), 50);
    EXPECT_DOUBLE_EQ(beam.sectionWidth, 60);
    EXPECT_DOUBLE_EQ(beam.slabThickness, 15);
    beam.Scale(TPosition2D(0, 0), 1, 0.5);
    EXPECT_DOUBLE_EQ(beam.sectionWidth, 60);
    EXPECT_DOUBLE_EQ(beam.slabThickness, 7.5);
}

TEST(Beam, SetSizeKeepsTheFirstCornerAndTheSlabDirection)
{
    CLiang beam = BoxBeam();
    // Turning about p1 itself keeps that corner at (0, 50), so the later check of p1 sees only
    // what SetSize did.
    beam.Rotate(TPosition2D(0, 50), PI / 6);
    beam.SetSize(80, 20);
    ExpectPoint(beam.p1, {0, 50});
    EXPECT_NEAR(beam.Width(), 80, 1e-9);
    EXPECT_NEAR(beam.Height(), 20, 1e-9);
    EXPECT_NEAR(LineAngle(beam.p1, beam.p4), PI / 6, 1e-9);
    // The side p1-p3 runs a quarter turn clockwise from p1-p4: 30 - 90 = -60 degrees, written as
    // 300 because the angle is expected in the range from zero to a full turn. A beam flipped by
    // SetSize would give 120 here.
    EXPECT_NEAR(LineAngle(beam.p1, beam.p3), PI / 6 - PI / 2 + 2 * PI, 1e-9);
    EXPECT_NEAR(beam.p2.DistanceTo(beam.p4), 20, 1e-9);
}

// A difference of 1e-9 still counts as equal, while 2e-8 and about 1e-7 do not. The kind takes
// part in the comparison as well, so beams with identical corners and sizes but different kinds
// are unequal.
TEST(Beam, EqualityComparesTheParametersToEightDecimals)
{
    const CLiang a = BoxBeam();
    CLiang b = BoxBeam();
    EXPECT_TRUE(a.IsEqual(b));
    b.slabThickness += 1e-9;
    EXPECT_TRUE(a.IsEqual(b));
    b.slabThickness += 1e-7;
    EXPECT_FALSE(a.IsEqual(b));
    b = BoxBeam();
    b.sectionWidth -= 2e-8;
    EXPECT_FALSE(a.IsEqual(b));
    b = BoxBeam(CLiang::EdgeBeam);
    EXPECT_FALSE(a.IsEqual(b));
    // The copy keeps just the rectangle part, so its corners are identical and only the entity
    // type can make the two differ.
    EXPECT_FALSE(a.IsEqual(CRectangle(a)));
    // The clone is held through the base pointer, and equality with an edge beam shows that the
    // kind was copied and not reset to the default.
    const std::unique_ptr<CEntity> clone = BoxBeam(CLiang::EdgeBeam).Clone();
    EXPECT_TRUE(clone->IsEqual(b));
}

// ---------------------------------------------------------------------------
// Grips

// At this scale and 96 dpi the pick aperture is 3.5 mm.
class BeamGrips : public ::testing::Test {
protected:
    // The mode keeps a pointer to this canvas, so both live in the fixture and last for the whole
    // test.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 0, 0, 0, 0); }
};

// The q numbers in the case names are zero-based positions in the outline ring: for the T-beam q0
// is p1, q2 and q5 are the inner corners under the slab, and q3 and q4 are the feet of the web.
TEST_F(BeamGrips, DragsChangeTheParametersOrMoveOneEdge)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        TPosition2D from, to;
        int dragKind;
        double slab, web;
        Points corners;  // p1, p2, p3, p4
    };
    // The untouched corners, expected wherever a drag may alter only the slab and the web.
    const Points box{{0, 50}, {100, 0}, {0, 0}, {100, 50}};
    // For an inner corner of the T, the slab becomes the depth below the top and the web twice the
    // distance from the centre line: dragging q2 to (30, 40) gives 50 - 40 = 10 and 2 * (50 - 30)
    // = 40. The edge beam measures its web from the right side, so x = 60 gives 100 - 60 = 40. Far
    // drags stop at the full height 50 and the full width 100. Moving an edge uses only the
    // component across it and, unlike Scale, leaves both parameters alone.
    const Case cases[] = {
        {"T q2 inside", CLiang::TBeam, {35, 35}, {30, 40}, 0, 10, 40, box},
        {"T q5 near", CLiang::TBeam, {66, 34}, {80, 45}, 0, 5, 60, box},
        {"T q2 far below", CLiang::TBeam, {35, 35}, {40, -500}, 0, 50, 20, box},
        {"T q2 far aside", CLiang::TBeam, {35, 35}, {-500, 30}, 0, 20, 100, box},
        {"T q1 moves the left edge", CLiang::TBeam, {0, 35}, {-10, 20}, 0, 15, 30,
         {{-10, 50}, {100, 0}, {-10, 0}, {100, 50}}},
        {"T q6 moves the right edge", CLiang::TBeam, {100, 35}, {120, 80}, 0, 15, 30,
         {{0, 50}, {120, 0}, {0, 0}, {120, 50}}},
        {"T q3 moves the bottom", CLiang::TBeam, {35, 0}, {30, -10}, 0, 15, 30,
         {{0, 50}, {100, -10}, {0, -10}, {100, 50}}},
        {"T q4 moves the bottom", CLiang::TBeam, {65, 0}, {0, 10}, 0, 15, 30,
         {{0, 50}, {100, 10}, {0, 10}, {100, 50}}},
        {"T corner p1 drags the corner", CLiang::TBeam, {0, 50}, {-5, 60}, 0, 15, 30,
         {{-5, 60}, {100, 0}, {-5, 0}, {100, 60}}},
        {"T q2 with kind 2 translates", CLiang::TBeam, {35, 35}, {45, 30}, 2, 15, 30,
         {{10, 45}, {110, -5}, {10, -5}, {110, 45}}},
        {"T inside translates", CLiang::TBeam, {20, 20}, {25, 20}, 0, 15, 30,
         {{5, 50}, {105, 0}, {5, 0}, {105, 50}}},
        {"edge q1 moves the left edge", CLiang::EdgeBeam, {0, 35}, {5, 0}, 0, 15, 30,
         {{5, 50}, {100, 0}, {5, 0}, {100, 50}}},
        {"edge q5 moves the right edge", CLiang::EdgeBeam, {100, 35}, {90, 0}, 0, 15, 30,
         {{0, 50}, {90, 0}, {0, 0}, {90, 50}}},
        {"edge q2 sets slab and web", CLiang::EdgeBeam, {70, 35}, {60, 40}, 0, 10, 40, box},
        {"edge q2 far out", CLiang::EdgeBeam, {70, 35}, {-300, -300}, 0, 50, 100, box},
        {"edge q3 moves the bottom", CLiang::EdgeBeam, {70, 0}, {0, -20}, 0, 15, 30,
         {{0, 50}, {100, -20}, {0, -20}, {100, 50}}},
        {"independent q at p3 is a corner", CLiang::IndependentBeam, {0, 0}, {10, -10}, 0, 15, 30,
         {{10, 50}, {100, -10}, {10, -10}, {100, 50}}},
        {"independent (35, 35) translates", CLiang::IndependentBeam, {35, 35}, {30, 40}, 0, 15, 30,
         {{-5, 55}, {95, 5}, {-5, 5}, {95, 55}}},
        {"unknown kind acts as a rectangle", 7, {50, 0}, {50, -5}, 0, 15, 30,
         {{0, 50}, {100, -5}, {0, -5}, {100, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiang beam = BoxBeam(c.kind);
        // A fresh beam is made for every case because MoveGrip changes it in place. The point
        // grabbed need not be exact: (66, 34) still picks q5 at (65, 35).
        beam.MoveGrip(mode, c.from, c.to, c.dragKind);
        // Distances from lines go through rounded angles: 1e-6 of the size.
        EXPECT_NEAR(beam.slabThickness, c.slab, 1e-4);
        EXPECT_NEAR(beam.sectionWidth, c.web, 1e-4);
        ExpectRing({beam.p1, beam.p2, beam.p3, beam.p4}, c.corners, 1e-4);
    }
}

TEST_F(BeamGrips, HitsAndGripsFollowTheOutlineNotTheBox)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        TPosition2D point;
        bool hit;
    };
    // The misses are chosen well beyond the aperture of 3.5. The point (50, 15) is 15 away from
    // both web sides, and (15, 0) is 20 from the foot of the web at (35, 0), although it lies
    // exactly on the box. The same point hits for the independent and the unknown kind, whose
    // outline is the box.
    const Case cases[] = {
        {"T web side", CLiang::TBeam, {35, 15}, true},
        {"T slab underside", CLiang::TBeam, {15, 36}, true},
        {"T closing edge p4-p1", CLiang::TBeam, {50, 51}, true},
        {"T box bottom beside the web", CLiang::TBeam, {15, 0}, false},
        {"T box left side below the slab", CLiang::TBeam, {0, 15}, false},
        {"T inside the web", CLiang::TBeam, {50, 15}, false},
        {"edge box bottom beside the web", CLiang::EdgeBeam, {30, 0}, false},
        {"edge web inner side", CLiang::EdgeBeam, {70, 15}, true},
        {"independent box bottom", CLiang::IndependentBeam, {15, 0}, true},
        {"unknown kind box bottom", 5, {15, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxBeam(c.kind).HitTest(mode, c.point, PickAperture), c.hit) << c.what;

    // HitGrip reports the exact grip through this argument, not the cursor position: (36, 34)
    // yields the inner corner (35, 35), and (51, 49) yields the middle of the top side. The middle
    // of the bottom side has no such claim on (15, 1), so nothing is found there.
    TPosition2D grip;
    ASSERT_TRUE(BoxBeam().HitGrip(mode, {36, 34}, grip, PickAperture));
    ExpectPoint(grip, {35, 35});
    ASSERT_TRUE(BoxBeam().HitGrip(mode, {51, 49}, grip, PickAperture));
    ExpectPoint(grip, {50, 50});
    EXPECT_FALSE(BoxBeam().HitGrip(mode, {15, 1}, grip, PickAperture));
}

// ---------------------------------------------------------------------------
// Drawing

TEST(BeamDraw, FillsTheSectionOnlyAndShowsAnUnknownKindAsItsBox)
{
    // The filled points must show the brush and the clear ones the white background. For the
    // flanged kinds the clear points lie inside the box beside the web, so filling the box instead
    // of the section would fail; for the other two they lie outside the box.
    struct Case {
        const char* what;
        std::int32_t kind;
        int drawKind;
        TPosition2D filled[2];
        TPosition2D clear[2];
    };
    const Case cases[] = {
        {"T-beam", CLiang::TBeam, DrawNormal, {{50, 10}, {15, 45}}, {{15, 10}, {85, 10}}},
        {"edge beam", CLiang::EdgeBeam, DrawNormal, {{85, 10}, {30, 45}}, {{30, 10}, {60, 10}}},
        {"independent", CLiang::IndependentBeam, DrawNormal, {{15, 10}, {85, 10}}, {{-5, 10}, {105, 10}}},
        {"unknown kind", 4, DrawNormal, {{15, 10}, {85, 10}}, {{-5, 10}, {105, 10}}},
    };
    const QRgb red = pixelprobes::Rgb(0x0000FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiang beam = BoxBeam(c.kind);
        beam.SetBrushStyle(0);
        beam.SetBrushColor(0x0000FF);
        // One unit is one pixel here, with the drawing origin at pixel (50, 75) and y pointing up.
        // The box thus covers columns 50 to 150 and rows 25 to 75, and the point (50, 10) is read
        // back at pixel (100, 65).
        platform::ImageCanvas canvas(200, 100);
        beam.Draw(pixelprobes::PixelMode(&canvas, c.drawKind, 50, 75));
        for (const TPosition2D& p : c.filled)
            EXPECT_EQ(canvas.Image().pixel(int(p.x) + 50, 75 - int(p.y)), red) << p.x << "," << p.y;
        for (const TPosition2D& p : c.clear)
            EXPECT_EQ(canvas.Image().pixel(int(p.x) + 50, 75 - int(p.y)), pixelprobes::kWhiteRgb)
                << p.x << "," << p.y;
    }
    // The XOR kind outlines the section and fills nothing.
    CLiang beam = BoxBeam();
    beam.SetBrushStyle(0);
    platform::ImageCanvas canvas(200, 100);
    beam.Draw(pixelprobes::PixelMode(&canvas, DrawXorHighlight, 50, 75));
    // This pixel is the point (50, 10) in the middle of the web, which a solid brush fills in the
    // normal kind. Staying white here shows that only the outline was drawn.
    EXPECT_EQ(canvas.Image().pixel(100, 65), pixelprobes::kWhiteRgb);
    EXPECT_NE(canvas.Image().pixel(85, 70), pixelprobes::kWhiteRgb);  // the web side x = 35
}

// ---------------------------------------------------------------------------
// Record

TEST(BeamRecord, MarkerZeroTheRectangleThenTheDoublesThenTheKind)
{
    // Values that differ from the constructor's show that each field is really stored. Both
    // doubles are exact in binary, and the negative web shows that saving and loading do not
    // correct the sign.
    CLiang beam = BoxBeam(CLiang::EdgeBeam);
    beam.slabThickness = 12.25;
    beam.sectionWidth = -3.5;
    beam.SetBrushStyle(37);
    platform::BinaryWriter expected;
    expected.WriteInt32(0);
    // The qualified call bypasses the beam's own Save and writes the rectangle part alone. The
    // brush style travels in that part, since only the two doubles and the kind follow it.
    beam.CRectangle::Save(expected);
    expected.WriteDouble(12.25);
    expected.WriteDouble(-3.5);
    expected.WriteInt32(1);
    const QByteArray bytes = frametest::RecordBytes(beam);
    EXPECT_EQ(bytes, expected.Buffer());

    CLiang read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(beam));
    EXPECT_EQ(read.brushStyle, 37);

    // Steps of three bytes cut the record within its fields as well as between them. The last cut
    // always falls inside the four bytes of the kind, so a beam lacking just that must be refused
    // as well.
    for (qsizetype n = 0; n < bytes.size(); n += 3) {
        platform::BinaryReader cut(bytes.left(n));
        CLiang partial;
        EXPECT_THROW(partial.Load(cut), platform::ReadError) << n << " bytes";
    }
}

TEST(BeamRecord, AnyOtherMarkerIsRefusedAfterItsFourBytes)
{
    for (const std::int32_t marker : {-1, 1, -2}) {
        SCOPED_TRACE(marker);
        QByteArray bytes = frametest::RecordBytes(BoxBeam());
        // The record is little-endian, so the marker is converted before its raw bytes replace the
        // first four. The length stays the same and the rest of the record remains valid, which
        // leaves the marker as the only cause of the error.
        const std::int32_t le = qToLittleEndian(marker);
        bytes.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
        platform::BinaryReader in(bytes);
        CLiang beam;
        EXPECT_THROW(beam.Load(in), platform::ReadError);
        // Loading must stop right after the marker and before any field is assigned, so the beam
        // still equals a default one.
        EXPECT_EQ(in.Position(), 4);
        EXPECT_TRUE(beam.IsEqual(CLiang()));
    }
    frametest::ExpectDrawingReadsOnlyWithMarker(std::make_unique<CLiang>(BoxBeam()), -1);
}

TEST(BeamRecord, QueryExtentHoldsAnOutlineBeyondTheBox)
{
    // A web wider than the slab and a slab thicker than the section give the
    // polygon the formulas give, outside the corners.
    CLiang beam = BoxBeam();
    // A web of 300 centred on x = 50 reaches from 50 - 150 = -100 to 50 + 150 = 200, far outside
    // the corners at 0 and 100.
    beam.sectionWidth = 300;
    beam.slabThickness = 80;
    const TQueryExtent q = beam.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    // Inequalities leave room for a query box larger than the polygon; what matters is that it
    // never cuts the polygon off. GetExtent, by contrast, must give the corners exactly.
    EXPECT_LE(q.box.minX, -100);
    EXPECT_GE(q.box.maxX, 200);
    EXPECT_GE(q.box.maxY, 50);
    EXPECT_LE(q.box.minY, 0);
    TBox2D corners;
    beam.GetExtent(corners);
    EXPECT_EQ(corners.minX, 0);
    EXPECT_EQ(corners.maxX, 100);
}

// ---------------------------------------------------------------------------
// Tool

using toolharness::Press;
using toolharness::Release;
using toolharness::ToolHarness;

TEST(BeamTool, TwoCornersMakeAHatchedTBeamThatTheDialogConfirms)
{
    EXPECT_EQ(CCreateLiang().GetId(), 33);
    ASSERT_EQ(SymbolToolFactories().count(CmdCreateLiang), 1u);
    // The temporary that owns the tool lives to the end of this full expression, so the cast looks
    // at a live object.
    EXPECT_NE(dynamic_cast<CCreateLiang*>(SymbolToolFactories()[CmdCreateLiang](0).get()), nullptr);

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "bottom-right first" : "top-left first");
        ToolHarness h;
        h.SetTool(std::make_unique<CCreateLiang>());
        // These corners again span 100 by 50, which is why the slab of 15 and the web of 30 from
        // the box constructor are expected below. Starting from either corner must give the same
        // p1 to p4.
        const TPosition2D a(-40, 30), b(60, -20);
        h.Play({Press(reversed ? b : a), Release(reversed ? b : a), toolharness::Move(reversed ? a : b)});
        // Nothing may be asked while the second corner is still being moved; the press that
        // follows both finishes the tool and brings up the dialog.
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
        h.Play(Press(reversed ? a : b));
        ASSERT_TRUE(h.Finished());
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        auto* beam = dynamic_cast<CLiang*>(h.Host().propertiesRequests[0][0]);
        ASSERT_NE(beam, nullptr);
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        // The same pointer must appear in the request, the drawing and the selection, so the
        // dialog edits the beam itself and not a copy.
        EXPECT_EQ(h.Drawing().Entities().front().get(), beam);
        EXPECT_EQ(h.Selection(), TEntityList{beam});
        ExpectRing({beam->p1, beam->p2, beam->p3, beam->p4}, {{-40, 30}, {60, -20}, {-40, -20}, {60, 30}});
        EXPECT_EQ(beam->beamKind, CLiang::TBeam);
        EXPECT_DOUBLE_EQ(beam->slabThickness, 15);
        EXPECT_DOUBLE_EQ(beam->sectionWidth, 30);
        EXPECT_EQ(beam->brushStyle, 37);
        EXPECT_EQ(beam->brushColor, platform::kBlack);
    }
}

TEST(BeamTool, CancelLeavesTheDrawingAndSelectionAsTheyWere)
{
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(-80, -80), TPosition2D(-70, -80)));
    // The selected line must survive the cancelled tool as the same object, since the selection is
    // compared by pointer at the end.
    CEntity* line = h.Drawing().Entities().front().get();
    h.Drawing().AddToSelection(line);
    // Has to be set before the second press, because that press asks the question and acts on the
    // answer at once.
    h.Host().propertiesAnswer = false;
    h.SetTool(std::make_unique<CCreateLiang>());
    h.Play({Press({0, 0}), Release({0, 0}), Press({50, 40})});
    EXPECT_TRUE(h.Finished());
    EXPECT_EQ(h.Host().propertiesRequests.size(), 1u);
    EXPECT_EQ(h.Drawing().GetCount(), 1);
    EXPECT_EQ(h.Selection(), TEntityList{line});
}

// ---------------------------------------------------------------------------
// Shared checks

CLiang Shown(std::int32_t kind, int brushStyle)
{
    // A box of 200 by 100 centred on the origin, so the middles of its sides have simple
    // coordinates that the samples below use as points on the outline.
    CLiang beam(CRectangle(TPosition2D(-100, 50), TPosition2D(100, -50)));
    beam.beamKind = kind;
    beam.SetBrushStyle(brushStyle);
    beam.SetBrushColor(0x0000FF);
    beam.SetPenWidth(2);
    return beam;
}

// Each factory builds a new beam whenever it is called, so one check cannot change the entity
// another one sees. The point beside it lies on the outline: the middle of the top for the T, of
// the right side for the edge beam and of the bottom for the two that appear as a box. Kind 9
// stands for the unknown kinds.
const classchecks::TEntitySample kBeamSamples[] = {
    {"TBeamHatched", [] { return std::make_unique<CLiang>(Shown(CLiang::TBeam, 37)); }, {0, 50}, false,
     classchecks::TXorRestore::Highlight},
    {"EdgeBeamSolid", [] { return std::make_unique<CLiang>(Shown(CLiang::EdgeBeam, 0)); }, {100, 0}, false,
     classchecks::TXorRestore::Highlight},
    {"IndependentClear", [] { return std::make_unique<CLiang>(Shown(CLiang::IndependentBeam, 1)); }, {0, -50}},
    {"UnknownKind", [] { return std::make_unique<CLiang>(Shown(9, 1)); }, {0, -50}},
};

ENTITY_CLASS_CHECKS(BeamClass, kBeamSamples);

}  // namespace
