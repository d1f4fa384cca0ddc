/*
 * Checks how a CGraphic, a four-cornered block holding a picture, is built, copied, compared,
 * stored, transformed and drawn. The record tests assemble the expected bytes field by field,
 * compare them with what Save writes, then Load them and save once more, so writer and reader are
 * each held to the layout and not merely to each other. The drawing tests paint onto a Sheet and
 * probe pixels at places worked out from the block's corners. Corners p1 and p2 come from the
 * constructor, p3 and p4 complete the box, and the grip and transform tests follow all four.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/line.h"
#include "geometry/plane_routines.h"
#include "picture_fixtures.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "test_support.h"

using namespace picture_fixtures;
using testsupport::HexBytes;

namespace {

// The point is copied into p_ first, so an argument with a call in it is evaluated once although
// two checks use it. The do/while wrapper makes the macro a single statement, which lets it stand
// as the body of a loop without braces.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << (what); \
    } while (0)

const QString kCaption = QStringLiteral("图块");

// An 80 x 40 block centred on the origin, holding the quadrant metafile.
CGraphic QuadrantBlock()
{
    // The y axis points up: p1 is the upper left corner and p2 the lower right, which leaves p3 at
    // (-40, -20) and p4 at (40, 20).
    return CGraphic(TPosition2D(-40, 20), TPosition2D(40, -20), MetafilePicture());
}

// Gives the bare record as Save writes it, beginning with the marker. The type code that precedes
// an entity in a list is not part of it; WriteEntityWithType adds that.
QByteArray SaveOf(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(GraphicBlock, DefaultsAndFactoryCode18)
{
    const CGraphic fresh;
    EXPECT_EQ(fresh.GetTypeId(), 18);
    EXPECT_EQ(fresh.name, kCaption);
    EXPECT_EQ(fresh.blockId, 0);
    EXPECT_TRUE(fresh.picture.IsEmpty());
    EXPECT_EQ(fresh.penWidth, 1);
    EXPECT_EQ(fresh.brushStyle, 1);
    for (const TPosition2D& p : {fresh.p1, fresh.p2, fresh.p3, fresh.p4})
        EXPECT_POINT_NEAR(p, 0, 0, "default corner");

    CGraphic sample = QuadrantBlock();
    sample.blockId = 12;
    sample.SetPenColor(0x00FF00);
    ExpectFactoryAndListRoundTrip<CGraphic>(EtGraphic, kCaption, sample);
}

TEST(GraphicBlock, CornerConstructorCopiesThePictureAndCloneKeepsEverything)
{
    TBlockPicture picture = MetafilePicture();
    CGraphic block(TPosition2D(0, 10), TPosition2D(20, 0), picture);
    picture.Clear();  // the caller's picture is its own
    EXPECT_TRUE(block.picture.IsMetafile());
    // The two remaining corners mix the coordinates of the given ones: p3 takes x from p1 and y
    // from p2, here (0, 0), and p4 takes x from p2 and y from p1, here (20, 10).
    EXPECT_POINT_NEAR(block.p3, 0, 0, "p3");
    EXPECT_POINT_NEAR(block.p4, 20, 10, "p4");
    EXPECT_EQ(block.GetTypeId(), 18);

    block.blockId = 5;
    block.SetLayer(3);
    // Assigning the field moves this one corner only; p3 and p4 stay at (0, 0) and (20, 10). A
    // copy that rebuilt its corners from a proper box would not reproduce this shape.
    block.p2 = TPosition2D(25, -1);  // out of shape, as after a scale
    const std::unique_ptr<CEntity> clone = block.Clone();
    // Only a view of the object: clone keeps the ownership, so copy must not be used after clone
    // is gone.
    const auto* copy = dynamic_cast<const CGraphic*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeId(), 18);
    EXPECT_EQ(copy->blockId, 5);
    EXPECT_EQ(copy->layer, 3);
    EXPECT_POINT_NEAR(copy->p2, 25, -1, "clone p2");
    EXPECT_EQ(copy->picture.Bytes(), block.picture.Bytes());
    EXPECT_TRUE(copy->IsEqual(block));

    // CopyFrom takes attributes, corners and blockId, not the picture.
    CGraphic other;
    other.CopyFrom(block);
    EXPECT_EQ(other.blockId, 5);
    EXPECT_POINT_NEAR(other.p2, 25, -1, "CopyFrom p2");
    EXPECT_TRUE(other.picture.IsEmpty());
}

TEST(GraphicBlock, IsEqualComparesThePictureButNotTheBlockNumber)
{
    const CGraphic a = QuadrantBlock();
    CGraphic same = QuadrantBlock();
    same.blockId = 99;
    EXPECT_TRUE(a.IsEqual(same));

    // Each of these goes into a block with the corners of a and default attributes, so the picture
    // is the only thing that can make the comparison fail.
    const struct {
        const char* what;
        TBlockPicture picture;
    } others[] = {
        {"other metafile", MetafilePicture(QuadrantEmf(40, 22))},
        {"bitmap", RasterPicture(platform::PictureKind::Bmp)},
        {"empty", TBlockPicture()},
    };
    for (const auto& o : others) {
        const CGraphic b(a.p1, a.p2, o.picture);
        // Asked from both sides, because each block runs the comparison with its own picture as
        // the left operand, and one of the pictures is empty.
        EXPECT_FALSE(a.IsEqual(b)) << o.what;
        EXPECT_FALSE(b.IsEqual(a)) << o.what;
    }
    EXPECT_FALSE(a.IsEqual(CRectangle(a.p1, a.p2)));
}

// ---------------------------------------------------------------------------
// Record

TEST(GraphicBlock, SavesMarkerRectangleMetafileBytesAndBlockNumber)
{
    const struct {
        const char* what;
        QByteArray bytes;
        platform::MetafileKind kind;
    } cases[] = {
        {"EMF", QuadrantEmf(), platform::MetafileKind::Enhanced},
        {"placeable WMF", QuadrantWmf(), platform::MetafileKind::Placeable},
    };
    for (const auto& c : cases) {
        CGraphic block(TPosition2D(-40, 20), TPosition2D(40, -20), MetafilePicture(c.bytes));
        // Makes sure the fixture bytes were recognised as the kind the case is about; otherwise
        // both rows could end up testing the same path.
        ASSERT_EQ(block.picture.Metafile().Kind(), c.kind) << c.what;
        // Colour and width have to agree with the pen that WriteRectanglePart writes, since that
        // helper is given only the name, the type code and the two corners.
        block.SetPenColor(0x0000FF);
        block.SetPenWidth(2);
        block.blockId = 7;

        // The record in order: a negative marker, the rectangle part, the picture as a byte count
        // followed by the unchanged metafile bytes, and the block number last.
        platform::BinaryWriter expected;
        expected.WriteInt32(-1);
        WriteRectanglePart(expected, kCaption, 18, block.p1, block.p2);
        WriteBytesWithCount(expected, c.bytes);
        expected.WriteInt32(7);

        const QByteArray saved = SaveOf(block);
        EXPECT_EQ(HexBytes(saved), HexBytes(expected.Buffer())) << c.what;

        platform::BinaryReader in(saved);
        CGraphic read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_EQ(read.picture.Metafile().Kind(), c.kind) << c.what;
        // Needs a check of its own: IsEqual ignores the block number, so the comparison below
        // would pass even if the 7 had been lost.
        EXPECT_EQ(read.blockId, 7) << c.what;
        EXPECT_TRUE(read.IsEqual(block)) << c.what;
        EXPECT_EQ(HexBytes(SaveOf(read)), HexBytes(saved)) << c.what;

        // The picture read back draws the quadrants.
        Sheet sheet;
        read.Draw(sheet.Mode(DrawNormal));
        ExpectQuadrantsInBox(sheet, read, 8, c.what);
    }
}

TEST(GraphicBlock, ABlockHoldingABitmapStoresTheBitmapBytes)
{
    for (const platform::PictureKind kind : {platform::PictureKind::Bmp, platform::PictureKind::Jpeg}) {
        const TBlockPicture bitmap = RasterPicture(kind);
        // With an empty picture the byte comparisons below would hold without any bitmap having
        // been stored.
        ASSERT_FALSE(bitmap.IsEmpty());
        const CGraphic block(TPosition2D(0, 10), TPosition2D(20, 0), bitmap);
        const QByteArray saved = SaveOf(block);
        EXPECT_TRUE(block.picture.IsRaster());  // saving changed nothing

        platform::BinaryReader in(saved);
        CGraphic read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(read.picture.IsRaster());
        // The stored bytes must return exactly as they were given. For the Jpeg case this means
        // that the picture is not encoded anew on its way through the record.
        EXPECT_EQ(read.picture.Bytes(), bitmap.Bytes());
        EXPECT_EQ(HexBytes(SaveOf(read)), HexBytes(saved));
    }
}

TEST(GraphicBlock, ReadsEveryLayoutFromHandBuiltBytes)
{
    const QByteArray emf = QuadrantEmf();
    // These corners make p4 (11.5, 8.0), which the loop checks as (b.x, a.y).
    const TPosition2D a(1.5, 8.0), b(11.5, 3.0);
    struct Case {
        const char* what;
        // Writes whatever stands before the picture. The loop adds the part common to all layouts:
        // the byte count, the bytes and the block number 42.
        std::function<void(platform::BinaryWriter&)> head;
        QByteArray picture;
        bool metafile;
    };
    const Case cases[] = {
        {"marker -1",
         [&](platform::BinaryWriter& w) {
             w.WriteInt32(-1);
             WriteRectanglePart(w, kCaption, 18, a, b);
         },
         emf, true},
        {"any negative marker",
         [&](platform::BinaryWriter& w) {
             w.WriteInt32(-9);
             WriteRectanglePart(w, kCaption, 18, a, b);
         },
         emf, true},
        {"no marker, oldest entity part",
         [&](platform::BinaryWriter& w) {
             // Here the record starts directly with the entity part, whose name is stored in
             // narrow characters. After reading, it must equal the same Unicode caption as in the
             // newer layouts.
             WriteOldestEntityPart(w, QByteArray("\xcd\xbc\xbf\xe9"), 18);  // 图块 in code page 936
             WriteCorners(w, a, b);
         },
         emf, true},
        {"no picture bytes",
         [&](platform::BinaryWriter& w) {
             w.WriteInt32(-1);
             WriteRectanglePart(w, kCaption, 18, a, b);
         },
         QByteArray(), false},
    };
    for (const Case& c : cases) {
        platform::BinaryWriter w;
        c.head(w);
        WriteBytesWithCount(w, c.picture);
        w.WriteInt32(42);
        platform::BinaryReader in(w.Buffer());
        CGraphic read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        EXPECT_EQ(read.name, kCaption) << c.what;
        // No pen is set in this test. Colour 0x0000FF and width 2 are what the helpers put into
        // the entity part, so the values show that the reader found each field at its place in
        // both the new and the oldest layout.
        EXPECT_EQ(read.penColor, 0x0000FFu) << c.what;
        EXPECT_EQ(read.penWidth, 2) << c.what;
        EXPECT_POINT_NEAR(read.p1, a.x, a.y, c.what);
        EXPECT_POINT_NEAR(read.p2, b.x, b.y, c.what);
        EXPECT_POINT_NEAR(read.p4, b.x, a.y, c.what);
        EXPECT_EQ(read.blockId, 42) << c.what;
        EXPECT_EQ(read.picture.IsMetafile(), c.metafile) << c.what;
        EXPECT_EQ(read.picture.Bytes(), c.picture) << c.what;
    }
}

TEST(GraphicBlock, UndecodablePictureIsKeptAndTheListGoesOn)
{
    QByteArray damaged = QuadrantEmf();
    damaged[40] = 'X';  // no " EMF" signature: neither EMF nor placeable WMF
    // The lengths are passed explicitly because the last literal contains a zero byte, at which a
    // plain C string would end. It has the two letters that open a BMP file but breaks off long
    // before a full header.
    const QByteArray garbage[] = {damaged, QByteArray("\x01\x02\x03\x04\x05", 5), QByteArray("BM\x10\x00", 4)};
    for (const QByteArray& bytes : garbage) {
        platform::BinaryWriter w;
        w.WriteInt32(EtGraphic);
        w.WriteInt32(-1);
        WriteRectanglePart(w, kCaption, 18, TPosition2D(0, 4), TPosition2D(8, 0));
        WriteBytesWithCount(w, bytes);
        w.WriteInt32(3);
        const CLine line(TPosition2D(1, 2), TPosition2D(3, 4));
        WriteEntityWithType(w, line);

        platform::BinaryReader in(w.Buffer());
        const std::unique_ptr<CEntity> first = ReadEntityWithType(in);
        const auto* block = dynamic_cast<const CGraphic*>(first.get());
        ASSERT_NE(block, nullptr);
        // The two answers belong together: for drawing and for IsMetafile-like questions there is
        // no picture, yet the bytes are still held so that saving can write them back.
        EXPECT_TRUE(block->picture.IsEmpty());
        EXPECT_TRUE(block->picture.HasUndecodedBytes());
        EXPECT_EQ(block->blockId, 3);
        // Saved again, and from a copy, the record keeps the user's bytes.
        const QByteArray entry = w.Buffer().left(in.Position());
        const std::unique_ptr<CEntity> copy = first->Clone();
        for (const CEntity* e : {first.get(), copy.get()}) {
            platform::BinaryWriter again;
            WriteEntityWithType(again, *e);
            EXPECT_EQ(again.Buffer(), entry);
        }
        EXPECT_TRUE(copy->IsEqual(*first));
        // The damaged record was consumed to its exact end, block number included, so the reader
        // now stands at the type code of the line. The entry compared above was cut at that same
        // position, before this read moves it on.
        const std::unique_ptr<CEntity> second = ReadEntityWithType(in);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->IsEqual(line));
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(GraphicBlock, ImpossibleByteCountsAreReadErrors)
{
    const QByteArray emf = QuadrantEmf();
    const struct {
        const char* what;
        // Behind the count lie the metafile and the four bytes of the block number, so emf.size()
        // + 4 + 1 asks for exactly one byte too many.
        std::int32_t count;
        // Zero leaves the record whole; a negative value cuts that many bytes off its end. With
        // -10 the block number goes and six bytes of the picture with it, so a correct count finds
        // too little data.
        int bytesAfter;
    } cases[] = {
        {"negative", -1, 0},
        {"one more than is left", std::int32_t(emf.size() + 4 + 1), 0},
        {"cut short", std::int32_t(emf.size()), -10},
    };
    for (const auto& c : cases) {
        platform::BinaryWriter w;
        w.WriteInt32(-1);
        WriteRectanglePart(w, kCaption, 18, TPosition2D(0, 4), TPosition2D(8, 0));
        w.WriteInt32(c.count);
        w.WriteBytes(emf);
        w.WriteInt32(3);
        QByteArray bytes = w.Buffer();
        if (c.bytesAfter < 0)
            bytes.chop(-c.bytesAfter);
        platform::BinaryReader in(bytes);
        CGraphic read;
        EXPECT_THROW(read.Load(in), platform::ReadError) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Transforms and grips

TEST(GraphicBlock, RotatesAboutTheGivenCentre)
{
    CGraphic block(TPosition2D(0, 10), TPosition2D(20, 0), MetafilePicture());
    // A plain line is turned by the same call for comparison, so block and line are shown to agree
    // on the sense of rotation. Its start (30, 0) becomes (100, 30 - 100) = (100, -70).
    CLine line(TPosition2D(30, 0), TPosition2D(40, 0));
    const TPosition2D centre(100, 0);
    block.Rotate(centre, PI / 2);
    line.Rotate(centre, PI / 2);
    // (x, y) -> (100 - y, x - 100)
    EXPECT_POINT_NEAR(block.p1, 90, -100, "p1");
    EXPECT_POINT_NEAR(block.p2, 100, -80, "p2");
    EXPECT_POINT_NEAR(block.p3, 100, -100, "p3");
    EXPECT_POINT_NEAR(block.p4, 90, -80, "p4");
    EXPECT_POINT_NEAR(line.start, 100, -70, "line start");
}

class GraphicBlockGrips : public ::testing::Test {
protected:
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    CGraphic block{TPosition2D(0, 10), TPosition2D(20, 0), TBlockPicture()};

    // The mode is given the address of the canvas, and both are members, so they live equally
    // long. The factor 96 / 25.4 is about 3.78 pixels per millimetre at 96 dpi.
    void SetUp() override { mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 0, 0, 0, 0); }
};

TEST_F(GraphicBlockGrips, CornerGripsResizeInProportionAtP1AndP2Only)
{
    struct Case {
        const char* what;
        TPosition2D from, to;
        // Kinds 0 and 1 both resize when the starting point lies on p1 or p2, and otherwise leave
        // the block alone. Kind 2 shifts all four corners by to - from, in the last case (5, 2).
        int kind;
        std::vector<TPosition2D> corners;  // p1, p2, p3, p4 afterwards
    };
    const Case cases[] = {
        // fx = 2, fy = 1.5: the smaller factor about p1.
        {"p2", {20, 0}, {40, -5}, 0, {{0, 10}, {30, -5}, {0, -5}, {30, 10}}},
        // About p2: fx = (-10 - 20) / (0 - 20) = 1.5, fy = (20 - 0) / (10 - 0) = 2.
        {"p1", {0, 10}, {-10, 20}, 1, {{-10, 15}, {20, 0}, {-10, 0}, {20, 15}}},
        {"p3", {0, 0}, {-5, -5}, 0, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"p4", {20, 10}, {30, 20}, 0, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"edge midpoint", {10, 10}, {10, 30}, 0, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"inside", {10, 5}, {15, 5}, 0, {{0, 10}, {20, 0}, {0, 0}, {20, 10}}},
        {"move", {10, 5}, {15, 7}, 2, {{5, 12}, {25, 2}, {5, 2}, {25, 12}}},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so the fixture's block keeps its size and the
        // expected corners do not depend on earlier rows.
        CGraphic b = block;
        b.MoveGrip(mode, c.from, c.to, c.kind);
        // For the first case fx = 40 / 20 = 2 and fy = (-5 - 10) / (0 - 10) = 1.5. Using 1.5 both
        // ways puts p2 at (0 + 20 * 1.5, 10 - 10 * 1.5) = (30, -5), not under the pointer.
        EXPECT_POINT_NEAR(b.p1, c.corners[0].x, c.corners[0].y, c.what);
        EXPECT_POINT_NEAR(b.p2, c.corners[1].x, c.corners[1].y, c.what);
        EXPECT_POINT_NEAR(b.p3, c.corners[2].x, c.corners[2].y, c.what);
        EXPECT_POINT_NEAR(b.p4, c.corners[3].x, c.corners[3].y, c.what);
    }
}

TEST_F(GraphicBlockGrips, ATurnedBlockIsNotResized)
{
    block.Rotate(block.Centre(), PI / 6);
    const CGraphic before = block;
    // The drag starts exactly on p2, a grip that does resize an upright block, so only the turn by
    // 30 degrees can be the reason that nothing changes.
    block.MoveGrip(mode, block.p2, block.p2 + TPosition2D(10, -10), 0);
    EXPECT_TRUE(block.IsEqual(before));
}

// ---------------------------------------------------------------------------
// Drawing

TEST(GraphicBlockDraw, PictureIsStretchedIntoTheBoxAndTurnsWithIt)
{
    const struct {
        const char* what;
        double degrees;
        bool mirrored;
    } cases[] = {
        {"upright", 0, false}, {"30 degrees", 30, false}, {"90 degrees", 90, false},
        {"180 degrees", 180, false}, {"-45 degrees", -45, false}, {"mirrored top to bottom", 0, true},
    };
    for (const TBlockPicture& picture : {MetafilePicture(), RasterPicture(platform::PictureKind::Bmp)}) {
        for (const auto& c : cases) {
            CGraphic block(TPosition2D(-40, 20), TPosition2D(40, -20), picture);
            // Mirroring about the x axis swaps p1 and p2 to (-40, -20) and (40, 20). The box
            // covers the same area, but the quadrants must now appear upside down.
            if (c.mirrored)
                block.Mirror(TPosition2D(-1, 0), TPosition2D(1, 0));
            block.Rotate(TPosition2D(0, 0), c.degrees * PI / 180);
            Sheet sheet;
            block.Draw(sheet.Mode(DrawNormal));
            ExpectQuadrantsInBox(sheet, block, 8,
                                 std::string(c.what) + (picture.IsMetafile() ? " metafile" : " bitmap"));
        }
    }
}

TEST(GraphicBlockDraw, DrawingLeavesTheCanvasStateAsItWas)
{
    CGraphic block = QuadrantBlock();
    // A turned block needs a rotation while it is painted, so a transform or graphics mode that
    // was not put back afterwards would show below.
    block.Rotate(TPosition2D(0, 0), 0.5);
    Sheet sheet;
    sheet.canvas.SetPenWidth(3);
    const QTransform before = sheet.canvas.LogicalToDevice();
    block.Draw(sheet.Mode(DrawNormal));
    EXPECT_EQ(sheet.canvas.LogicalToDevice(), before);
    EXPECT_EQ(sheet.canvas.GetMapMode(), platform::MapMode::Text);
    EXPECT_EQ(sheet.canvas.GetGraphicsMode(), platform::GraphicsMode::Compatible);
}

TEST(GraphicBlockDraw, GripsOnlyInTheOutlineKind)
{
    const CGraphic block = QuadrantBlock();
    // The square grip at p1 lies partly outside the box, where the picture
    // does not reach.
    const TPosition2D outsideP1(-42, 22);
    const struct {
        int kind;
        bool grips;
    } cases[] = {{DrawNormal, false}, {DrawOutline, true}, {DrawXorHighlight, false}};
    for (const auto& c : cases) {
        Sheet sheet;
        block.Draw(sheet.Mode(c.kind));
        EXPECT_EQ(sheet.At(outsideP1) != kWhite, c.grips) << "kind " << c.kind;
        // The quarter point lies well inside the box, away from the corner grips, and must show
        // the picture's red in every one of the three kinds.
        EXPECT_TRUE(NearColour(sheet.At(BoxPoint(block, 0.25, 0.25)), kRed, 8)) << "kind " << c.kind;
    }
}

TEST(GraphicBlockDraw, EraseKindPaintsTheBoxWhiteWithoutGrips)
{
    for (const double angle : {0.0, 0.5, PI / 2}) {
        CGraphic block = QuadrantBlock();
        block.Rotate(TPosition2D(0, 0), angle);
        Sheet sheet;
        block.Draw(sheet.Mode(DrawNormal));
        // Proves that there was something to erase; without it the zero below would also hold for
        // a block that never painted.
        ASSERT_GT(sheet.NonWhitePixels(), 2000);
        block.Draw(sheet.Mode(DrawErase));
        // Not one pixel may remain, even at angle 0.5, where the slanted edges of the box cross
        // the pixel grid.
        EXPECT_EQ(sheet.NonWhitePixels(), 0) << "angle " << angle;
    }
}

TEST(GraphicBlockDraw, AnEmptyPictureOrNoCanvasDrawsNothing)
{
    const CGraphic block(TPosition2D(-40, 20), TPosition2D(40, -20), TBlockPicture());
    Sheet sheet;
    block.Draw(sheet.Mode(DrawNormal));
    EXPECT_EQ(sheet.NonWhitePixels(), 0);
    // A default mode carries no canvas. There is nothing to look at afterwards: the check is that
    // the call returns.
    QuadrantBlock().Draw(TDrawMode());
}

}  // namespace
