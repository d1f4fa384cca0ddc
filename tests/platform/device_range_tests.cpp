/*
 * Checks that coordinates far outside a picture, up to the ends of int and beyond, still give
 * defined and bounded results. The tests climb through the layers: scalar conversions first, then
 * polygon and rectangle regions, then drawing on an image, then recording and playing metafiles.
 * Within ordinary ranges Qt's own region code serves as the reference; beyond them the expected
 * coverage is worked out by hand. The clip tests assemble their enhanced metafiles byte by byte,
 * so that records can hold extreme values: records are added in playing order, then wrapped in a
 * header and an end record, parsed and played onto an image whose red pixels are counted.
 */
#include <gtest/gtest.h>

#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <QtEndian>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/device_range.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/metafile_writers.h"

using namespace platform;

using pixelprobes::CountColour;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares coverage through the symmetric difference, which is empty exactly when no pixel lies in
// one region alone.
bool SamePixels(const QRegion& a, const QRegion& b)
{
    return (a ^ b).isEmpty();
}

// --- Hand-assembled enhanced metafiles ---------------------------------------

void Put32(QByteArray& b, std::uint32_t v)
{
    // Metafile fields are little-endian, so the value is swapped on big-endian hosts before its
    // bytes are copied.
    const std::uint32_t le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

void PutF(QByteArray& b, float v)
{
    // Copies the float's bit pattern rather than converting its value; Put32 then takes care of
    // the byte order.
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(b, bits);
}

// Collects records in playing order and counts them; Bytes needs both the byte length and the
// count for its header. Fields are expected in whole 32-bit words, since nothing here pads a
// record.
struct EmfBuilder {
    QByteArray records;
    std::uint32_t count = 0;

    void Add(std::uint32_t type, const QByteArray& fields)
    {
        Put32(records, type);
        // A record's size includes its own type and size words: the six floats of Rotate take 24
        // bytes, so that record says 32.
        Put32(records, std::uint32_t(8 + fields.size()));
        records.append(fields);
        ++count;
    }
    // Takes 64-bit values so that signed coordinates and unsigned flags fit one list without
    // narrowing. The cast keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF and reads back as
    // -1.
    void Add(std::uint32_t type, std::initializer_list<std::int64_t> values)
    {
        QByteArray f;
        for (std::int64_t v : values)
            Put32(f, std::uint32_t(v));
        Add(type, f);
    }
    void Rotate(float degrees)
    {
        const double a = degrees * 3.14159265358979323846 / 180;
        QByteArray f;
        // The order is that of a GDI XFORM: M11, M12, M21, M22, then the two offsets. At 30
        // degrees this is about 0.866, 0.5, -0.5, 0.866, a turn about the origin, clockwise where
        // y points down.
        for (double v : {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0.0, 0.0})
            PutF(f, float(v));
        Add(emf::SetWorldTransform, f);
    }
    // A red solid brush, selected, and a rectangle over the whole picture.
    void FillAll(int w, int h)
    {
        // The brush takes handle 1, which the next record selects. A COLORREF keeps red in its low
        // byte, so 0x0000FF is red.
        Add(emf::CreateBrushIndirect, {1, 0, 0x0000FF, 0});
        Add(emf::SelectObject, {1});
        Add(emf::SelectObject, {std::int64_t(emf::StockFlag | 8)});  // NULL_PEN
        // Reaches well past the picture so that it still covers it when turned about the origin:
        // for 60 x 40 the farthest corner is about 72 units away, while the nearest side is 160
        // away.
        Add(emf::Rectangle, {-4 * w, -4 * h, 4 * w, 4 * h});
    }
    // A w x h pixel picture at 96 per inch.
    QByteArray Bytes(int w, int h) const
    {
        QByteArray out;
        Put32(out, emf::Header);
        Put32(out, 88);
        // Bounds are inclusive pixels, hence the -1; the frame is in hundredths of a millimetre,
        // so a width of 60 gives 60 * 2540 / 96 = 1587 after integer division.
        for (std::int64_t v : {0, 0, w - 1, h - 1, 0, 0, w * 2540 / 96, h * 2540 / 96})
            Put32(out, std::uint32_t(v));
        Put32(out, emf::Signature);
        Put32(out, emf::Version);
        // The file length counts the 88-byte header, the records and the 20-byte end record; the
        // record count below likewise adds two for header and end.
        Put32(out, std::uint32_t(88 + records.size() + 20));
        Put32(out, count + 2);
        Put32(out, 2);  // handles, reserved
        // The reference device is 1920 x 1440 pixels on 508 x 381 mm; 508 mm is 20 inches, which
        // yields the 96 pixels per inch used for the frame.
        for (std::int64_t v : {0, 0, 0, 1920, 1440, 508, 381})
            Put32(out, std::uint32_t(v));
        out.append(records);
        // The end record has no palette entries and repeats its size, 20, in its last word.
        for (std::uint32_t v : {emf::Eof, 20u, 0u, 16u, 20u})
            Put32(out, v);
        return out;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The range

TEST(DeviceRange, ConversionsClampToTheRangeAndMapNotANumberToZero)
{
    struct Case {
        double v;
        int truncated;
        int rounded;
    };
    // Ties round away from zero, so -2.5 becomes -3 while truncation gives -2. Infinities and NaN
    // need defined answers because casting them straight to int is undefined behaviour.
    const Case cases[] = {
        {0.0, 0, 0},
        {3.7, 3, 4},
        {-3.7, -3, -4},
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {kDeviceLimit + 0.9, kDeviceLimit, kDeviceLimit},
        {1e300, kDeviceLimit, kDeviceLimit},
        {-1e300, -kDeviceLimit, -kDeviceLimit},
        {kInf, kDeviceLimit, kDeviceLimit},
        {-kInf, -kDeviceLimit, -kDeviceLimit},
        {kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ClampToDevice(c.v), c.truncated);
        EXPECT_EQ(RoundToDevice(c.v), c.rounded);
    }
    EXPECT_EQ(ClampIntToDevice(std::int64_t(INT_MAX)), kDeviceLimit);
    EXPECT_EQ(ClampIntToDevice(std::int64_t(INT_MIN)), -kDeviceLimit);
    EXPECT_EQ(ClampIntToDevice(std::int64_t(-77)), -77);
    // Sums and differences of two device values fit an int.
    EXPECT_LT(2.0 * kDeviceLimit, double(INT_MAX));
}

// ---------------------------------------------------------------------------
// Polygon regions

TEST(DeviceRange, PolygonRegionIsQtsRegionWithinTheBounds)
{
    // A fixed seed repeats the same polygons on each run, so the index in the trace identifies a
    // failing one.
    std::mt19937 random(12);
    const QRect bounds(-20, -15, 70, 50);
    for (int i = 0; i < 600; ++i) {
        const int n = 3 + int(random() % (i % 2 ? 30 : 6));
        // A reach of 10 keeps points within -10..9, inside the bounds; a reach of 60 gives -60..59
        // and crosses them, which exercises the cutting.
        const int reach = i % 3 == 0 ? 10 : 60;
        QPolygon polygon;
        for (int k = 0; k < n; ++k)
            polygon << QPoint(int(random() % (2 * reach)) - reach, int(random() % (2 * reach)) - reach);
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            SCOPED_TRACE(testing::Message() << "polygon " << i << " rule " << rule);
            const QRegion qt(polygon, rule);
            ASSERT_TRUE(SamePixels(PolygonRegion(polygon, rule, bounds), qt & bounds));
            // Bounds holding the whole polygon: Qt's region itself.
            ASSERT_TRUE(SamePixels(PolygonRegion(polygon, rule, QRect(-100, -100, 200, 200)), qt));
        }
    }
    // Two points or none enclose no area, so the region must be empty.
    EXPECT_TRUE(PolygonRegion(QPolygon({QPoint(0, 0), QPoint(10, 10)}), Qt::WindingFill, bounds).isEmpty());
    EXPECT_TRUE(PolygonRegion(QPolygon(), Qt::WindingFill, bounds).isEmpty());
}

// Qt's own conversion returns an empty region beyond 10^5 scanlines and
// overflows near the int range; the bounded one covers what it should.
TEST(DeviceRange, PolygonRegionOfAHugePolygonCoversTheBounds)
{
    // Each of the three shapes contains these bounds entirely. In the two at the ends of int an
    // edge spans 2^32 - 1, which an int difference cannot hold.
    const QRect bounds(0, 0, 300, 200);
    const QPolygon triangles[] = {
        QPolygon({QPoint(-1000000, -1000000), QPoint(1000000, -1000000), QPoint(0, 1000000)}),
        QPolygon({QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MIN), QPoint(0, INT_MAX)}),
        QPolygon({QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MIN), QPoint(INT_MAX, INT_MAX),
                  QPoint(INT_MIN, INT_MAX)}),
    };
    for (const QPolygon& p : triangles) {
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            const QRegion r = PolygonRegion(p, rule, bounds);
            EXPECT_TRUE(SamePixels(r, QRegion(bounds)));
            EXPECT_EQ(r.rectCount(), 1);  // one band, not one per row
        }
    }
    // A thin diagonal strip through the bounds from far outside.
    const QPolygon strip({QPoint(-100000000, -100000000), QPoint(-99999990, -100000000),
                          QPoint(100000010, 100000000), QPoint(100000000, 100000000)});
    // The strip's edges are x = y and x = y + 10. Row 100 thus covers columns 100 to 109, which
    // holds 105, while row 105 starts at column 105 and leaves out 100.
    const QRegion r = PolygonRegion(strip, Qt::OddEvenFill, bounds);
    EXPECT_TRUE(r.contains(QPoint(5, 0)));
    EXPECT_TRUE(r.contains(QPoint(105, 100)));
    EXPECT_FALSE(r.contains(QPoint(100, 105)));
    EXPECT_LE(r.boundingRect().height(), 200);
}

