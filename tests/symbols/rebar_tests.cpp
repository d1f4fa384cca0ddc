/*
 * Checks the rebar symbol and the tool that places it: the pieces a bar breaks up into, its
 * drawing, picking, transforms, equality and stored record, and then the clicks that create one.
 * Bar sets up a CGangjin, and PiecesOf turns the output of ExplodeGangjin into short texts, so
 * geometry is compared as strings rounded to three decimals. The record tests assemble their
 * expected bytes from CLine's own record through LineRecord and RecordBytes, then spoil the marker
 * or cut the end to see what is refused. The tool tests play mouse events through a ToolHarness
 * whose host answers the properties dialog with a preset value. Tests build their own objects, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "rebar_test_support.h"
#include "symbols/entities/rebar.h"
#include "symbols/tools/create_rebar.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "test_support.h"
#include "tool_harness.h"

using rebartest::Describe;
using Pieces = std::vector<std::string>;

namespace {

// The defaults give a bar with bent hooks of radius 2 at both ends. For ends, 0 means both, 1 the
// start and 2 the end; for kind, 0 is an arc and 1 a straight tick. Other values give no hooks,
// and a positive radius puts the hooks left of the direction from s to e.
CGangjin Bar(TPosition2D s, TPosition2D e, double r = 2.0, int ends = 0, int kind = 0)
{
    CGangjin bar(s, e);
    bar.hookRadius = r;
    bar.hookEnds = ends;
    bar.hookKind = kind;
    return bar;
}

// ExplodeGangjin fills the list in a fixed order, the bar first, then the start hook, then the end
// hook. The expected lists below depend on that order because whole vectors are compared.
Pieces PiecesOf(const CGangjin& bar)
{
    TRebarPieces pieces;
    bar.ExplodeGangjin(pieces);
    return Describe(pieces);
}

// Both ways of making a bar must end with the same type and pen width: the factory, which leaves
// both points at the origin, and the constructor that takes two points.
TEST(Rebar, DefaultsAndFactory)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtGangjin);
    const auto* bar = dynamic_cast<const CGangjin*>(made.get());
    // This has to be an ASSERT, since the lines after it dereference the pointer; a factory that
    // returned another class would otherwise crash the test run.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->typeId, EtGangjin);
    EXPECT_EQ(bar->name, QStringLiteral("钢筋"));
    EXPECT_EQ(bar->penWidth, 2);
    EXPECT_EQ(bar->penColor, platform::kBlack);
    EXPECT_EQ(bar->brushStyle, kBrushStyleClear);
    EXPECT_EQ(bar->hookRadius, 2.0);
    EXPECT_EQ(bar->hookEnds, 0);
    EXPECT_EQ(bar->hookKind, 0);
    EXPECT_TRUE(::IsEqual(bar->start, TPosition2D()));
    EXPECT_TRUE(::IsEqual(bar->end, TPosition2D()));
    const CGangjin fromPoints({1, 2}, {3, 4});
    EXPECT_EQ(fromPoints.penWidth, 2);
    EXPECT_EQ(fromPoints.typeId, EtGangjin);
    EXPECT_TRUE(::IsEqual(fromPoints.end, TPosition2D(3, 4)));
}

TEST(Rebar, PiecesForEachHookSetting)
{
    // Hooks span twice the radius, measured square to the bar. For (0,0)-(100,0) with radius 2 the
    // left side is +y, so the start hook ends at (0,4), and its arc passes through (-2,2), one
    // radius beyond the bar's end. For the upward bar with radius 1.5 left is -x, which gives
    // (-3,0) and (-1.5,-1.5). The leftward bar has its left at -y, so ticks from y = 5 with radius
    // 1 end at y = 3.
    struct Case {
        const char* name;
        CGangjin bar;
        Pieces pieces;
    } cases[] = {
        {"bent hooks at both ends turn left", Bar({0, 0}, {100, 0}),
         {"line (0,0)-(100,0)", "arc (0,0)>(0,4)~(-2,2)", "arc (100,0)>(100,4)~(102,2)"}},
        {"straight hooks are ticks twice the radius long", Bar({0, 0}, {100, 0}, 2.0, 0, 1),
         {"line (0,0)-(100,0)", "line (0,0)-(0,4)", "line (100,0)-(100,4)"}},
        {"start only", Bar({0, 0}, {100, 0}, 2.0, 1), {"line (0,0)-(100,0)", "arc (0,0)>(0,4)~(-2,2)"}},
        {"end only", Bar({0, 0}, {100, 0}, 2.0, 2), {"line (0,0)-(100,0)", "arc (100,0)>(100,4)~(102,2)"}},
        {"no hook ends -1", Bar({0, 0}, {100, 0}, 2.0, -1), {"line (0,0)-(100,0)"}},
        {"no hook ends 5", Bar({0, 0}, {100, 0}, 2.0, 5, 1), {"line (0,0)-(100,0)"}},
        {"unknown hook kind", Bar({0, 0}, {100, 0}, 2.0, 0, 2), {"line (0,0)-(100,0)"}},
        {"negative radius turns right", Bar({0, 0}, {100, 0}, -2.0),
         {"line (0,0)-(100,0)", "arc (0,0)>(0,-4)~(-2,-2)", "arc (100,0)>(100,-4)~(102,-2)"}},
        {"upward bar", Bar({0, 0}, {0, 10}, 1.5, 0, 0),
         {"line (0,0)-(0,10)", "arc (0,0)>(-3,0)~(-1.5,-1.5)", "arc (0,10)>(-3,10)~(-1.5,11.5)"}},
        {"leftward straight ticks", Bar({10, 5}, {-10, 5}, 1.0, 0, 1),
         {"line (10,5)-(-10,5)", "line (10,5)-(10,3)", "line (-10,5)-(-10,3)"}},
        {"one point counts as pointing along +x", Bar({5, 5}, {5, 5}),
         {"line (5,5)-(5,5)", "arc (5,5)>(5,9)~(3,7)", "arc (5,5)>(5,9)~(7,7)"}},
        {"zero radius has no hooks", Bar({0, 0}, {100, 0}, 0.0), {"line (0,0)-(100,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PiecesOf(c.bar), c.pieces);
    }
}

// Exploded pieces take the place of the bar on the page, so pen, brush, layer and name must all
// reach them. The values differ from the defaults checked above where those are known, so an
// attribute that was not copied shows up.
TEST(Rebar, EveryPieceCarriesTheAttributes)
{
    CGangjin bar = Bar({0, 0}, {50, 0});
    bar.penColor = 0x0000FF;
    bar.penStyle = 2;
    bar.penWidth = 3;
    bar.brushStyle = 4;
    bar.brushColor = 0x00FF00;
    bar.layer = 7;
    bar.name = QStringLiteral("主筋");
    TKvCusBrush brush;
    brush.background = 0x123456;
    bar.SetCustomBrush(&brush);
    // Both kinds are run because the hooks are arcs for kind 0 and lines for kind 1, and
    // attributes have to reach either class. With hooks at both ends the count is 3: one bar and
    // two hooks.
    for (const int kind : {0, 1}) {
        bar.hookKind = kind;
        TRebarPieces pieces;
        bar.ExplodeGangjin(pieces);
        ASSERT_EQ(pieces.size(), 3u);
        for (const auto& piece : pieces) {
            EXPECT_EQ(piece->penColor, bar.penColor);
            EXPECT_EQ(piece->penStyle, 2);
            EXPECT_EQ(piece->penWidth, 3);
            EXPECT_EQ(piece->brushStyle, 4);
            EXPECT_EQ(piece->brushColor, bar.brushColor);
            EXPECT_EQ(piece->layer, 7);
            EXPECT_EQ(piece->name, bar.name);
            ASSERT_NE(piece->GetCustomBrush(), nullptr);
            // A different pointer with the same background shows that the piece has a custom brush
            // of its own and does not share the bar's.
            EXPECT_NE(piece->GetCustomBrush(), bar.GetCustomBrush());
            EXPECT_EQ(piece->GetCustomBrush()->background, platform::TColor(0x123456));
        }
    }
}

// Ink where each hook bulges, none where it does not; hooks of 10 mm so
// that they stand well clear of the bar.
TEST(Rebar, DrawsItsHooksOnTheirSide)
{
    // With radius 10 the start hook of a bar beginning at (-100,0) bulges to (-110,10), which is
    // device (290,290), and ends at (-100,20), device (300,280). A negative radius moves the bulge
    // to (290,310). The straight case probes (300,285) on the tick, then checks that neither the
    // other end's tick nor an arc's bulge was drawn.
    struct Case {
        const char* name;
        CGangjin bar;
        std::vector<QPoint> inked;
        std::vector<QPoint> clear;
    } cases[] = {
        // Device y = 300 - y; the bar runs along device row 300.
        {"left of the bar", Bar({-100, 0}, {100, 0}, 10.0), {{290, 290}, {510, 290}, {300, 280}}, {{290, 310}, {510, 310}}},
        {"right of the bar", Bar({-100, 0}, {100, 0}, -10.0), {{290, 310}, {510, 310}}, {{290, 290}, {510, 290}}},
        {"start only, straight", Bar({-100, 0}, {100, 0}, 10.0, 1, 1), {{300, 285}}, {{500, 285}, {290, 290}}},
        {"no hook kind", Bar({-100, 0}, {100, 0}, 10.0, 0, 7), {{400, 300}}, {{290, 290}, {510, 290}, {300, 285}}},
    };
    // A fresh canvas for each case keeps ink from an earlier bar out of the clear probes. The
    // origin is set to device (400,300), the middle of the 800 by 600 image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ImageCanvas canvas(800, 600);
        c.bar.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 400, 300));
        for (const QPoint& p : c.inked)
            EXPECT_TRUE(pixelprobes::InkedNear(canvas.Image(), p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint& p : c.clear)
            EXPECT_FALSE(pixelprobes::InkedNear(canvas.Image(), p.x(), p.y())) << p.x() << "," << p.y();
    }
}

// Picking, extent and window selection must agree on the same shape, hooks included. The misses
// lie well beyond the aperture: (50,10) is 10 mm from the bar, and (-10,-10) is over 12 mm from
// the nearest part of the start hook.
TEST(Rebar, HitWindowAndExtentIncludeTheHooks)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);  // aperture 3.5 px = 3.5 mm
    const CGangjin bar = Bar({0, 0}, {100, 0}, 10.0);
    EXPECT_TRUE(bar.HitTest(mode, {-10, 10}, PickAperture));   // start hook's outermost point
    EXPECT_TRUE(bar.HitTest(mode, {110, 10}, PickAperture));   // end hook's
    EXPECT_TRUE(bar.HitTest(mode, {50, 0}, PickAperture));     // the bar
    EXPECT_FALSE(bar.HitTest(mode, {-10, -10}, PickAperture)); // the side without hooks
    EXPECT_FALSE(bar.HitTest(mode, {50, 10}, PickAperture));

    // Each arc reaches one radius past its end of the bar, giving x from 0 - 10 to 100 + 10, and
    // its far end lies two radii above, giving y up to 20.
    TBox2D extent{};
    bar.GetExtent(extent);
    EXPECT_NEAR(extent.minX, -10, 1e-9);
    EXPECT_NEAR(extent.maxX, 110, 1e-9);
    EXPECT_NEAR(extent.minY, 0, 1e-9);
    EXPECT_NEAR(extent.maxY, 20, 1e-9);

    EXPECT_TRUE(bar.IsInsideRect(TBox2D{-11, -1, 111, 21}));
    EXPECT_FALSE(bar.IsInsideRect(TBox2D{-5, -1, 105, 21}));  // holds the bar, cuts the hooks
    // This window is wide enough, but its top at 15 cuts the hooks, which rise to 20.
    EXPECT_FALSE(bar.IsInsideRect(TBox2D{-11, -1, 111, 15}));

    // The same bar without hooks is the counter-check: the point that hit before now misses, and a
    // window only just around the line is enough to hold it.
    CGangjin bare = bar;
    bare.hookEnds = -1;
    EXPECT_FALSE(bare.HitTest(mode, {-10, 10}, PickAperture));
    EXPECT_TRUE(bare.IsInsideRect(TBox2D{-1, -1, 101, 1}));
}

// The sign of the radius holds the side of the hooks, so a reflection has to negate it. Without
// that, a mirrored bar would show its hooks on the wrong side of the page.
TEST(Rebar, MirrorAndScaleCarryTheHookRadius)
{
    CGangjin bar = Bar({0, 0}, {100, 0});
    // The axis runs along the bar, so the points stay put and the sign is the only thing that
    // changes. A second mirror has to bring back the first state.
    bar.Mirror({0, 0}, {1, 0});
    EXPECT_EQ(bar.hookRadius, -2.0);
    EXPECT_EQ(PiecesOf(bar), (Pieces{"line (0,0)-(100,0)", "arc (0,0)>(0,-4)~(-2,-2)", "arc (100,0)>(100,-4)~(102,-2)"}));
    bar.Mirror({0, 0}, {1, 0});
    EXPECT_EQ(bar.hookRadius, 2.0);

    // Across a vertical axis the bar runs the other way and its hooks stay
    // on the same side on the page.
    CGangjin turned = Bar({0, 0}, {100, 0});
    // The points trade places, so the bar now runs towards -x and its left is -y. The radius,
    // negated to -2, turns the hooks back to +y, hence the ends at (100,4) and (0,4).
    turned.Mirror({50, 0}, {50, 1});
    EXPECT_EQ(PiecesOf(turned), (Pieces{"line (100,0)-(0,0)", "arc (100,0)>(100,4)~(102,2)", "arc (0,0)>(0,4)~(-2,2)"}));

    // The radius is multiplied by the mean of the two signed factors: 1 and 3 give 2 * 2 = 4,
    // while -1 and 1 cancel to 0, a radius for which a bar has no hooks. The points are scaled by
    // each factor on its own axis.
    struct Case {
        double fx, fy, radius;
    } cases[] = {{2, 2, 4}, {1, 3, 4}, {-1, 1, 0}, {0.5, 0.5, 1}};
    for (const Case& c : cases) {
        CGangjin scaled = Bar({10, 10}, {20, 10});
        scaled.Scale({0, 0}, c.fx, c.fy);
        EXPECT_DOUBLE_EQ(scaled.hookRadius, c.radius) << c.fx << " " << c.fy;
        EXPECT_TRUE(::IsEqual(scaled.start, TPosition2D(10 * c.fx, 10 * c.fy)));
    }

    // Rotation leaves the radius alone. The hooks turn with the bar's direction, so left of the
    // upward bar is -x and the hooks end at x = -4.
    CGangjin rotated = Bar({0, 0}, {100, 0});
    rotated.Rotate({0, 0}, PI / 2);
    EXPECT_EQ(PiecesOf(rotated), (Pieces{"line (0,0)-(0,100)", "arc (0,0)>(-4,0)~(-2,-2)", "arc (0,100)>(-4,100)~(-2,102)"}));
}

// Equality takes in the points and the three hook fields. The radius is compared with a tolerance:
// a difference of 1e-10 passes and one of 1e-6 does not.
TEST(Rebar, EqualityAndClone)
{
    const CGangjin a = Bar({0, 0}, {10, 0}, 2.0, 1, 1);
    struct Case {
        const char* name;
        CGangjin b;
        bool equal;
    } cases[] = {
        {"same", Bar({0, 0}, {10, 0}, 2.0, 1, 1), true},
        {"radius agrees to 8 decimals", Bar({0, 0}, {10, 0}, 2.0 + 1e-10, 1, 1), true},
        {"radius differs in the 6th decimal", Bar({0, 0}, {10, 0}, 2.000001, 1, 1), false},
        {"other ends", Bar({0, 0}, {10, 0}, 2.0, 0, 1), false},
        {"other kind", Bar({0, 0}, {10, 0}, 2.0, 1, 0), false},
        {"other point", Bar({0, 0}, {10, 1}, 2.0, 1, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.IsEqual(c.b), c.equal) << c.name;
    }
    // A plain line through the same points is not equal, so the class counts as well as the
    // geometry.
    EXPECT_FALSE(a.IsEqual(CLine({0, 0}, {10, 0})));

    // The odd type code shows that Clone copies the field from the source; a clone that kept what
    // its constructor set would carry EtGangjin instead of 99.
    CGangjin odd = a;
    odd.typeId = 99;
    odd.penColor = 0xFF;
    const std::unique_ptr<CEntity> copy = odd.Clone();
    ASSERT_NE(dynamic_cast<CGangjin*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->IsEqual(odd));
    EXPECT_EQ(copy->typeId, 99);
}

// The record as its layout gives it: marker 0, the line record, the three
// hook fields.
QByteArray RecordBytes(const QByteArray& lineRecord, double radius, int ends, int kind, std::int32_t marker = 0)
{
    // The marker is a parameter so that the refusal test can build a record that is correct in
    // everything else.
    platform::BinaryWriter out;
    out.WriteInt32(marker);
    out.WriteBytes(lineRecord);
    out.WriteDouble(radius);
    out.WriteInt32(ends);
    out.WriteInt32(kind);
    return out.Buffer();
}

// Letting CLine write its own part keeps these tests about the rebar's fields; a change to the
// line layout does not need repeating here.
QByteArray LineRecord(const CLine& line)
{
    platform::BinaryWriter out;
    line.Save(out);
    return out.Buffer();
}

// The expected bytes are built separately from the bar's Save, then used for both directions. A
// mistake made alike in Save and Load would pass a plain round trip but fails here.
TEST(Rebar, RecordLayout)
{
    CGangjin bar = Bar({1.5, -2.0}, {30.0, 40.0}, -3.25, 2, 1);
    bar.penColor = 0xABCDEF;
    CLine line({1.5, -2.0}, {30.0, 40.0});
    line.CopyAttributes(bar);
    // The line part of the record carries the bar's type code, so the stand-alone line needs it
    // too before it is saved.
    line.typeId = EtGangjin;

    platform::BinaryWriter out;
    bar.Save(out);
    const QByteArray expected = RecordBytes(LineRecord(line), -3.25, 2, 1);
    EXPECT_EQ(testsupport::HexBytes(out.Buffer()), testsupport::HexBytes(expected));

    CGangjin read;
    platform::BinaryReader in(expected);
    read.Load(in);
    // Reaching the end exactly matters because entities follow one another in a drawing; a byte
    // left over would shift the reading of the next one.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(bar));

    // The line part in its oldest layout: no markers, a narrow name, the
    // seven attribute fields, the two points.
    platform::BinaryWriter oldest;
    // The name is stored as its length, 3, and then its bytes. In the fields after it the type
    // code comes first, the pen colour second and the layer last, here 4. The rebar's own marker
    // stays 0, so old line records must still load inside the present rebar layout.
    oldest.WriteInt32(3);
    oldest.WriteBytes(QByteArray("bar"));
    for (const std::int32_t field : {std::int32_t(EtGangjin), 0xABCDEF, 0, 2, 1, 0, 4})
        oldest.WriteInt32(field);
    for (const double v : {1.5, -2.0, 30.0, 40.0})
        oldest.WriteDouble(v);
    const QByteArray unmarked = RecordBytes(oldest.Buffer(), -3.25, 2, 1);
    CGangjin old;
    platform::BinaryReader oldIn(unmarked);
    old.Load(oldIn);
    EXPECT_TRUE(oldIn.AtEnd());
    // The old record holds another name and layer than the bar written above, so the bar is
    // brought into line before comparing.
    bar.name = QStringLiteral("bar");
    bar.layer = 4;
    EXPECT_TRUE(old.IsEqual(bar));
}

// Only marker 0 may be accepted. Reading on after another value would take bytes of an unknown
// layout for points and hook fields.
TEST(Rebar, RefusesUnknownMarkersAndShortRecords)
{
    CLine line({0, 0}, {10, 0});
    for (const std::int32_t marker : {1, -1, -2, 5, INT32_MIN}) {
        SCOPED_TRACE(marker);
        platform::BinaryWriter list;
        list.WriteInt32(EtGangjin);
        list.WriteBytes(RecordBytes(LineRecord(line), 2.0, 0, 0, marker));
        platform::BinaryReader in(list.Buffer());
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
        // Four bytes of type code, read by ReadEntityWithType, and four of marker make 8.
        EXPECT_EQ(in.Position(), 8);  // nothing read after the marker
    }
    const QByteArray whole = RecordBytes(LineRecord(line), 2.0, 0, 0);
    // The cuts fall inside the marker, inside the line part, and one byte short of the last hook
    // field. Each must throw, not leave a value half read.
    for (const int cut : {2, 20, int(whole.size()) - 1}) {
        CGangjin bar;
        platform::BinaryReader in(whole.left(cut));
        EXPECT_THROW(bar.Load(in), platform::ReadError) << cut;
    }
}

// A drawing file holding a rebar whose marker its class does not know is
// refused whole, and the drawing that tried to read it keeps what it had.
TEST(Rebar, DrawingWithARefusedRecordIsNotRead)
{
    // The good file comes first, to show that the same content loads when its marker is intact;
    // otherwise the later refusal could have some other cause.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Tpmtgra source;
    source.AddEntity(std::make_unique<CGangjin>(TPosition2D(0, 0), TPosition2D(20, 0)));
    const QString good = dir.filePath(QStringLiteral("good.pmt"));
    ASSERT_TRUE(source.SaveToFile(good));
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(good), 1);
    ASSERT_EQ(reread.GetCount(), 1);
    EXPECT_TRUE(reread.Entities().front()->IsEqual(*source.Entities().front()));

    // The head is written by itself just to learn its length, from which the place of the first
    // entity's marker is worked out.
    platform::BinaryWriter head;
    source.WriteFileHead(head);
    platform::BinaryWriter whole;
    source.WriteFileRecord(whole);
    QByteArray bytes = whole.Buffer();
    const qint64 markerAt = head.Buffer().size() + 4 + 4;  // count, type code
    // Guards the computed offset: if the head or the entity list changes its layout, the test
    // should stop here and not spoil some other field. The marker is four zero bytes, so changing
    // one of them makes it non-zero in whatever byte order it is read.
    ASSERT_EQ(bytes.mid(markerAt, 4), QByteArray(4, '\0'));
    bytes[markerAt] = char(1);
    const QString bad = dir.filePath(QStringLiteral("bad.pmt"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Tpmtgra target;
    target.AddEntity(std::make_unique<CLine>(TPosition2D(1, 1), TPosition2D(2, 2)));
    EXPECT_THROW(target.LoadFromFile(bad), platform::ReadError);
    // The bad file holds one entity too, so the count alone could not tell a kept drawing from a
    // replaced one. The class of the entity settles it.
    ASSERT_EQ(target.GetCount(), 1);
    EXPECT_NE(dynamic_cast<CLine*>(target.Entities().front().get()), nullptr);
    EXPECT_EQ(dynamic_cast<CGangjin*>(target.Entities().front().get()), nullptr);
}

// The bar is taken by value, so the styling touches a copy and the caller gets a new entity to
// own.
std::unique_ptr<CEntity> StyledBar(CGangjin bar, platform::TColor colour, int width)
{
    bar.penColor = colour;
    bar.penWidth = width;
    return std::make_unique<CGangjin>(bar);
}

// The point in each sample lies on the drawn shape. (10,10) is the middle of the first bar,
// (-50,-6) the middle of the start tick that runs down to y = -12, and (5,-105) the outermost
// point of the hook on a downward bar, whose left is +x.
const std::vector<classchecks::TEntitySample> kRebarSamples = {
    // Arcs keep the aqua kind's pixels as they are (not inverted).
    {"BentBothEnds", [] { return StyledBar(Bar({-100, -20}, {120, 40}, 8.0), 0x0000FF, 3); }, {10, 10}, false,
     classchecks::TXorRestore::Highlight},
    {"StraightHooksRight", [] { return StyledBar(Bar({-50, 0}, {50, 0}, -6.0, 0, 1), 0x008000, 1); }, {-50, -6}},
    {"EndHookOnly", [] { return StyledBar(Bar({0, 100}, {0, -100}, 5.0, 2), 0xFF0000, 2); }, {5, -105}, false,
     classchecks::TXorRestore::Highlight},
    {"NoHooks", [] { return StyledBar(Bar({-30, -30}, {30, 30}, 5.0, -1), 0, 2); }, {0, 0}},
};

ENTITY_CLASS_CHECKS(RebarClass, kRebarSamples);

// The tool.

using namespace toolharness;

// Gives null both for a wrong number of entities and for a wrong class, so callers need a single
// check before using the bar.
const CGangjin* OnlyBar(Tpmtgra& drawing)
{
    if (drawing.GetCount() != 1)
        return nullptr;
    return dynamic_cast<const CGangjin*>(drawing.Entities().front().get());
}

// The tool is looked up by the named command but its id is compared with the literal 27, so
// changing the number does not go unnoticed.
TEST(RebarTool, IsRegisteredUnderItsId)
{
    const auto& factories = SymbolToolFactories();
    const auto it = factories.find(CmdCreateGangjin);
    ASSERT_NE(it, factories.end());
    const std::unique_ptr<CCommand> tool = it->second(0);
    ASSERT_NE(dynamic_cast<CCreateGangjin*>(tool.get()), nullptr);
    EXPECT_EQ(tool->GetId(), 27);
}

// The dialog opens on the second press, not on the move before it or the release after it. The
// press already marks the tool finished and resets its clicks, while the harness is asked whether
// it has finished after the release.
TEST(RebarTool, TwoClicksThenTheDialog)
{
    // The second point is (20, 1.048), 3 degrees above the horizontal and 20 / cos 3 = 20.03 from
    // the first. Without a modifier it snaps to (20,0), so the hint reads 20.00 and 0.00; Shift or
    // Ctrl keeps 20.03 and 3.00.
    const double t3 = std::tan(3.0 * PI / 180.0);
    struct Case {
        const char* name;
        int modifier;
        bool answer;
        TPosition2D end;
    } cases[] = {
        {"OK, 3 degrees off snaps to the horizontal", 0, true, {20, 0}},
        {"OK with Shift keeps the point", 1, true, {20.0, 20 * t3}},
        {"OK with Ctrl keeps the point", 2, true, {20.0, 20 * t3}},
        {"Cancel adds nothing", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Host().propertiesAnswer = c.answer;
        h.SetTool(std::make_unique<CCreateGangjin>());
        h.Play(Click({0, 0}));
        h.Play(Move({20.0, 20 * t3}, c.modifier));
        EXPECT_EQ(h.HintText(), c.modifier ? QStringLiteral("长度：20.03 ，与水平线夹角：3.00")
                                           : QStringLiteral("长度：20.00 ，与水平线夹角：0.00"));
        EXPECT_TRUE(h.Host().propertiesRequests.empty());
        h.Play(Press({20.0, 20 * t3}, c.modifier));
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        EXPECT_TRUE(h.Tool()->finished);
        EXPECT_EQ(h.Tool()->clickCount, 0);
        if (!c.answer) {
            EXPECT_EQ(h.Drawing().GetCount(), 0);
            EXPECT_TRUE(h.Selection().empty());
            // The rubber line is gone and nothing was drawn in its place.
            EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
            h.Play(Release({20.0, 20 * t3}));
            EXPECT_TRUE(h.Finished());
            continue;
        }
        const CGangjin* bar = OnlyBar(h.Drawing());
        ASSERT_NE(bar, nullptr);
        // The dialog must be given the very entity that ends up in the drawing, so that what the
        // user edits there is what is kept.
        EXPECT_EQ(h.Host().propertiesRequests[0][0], bar);
        EXPECT_NEAR(bar->start.x, 0, 1e-9);
        EXPECT_NEAR(bar->start.y, 0, 1e-9);
        EXPECT_NEAR(bar->end.x, c.end.x, 1e-6);
        EXPECT_NEAR(bar->end.y, c.end.y, 1e-6);
        EXPECT_EQ(bar->hookRadius, 2.0);
        EXPECT_EQ(bar->penWidth, 2);
        EXPECT_EQ(h.Selection(), TEntityList{const_cast<CGangjin*>(bar)});
        EXPECT_TRUE(h.Drawing().modified);
        h.Play(Release({20.0, 20 * t3}));
        EXPECT_TRUE(h.Finished());
    }
}

// A key point near the second click wins over the 45-degree snap.
TEST(RebarTool, KeyPointBeatsTheAngleSnap)
{
    // The pointer is about 2 degrees off the horizontal, so the angle snap would give y = 0. The
    // line's end at (30,1) is 0.22 away, and an end of y = 1 proves that it was chosen.
    ToolHarness h;
    h.Drawing().AddEntity(std::make_unique<CLine>(TPosition2D(30, 1), TPosition2D(30, 40)));
    h.SetTool(std::make_unique<CCreateGangjin>());
    h.Play(Click({0, 0}));
    h.Play(Move({30.2, 1.1}));
    h.Play(Press({30.2, 1.1}));
    ASSERT_EQ(h.Drawing().GetCount(), 2);
    const auto* bar = dynamic_cast<const CGangjin*>(h.Drawing().Entities().back().get());
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->end.x, 30, 1e-9);
    EXPECT_NEAR(bar->end.y, 1, 1e-9);
}

// A right press after the first point ends the tool at once: the rubber line is wiped, nothing is
// added and the dialog is not opened.
TEST(RebarTool, RightClickAbandons)
{
    ToolHarness h;
    h.SetTool(std::make_unique<CCreateGangjin>());
    h.Play(Click({0, 0}));
    h.Play(Move({10, 10}));
    h.Play(RightPress({10, 10}));
    EXPECT_TRUE(h.Tool()->finished);
    EXPECT_TRUE(SameImage(h.FrontImage(), h.BackBuffer()));
    EXPECT_EQ(h.Drawing().GetCount(), 0);
    EXPECT_TRUE(h.Host().propertiesRequests.empty());
}

}  // namespace
