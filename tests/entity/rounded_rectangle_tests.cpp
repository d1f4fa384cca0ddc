/*
 * Checks CRoudRect, a rectangle whose corners are rounded by cornerWidth and cornerHeight: its
 * copies and equality, its saved record, its grips, and the pixels it draws. Corner sizes act as
 * device pixels while the box is upright and as tenths of a millimetre once it is turned, and many
 * expected numbers below follow from that switch. Plain tests build figures with Small or Sample;
 * two fixtures add an image canvas and a Mode helper that fixes the scale, so millimetres convert
 * to known pixels. Drawing tests repaint the canvas before each figure and then probe single
 * pixels, often against the region from CreateRegion.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cmath>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "probe_entities.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// Copies the point once, so the argument is evaluated a single time. The do/while wrapper makes
// the macro one statement, which lets the tests use it in an if/else without braces.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-5) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-5) << (what); \
    } while (0)

// Expected points go in the order p1, p2, p3, p4, where p1 and p2 are opposite corners. A wrong
// count makes ASSERT_EQ leave this helper before indexing; the calling test carries on.
void ExpectCorners(const CRectangle& r, const Points& expected, const char* what)
{
    ASSERT_EQ(expected.size(), 4u) << what;
    EXPECT_POINT_NEAR(r.p1, expected[0].x, expected[0].y, what);
    EXPECT_POINT_NEAR(r.p2, expected[1].x, expected[1].y, what);
    EXPECT_POINT_NEAR(r.p3, expected[2].x, expected[2].y, what);
    EXPECT_POINT_NEAR(r.p4, expected[3].x, expected[3].y, what);
}

QByteArray Hex(const QString& hex)
{
    // The temporary from toLatin1 lives until the end of the full expression, so the pointer stays
    // valid during the call but must not be kept in a variable.
    return BytesFromHex(hex.toLatin1().constData());
}

// A 20 x 10 box given by its top left and bottom right corners, with y pointing up. The other two
// corners are derived: p3 takes x from p1 and y from p2, giving (0, 0), and p4 the reverse, giving
// (20, 10).
CRoudRect Small(int w = 30, int h = 20)
{
    return CRoudRect(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0), w, h);
}

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(RoudRect, DefaultsConstructorsAndCopies)
{
    const CRoudRect fresh;
    EXPECT_EQ(fresh.GetTypeId(), 12);
    EXPECT_EQ(fresh.name, QStringLiteral("圆矩"));
    EXPECT_EQ(fresh.cornerWidth, 48);
    EXPECT_EQ(fresh.cornerHeight, 48);
    // Style 1 is the clear brush, so a fresh figure has an outline but no fill. Tests that need
    // ink inside must set style 0 first.
    EXPECT_EQ(fresh.brushStyle, 1);
    ExpectCorners(fresh, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, "default");

    const CRoudRect small = Small();
    EXPECT_EQ(small.GetTypeId(), 12);
    EXPECT_EQ(small.cornerWidth, 30);
    EXPECT_EQ(small.cornerHeight, 20);
    ExpectCorners(small, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}, "two corners");

    // Changes the angle, name, brush, layer and custom brush away from their defaults, so that a
    // copy path which skips one of the compared fields can show up.
    CRoudRect source = Small();
    source.Rotate(TPosition2D(1.0, 1.0), 0.4);
    source.SetName(QStringLiteral("用户改的名"));
    source.SetBrushStyle(0);
    source.SetLayer(2);
    {
        // The holder of this brush goes out of scope before the copies are made, so the checks on
        // GetCustomBrush below rest on what the figure itself keeps.
        const auto brush = probe::MakeBrush(1, 2, 0xFF, 0xFF00);
        source.SetCustomBrush(brush.get());
    }
    const CRoudRect copied(source);
    const std::unique_ptr<CEntity> cloned = source.Clone();
    CRoudRect assigned;
    assigned = source;
    // Puts the copy constructor, Clone and assignment through the same checks by base pointer. The
    // dynamic_cast fails if a path yields only the base class.
    const CEntity* const copies[] = {&copied, cloned.get(), &assigned};
    for (const CEntity* e : copies) {
        const auto* r = dynamic_cast<const CRoudRect*>(e);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetTypeId(), 12);
        EXPECT_EQ(r->cornerWidth, 30);
        EXPECT_EQ(r->cornerHeight, 20);
        EXPECT_TRUE(r->IsEqual(source));
        ASSERT_NE(r->GetCustomBrush(), nullptr);
        // Different pointers show that each copy holds its own brush object instead of sharing the
        // source's.
        EXPECT_NE(r->GetCustomBrush(), source.GetCustomBrush());
    }

    // Reset must undo the turn, the corner size and the other changes above, since the comparison
    // is with a newly built figure.
    source.SetDefaults();
    EXPECT_TRUE(source.IsEqual(CRoudRect()));
}

TEST(RoudRect, EqualityCountsTheCornerSize)
{
    struct Case {
        const char* what;
        CRoudRect other;
        bool equal;
    };
    const Case cases[] = {
        {"same", Small(48, 48), true},
        {"corner width 40", Small(40, 48), false},
        {"corner height 40", Small(48, 40), false},
    };
    // Compares in both directions, because equality has to be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(Small(48, 48).IsEqual(c.other), c.equal) << c.what;
        EXPECT_EQ(c.other.IsEqual(Small(48, 48)), c.equal) << c.what;
    }
    // A plain rectangle over the same corners is another class.
    const CRectangle plain(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0));
    // Both directions matter here as well: the first call runs the derived comparison, the second
    // the base one, and the base must not accept a derived object just because its corners match.
    EXPECT_FALSE(Small().IsEqual(plain));
    EXPECT_FALSE(plain.IsEqual(Small()));
}

TEST(RoudRect, FactoryMakesCodeTwelve)
{
    // The two corner sizes differ from each other and from the default 48, so swapping or dropping
    // one changes the figure.
    CRoudRect sample = Small(12, 7);
    sample.Rotate(TPosition2D(0.0, 0.0), 0.5);
    ExpectFactoryAndListRoundTrip(12, QStringLiteral("圆矩"), sample);
}

// ---------------------------------------------------------------------------
// Record

// typeId 12, pen colour 0x0000FF, pen style 0, width 1, brush 1, brush
// colour 0, layer 3.
const char* const kFields = "0c000000 ff000000 00000000 01000000 01000000 00000000 03000000";
// (0, 10), (20, 0), (0, 0), (20, 10).
const char* const kCorners =
    "0000000000000000 0000000000002440 0000000000003440 0000000000000000 "
    "0000000000000000 0000000000000000 0000000000003440 0000000000002440";
// 30 x 20.
const char* const kCornerSize = "1e000000 14000000";

// The figure that kFields, kCorners and kCornerSize spell out in bytes. Change it and those
// strings together; pen style, width and brush are left at their defaults, which the strings also
// contain.
CRoudRect Sample()
{
    CRoudRect r = Small();
    r.SetPenColor(0x0000FF);
    r.SetLayer(3);
    return r;
}

TEST(RoudRectRecord, BytesAndRoundTrip)
{
    platform::BinaryWriter out;
    Sample().Save(out);
    // Two markers, then the entity record with "圆矩" as a text record.
    const QString expected = QStringLiteral("ffffffff ffffffff feffffff 02000000 0657 e977 0000 ") + kFields +
                             " 00000000 " + kCorners + " " + kCornerSize;
    // The name is stored as a count of 2 characters, two little-endian UTF-16 units (0657 is
    // U+5706) and a zero unit that the count leaves out. Both sides pass through HexBytes, so a
    // mismatch prints as hex.
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(Hex(expected)));
    platform::BinaryWriter entityPart;
    Sample().CEntity::Save(entityPart);
    // Two 4-byte markers come first, then the entity part, four corners of two 8-byte doubles (64
    // bytes) and two 4-byte corner sizes (8 bytes).
    EXPECT_EQ(out.Buffer().size(), 4 + 4 + entityPart.Buffer().size() + 64 + 8);

    platform::BinaryReader in(out.Buffer());
    CRoudRect read;
    read.Load(in);
    // Load must consume the record exactly, because a leftover or extra byte would shift whatever
    // follows it in a stream.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(Sample()));
}

TEST(RoudRectRecord, OlderLayoutsReadTheSameFields)
{
    struct Case {
        const char* what;
        QString hex;
    };
    // The layouts differ in the leading markers, in the name, whose count here is in bytes (4) and
    // which has no terminator, and in the zero word after the fields, which the oldest entity
    // layout lacks. Corners and corner size are the same in all three.
    const Case cases[] = {
        {"no markers at all, oldest entity layout",
         QStringLiteral("04000000 d4b2 bed8 ") + kFields + " " + kCorners + " " + kCornerSize},
        {"own marker only, oldest entity layout",
         QStringLiteral("ffffffff 04000000 d4b2 bed8 ") + kFields + " " + kCorners + " " + kCornerSize},
        {"both markers, narrow-name entity layout",
         QStringLiteral("ffffffff ffffffff ffffffff 04000000 d4b2 bed8 ") + kFields + " 00000000 " + kCorners + " " +
             kCornerSize},
    };
    for (const Case& c : cases) {
        // The leading 0c000000 is the type code that ReadEntityWithType uses to pick the class.
        // The same code appears again inside the record as the first of kFields.
        platform::BinaryReader in(Hex(QStringLiteral("0c000000 ") + c.hex));
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        ASSERT_NE(dynamic_cast<CRoudRect*>(read.get()), nullptr) << c.what;
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_TRUE(read->IsEqual(Sample())) << c.what;
    }
}

TEST(RoudRectRecord, CutRecordsAreReadErrors)
{
    platform::BinaryWriter out;
    Sample().Save(out);
    // Tries each strict prefix, from no bytes to one short of the whole. Cuts that fall between
    // fields must throw too, so a missing corner size may not quietly become a default.
    for (qsizetype n = 0; n < out.Buffer().size(); ++n) {
        platform::BinaryReader in(out.Buffer().left(n));
        CRoudRect r;
        EXPECT_THROW(r.Load(in), platform::ReadError) << n << " bytes";
    }
}

// ---------------------------------------------------------------------------
// Grips and drags

// One device pixel per millimetre; the box (0, 0)-(80, 40), centre (40, 20).
class RoudRectPick : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    CRoudRect box{TPosition2D(0.0, 40.0), TPosition2D(80.0, 0.0), 48, 48};

    // At 96 dpi a millimetre is 96 / 25.4, about 3.78 pixels. Passing that as the scale cancels
    // it, leaving one pixel per millimetre; mmPerPixel 0.25 then gives four pixels per millimetre.
    TDrawMode Mode(double mmPerPixel = 1.0)
    {
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, 96 / 25.4 * mmPerPixel, 1.0, 100, 100, 0, 0);
        return mode;
    }
};

TEST_F(RoudRectPick, CentreGripComesFirstThenTheRectangles)
{
    // The centre is (2, 2). From (0.8, 3.2) the corner (0, 4) is about 1.13 away and the centre
    // about 1.70, both within 3.5, so the centre is returned only if it is tested before the
    // corners.
    const CRoudRect tiny(TPosition2D(0.0, 4.0), TPosition2D(4.0, 0.0), 48, 48);
    struct Case {
        const char* what;
        const CRoudRect& r;
        TPosition2D point;
        double aperture;
        bool grip;
        TPosition2D at;
        bool hit;
    };
    // The point (1, 40) lies on the straight side where rounding has cut the drawn outline away,
    // and it still hits: picking follows the square-cornered rectangle. The centre counts as a hit
    // too, though it is 20 from the nearest side.
    const Case cases[] = {
        {"centre", box, {41.0, 21.0}, 3.5, true, {40, 20}, true},
        {"centre, beyond the caller's aperture", box, {41.0, 21.0}, 1.0, false, {}, false},
        {"corner p2", box, {79.0, 1.0}, 3.5, true, {80, 0}, true},
        {"midpoint of p1-p4", box, {40.0, 42.0}, 3.5, true, {40, 40}, true},
        {"on an edge away from grips: hit, no grip", box, {20.0, 40.5}, 1.0, false, {}, true},
        {"on the straight edge near a rounded corner", box, {1.0, 40.0}, 0.5, false, {}, true},
        {"inside", box, {20.0, 20.0}, 3.5, false, {}, false},
        {"the centre before a nearer corner", tiny, {0.8, 3.2}, 3.5, true, {2, 2}, true},
    };
    for (const Case& c : cases) {
        // A value that matches no grip, used to check that a miss leaves the output argument
        // untouched.
        TPosition2D grip(-7.0, -7.0);
        ASSERT_EQ(c.r.HitGrip(Mode(), c.point, grip, c.aperture), c.grip) << c.what;
        if (c.grip)
            EXPECT_POINT_NEAR(grip, c.at.x, c.at.y, c.what);
        else
            EXPECT_POINT_NEAR(grip, -7.0, -7.0, c.what);
        EXPECT_EQ(c.r.HitTest(Mode(), c.point, c.aperture), c.hit) << c.what;
    }
}

TEST_F(RoudRectPick, CentreDragSetsTheCornerSizeInDevicePixels)
{
    // Turned about its own centre, so the centre grip stays at (40, 20).
    CRoudRect turned = box;
    turned.Rotate(TPosition2D(40.0, 20.0), PI / 6);
    struct Case {
        const char* what;
        const CRoudRect& r;
        double mmPerPixel;
        TPosition2D from, to;
        int kind;
        int w, h;
        Points corners;
    };
    const Points still{{0, 40}, {80, 0}, {0, 0}, {80, 40}};
    // The new size is the absolute move from "from" to "to" in pixels, truncated: 3 mm at 0.25 mm
    // per pixel gives 12, and 10.9 gives 10. It is measured from the grabbed point, not from the
    // centre, so (40.5, 20) to (43.5, 21.5) also gives 12 x 6. Kind 2, or a start too far from a
    // grip, moves the whole box instead.
    const Case cases[] = {
        {"(3, 1.5) mm at 0.25 mm per pixel", box, 0.25, {40.0, 20.0}, {43.0, 21.5}, 0, 12, 6, still},
        {"(-3, 1.5) mm: the same", box, 0.25, {40.0, 20.0}, {37.0, 21.5}, 0, 12, 6, still},
        {"kind 1 too", box, 0.25, {40.0, 20.0}, {37.0, 18.5}, 1, 12, 6, still},
        {"grabbed 0.5 mm off the centre", box, 0.25, {40.5, 20.0}, {43.5, 21.5}, 0, 12, 6, still},
        {"a fraction of a pixel is dropped", box, 1.0, {40.0, 20.0}, {50.9, 25.99}, 0, 10, 5, still},
        {"along the drawing's axes on a turned box", turned, 1.0, {40.0, 20.0}, {30.0, 24.0}, 0, 10, 4, {}},
        {"from equal to: nothing", box, 1.0, {40.0, 20.0}, {40.0, 20.0}, 0, 48, 48, still},
        {"from equal to with kind 2: nothing", box, 1.0, {40.0, 20.0}, {40.0, 20.0}, 2, 48, 48, still},
        {"kind 2 from the centre translates", box, 1.0, {40.0, 20.0}, {45.0, 21.0}, 2, 48, 48,
         {{5, 41}, {85, 1}, {5, 1}, {85, 41}}},
        {"a corner drag is the rectangle's", box, 1.0, {80.0, 0.0}, {90.0, -5.0}, 0, 48, 48,
         {{0, 40}, {90, -5}, {0, -5}, {90, 40}}},
        {"beyond the aperture from the centre: translated", box, 1.0, {45.0, 20.0}, {46.0, 22.0}, 0, 48, 48,
         {{1, 42}, {81, 2}, {1, 2}, {81, 42}}},
    };
    for (const Case& c : cases) {
        CRoudRect r = c.r;
        r.MoveGrip(Mode(c.mmPerPixel), c.from, c.to, c.kind);
        EXPECT_EQ(r.cornerWidth, c.w) << c.what;
        EXPECT_EQ(r.cornerHeight, c.h) << c.what;
        // Empty corners mean the box must be unchanged. The qualified call bypasses virtual
        // dispatch and runs the base comparison, which leaves out the corner size that this drag
        // has just altered.
        if (!c.corners.empty())
            ExpectCorners(r, c.corners, c.what);
        else
            EXPECT_TRUE(static_cast<const CRectangle&>(r).CRectangle::IsEqual(c.r)) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Drawing

// 200 x 200 pixels at 96 dpi, the drawing origin at the middle. The box
// (-40, 40)-(40, -40) is device 60..140 at one pixel per millimetre.
class RoudRectDrawing : public ::testing::Test {
protected:
    static constexpr int kSize = 200;
    platform::ImageCanvas canvas{kSize, kSize};
    CRoudRect box{TPosition2D(-40.0, 40.0), TPosition2D(40.0, -40.0), 48, 48};

    // Colours keep red in the low byte, so 0x0000FF is read back from the image as qRgb(255, 0,
    // 0).
    void SetUp() override { box.SetBrushColor(0x0000FF); }
    TDrawMode Mode(int kind, double pixelsPerMm = 1.0)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 1.0 / pixelsPerMm, 1.0, kSize / 2, kSize / 2, 0, 0);
        // With mmPerInch equal to the canvas dpi the two cancel, so a millimetre is exactly
        // pixelsPerMm pixels. Device y runs downwards, which puts (-40, 40) at pixel (60, 60).
        mode.mmPerInch = canvas.LogPixelsX();  // exact device points
        return mode;
    }
    void Fill(platform::TColor colour)
    {
        canvas.FillRect(QRect(0, 0, kSize, kSize), platform::Brush{colour, platform::BrushStyle::Solid, {}});
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Meaningful only on a white background, so callers run Fill(platform::kWhite) first.
    bool Inked(int x, int y) const { return At(x, y) != qRgb(255, 255, 255); }
    // A filled figure with no outline, so that only the fill inks.
    CRoudRect FillOnly(const CRoudRect& r) const
    {
        CRoudRect f = r;
        f.SetBrushStyle(0);
        f.SetPenStyle(5);
        return f;
    }
};

TEST_F(RoudRectDrawing, UprightRoundingStaysInPixelsAtEveryZoom)
{
    const CRoudRect filled = FillOnly(box);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Fill(platform::kWhite);
        filled.Draw(Mode(DrawNormal, zoom));
        const int left = int(kSize / 2 - 40 * zoom);
        const int top = left;
        // Corner circle of radius 24 px whatever the zoom.
        EXPECT_TRUE(Inked(left + 10, top + 10));
        // The corner circle is centred 24 px in from both sides. Pixel (5, 5) is 19 * 1.414 = 26.9
        // from that centre, outside the radius, while (10, 10) is 19.8 away and inside.
        EXPECT_FALSE(Inked(left + 5, top + 5));
        EXPECT_TRUE(Inked(left, top + 24));
        EXPECT_TRUE(Inked(left + 24, top));
        EXPECT_EQ(At(kSize / 2, kSize / 2), qRgb(255, 0, 0));
        EXPECT_FALSE(Inked(left - 1, kSize / 2));
    }
}

TEST_F(RoudRectDrawing, FillIsTheRegionAndFollowsTheTurnedBox)
{
    // Upright, turned off the axes, and half a turn, which covers the same square as upright but
    // uses the smaller turned corners.
    for (const double t : {0.0, PI / 6, PI}) {
        SCOPED_TRACE(t);
        CRoudRect r = FillOnly(box);
        r.Rotate(TPosition2D(0.0, 0.0), t);
        const QRegion region = r.CreateRegion(Mode(DrawNormal));
        Fill(platform::kWhite);
        r.Draw(Mode(DrawNormal));
        // The region is filled; the figure's own solid brush may reach a
        // pixel beyond it where its edge passes a pixel centre, never more.
        const QRegion grown = region.translated(1, 0) | region.translated(-1, 0) | region.translated(0, 1) |
                              region.translated(0, -1) | region;
        int inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Three zones: region pixels must be red, pixels outside the grown region must be
                // blank, and the one-pixel band between them is left unchecked.
                const bool in = region.contains(QPoint(x, y));
                inside += in;
                if (in) {
                    EXPECT_EQ(At(x, y), qRgb(255, 0, 0)) << x << ", " << y;
                } else if (!grown.contains(QPoint(x, y))) {
                    EXPECT_FALSE(Inked(x, y)) << x << ", " << y;
                }
            }
        // An 80 x 80 square less its corners: radius 24 px upright, 2.4 mm
        // (about 9 px) turned; the box's device corners are truncated.
        const double radius = t == 0.0 ? 24.0 : 2.4 * 96 / 25.4;
        // The four cut corners together remove (4 - PI) * r * r pixels: about 494 for r = 24 and
        // 71 for r = 9.07. The tolerance of 100 is small enough to tell the two radii apart.
        EXPECT_NEAR(inside, 6400 - (4 - PI) * radius * radius, 100);
    }

    // Turned by 30 degrees: the corners of the upright box are outside, the
    // turned sides inside.
    CRoudRect turned = box;
    turned.Rotate(TPosition2D(0.0, 0.0), PI / 6);
    const QRegion region = turned.CreateRegion(Mode(DrawNormal));
    // Turns (u, v), given in the box's own axes, by t about the drawing origin and converts it to
    // a pixel with y flipped. For example, (38, 0) at 30 degrees becomes pixel (132, 81).
    const auto device = [](double u, double v, double t) {
        return QPoint(int(kSize / 2 + u * std::cos(t) - v * std::sin(t)),
                      int(kSize / 2 - (u * std::sin(t) + v * std::cos(t))));
    };
    // Seen in the axes of the turned box, (38, 38) has a first coordinate of 38 * 0.866 + 38 * 0.5
    // = 51.9, past the half side of 40.
    EXPECT_FALSE(region.contains(device(38.0, 38.0, 0.0)));
    EXPECT_FALSE(region.contains(device(-38.0, -38.0, 0.0)));
    EXPECT_TRUE(region.contains(device(38.0, 0.0, PI / 6)));
    EXPECT_TRUE(region.contains(device(0.0, -38.0, PI / 6)));
    // Turned corners in tenths of a millimetre: 48 units of paper are about
    // 18 px, so a point 3.5 px in from both sides of a corner is inside (a
    // 48 px corner would leave it out).
    EXPECT_TRUE(region.contains(device(36.5, 36.5, PI / 6)));
    EXPECT_TRUE(region.contains(device(-36.5, -36.5, PI / 6)));
}

TEST_F(RoudRectDrawing, TurningBackToExactlyZeroDropsTheLowMetricCorners)
{
    // Half a turn leaves the box on the same pixels but draws it in the
    // turned low-metric space, where 48 units are 4.8 mm (about 18 px).
    CRoudRect r = FillOnly(box);
    const int left = kSize / 2 - 40;
    struct Step {
        const char* what;
        double turn;
        bool cornerPixelInked;
    };
    // The steps act on one figure and add up, so their order matters: the angle goes 0, PI, then
    // PI - PI, which is exactly 0 in floating point.
    const Step steps[] = {
        {"upright: 48 px corners", 0.0, false},
        {"half a turn: 4.8 mm corners", PI, true},
        {"turned back to exactly 0", -PI, false},
    };
    for (const Step& s : steps) {
        r.Rotate(TPosition2D(0.0, 0.0), s.turn);
        Fill(platform::kWhite);
        r.Draw(Mode(DrawNormal));
        // Pixel (5, 5) from the corner separates the two sizes. With radius 24 it is 26.9 from the
        // circle's centre and stays blank; with radius 9.07 it is about 5.8 away and is inked.
        EXPECT_EQ(Inked(left + 5, left + 5), s.cornerPixelInked) << s.what;
        EXPECT_FALSE(Inked(left, left)) << s.what;
        EXPECT_TRUE(Inked(left + 40, left)) << s.what;
        EXPECT_EQ(r.CreateRegion(Mode(DrawNormal)).contains(QPoint(left + 5, left + 5)), s.cornerPixelInked)
            << s.what;
    }
}

TEST_F(RoudRectDrawing, FillByBrushAndKind)
{
    struct Case {
        const char* what;
        int brushStyle;
        int kind;
        bool filled;
    };
    const Case cases[] = {
        {"solid, normal", 0, DrawNormal, true},
        {"clear, normal", 1, DrawNormal, false},
        // The figure's own solid brush fills in the outline kind too.
        {"solid, outline kind", 0, DrawOutline, true},
        {"solid, XOR kind", 0, DrawXorHighlight, false},
    };
    // Upright and turned boxes take different drawing paths, so the whole table runs for both.
    for (const double t : {0.0, PI / 5}) {
        CRoudRect r = box;
        r.Rotate(TPosition2D(0.0, 0.0), t);
        for (const Case& c : cases) {
            Fill(platform::kWhite);
            r.SetBrushStyle(c.brushStyle);
            r.Draw(Mode(c.kind));
            EXPECT_EQ(Inked(kSize / 2, kSize / 2), c.filled) << c.what << ", turned " << t;
            // The outline passes through the middle of the turned right side.
            const int x = int(kSize / 2 + 40 * std::cos(t)), y = int(kSize / 2 - 40 * std::sin(t));
            // Truncating x and y to integers can miss a thin line by a pixel, so a mark anywhere
            // in the 3 x 3 block counts.
            int near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near += Inked(x + dx, y + dy);
            EXPECT_GT(near, 0) << c.what << ", turned " << t;
        }
    }
}

// Drawing twice restores the image: the class checks.
TEST_F(RoudRectDrawing, XorKindLeavesTheInsideAlone)
{
    box.SetBrushStyle(0);
    box.SetPenWidth(3);
    for (const double t : {0.0, PI / 7}) {
        SCOPED_TRACE(t);
        // A coloured left half and a white right half give the XOR outline two different
        // backgrounds to cross.
        Fill(0x336699);
        canvas.FillRect(QRect(100, 0, 100, kSize), platform::Brush{platform::kWhite, platform::BrushStyle::Solid, {}});
        // A deep copy, so later painting on the canvas cannot change the reference image.
        const QImage before = canvas.Image().copy();
        CRoudRect r = box;
        r.Rotate(TPosition2D(0.0, 0.0), t);
        const TDrawMode mode = Mode(DrawXorHighlight);
        r.Draw(mode);
        EXPECT_NE(canvas.Image(), before);
        EXPECT_EQ(At(100, 100), before.pixel(100, 100));
    }
}

TEST_F(RoudRectDrawing, CanvasStateIsLeftAsItWas)
{
    // The turn makes Draw go through the low-metric, transformed path, which is the one that has a
    // mapping mode and a world transform to put back.
    CRoudRect r = box;
    r.Rotate(TPosition2D(0.0, 0.0), PI / 3);
    r.SetPenWidth(4);
    r.SetBrushStyle(0);
    const TDrawMode mode = Mode(DrawNormal);
    r.Draw(mode);
    EXPECT_EQ(canvas.GetMapMode(), platform::MapMode::Text);
    EXPECT_EQ(canvas.GetGraphicsMode(), platform::GraphicsMode::Compatible);
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());
    // The pen is the exception: the figure's pen stays selected on the canvas after Draw.
    EXPECT_EQ(canvas.GetPen().width, 4);

    EXPECT_FALSE(r.CreateRegion(mode).isEmpty());
    EXPECT_EQ(canvas.GetMapMode(), platform::MapMode::Text);
    EXPECT_TRUE(canvas.WorldTransform().isIdentity());

    // No canvas, no size, no corner rounding: no failure.
    EXPECT_TRUE(r.CreateRegion(TDrawMode()).isEmpty());
    // A default mode has no canvas; Draw has to return without touching one.
    r.Draw(TDrawMode());
    EXPECT_TRUE(CRoudRect().CreateRegion(mode).isEmpty());
    // Zero rounding must still fill a plain square. It covers pixels 60 to 139 in both directions,
    // the right and bottom edges at 140 being left out.
    CRoudRect square = FillOnly(box);
    square.cornerWidth = square.cornerHeight = 0;
    Fill(platform::kWhite);
    square.Draw(mode);
    EXPECT_TRUE(Inked(60, 60));
    EXPECT_TRUE(Inked(139, 139));
    EXPECT_FALSE(Inked(140, 140));
}

TEST_F(RoudRectDrawing, GripsIncludeTheCentre)
{
    Fill(platform::kWhite);
    box.DrawGrips(Mode(DrawNormal));
    // Searches a 9 x 9 block around the point, so the check does not depend on the exact size or
    // shape of a grip mark.
    const auto marked = [this](int x, int y) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (Inked(x + dx, y + dy))
                    return true;
        return false;
    };
    // The centre, two opposite corners and the middles of two sides.
    for (const QPoint p : {QPoint(100, 100), QPoint(60, 60), QPoint(140, 140), QPoint(100, 60), QPoint(60, 100)})
        EXPECT_TRUE(marked(p.x(), p.y())) << p.x() << ", " << p.y();
    // Halfway between the centre and a corner. The searched block spans 76 to 84, clear of the
    // grips, so ink here would mean that more than grips was drawn.
    EXPECT_FALSE(marked(80, 80));
}

}  // namespace