// Covers two kinds of mapping: a turn, compared with a polygon region, and a scale with a vertical
// flip, compared with a rectangle of rounded edges.
TEST(DeviceRange, TransformedRectangleRegionsMatchQtInRangeAndStayBounded)
{
    const QRect device(0, 0, 240, 160);
    QTransform turned;
    turned.translate(120, 80);
    turned.rotate(30);
    // Qt applies the left factor first, so y becomes -1.5 * y + 150; mapRect returns the flipped
    // box with its edges in order again.
    QTransform scaled = QTransform::fromScale(2.0, -1.5) * QTransform::fromTranslate(10, 150);
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i) {
        const int l = int(random() % 200) - 100, t = int(random() % 200) - 100;
        const QRect r(l, t, 1 + int(random() % 150), 1 + int(random() % 150));
        const QRectF f(r);
        // The former conversions, for rectangles well inside int.
        const QRegion qtTurned(turned.map(QPolygonF(f)).toPolygon(), Qt::OddEvenFill);
        EXPECT_TRUE(SamePixels(TransformedRectRegion(turned, f.left(), f.top(), f.right(), f.bottom(), device),
                               qtTurned & device));
        const QRectF d = scaled.mapRect(f);
        // QRect built from two points includes the second one, hence the -1: edges mapped to 10
        // and 20 cover columns 10 to 19.
        const QRegion qtScaled(QRect(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                                     QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1)));
        EXPECT_TRUE(SamePixels(TransformedRectRegion(scaled, f.left(), f.top(), f.right(), f.bottom(), device),
                               qtScaled & device));
    }
    // Rectangles reaching far beyond int under a turn cover the device.
    for (double reach : {1e6, double(INT_MAX), 1e15}) {
        SCOPED_TRACE(reach);
        EXPECT_TRUE(SamePixels(TransformedRectRegion(turned, -reach, -reach, reach, reach, device), QRegion(device)));
        EXPECT_TRUE(SamePixels(TransformedRectRegion(scaled, -reach, -reach, reach, reach, device), QRegion(device)));
    }
    // A NaN edge makes the whole region empty; it is not taken as zero, as the scalar conversions
    // do.
    EXPECT_TRUE(TransformedRectRegion(turned, kNaN, 0, 10, 10, device).isEmpty());
}

