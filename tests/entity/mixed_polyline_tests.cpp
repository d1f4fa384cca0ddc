/*
 * Checks CAllEntity, a CZuhe of joined pieces with a closed flag, from construction through
 * outline, drawing and editing to its saved bytes. Small builders make the pieces, Chain turns
 * them into an entity, and the tests then compare device points, pixels, member coordinates or
 * record bytes. The path tests compare JoinMemberPaths with the entity's own AddToPath, so the two
 * must stay in step. gtest builds a new fixture for each test, but inside a test the steps often
 * build on each other: a vertex inserted early shapes the segment hit later, so steps can't be
 * reordered freely.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>

#include "class_checks.h"
#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/polyline.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/path.h"
#include "platform/read_error.h"
#include "test_support.h"

using testsupport::BytesFromHex;
using testsupport::HexBytes;

using pixelprobes::ApertureMode;

namespace {

// Copies the point first, so that a call passed as the argument runs once although two coordinates
// are read. The do/while wrapper makes the two checks a single statement, usable in an unbraced if
// or loop.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << (what); \
    } while (0)

using Points = std::vector<TPosition2D>;

// Goes through BinaryWriter, so expected bytes and patched-in values have the same byte order as
// the records that Save writes.
QByteArray Int32Bytes(std::int32_t v)
{
    platform::BinaryWriter out;
    out.WriteInt32(v);
    return out.Buffer();
}

// Gives the entity's record alone. The type code is not in it: a group writes that code in front
// of each member's record, which is why the record tests add or locate it separately.
QByteArray SaveBytes(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

std::unique_ptr<CEntity> Line(double x1, double y1, double x2, double y2)
{
    return std::make_unique<CLine>(TPosition2D(x1, y1), TPosition2D(x2, y2));
}

std::unique_ptr<CEntity> Polyline(Points points)
{
    return std::make_unique<CBreakLine>(std::move(points));
}

// Takes the vector by value and lets it die on return, so the chain has to own its members and
// can't refer to the pieces passed in.
CAllEntity Chain(std::vector<std::unique_ptr<CEntity>> pieces)
{
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // called pieces.
    CAllEntity chain{TOwnedEntitySpan(pieces)};
    return chain;
}

// Fails loudly on a wrong guess: at() throws for a bad index and the reference cast throws
// std::bad_cast for another type. The result can be modified although the group is const, because
// constness doesn't pass through the owning pointers.
template <class T>
T& Member(const CZuhe& group, std::size_t i)
{
    return dynamic_cast<T&>(*group.members.at(i));
}

// ---------------------------------------------------------------------------
// Construction, factory, equality

TEST(MixedPolyline, DefaultsFactoryAndListRoundTrip)
{
    const CAllEntity empty;
    EXPECT_EQ(empty.GetTypeId(), 24);
    EXPECT_EQ(empty.name, QStringLiteral("多段线"));
    EXPECT_EQ(empty.groupId, -1);
    EXPECT_FALSE(empty.closed);
    EXPECT_TRUE(empty.members.empty());

    // The sample mixes a polyline, an arc and a chain nested inside the chain, so member reading
    // has to recurse. Closed flag, pen and groupId are then moved off their defaults; a default
    // value would survive a round trip that forgot it.
    std::vector<std::unique_ptr<CEntity>> pieces;
    pieces.push_back(Polyline({{0, 0}, {10, 0}, {10, 10}}));
    pieces.push_back(std::make_unique<CArc>(TPosition2D(10, 10), TPosition2D(0, 20), TPosition2D(3, 18)));
    std::vector<std::unique_ptr<CEntity>> inner;
    inner.push_back(Line(0, 20, 0, 30));
    pieces.push_back(std::make_unique<CAllEntity>(TOwnedEntitySpan(inner)));
    CAllEntity sample = Chain(std::move(pieces));
    sample.SetClosed(true);
    sample.SetPenColor(0x0000FF);
    sample.groupId = 4;
    ExpectFactoryAndListRoundTrip<CAllEntity>(24, QStringLiteral("多段线"), sample);
}

TEST(MixedPolyline, BuiltFromClonesWithDefaultAttributes)
{
    CLine a(TPosition2D(0, 0), TPosition2D(1, 0));
    a.SetPenColor(0x00FF00);
    const CLine b(TPosition2D(1, 0), TPosition2D(1, 1));
    const CEntity* list[] = {&a, &b};
    const CAllEntity chain{TEntitySpan(list)};
    EXPECT_EQ(chain.GetTypeId(), 24);
    EXPECT_EQ(chain.name, QStringLiteral("多段线"));
    // The first piece is green, yet the chain starts black: building from pieces takes over their
    // geometry and attributes as members, not as the chain's own pen.
    EXPECT_EQ(chain.penColor, platform::kBlack);
    ASSERT_EQ(chain.members.size(), 2u);
    EXPECT_NE(chain.members[0].get(), &a);
    EXPECT_TRUE(chain.members[0]->IsEqual(a));  // the piece keeps its own pen
    EXPECT_TRUE(chain.members[1]->IsEqual(b));

    // closed travels with copies and decides equality.
    CAllEntity closed;
    closed.CopyFrom(chain);
    EXPECT_TRUE(closed.IsEqual(chain));
    closed.SetClosed(true);
    EXPECT_FALSE(closed.IsEqual(chain));
    const std::unique_ptr<CEntity> clone = closed.Clone();
    EXPECT_TRUE(dynamic_cast<CAllEntity&>(*clone).closed);
    EXPECT_TRUE(clone->IsEqual(closed));

    // A group of the same pieces is another thing.
    const CZuhe group{TEntitySpan(list)};
    // Asked in both directions, because each side answers with its own IsEqual. The members are
    // the same here, so comparing only the group part would wrongly give true.
    EXPECT_FALSE(group.IsEqual(chain));
    EXPECT_FALSE(chain.IsEqual(group));
}

// ---------------------------------------------------------------------------
// The joined outline

// Device y = 100 - y, exactly (no millimetre conversion); P (10, 50), Q
// (30, 50), R (30, 70) map to (10, 50), (30, 50), (30, 30).
class MixedPolylinePath : public ::testing::Test {
protected:
    // Ten pixels are enough although the coordinates reach 90: these tests only build paths and
    // draw nothing.
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;

    void SetUp() override
    {
        mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0, 100, 0, 0);
        // With as many units per inch as pixels per inch the conversion factor is 1. Device
        // coordinates therefore come out exact, and the tests can compare points with == instead
        // of a tolerance.
        mode.mmPerInch = canvas.LogPixelsX();
    }

    // Joins the pieces twice, once directly and once through a chain, and returns the points for
    // the caller to compare. The direct join must come first, since building the chain moves the
    // vector away. Checks here have to be EXPECT_ ones: gtest's ASSERT_ macros need a function
    // returning void.
    std::vector<QPointF> Joined(std::vector<std::unique_ptr<CEntity>> pieces)
    {
        platform::Path path;
        JoinMemberPaths(TOwnedEntitySpan(pieces), mode, path);
        // One figure, straight lines only.
        for (std::size_t i = 0; i < path.Types().size(); ++i)
            EXPECT_EQ(path.Types()[i], i == 0 ? platform::PathPointType::Start : platform::PathPointType::Line);
        // The mixed polyline's own outline is the same path.
        const CAllEntity chain = Chain(std::move(pieces));
        platform::Path own;
        chain.AddToPath(mode, own);
        EXPECT_EQ(own.Points(), path.Points());
        return path.Points();
    }
};

TEST_F(MixedPolylinePath, PiecesAreTurnedToMeetTheChain)
{
    using Pieces = std::vector<std::unique_ptr<CEntity>>;
    // Pieces come from a function and not from a stored list, because a vector of unique_ptr can't
    // be filled from a braced list. A lambda without captures converts to this plain pointer.
    struct Case {
        const char* what;
        Pieces (*make)();
        std::vector<QPointF> expected;
    };
    // Two lines give three points, not four: where a piece begins exactly at the chain's end, the
    // shared point is kept once.
    const std::vector<QPointF> pqr{{10, 50}, {30, 50}, {30, 30}};
    const Case cases[] = {
        {"P->Q, R->Q: the piece turns",
         [] {
             // The chain ends at device (30, 50) and so does the second line, so that line is
             // reversed to run from (30, 50) to (30, 30).
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Line(30, 70, 30, 50));
             return p;
         },
         pqr},
        {"Q->P, Q->R: the chain turns",
         [] {
             // Here the second piece touches the chain's start, not its end. What has been
             // collected so far is reversed to end at (30, 50), and the piece is added as it is.
             Pieces p;
             p.push_back(Line(30, 50, 10, 50));
             p.push_back(Line(30, 50, 30, 70));
             return p;
         },
         pqr},
        {"Q->P, R->Q: both turn",
         [] {
             Pieces p;
             p.push_back(Line(30, 50, 10, 50));
             p.push_back(Line(30, 70, 30, 50));
             return p;
         },
         pqr},
        {"P->Q, Q->R: nothing to turn",
         [] {
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Line(30, 50, 30, 70));
             return p;
         },
         pqr},
        {"a piece without outline is passed over",
         [] {
             // The circle adds no points and doesn't move the chain's end, so the last line is
             // still matched against (30, 50).
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(std::make_unique<CCircle>(TPosition2D(90.0, 90.0), 1.0));
             p.push_back(Line(30, 70, 30, 50));
             return p;
         },
         pqr},
        {"ends 10 px apart: no turn, a straight bridge",
         [] {
             // The second line's ends lie 20 and 10 px from the chain's end. Even the nearer one
             // is too far to count as touching, so the line keeps its direction and is entered at
             // its far end, (30, 30).
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Line(30, 70, 30, 60));
             return p;
         },
         {{10, 50}, {30, 50}, {30, 30}, {30, 40}}},
        {"ends 3 px apart: joined as they come",
         [] {
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Line(30, 53, 30, 70));
             return p;
         },
         {{10, 50}, {30, 50}, {30, 47}, {30, 30}}},
        {"end 3 px from the chain's end: the piece turns",
         [] {
             // The end at device (30, 47) is 3 px from (30, 50) and counts as touching, so the
             // limit lies between 3 and 10 px. Touching only decides the direction: the points are
             // not merged, and both stay in the outline.
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Line(30, 70, 30, 53));
             return p;
         },
         {{10, 50}, {30, 50}, {30, 47}, {30, 30}}},
        {"a polyline piece turns whole",
         [] {
             // All vertices reverse, not just the two ends: device (50, 30), (30, 30), (30, 50) is
             // added from its last point back to its first.
             Pieces p;
             p.push_back(Line(10, 50, 30, 50));
             p.push_back(Polyline({{50, 70}, {30, 70}, {30, 50}}));
             return p;
         },
         {{10, 50}, {30, 50}, {30, 30}, {50, 30}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joined(c.make()), c.expected) << c.what;
}

TEST_F(MixedPolylinePath, ThePiecesStayAndTheCallersFigureIsPartOfTheChain)
{
    // The caller's open figure starts at Q; the piece Q->P starts there too,
    // so the caller's figure is what turns.
    const CLine piece(TPosition2D(30, 50), TPosition2D(10, 50));
    const CEntity* list[] = {&piece};
    platform::Path path;
    // These are device coordinates already, while the piece is in drawing units. They meet because
    // y = 50 maps to 100 - 50 = 50.
    path.AddLine(QPointF(30, 50), QPointF(60, 90));
    JoinMemberPaths(TEntitySpan(list), mode, path);
    // Turning affects the path only; the entity handed in must keep its own direction.
    EXPECT_POINT_NEAR(piece.start, 30, 50, "piece unchanged");
    const std::vector<QPointF> expected{{60, 90}, {30, 50}, {10, 50}};
    EXPECT_EQ(path.Points(), expected);
}

TEST(MixedPolylineEnds, StartAndEndPointsAreTheChainsFreeEnds)
{
    using Pieces = std::vector<std::unique_ptr<CEntity>>;
    // Unlike the outline tests, these points are in drawing units, and the ends are asked of the
    // chain without a draw mode.
    struct Case {
        const char* what;
        Pieces (*make)();
        TPosition2D start;
        TPosition2D end;
    };
    const Case cases[] = {
        {"none", [] { return Pieces(); }, {0, 0}, {0, 0}},
        {"one piece",
         [] {
             Pieces p;
             p.push_back(Line(1, 2, 3, 4));
             return p;
         },
         {1, 2},
         {3, 4}},
        {"Q->P, Q->R",
         [] {
             // The lines share (5, 0), so each one's other end is free: (0, 0) for the start and
             // (5, 5) for the end. The start is a real point here, though it equals the fallback
             // for chains without a joint.
             Pieces p;
             p.push_back(Line(5, 0, 0, 0));
             p.push_back(Line(5, 0, 5, 5));
             return p;
         },
         {0, 0},
         {5, 5}},
        {"P->Q, R->Q",
         [] {
             Pieces p;
             p.push_back(Line(1, 1, 5, 0));
             p.push_back(Line(5, 5, 5, 0));
             return p;
         },
         {1, 1},
         {5, 5}},
        {"P->Q, R->S: nothing shared",
         [] {
             // With no common point both answers fall back to (0, 0). No piece touches the origin,
             // so the expected value can't come from an end point by accident.
             Pieces p;
             p.push_back(Line(1, 1, 5, 1));
             p.push_back(Line(7, 7, 9, 9));
             return p;
         },
         {0, 0},
         {0, 0}},
    };
    for (const Case& c : cases) {
        const CAllEntity chain = Chain(c.make());
        EXPECT_POINT_NEAR(chain.GetStartPoint(), c.start.x, c.start.y, c.what);
        EXPECT_POINT_NEAR(chain.GetEndPoint(), c.end.x, c.end.y, c.what);
    }
}

// ---------------------------------------------------------------------------
// Drawing

// 60 x 60 pixels, device y = 60 - y: an open L from (10, 10) over (50, 10)
// to (50, 50), the second leg drawn backwards.
class MixedPolylineDrawing : public ::testing::Test {
protected:
    // The first drawing in a test is made without a Fill before it, so the probes rely on a new
    // canvas being white.
    platform::ImageCanvas canvas{60, 60};
    CAllEntity chain;

    void SetUp() override
    {
        std::vector<std::unique_ptr<CEntity>> pieces;
        pieces.push_back(Polyline({{10, 10}, {50, 10}}));
        pieces.push_back(Line(50, 50, 50, 10));
        chain.CopyFrom(Chain(std::move(pieces)));
    }
    TDrawMode Mode(int kind) { return ApertureMode(&canvas, kind, 0, 60); }
    void Fill(platform::TColor colour)
    {
        canvas.FillRect(QRect(0, 0, 60, 60), platform::Brush{colour, platform::BrushStyle::Solid, {}});
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
    // Looks at a 3 x 3 block so that a line rounded to a neighbouring pixel still counts. Keep x
    // and y from 1 to 58, or the block leaves the 60 x 60 image.
    bool InkedNear(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
    // Fills every member solid blue with a pattern brush besides.
    void FillMembers()
    {
        // One brush is handed to all members and freed when this function returns. Later drawing
        // and the GetCustomBrush checks therefore depend on the members not holding this pointer.
        const std::unique_ptr<TKvCusBrush> brush = std::make_unique<TKvCusBrush>();
        brush->pattern.push_back(Line(0, 0, 1, 1));
        for (const std::unique_ptr<CEntity>& m : chain.members) {
            m->SetBrushStyle(0);
            m->SetBrushColor(0xFF0000);
            m->SetCustomBrush(brush.get());
        }
    }
};

TEST_F(MixedPolylineDrawing, OnePenAndOneFillForTheJoinedFigure)
{
    // Open: the corners' diagonal stays white.
    chain.Draw(Mode(DrawNormal));
    // In device pixels the L runs (10, 50), (50, 50), (50, 10). The first two probes are the
    // middles of its legs; (30, 30) is the middle of the closing segment.
    EXPECT_TRUE(InkedNear(30, 50));
    EXPECT_TRUE(InkedNear(50, 30));
    EXPECT_FALSE(InkedNear(30, 30));

    // Closed: the segment back from (50, 50) to (10, 10) is drawn.
    Fill(platform::kWhite);
    chain.SetClosed(true);
    chain.Draw(Mode(DrawNormal));
    EXPECT_TRUE(InkedNear(30, 30));
    // This point is inside the closed triangle: x + y is 70, and the closing segment lies at 60.
    // It stays white because closing alone adds a line, not a fill.
    EXPECT_EQ(At(40, 30), qRgb(255, 255, 255));

    // The chain's brush fills, the members' fills play no part.
    FillMembers();
    chain.SetBrushStyle(0);
    chain.SetBrushColor(0x0000FF);  // red
    // Set again after the chain's own setters. Should those reach the members too, the members
    // would be red and the search for blue below would prove nothing.
    for (const std::unique_ptr<CEntity>& m : chain.members)
        m->SetBrushColor(0xFF0000);  // blue
    Fill(platform::kWhite);
    chain.Draw(Mode(DrawNormal));
    // Inside the triangle, as 45 + 35 = 80 is beyond the closing segment at 60; the next probe,
    // with 15 + 20 = 35, is outside it.
    EXPECT_EQ(At(45, 35), qRgb(255, 0, 0));
    EXPECT_EQ(At(15, 20), qRgb(255, 255, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NE(At(x, y), qRgb(0, 0, 255)) << x << ", " << y;
}

// Drawing twice restores the image: the class checks.
TEST_F(MixedPolylineDrawing, HighlightKeepsTheMembersFills)
{
    FillMembers();
    chain.SetClosed(true);
    chain.SetBrushStyle(0);
    // Paints only the left half, so the highlight is checked over two different backgrounds.
    canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
    const QImage before = canvas.Image().copy();

    chain.Draw(Mode(DrawXorHighlight));
    const QImage highlighted = canvas.Image().copy();
    // Guards the comparisons below, which would also hold if the highlight drew nothing.
    EXPECT_NE(highlighted, before);
    for (const std::unique_ptr<CEntity>& m : chain.members) {
        EXPECT_EQ(m->brushStyle, 0);
        EXPECT_NE(m->GetCustomBrush(), nullptr);
    }
    Fill(platform::kWhite);
    canvas.FillRect(QRect(0, 0, 30, 60), platform::Brush{0x336699, platform::BrushStyle::Solid, {}});
    // Has to hold before going on: an XOR result depends on what is underneath, so the two
    // highlights are comparable only over the same background.
    ASSERT_EQ(canvas.Image(), before);

    // The highlight is the members' outlines: the same as for members
    // without fills.
    CAllEntity plain;
    plain.CopyFrom(chain);
    for (const std::unique_ptr<CEntity>& m : plain.members)
        m->ClearFill();
    plain.Draw(Mode(DrawXorHighlight));
    EXPECT_EQ(canvas.Image(), highlighted);

    // Ungrouping afterwards hands back the pieces as they were.
    const std::unique_ptr<CEntity> piece = chain.members[0]->Clone();
    EXPECT_NE(piece->GetCustomBrush(), nullptr);
}

TEST_F(MixedPolylineDrawing, ArcMemberKeepsItsFillThroughAHighlight)
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    auto arc = std::make_unique<CArc>(TPosition2D(10, 30), TPosition2D(50, 30), TPosition2D(30, 50));
    arc->SetBrushStyle(0);
    const std::unique_ptr<TKvCusBrush> brush = std::make_unique<TKvCusBrush>();
    brush->pattern.push_back(Line(0, 0, 1, 1));
    arc->SetCustomBrush(brush.get());
    pieces.push_back(std::move(arc));
    pieces.push_back(Line(50, 30, 10, 30));
    const CAllEntity withArc = Chain(std::move(pieces));
    // Draw accepts a const chain, but members behind pointers can still be changed by it. The
    // compiler wouldn't notice a fill that was removed for the highlight and not put back, so the
    // arc is checked afterwards.
    withArc.Draw(Mode(DrawXorHighlight));
    const auto& kept = Member<CArc>(withArc, 0);
    EXPECT_EQ(kept.brushStyle, 0);
    ASSERT_NE(kept.GetCustomBrush(), nullptr);
    EXPECT_TRUE(kept.GetCustomBrush()->IsEqual(*brush));
    EXPECT_TRUE(InkedNear(30, 10));  // the arc's top
}

TEST_F(MixedPolylineDrawing, MemberGripsOnlyInTheOutlineKind)
{
    const QImage blank = canvas.Image().copy();
    // The kinds share one canvas without clearing, since each must leave it untouched; a mark left
    // by one kind would show up in the later ones as well.
    for (const int kind : {0, 2, 3, 4, 5}) {
        chain.DrawGrips(Mode(kind));
        EXPECT_EQ(canvas.Image(), blank) << kind;
    }
    // The probes sit 3 px beside the points they check: (10, 10) is device (10, 50), and (50, 50)
    // is device (50, 10).
    chain.DrawGrips(Mode(DrawOutline));
    // Square marks on the polyline's ends and the line's far end.
    EXPECT_TRUE(InkedNear(13, 50));
    EXPECT_TRUE(InkedNear(50, 13));
    EXPECT_NE(canvas.Image(), blank);
}

// ---------------------------------------------------------------------------
// Editing

TEST(MixedPolylineEditing, MoveGripDragsSharedJointsOrTranslates)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = ApertureMode(&canvas);
    // Each step needs a new chain, as MoveGrip changes the one it is given.
    const auto make = [] {
        std::vector<std::unique_ptr<CEntity>> pieces;
        pieces.push_back(Line(0, 0, 20, 0));
        pieces.push_back(Line(20, 0, 20, 20));
        pieces.push_back(Polyline({{20, 20}, {40, 20}}));
        return Chain(std::move(pieces));
    };

    // The joint shared by the two lines moves in both.
    CAllEntity chain = make();
    // The pick is half a unit off the joint at (20, 0). The joint still lands exactly on the
    // target (25, 5); shifting it by the drag distance would give (24.5, 4.5).
    chain.MoveGrip(mode, TPosition2D(20.5, 0.5), TPosition2D(25, 5), 1);
    EXPECT_POINT_NEAR(Member<CLine>(chain, 0).end, 25, 5, "first line's end");
    EXPECT_POINT_NEAR(Member<CLine>(chain, 1).start, 25, 5, "second line's start");
    EXPECT_POINT_NEAR(Member<CLine>(chain, 1).end, 20, 20, "second line's end stays");
    EXPECT_POINT_NEAR(Member<CBreakLine>(chain, 2).vertices[0], 20, 20, "polyline stays");

    // The polyline's segment midpoint is a grip that drags nothing: the
    // whole chain moves.
    chain.CopyFrom(make());
    // The drag is (1, 2), so (0, 0) becomes (1, 2) and (40, 20) becomes (41, 22).
    chain.MoveGrip(mode, TPosition2D(30, 20), TPosition2D(31, 22), 1);
    EXPECT_POINT_NEAR(Member<CLine>(chain, 0).start, 1, 2, "midpoint: translated");
    EXPECT_POINT_NEAR(Member<CBreakLine>(chain, 2).vertices[1], 41, 22, "midpoint: translated");

    // Nowhere near a grip, and kind 2: translated.
    for (const auto& [from, kind] : {std::pair{TPosition2D(100, 100), 1}, std::pair{TPosition2D(20, 0), 2}}) {
        chain.CopyFrom(make());
        chain.MoveGrip(mode, from, from + TPosition2D(-1, 3), kind);
        // For the pick on the joint this value alone would also fit a joint drag. The polyline's
        // vertex, moved from (40, 20) to (39, 23), shows that the whole chain followed.
        EXPECT_POINT_NEAR(Member<CLine>(chain, 1).start, 19, 3, "translated");
        EXPECT_POINT_NEAR(Member<CBreakLine>(chain, 2).vertices[1], 39, 23, "translated");
    }
}

TEST(MixedPolylineEditing, VertexAndSegmentQuestionsGoToTheMembers)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = ApertureMode(&canvas);
    // The second and third polylines both run from (20, 20) to (40, 20), so a point on that
    // stretch belongs to two members and tells "first" from "every".
    std::vector<std::unique_ptr<CEntity>> pieces;
    pieces.push_back(Polyline({{0, 0}, {20, 0}, {20, 20}}));
    pieces.push_back(Polyline({{20, 20}, {40, 20}, {40, 40}}));
    pieces.push_back(Polyline({{20, 20}, {40, 20}, {40, 0}}));
    CAllEntity chain = Chain(std::move(pieces));

    // Insert: only the first member that takes the point.
    EXPECT_TRUE(chain.InsertVertex(mode, TPosition2D(30, 20)));
    EXPECT_EQ(Member<CBreakLine>(chain, 1).vertices.size(), 4u);
    EXPECT_EQ(Member<CBreakLine>(chain, 2).vertices.size(), 3u);
    EXPECT_FALSE(chain.InsertVertex(mode, TPosition2D(100, 100)));

    // Delete: every member that has the vertex.
    chain.DeleteVertex(mode, TPosition2D(40, 20));
    EXPECT_EQ(Member<CBreakLine>(chain, 1).vertices.size(), 3u);
    EXPECT_EQ(Member<CBreakLine>(chain, 2).vertices.size(), 2u);
    EXPECT_EQ(Member<CBreakLine>(chain, 0).vertices.size(), 3u);

    TPosition2D mid(-1, -1);
    // The pick lies beside the segment from (20, 0) to (20, 20); the answer is the exact midpoint,
    // not the picked point.
    EXPECT_TRUE(chain.SnapMidPoint(mode, TPosition2D(20.5, 10.0), mid, PickAperture));
    EXPECT_POINT_NEAR(mid, 20, 10, "midpoint of the first member");
    EXPECT_FALSE(chain.SnapMidPoint(mode, TPosition2D(100, 100), mid, PickAperture));

    TPosition2D a, b;
    // Depends on the edits above: with (30, 20) inserted and (40, 20) deleted, the second member
    // has a segment from (30, 20) to (40, 40), which passes (35, 30).
    EXPECT_TRUE(chain.HitSegment(mode, TPosition2D(35.5, 30.0), PickAperture, a, b));
    EXPECT_POINT_NEAR(a, 30, 20, "segment start");
    EXPECT_POINT_NEAR(b, 40, 40, "segment end");

    int i = -1, j = -1;
    // The line is given from end to start, so direction doesn't matter for a match. After the
    // deletion the third member is just (20, 20), (40, 0), hence indices 0 and 1. They don't tell
    // which member matched.
    EXPECT_TRUE(chain.FindMatchingSegment(CLine(TPosition2D(40, 0), TPosition2D(20, 20)), i, j));
    EXPECT_EQ(i, 0);  // the third member's own indices
    EXPECT_EQ(j, 1);
    EXPECT_FALSE(chain.FindMatchingSegment(CLine(TPosition2D(0, 0), TPosition2D(40, 40)), i, j));

    chain.Scale(TPosition2D(0, 0), 2, 0.5);
    EXPECT_POINT_NEAR(Member<CBreakLine>(chain, 2).vertices[1], 80, 0, "scaled");
    // The joint at (20, 20) has moved to (40, 10), half a unit from this pick. It checks the
    // factor 0.5, which the vertex above can't, its y being 0.
    EXPECT_TRUE(chain.HitTest(mode, TPosition2D(40.0, 10.5), PickAperture));
    EXPECT_FALSE(chain.HitTest(mode, TPosition2D(40, 30), PickAperture));
}

// ---------------------------------------------------------------------------
// Records

TEST(MixedPolylineRecord, GroupPartBetweenMarkerAndClosedByte)
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    pieces.push_back(Polyline({{0, 0}, {10, 0}}));
    pieces.push_back(Line(10, 0, 10, 10));
    CAllEntity chain = Chain(std::move(pieces));
    chain.SetClosed(true);
    const QByteArray bytes = SaveBytes(chain);
    EXPECT_EQ(HexBytes(bytes.left(8)), QStringLiteral("ff ff ff ff fe ff ff ff"));
    EXPECT_EQ(HexBytes(bytes.right(1)), QStringLiteral("01"));
    platform::BinaryWriter group;
    // The qualified call bypasses the override and writes the group part alone.
    chain.CZuhe::Save(group);
    // Leaves out the four marker bytes in front and the closed byte at the end, five in all.
    EXPECT_EQ(bytes.mid(4, bytes.size() - 5), group.Buffer());

    CAllEntity read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.IsEqual(chain));
    EXPECT_EQ(SaveBytes(read), bytes);

    chain.SetClosed(false);
    EXPECT_EQ(HexBytes(SaveBytes(chain).right(1)), QStringLiteral("00"));
}

TEST(MixedPolylineRecord, RecordWithoutMarkerStartsWithTheGroupPart)
{
    // The oldest group part: a rectangle record without markers (narrow
    // name "AB", seven fields, four corners), groupId -1, one line.
    const CLine member(TPosition2D(1, 1), TPosition2D(2, 3));
    // The first number is 2, the name's length, where a newer record has -1; a length is never
    // negative, so the two can be told apart. The zeros are four corners of 16 bytes each. Then
    // come groupId, the member count 1, the line's code 2, its record and the closed byte.
    const QByteArray bytes = BytesFromHex("02 00 00 00 41 42"
                                          "03 00 00 00 ff 00 00 00 00 00 00 00 02 00 00 00"
                                          "01 00 00 00 00 00 00 00 03 00 00 00") +
                             QByteArray(64, '\0') + Int32Bytes(-1) + Int32Bytes(1) + Int32Bytes(2) +
                             SaveBytes(member) + BytesFromHex("01");
    CAllEntity read;
    platform::BinaryReader in(bytes);
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.GetTypeId(), 24);
    EXPECT_EQ(read.name, QStringLiteral("AB"));
    EXPECT_EQ(read.penColor, 0x0000FF);
    EXPECT_EQ(read.penWidth, 2);
    EXPECT_EQ(read.layer, 3);
    EXPECT_TRUE(read.closed);
    ASSERT_EQ(read.members.size(), 1u);
    EXPECT_TRUE(read.members[0]->IsEqual(member));
}

TEST(MixedPolylineRecord, DamagedRecordsAreReadErrors)
{
    std::vector<std::unique_ptr<CEntity>> pieces;
    pieces.push_back(Line(10, 0, 10, 10));
    const CAllEntity chain = Chain(std::move(pieces));
    const QByteArray good = SaveBytes(chain);
    // Member count and the first member's code sit before the line record.
    const qsizetype codeAt = good.size() - 1 - SaveBytes(*chain.members[0]).size() - 4;
    const qsizetype countAt = codeAt - 4;
    // Checks the computed offsets before damage is done there; a wrong offset could still cause a
    // read error and hide that the intended field was not tested.
    ASSERT_EQ(good.mid(countAt, 8), Int32Bytes(1) + Int32Bytes(2));

    // A count of 0x40000000 is over a billion members, far more than the data holds. It has to end
    // in ReadError as well: a failed allocation would throw another type and fail the test.
    const std::pair<qsizetype, std::int32_t> damages[] = {
        {countAt, -1}, {countAt, 0x40000000}, {codeAt, 27}, {codeAt, 46}, {codeAt, -2}};
    for (const auto& [at, value] : damages) {
        QByteArray bytes = good;
        bytes.replace(at, 4, Int32Bytes(value));
        CAllEntity read;
        platform::BinaryReader in(bytes);
        EXPECT_THROW(read.Load(in), platform::ReadError) << at << " = " << value;
    }
    // Covers each shorter length, from no bytes up to a record lacking only the closed byte, which
    // is therefore required. A new entity is used each time, so nothing left by a failed Load
    // carries over.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CAllEntity read;
        platform::BinaryReader in(good.left(n));
        EXPECT_THROW(read.Load(in), platform::ReadError) << "cut at " << n;
    }
}

}  // namespace
