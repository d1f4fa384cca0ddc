/*
 * Checks the picture entity from construction through storage to drawing. QuadrantPicture makes a
 * box with a four-coloured image, SaveOf and LoadPicture carry it through a record, and the
 * results are compared by corners, fields and raw bytes. Other cases write the record field by
 * field, so that the reader and the writer are not only tested against each other. The drawing
 * tests paint on a small sheet and sample it at fractions of the box, which keeps the samples
 * right when the box is turned. The last two tests work on TBlockPicture directly and follow what
 * a decode budget shared between reads has spent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/picture.h"
#include "geometry/plane_routines.h"
#include "camera_jpeg.h"
#include "picture_fixtures.h"
#include "platform/binary_file.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"
#include "platform/read_error.h"
#include "test_support.h"

using namespace picture_fixtures;
using platform::PictureKind;
using testsupport::HexBytes;

namespace {

// Stores the point first so that the expression is evaluated once for both coordinates. The
// trailing underscore matters: callers pass expressions such as p.p1, and a local named p would
// hide the caller's p inside its own initialiser.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << (what); \
    } while (0)

// Expected both as the default name of a new picture and as EntityCaption(EtPicture), and as the
// name decoded from every hand-built record, including the narrow one.
const QString kCaption = QStringLiteral("图片");

// An 80 x 40 picture box centred on the origin.
CPicture QuadrantPicture(PictureKind kind, const QString& ext)
{
    // The corners span 80 x 60, but the constructor fits the box to the 40 x 20 picture: the
    // height becomes 80 * 0.5 = 40, so the bottom edge ends at y = -20 and not at -40.
    return CPicture(TPosition2D(-40, 20), TPosition2D(40, -40), RasterPicture(kind), ext);
}

// The record alone, without the type code that WriteEntityWithType puts in front, so the bytes
// start with the picture's marker.
QByteArray SaveOf(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

// Expects exactly one record and nothing after it: a reader that stops early fails the AtEnd
// check. The check is an EXPECT because an ASSERT returns without a value and cannot be used in a
// function that returns one.
CPicture LoadPicture(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes);
    CPicture read;
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    return read;
}

// ---------------------------------------------------------------------------
// Construction, copies, factory

TEST(Picture, DefaultsAndFactoryCode20)
{
    const CPicture fresh;
    EXPECT_EQ(fresh.GetTypeId(), 20);
    EXPECT_EQ(fresh.name, kCaption);
    EXPECT_EQ(fresh.blockId, -1);
    EXPECT_TRUE(fresh.fileExt.isEmpty());
    EXPECT_TRUE(fresh.picture.IsEmpty());

    const std::unique_ptr<CEntity> made = CreateEntityByType(EtPicture);
    ASSERT_NE(dynamic_cast<CPicture*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(fresh));
    EXPECT_EQ(EntityCaption(EtPicture), kCaption);

    // In a list: the type code, then the record with its marker -2.
    CPicture sample = QuadrantPicture(PictureKind::Bmp, QStringLiteral(".bmp"));
    sample.blockId = 4;
    platform::BinaryWriter out;
    WriteEntityWithType(out, sample);
    // Looks at the first two integers only. The full read below needs a reader of its own, as
    // ReadEntityWithType has to start at the type code.
    platform::BinaryReader head(out.Buffer());
    EXPECT_EQ(head.ReadInt32(), EtPicture);
    EXPECT_EQ(head.ReadInt32(), -2);
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CPicture*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(sample));
    EXPECT_TRUE(in.AtEnd());
}

TEST(Picture, FittingConstructorKeepsThePictureProportions)
{
    // 200 x 100 pixels: r = 0.5.
    const TBlockPicture wide = RasterPicture(PictureKind::Bmp, QuadrantImage(200, 100));
    // With r = height / width = 0.5, a 50 x 50 drag keeps the width and gets the height 50 * 0.5 =
    // 25. A 100 x 20 drag would need a height of 50, so it keeps 20 and gets the width 20 / 0.5 =
    // 40. Only the size of the drag counts, not its direction: the box runs right and down from
    // the first corner even when the second lies to the left or above.
    const struct {
        const char* what;
        TPosition2D corner2;
        TPosition2D p2;
    } cases[] = {
        {"taller box: width decides", {50, 50}, {50, -25}},
        {"flatter box: height decides", {100, 20}, {40, -20}},
        {"dragged to the left", {-50, 50}, {50, -25}},
        {"dragged down", {50, -50}, {50, -25}},
    };
    for (const auto& c : cases) {
        const CPicture p(TPosition2D(0, 0), c.corner2, wide, QStringLiteral(".bmp"));
        EXPECT_POINT_NEAR(p.p1, 0, 0, c.what);
        // p1 and p2 are opposite corners; p3 lies below p1 and p4 to its right, which fixes the
        // corner order that the record and the drawing rely on.
        EXPECT_POINT_NEAR(p.p2, c.p2.x, c.p2.y, c.what);
        EXPECT_POINT_NEAR(p.p3, 0, c.p2.y, c.what);
        EXPECT_POINT_NEAR(p.p4, c.p2.x, 0, c.what);
        EXPECT_EQ(p.fileExt, QStringLiteral(".bmp"));
        EXPECT_EQ(p.picture, wide);
        EXPECT_EQ(p.GetTypeId(), 20);
    }
    // No pixels: the dragged size stays.
    const CPicture empty(TPosition2D(1, 2), TPosition2D(-9, 7), TBlockPicture(), QString());
    // The drag from (1, 2) to (-9, 7) is 10 wide and 5 high. Laid out right and down from the
    // first corner, that gives 1 + 10 = 11 and 2 - 5 = -3.
    EXPECT_POINT_NEAR(empty.p2, 11, -3, "empty picture");
}

TEST(Picture, CloneKeepsTheExactCornersOfAStretchedPicture)
{
    CPicture p = QuadrantPicture(PictureKind::Bmp, QStringLiteral(".bmp"));
    // The 80 x 40 box becomes 80 x 120. A clone made by passing these corners through the fitting
    // constructor would shrink back to 80 x 40, which the corner comparison below would show.
    p.Scale(TPosition2D(0, 0), 1.0, 3.0);  // out of proportion
    p.blockId = 8;
    const std::unique_ptr<CEntity> clone = p.Clone();
    const auto* copy = dynamic_cast<const CPicture*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeId(), 20);
    EXPECT_EQ(copy->blockId, 8);
    EXPECT_EQ(copy->fileExt, QStringLiteral(".bmp"));
    for (int i = 0; i < 4; ++i) {
        const TPosition2D want = p.Outline()[std::size_t(i)];
        EXPECT_POINT_NEAR(copy->Outline()[std::size_t(i)], want.x, want.y, "corner");
    }
    EXPECT_TRUE(copy->IsEqual(p));
}

TEST(Picture, IsEqualComparesTheImageBytes)
{
    const CPicture a = QuadrantPicture(PictureKind::Bmp, QStringLiteral(".bmp"));
    CPicture b = a;
    EXPECT_TRUE(a.IsEqual(b));
    QImage other = QuadrantImage();
    // One changed pixel leaves size, kind, extension and corners equal, so only a comparison of
    // the content can tell the two apart. A bitmap keeps the change exactly.
    other.setPixel(0, 0, qRgb(1, 2, 3));
    b.picture = RasterPicture(PictureKind::Bmp, other);
    EXPECT_FALSE(a.IsEqual(b));
    b.picture = TBlockPicture();
    EXPECT_FALSE(a.IsEqual(b));
}

// ---------------------------------------------------------------------------
// Record

TEST(Picture, RecordRoundTripsPictureBytesByteForByte)
{
    // The second row repeats the kinds with other letter case and the longer JPEG extension: the
    // extension is matched without regard to case, yet it must come back spelled as it was given.
    const struct {
        PictureKind kind;
        const char* ext;
    } cases[] = {
        {PictureKind::Bmp, ".bmp"}, {PictureKind::Ico, ".ico"},   {PictureKind::Jpeg, ".jpg"},
        {PictureKind::Bmp, ".BMP"}, {PictureKind::Ico, ".Ico"},   {PictureKind::Jpeg, ".JPEG"},
    };
    for (const auto& c : cases) {
        const QString ext = QString::fromLatin1(c.ext);
        CPicture p = QuadrantPicture(c.kind, ext);
        ASSERT_FALSE(p.picture.IsEmpty()) << c.ext;
        p.blockId = 6;
        const QByteArray image = p.picture.Bytes();

        // The layout written today: marker -2, the rectangle part with its own markers, the block
        // id, the extension as text, then the byte count and the picture bytes. The corners come
        // from p itself because the constructor has already fitted them.
        platform::BinaryWriter expected;
        expected.WriteInt32(-2);
        WriteRectanglePart(expected, kCaption, 20, p.p1, p.p2);
        expected.WriteInt32(6);
        support::WriteUString(expected, ext);
        WriteBytesWithCount(expected, image);
        // The hand-built rectangle part has a red pen, width 2.
        p.SetPenColor(0x0000FF);
        p.SetPenWidth(2);
        const QByteArray saved = SaveOf(p);
        EXPECT_EQ(HexBytes(saved), HexBytes(expected.Buffer())) << c.ext;

        const CPicture read = LoadPicture(saved);
        EXPECT_EQ(read.fileExt, ext);
        EXPECT_EQ(read.blockId, 6);
        EXPECT_EQ(read.picture.Bytes(), image) << c.ext;
        EXPECT_EQ(read.picture.Size(), QSize(40, 20)) << c.ext;
        EXPECT_TRUE(read.IsEqual(p)) << c.ext;
        // Saving what was read must give the same record again, so repeated load and save cannot
        // let a file drift.
        EXPECT_EQ(HexBytes(SaveOf(read)), HexBytes(saved)) << c.ext;
    }
}

// A save never re-encodes a picture into another kind: its bytes go back
// as they were read or made, and read back under the extension by their
// content. Only a metafile given to a picture entity is stored as the
// bitmap the extension names.
TEST(Picture, APictureHeldInAnotherFormIsStoredAsItIs)
{
    // In each row the extension names another kind than the one held, so a writer that converted
    // to the named kind would change the bytes.
    const struct {
        PictureKind held;
        const char* ext;
    } cases[] = {
        {PictureKind::Jpeg, ".bmp"},
        {PictureKind::Bmp, ".ico"},
        {PictureKind::Ico, ".jpg"},
    };
    for (const auto& c : cases) {
        const CPicture p = QuadrantPicture(c.held, QString::fromLatin1(c.ext));
        const QByteArray saved = SaveOf(p);
        // The picture bytes are the last field of the record, so its end can be compared without
        // parsing the fields before it.
        EXPECT_TRUE(saved.endsWith(p.picture.Bytes())) << c.ext;
        const CPicture read = LoadPicture(saved);
        EXPECT_EQ(read.picture.Raster().Kind(), c.held) << c.ext;
        EXPECT_EQ(read.picture.Bytes(), p.picture.Bytes()) << c.ext;
        EXPECT_EQ(read.picture.Size(), QSize(40, 20)) << c.ext;
        EXPECT_EQ(SaveOf(read), saved) << c.ext;
    }
    // A metafile in a picture entity is stored as its bitmap.
    const CPicture drawn(TPosition2D(0, 10), TPosition2D(20, 0), MetafilePicture(), QStringLiteral(".bmp"));
    // The size read back is the picture's own 40 x 20 pixels, not the 20 x 10 box. Pixel (5, 5)
    // lies in the red top-left quadrant and (35, 15) in the yellow bottom-right one, so the two
    // samples also show that the bitmap is not turned or mirrored.
    const CPicture read = LoadPicture(SaveOf(drawn));
    ASSERT_TRUE(read.picture.IsRaster());
    EXPECT_EQ(read.picture.Size(), QSize(40, 20));
    EXPECT_EQ(read.picture.Raster().Image().pixel(5, 5), kRed);
    EXPECT_EQ(read.picture.Raster().Image().pixel(35, 15), kYellow);
}

// A camera's photo (an Exif block first) stored under ".bmp" reads by its
// content as every other JPEG does, and saves back byte for byte.
TEST(Picture, ACameraPhotoUnderABitmapNameIsReadByItsContent)
{
    // Exif data may be stored in either byte order, and both have to be recognised.
    for (const bool bigEndian : {false, true}) {
        const QByteArray photo = camera::WithExifBlock(RasterPicture(PictureKind::Jpeg).Bytes(), bigEndian);
        const TBlockPicture held(platform::PictureFile::FromBytes(photo, PictureKind::Jpeg));
        ASSERT_TRUE(held.IsRaster());
        const CPicture p(TPosition2D(-40, 20), TPosition2D(40, -40), held, QStringLiteral(".bmp"));
        const QByteArray saved = SaveOf(p);
        const CPicture read = LoadPicture(saved);
        ASSERT_TRUE(read.picture.IsRaster()) << bigEndian;
        EXPECT_EQ(read.picture.Raster().Kind(), PictureKind::Jpeg);
        EXPECT_EQ(read.picture.Size(), QSize(40, 20));
        EXPECT_EQ(SaveOf(read), saved);
    }
}

TEST(Picture, OtherExtensionsStoreNoPicture)
{
    // The whole text has to match, leading dot included: neither "bmp" nor "x.bmp" counts as a
    // bitmap extension. The decoded picture is dropped on saving, unlike bytes that were read from
    // a record and never decoded, which are written back.
    for (const char* ext : {"", ".png", "bmp", "x.bmp", ".gif"}) {
        const CPicture p = QuadrantPicture(PictureKind::Bmp, QString::fromLatin1(ext));
        const QByteArray saved = SaveOf(p);
        // With no picture bytes behind it, the byte count is the last field, so the final four
        // bytes must be a zero count.
        platform::BinaryReader tail(saved.right(4));
        EXPECT_EQ(tail.ReadInt32(), 0) << ext;
        const CPicture read = LoadPicture(saved);
        EXPECT_TRUE(read.picture.IsEmpty()) << ext;
        EXPECT_EQ(read.fileExt, QString::fromLatin1(ext));
    }
}

TEST(Picture, ReadsEveryLayoutFromHandBuiltBytes)
{
    const QByteArray bmp = RasterPicture(PictureKind::Bmp).Bytes();
    // A 10 x 5 box, as read from the file. Loading must give back these corners exactly.
    const TPosition2D a(2, 9), b(12, 4);
    const auto rectangle = [&](platform::BinaryWriter& w) { WriteRectanglePart(w, kCaption, 20, a, b); };
    struct Case {
        const char* what;
        // Writes the record up to and including the extension. The loop below appends the byte
        // count and the same bitmap for every layout, as that tail does not differ between them.
        std::function<void(platform::BinaryWriter&)> write;
        QString ext;
        bool picture;
    };
    const Case cases[] = {
        {"-2, text extension",
         [&](platform::BinaryWriter& w) {
             w.WriteInt32(-2);
             rectangle(w);
             w.WriteInt32(5);
             support::WriteUString(w, QStringLiteral(".bmp"));
         },
         QStringLiteral(".bmp"), true},
        {"below -2 read as -2",
         [&](platform::BinaryWriter& w) {
             // A marker below -2 is followed by the same fields as -2 and must be read the same
             // way.
             w.WriteInt32(-6);
             rectangle(w);
             w.WriteInt32(5);
             support::WriteUString(w, QStringLiteral(".bmp"));
         },
         QStringLiteral(".bmp"), true},
        {"-1, narrow extension",
         [&](platform::BinaryWriter& w) {
             // Here the extension is a narrow string instead of wide text; the other fields are as
             // under -2.
             w.WriteInt32(-1);
             rectangle(w);
             w.WriteInt32(5);
             support::WriteStdStringValue(w, QByteArray(".bmp"));
         },
         QStringLiteral(".bmp"), true},
        {"no marker, narrow extension",
         [&](platform::BinaryWriter& w) {
             // The oldest form has no marker at any level: it begins with the narrow name, and the
             // corners follow the entity fields directly instead of coming from the rectangle
             // part.
             WriteOldestEntityPart(w, QByteArray("\xcd\xbc\xc6\xac"), 20);  // 图片 in code page 936
             WriteCorners(w, a, b);
             w.WriteInt32(5);
             support::WriteStdStringValue(w, QByteArray(".BMP"));
         },
         QStringLiteral(".BMP"), true},
        {"-2, unknown extension",
         [&](platform::BinaryWriter& w) {
             // The bytes are a valid bitmap, but the extension is not one a picture is read for,
             // so no raster may appear while the extension itself is kept.
             w.WriteInt32(-2);
             rectangle(w);
             w.WriteInt32(5);
             support::WriteUString(w, QStringLiteral(".tif"));
         },
         QStringLiteral(".tif"), false},
    };
    for (const Case& c : cases) {
        platform::BinaryWriter w;
        c.write(w);
        WriteBytesWithCount(w, bmp);
        const CPicture read = LoadPicture(w.Buffer());
        EXPECT_EQ(read.name, kCaption) << c.what;
        EXPECT_EQ(read.penWidth, 2) << c.what;
        EXPECT_POINT_NEAR(read.p1, a.x, a.y, c.what);
        EXPECT_POINT_NEAR(read.p2, b.x, b.y, c.what);
        EXPECT_EQ(read.blockId, 5) << c.what;
        EXPECT_EQ(read.fileExt, c.ext) << c.what;
        EXPECT_EQ(read.picture.IsRaster(), c.picture) << c.what;
        if (c.picture) {
            EXPECT_EQ(read.picture.Bytes(), bmp) << c.what;
        }
    }
}

TEST(Picture, UndecodablePictureIsKeptAndTheListGoesOn)
{
    const QByteArray jpeg = RasterPicture(PictureKind::Jpeg).Bytes();
    // The explicit lengths keep the zero bytes inside the literals; without them a QByteArray
    // built from a character pointer ends at the first zero. The cut JPEG starts like a real one
    // and fails only further on.
    const struct {
        const char* ext;
        QByteArray bytes;
    } cases[] = {
        {".bmp", QByteArray("BM\x20\x00\x00\x00garbage", 13)},
        {".ico", QByteArray("\x00\x00\x01\x00\x05\x00\xff\xff", 8)},
        {".jpg", jpeg.left(jpeg.size() / 3)},
        {".bmp", QByteArray("not a picture at all")},
        // No picture is read for these extensions; the bytes stay all the same.
        {".png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {".gif", RasterPicture(PictureKind::Bmp).Bytes()},
    };
    for (const auto& c : cases) {
        platform::BinaryWriter w;
        w.WriteInt32(EtPicture);
        w.WriteInt32(-2);
        WriteRectanglePart(w, kCaption, 20, TPosition2D(0, 4), TPosition2D(8, 0));
        w.WriteInt32(2);
        support::WriteUString(w, QString::fromLatin1(c.ext));
        WriteBytesWithCount(w, c.bytes);
        // A second entity behind the picture shows that the reader moved on by exactly the stored
        // byte count although the bytes did not decode. One byte too few or too many would spoil
        // this line.
        const CLine line(TPosition2D(1, 2), TPosition2D(3, 4));
        WriteEntityWithType(w, line);

        platform::BinaryReader in(w.Buffer());
        const std::unique_ptr<CEntity> first = ReadEntityWithType(in);
        const auto* picture = dynamic_cast<const CPicture*>(first.get());
        ASSERT_NE(picture, nullptr) << c.ext;
        EXPECT_TRUE(picture->picture.IsEmpty()) << c.ext;
        EXPECT_TRUE(picture->picture.HasUndecodedBytes()) << c.ext;
        EXPECT_EQ(picture->blockId, 2) << c.ext;
        // Saved again, and from a copy, the record keeps the user's bytes.
        const QByteArray entry = w.Buffer().left(in.Position());
        // The copy must carry the undecoded bytes too, or saving a copied entity would lose the
        // user's data. Both are compared with the original entry, type code included.
        const std::unique_ptr<CEntity> copy = first->Clone();
        for (const CEntity* e : {first.get(), copy.get()}) {
            platform::BinaryWriter again;
            WriteEntityWithType(again, *e);
            EXPECT_EQ(again.Buffer(), entry) << c.ext;
        }
        EXPECT_TRUE(copy->IsEqual(*first)) << c.ext;
        const std::unique_ptr<CEntity> second = ReadEntityWithType(in);
        ASSERT_NE(second, nullptr) << c.ext;
        EXPECT_TRUE(second->IsEqual(line)) << c.ext;
        EXPECT_TRUE(in.AtEnd()) << c.ext;
    }
}

TEST(Picture, ImpossibleByteCountsAreReadErrors)
{
    const QByteArray bmp = RasterPicture(PictureKind::Bmp).Bytes();
    // Two negative counts, and the smallest count that runs past the end: the bitmap is the last
    // thing in the buffer, so one byte more than its size cannot be read.
    for (const std::int32_t count : {std::int32_t(-1), std::int32_t(-100000), std::int32_t(bmp.size() + 1)}) {
        platform::BinaryWriter w;
        w.WriteInt32(-2);
        WriteRectanglePart(w, kCaption, 20, TPosition2D(0, 4), TPosition2D(8, 0));
        w.WriteInt32(0);
        support::WriteUString(w, QStringLiteral(".bmp"));
        w.WriteInt32(count);
        w.WriteBytes(bmp);
        platform::BinaryReader in(w.Buffer());
        CPicture read;
        EXPECT_THROW(read.Load(in), platform::ReadError) << count;
    }
}

// ---------------------------------------------------------------------------
// Drawing

TEST(PictureDraw, PicturesLandInsideTheirBox)
{
    // JPEG is lossy, so its colours may be off by 24 per channel. The 8 added below applies to all
    // kinds, giving limits of 8 and 32.
    const struct {
        PictureKind kind;
        int tolerance;
    } cases[] = {{PictureKind::Bmp, 0}, {PictureKind::Ico, 0}, {PictureKind::Jpeg, 24}};
    for (const auto& c : cases) {
        // The box reaches about 45 mm from the origin at its corners, so it stays on the 200 x 200
        // sheet at each angle. The extension stays ".bmp" for all kinds, which shows that drawing
        // goes by the picture held.
        for (const double angle : {0.0, PI / 5, PI}) {
            CPicture p = QuadrantPicture(c.kind, QStringLiteral(".bmp"));
            p.Rotate(TPosition2D(0, 0), angle);
            Sheet sheet;
            p.Draw(sheet.Mode(DrawNormal));
            ExpectQuadrantsInBox(sheet, p, c.tolerance + 8,
                                 "kind " + std::to_string(int(c.kind)) + " angle " + std::to_string(angle));
        }
    }
}

TEST(PictureDraw, HighlightShowsOnlyTheOutline)
{
    const CPicture p = QuadrantPicture(PictureKind::Bmp, QStringLiteral(".bmp"));
    Sheet sheet;
    p.Draw(sheet.Mode(DrawXorHighlight));
    for (const double u : {0.25, 0.75})
        for (const double v : {0.25, 0.75})
            EXPECT_EQ(sheet.At(BoxPoint(p, u, v)), kWhite);
    EXPECT_NE(sheet.At(BoxPoint(p, 0.5, 0.0)), kWhite);
    // The left edge lies on the border between two pixel columns, and Sheet::At rounds down. Half
    // a millimetre to the right puts the sample in the middle of a column.
    EXPECT_NE(sheet.At(BoxPoint(p, 0.0, 0.5) + TPosition2D(0.5, 0.0)), kWhite);
    // Drawn again, the XOR outline goes away.
    p.Draw(sheet.Mode(DrawXorHighlight));
    // This needs the same sheet and the same mode as the first drawing, since XOR restores a pixel
    // only when it is applied twice with the same colour.
    EXPECT_EQ(sheet.NonWhitePixels(), 0);
}

TEST(PictureDraw, EraseKindPaintsTheBoxWhiteWithoutGrips)
{
    for (const double angle : {0.0, 1.0}) {
        CPicture p = QuadrantPicture(PictureKind::Bmp, QStringLiteral(".bmp"));
        p.Rotate(TPosition2D(0, 0), angle);
        Sheet erased;
        p.Draw(erased.Mode(DrawNormal));
        // The box covers about 80 x 40 = 3200 pixels, none of them white in the picture. Without
        // this check, a picture that was never drawn would pass the erase test below.
        ASSERT_GT(erased.NonWhitePixels(), 2000);
        p.Draw(erased.Mode(DrawErase));
        EXPECT_EQ(erased.NonWhitePixels(), 0) << "angle " << angle;
    }
}

}  // namespace

// A picture refused for its size under its stored kind stays undecoded,
// kept with its bytes: they are not decoded again as the kind they hold,
// which would pay the file's budget twice for one picture. Bytes of
// another kind under ".ico" read as an icon directory of 256 x 256 (a
// bitmap's reserved zeros) or 74 x 70 (a JPEG's "JF"): 851,968 and 67,340
// bytes of an icon's peak, over what is left, while their own 40 x 20
// pictures would fit. Where the stored kind simply does not read, the
// content decides.
TEST(Picture, AStoredKindRefusedForItsSizeIsNotDecodedAsAnother)
{
    for (const PictureKind held : {PictureKind::Bmp, PictureKind::Jpeg}) {
        SCOPED_TRACE(int(held));
        const QByteArray bytes = RasterPicture(held).Bytes();
        // The premise of the test: the content names one kind while the reads below pass another,
        // the icon, as the stored kind.
        ASSERT_EQ(platform::PictureKindFromBytes(bytes), held);
        // Enough for a 40 x 20 picture but not for the icon sizes the bytes seem to declare, the
        // smaller of which needs 67,340.
        const auto small = std::make_shared<platform::DecodeBudget>(10000);
        // Starts as true so that the check below proves the call set it to false. Zero spent
        // afterwards means that a refused picture is not charged.
        bool decoded = true;
        const TBlockPicture refused = TBlockPicture::FromRasterBytes(bytes, PictureKind::Ico, &decoded, small);
        EXPECT_FALSE(decoded);
        EXPECT_TRUE(refused.IsEmpty());
        EXPECT_EQ(small->Spent(), 0);

        // 10,485,760 bytes are more than either apparent icon needs. The size no longer stops the
        // read, so the icon decoder itself fails on the bytes and the kind found from the content
        // is tried.
        const auto ample = std::make_shared<platform::DecodeBudget>(10 << 20);
        const TBlockPicture read = TBlockPicture::FromRasterBytes(bytes, PictureKind::Ico, &decoded, ample);
        EXPECT_TRUE(decoded);
        ASSERT_TRUE(read.IsRaster());
        EXPECT_EQ(read.Raster().Kind(), held);
        EXPECT_EQ(read.Size(), QSize(40, 20));
    }
}

// Equal bytes read within one budget under one stored kind share one
// decode while a picture holds it, as pasted copies do. Under another
// stored kind they decode as that kind does: bitmap bytes under ".ico"
// stay refused for an icon's size though the bitmap was decoded.
TEST(Picture, EqualBytesOfOneBudgetAndKindShareOneDecode)
{
    const QByteArray bytes = RasterPicture(PictureKind::Bmp).Bytes();
    // Each read from bytes of its own, as each record of a file is.
    auto read = [&](PictureKind kind, const platform::DecodeBudgetPtr& budget, bool* decoded) {
        // This constructor makes a deep copy. Passing the array itself would share one buffer
        // through Qt's implicit sharing, and a match by address would pass the test as well as a
        // match by content.
        return TBlockPicture::FromRasterBytes(QByteArray(bytes.constData(), bytes.size()), kind, decoded, budget);
    };
    // Must hold two decodes of the bitmap, for the last read pays again, yet stay below the
    // 851,968 that the same bytes would need as an icon.
    const auto budget = std::make_shared<platform::DecodeBudget>(10000);
    bool decoded = false;
    TBlockPicture first = read(PictureKind::Bmp, budget, &decoded);
    ASSERT_TRUE(decoded);
    const qint64 one = budget->Spent();
    ASSERT_GT(one, 0);
    TBlockPicture second = read(PictureKind::Bmp, budget, &decoded);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(budget->Spent(), one);
    // Equal addresses mean one pixel buffer, not just equal pixels. constBits is needed here
    // because bits would detach the image and give it a buffer of its own.
    EXPECT_EQ(second.Raster().Image().constBits(), first.Raster().Image().constBits());

    // Done while first and second still hold the decoded bitmap, so a lookup by content alone
    // would wrongly return it here.
    const TBlockPicture asIcon = read(PictureKind::Ico, budget, &decoded);
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(asIcon.IsEmpty());

    // The budget holds no decode of its own: once no picture holds it,
    // equal bytes decode again.
    first.Clear();
    // Both holders have to go: either one left would keep the decode alive, and the next read
    // would cost nothing.
    second.Clear();
    EXPECT_TRUE(read(PictureKind::Bmp, budget, &decoded).IsRaster());
    // Clearing the pictures gives nothing back to the budget: the first decode stays charged and
    // the new one is added to it.
    EXPECT_EQ(budget->Spent(), 2 * one);
}