// ---------------------------------------------------------------------------
// The canvas with coordinates at the ends of int

TEST(DeviceRange, CanvasFiguresAndLinesAtTheEndsOfIntStayDefined)
{
    ImageCanvas canvas(40, 30);
    // The clear pen leaves the fill alone to account for the black pixels counted below.
    canvas.SetPen(Pen{kBlack, PenStyle::Clear, 1, PenMode::Copy, false});
    canvas.SetBrush(Brush{kBlack, BrushStyle::Solid, {}});
    // Box widths beyond int: the whole device is covered.
    canvas.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(CountColour(canvas.Image(), qRgb(0, 0, 0)), 40 * 30);

    // Back to white, so that the black pixel checked after the line can come from the line alone.
    canvas.FillRect(QRect(0, 0, 40, 30), Brush{kWhite, BrushStyle::Solid, {}});
    canvas.SetPen(Pen{kBlack, PenStyle::Solid, 1, PenMode::Copy, false});
    // A backward line whose delta exceeds int (the GDI end-pixel shift).
    canvas.MoveTo(INT_MAX, 10);
    canvas.LineTo(INT_MIN, 10);
    EXPECT_EQ(canvas.Image().pixel(20, 10), qRgb(0, 0, 0));
    // These three calls have no expected pixels; the test asks that they return with box sizes an
    // int cannot hold.
    canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas.Arc(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 10, 10);
    canvas.RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10, 10);
}

TEST(DeviceRange, FocusRectangleFarBeyondTheDeviceInvertsOnlyItsBorderOnTheDevice)
{
    ImageCanvas small(30, 20);
    ImageCanvas big(30, 20);
    // Twice the same frame restores the image; a frame larger than the
    // device leaves its inside alone.
    // Two billion border dots were once collected for this one.
    const QRect huge(QPoint(-(1 << 30), 5), QPoint(1 << 30, 12));
    small.DrawFocusRect(huge);
    big.DrawFocusRect(QRect(QPoint(-5, 5), QPoint(40, 12)));
    // Both frames have their vertical sides off the device and share rows 5 and 12. Equal images
    // also mean that the dots do not shift with the frame's left end.
    EXPECT_EQ(small.Image(), big.Image());
    // Guards against a call that draws nothing, which would pass the comparisons on either side.
    EXPECT_NE(CountColour(small.Image(), qRgb(255, 255, 255)), 30 * 20);
    small.DrawFocusRect(huge);
    EXPECT_EQ(CountColour(small.Image(), qRgb(255, 255, 255)), 30 * 20);
}

// ---------------------------------------------------------------------------
// The recording canvas

TEST(DeviceRange, RecordingFiguresBeyondIntKeepsABoundedPicture)
{
    MetafileCanvas canvas(60, 40);
    canvas.SetPen(Pen{kBlack, PenStyle::Solid, 1, PenMode::Copy, false});
    canvas.SetBrush(Brush{0x0000FF, BrushStyle::Solid, {}});
    // This quadrilateral covers the whole picture in red, which the count at the end relies on.
    canvas.Polygon(QPolygon({QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MIN), QPoint(INT_MAX, INT_MAX),
                             QPoint(INT_MIN, INT_MAX)}));
    canvas.PolyPolygon({QPolygon({QPoint(INT_MIN, 0), QPoint(INT_MAX, 0), QPoint(0, INT_MAX)})});
    canvas.MoveTo(INT_MIN, INT_MIN);
    canvas.LineTo(INT_MAX, INT_MAX);
    canvas.DrawFocusRect(QRect(QPoint(-kDeviceLimit, -kDeviceLimit), QPoint(kDeviceLimit, kDeviceLimit)));
    const QByteArray bytes = WriteEnhancedMetafile(canvas);
    const Metafile m = Metafile::FromBytes(bytes);
    // The size is the one given to the recording canvas, however far the recorded figures reach.
    EXPECT_EQ(m.SizeInPixels(), QSize(60, 40));
    ImageCanvas played(60, 40);
    PlayMetafile(played, m, QRectF(0, 0, 60, 40));
    // Asks for just over half the pixels, since the outlines, the line and the focus frame may
    // take some from the fill.
    EXPECT_GT(CountColour(played.Image(), qRgb(255, 0, 0)), 60 * 40 / 2);
}

// ---------------------------------------------------------------------------
// Clip records of played pictures

// A clip rectangle reaching far past the picture under a turned mapping
// became a polygon of millions of scanlines, which Qt turned into an empty
// region (nothing drawn) or gigabytes. The clip is kept to the device.
TEST(DeviceRange, HugeClipRecordsUnderATurnedMappingClipToTheDevice)
{
    constexpr int w = 60, h = 40;
    struct Case {
        const char* name;
        // Adds the clip record under test; it runs after the rotation and before the fill.
        std::function<void(EmfBuilder&)> clip;
        bool filled;
    };
    const Case cases[] = {
        {"intersect", [](EmfBuilder& b) { b.Add(emf::IntersectClipRect, {-5000000, -5000000, 5000000, 5000000}); },
         true},
        {"intersect at the ends of int",
         [](EmfBuilder& b) { b.Add(emf::IntersectClipRect, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}); }, true},
        {"select copy",
         [](EmfBuilder& b) {
             // RGNDATA: header 32 bytes (size, type, count, bytes, bounds), one rectangle.
             b.Add(emf::ExtSelectClipRgn,
                   {48, emf::RgnCopy, 32, 1, 1, 16, -5000000, -5000000, 5000000, 5000000, -5000000, -5000000,
                    5000000, 5000000});
         },
         true},
        {"select difference",
         [](EmfBuilder& b) {
             // Subtracts the rectangle from the clip, so nothing may be drawn. Were the huge
             // rectangle to collapse to an empty region, nothing would be subtracted and the
             // picture would turn red, the reverse of the other cases.
             b.Add(emf::ExtSelectClipRgn,
                   {48, 4, 32, 1, 1, 16, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        // The order matters: the rotation must be in force when the clip is read, and the clip
        // when the rectangle is filled.
        b.Rotate(30);
        c.clip(b);
        b.FillAll(w, h);
        const Metafile m = Metafile::FromBytes(b.Bytes(w, h));
        for (double turn : {0.0, 20.0}) {
            SCOPED_TRACE(turn);
            ImageCanvas canvas(w, h);
            canvas.SetGraphicsMode(GraphicsMode::Advanced);
            QTransform t;
            // Points pass through these steps last to first: the centre (30, 20) moves to the
            // origin, the turn is applied, and the centre moves back.
            t.translate(w / 2.0, h / 2.0);
            t.rotate(turn);
            t.translate(-w / 2.0, -h / 2.0);
            canvas.SetWorldTransform(t);
            // The picture is played five times the canvas size, from -120 to 180 across and -80 to
            // 120 down, so the canvas stays inside it even when turned by 20 degrees.
            PlayMetafile(canvas, m, QRectF(-2 * w, -2 * h, 5 * w, 5 * h));
            const int red = CountColour(canvas.Image(), qRgb(255, 0, 0));
            EXPECT_EQ(red, c.filled ? w * h : 0);
        }
    }
}
