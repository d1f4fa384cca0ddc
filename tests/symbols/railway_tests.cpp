// The railway: strips along the track, colours carried across vertices,
// record and equality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "class_checks.h"
#include "entity/parallel_offset.h"
#include "entity/polygon.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "road_symbol_support.h"
#include "symbols/entities/railway.h"

using namespace roadtests;

namespace {

constexpr platform::TColor kGrey = 0x808080;

// Colours along the centre line of a railway drawn 1 mm to the pixel on
// grey, origin at device (20, 50).
struct Track {
    explicit Track(platform::TColor ground = kGrey) : canvas(400, 400, ground) {}
    platform::ImageCanvas canvas;
    TDrawMode Mode(int kind = DrawNormal) { return pixelprobes::PixelMode(&canvas, kind, 20, 200); }
    QRgb At(double x, double y) const { return canvas.Image().pixel(int(std::lround(20 + x)), int(std::lround(200 - y))); }
};

const QRgb kBlack = pixelprobes::Rgb(0x000000);
const QRgb kWhite = pixelprobes::Rgb(0xFFFFFF);

class PolygonCountingCanvas : public platform::ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    void Polygon(const QPolygon& points) override
    {
        ++polygons;
        ImageCanvas::Polygon(points);
    }
    long polygons = 0;
};

// At a corner the strips of the shorter side run on by the other side's
// length; the view culls and repaints by the query extent, which must
// hold them.
TEST(Railway, QueryExtentHoldsTheStripsAtCorners)
{
    for (const bool rightTurn : {true, false}) {
        SCOPED_TRACE(rightTurn);
        Track t;
        CTielu rail(rightTurn ? Points{{0, 0}, {150, 0}, {150, -150}} : Points{{0, 0}, {150, 0}, {150, 150}});
        rail.width = 12;
        rail.segmentLength = 7;
        const TDrawMode mode = t.Mode();
        rail.Draw(mode);
        const QRect ink = pixelprobes::InkBounds(t.canvas.Image(), pixelprobes::Rgb(kGrey));
        ASSERT_FALSE(ink.isNull());
        const TQueryExtent q = rail.GetQueryExtent();
        ASSERT_TRUE(q.bounded);
        const QRect box = classchecks::ExtentDeviceBox(q, mode);
        EXPECT_TRUE(box.contains(ink)) << "ink " << ink.top() << ".." << ink.bottom() << " box " << box.top() << ".."
                                       << box.bottom();
    }
}

TEST(Railway, Defaults)
{
    const CTielu rail;
    EXPECT_EQ(rail.GetTypeId(), EtTielu);
    EXPECT_EQ(rail.name, QStringLiteral("铁路"));
    EXPECT_EQ(rail.width, 1.5);
    EXPECT_EQ(rail.segmentLength, 6.0);
    EXPECT_FALSE(rail.closed || rail.startCap || rail.endCap);
    const CTielu made(Points{{0, 0}, {20, 0}});
    EXPECT_EQ(made.VertexCount(), 2);
    EXPECT_EQ(made.width, 1.5);
}

TEST(Railway, StripsAlternateAndTheLastIsCutAtTheEnd)
{
    // Length 200 with strips of 60: black, white, black, then white of 20.
    CTielu rail(Points{{0, 0}, {200, 0}});
    rail.width = 20;
    rail.segmentLength = 60;
    rail.penColor = 0x0000FF;  // never used
    Track t;
    rail.Draw(t.Mode());
    EXPECT_EQ(t.At(30, 0), kBlack);
    EXPECT_EQ(t.At(90, 0), kWhite);
    EXPECT_EQ(t.At(150, 0), kBlack);
    EXPECT_EQ(t.At(190, 0), kWhite);
    EXPECT_EQ(t.At(210, 0), pixelprobes::Rgb(kGrey));
    EXPECT_EQ(t.At(90, 15), pixelprobes::Rgb(kGrey));
    EXPECT_EQ(pixelprobes::CountColour(t.canvas.Image(), pixelprobes::Rgb(0x0000FF)), 0);
}

TEST(Railway, ColoursCarryAcrossVertices)
{
    // 150 then 100 with strips of 60: the first segment ends black (120-150),
    // so the second starts white.
    CTielu rail(Points{{0, 0}, {150, 0}, {150, -100}});
    rail.width = 20;
    rail.segmentLength = 60;
    Track t;
    rail.Draw(t.Mode());
    EXPECT_EQ(t.At(135, 0), kBlack);
    EXPECT_EQ(t.At(150, -30), kWhite);
    EXPECT_EQ(t.At(150, -90), kBlack);

    // Collinear segments of a whole number of strips along a slant: no
    // sliver strip from rounding swaps the next segment's colours.
    CTielu slant(Points{{0, 0}, {36, 48}, {72, 96}});
    slant.width = 20;
    slant.segmentLength = 30;
    Track s;
    slant.Draw(s.Mode());
    EXPECT_EQ(s.At(36 - 0.6 * 15, 48 - 0.8 * 15), kWhite);
    EXPECT_EQ(s.At(36 + 0.6 * 15, 48 + 0.8 * 15), kBlack);
    EXPECT_EQ(s.At(36 + 0.6 * 45, 48 + 0.8 * 45), kWhite);
}

TEST(Railway, ARepeatedVertexAddsNoStripAndKeepsTheColours)
{
    // 100 + 0 + 80 with strips of 60: black 0-60, white 60-100; the empty
    // segment draws nothing, so the third starts black.
    CTielu rail(Points{{0, 0}, {100, 0}, {100, 0}, {180, 0}});
    rail.width = 20;
    rail.segmentLength = 60;
    Track t;
    rail.Draw(t.Mode());
    EXPECT_EQ(t.At(30, 0), kBlack);
    EXPECT_EQ(t.At(80, 0), kWhite);
    EXPECT_EQ(t.At(130, 0), kBlack);
    EXPECT_EQ(t.At(170, 0), kWhite);
}

TEST(Railway, HighlightShowsOutlinesOnlyAndWidthZeroGivesLines)
{
    CTielu rail(Points{{0, 0}, {200, 0}});
    rail.width = 20;
    rail.segmentLength = 60;
    platform::ImageCanvas canvas(400, 400);
    rail.Draw(pixelprobes::PixelMode(&canvas, DrawXorHighlight, 20, 200));
    EXPECT_EQ(canvas.Image().pixel(20 + 30, 200), pixelprobes::kWhiteRgb);
    EXPECT_NE(canvas.Image().pixel(20 + 30, 200 - 10), pixelprobes::kWhiteRgb);

    rail.width = 0;
    Track t;
    rail.Draw(t.Mode());
    EXPECT_EQ(t.At(30, 0), kBlack);
    EXPECT_EQ(t.At(30, 2), pixelprobes::Rgb(kGrey));
}

TEST(Railway, StripLengthsThatDoNotAdvanceStillFinish)
{
    for (const double length : {0.0, -6.0, 1e-300, std::nan("")}) {
        SCOPED_TRACE(length);
        CTielu rail(Points{{0, 0}, {200, 0}, {200.0, 1e6}});
        rail.width = 20;
        rail.segmentLength = length;
        Track t(0x00FF00);
        rail.Draw(t.Mode());
        EXPECT_NE(t.At(100, 0), pixelprobes::Rgb(0x00FF00));
    }
}

TEST(Railway, EqualityIgnoresTheStripLengthButCopiesKeepIt)
{
    CTielu a(Points{{0, 0}, {20, 0}});
    CTielu b(Points{{0, 0}, {20, 0}});
    b.segmentLength = 9.0;
    EXPECT_TRUE(a.IsEqual(b));
    b.width = 2.0;
    EXPECT_FALSE(a.IsEqual(b));
    const std::unique_ptr<CEntity> clone = a.Clone();
    a.segmentLength = 4.0;
    EXPECT_EQ(dynamic_cast<const CTielu&>(*a.Clone()).segmentLength, 4.0);
    a.Scale({0, 0}, 3.0, 3.0);
    EXPECT_EQ(a.segmentLength, 4.0);
    EXPECT_EQ(a.width, 1.5);
}

TEST(Railway, BreakingGivesRailways)
{
    platform::ImageCanvas canvas(10, 10);
    const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
    CTielu rail(Points{{0, 0}, {50, 0}, {100, 0}});
    rail.segmentLength = 4.5;
    const std::unique_ptr<CEntity> piece = rail.BreakAt(mode, {50, 0});
    ASSERT_NE(piece, nullptr);
    const auto* other = dynamic_cast<const CTielu*>(piece.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->segmentLength, 4.5);
}

TEST(Railway, RecordReadsAnyNegativeMarkerAndRefusesTheRest)
{
    CTielu rail(Points{{0, 0}, {20, 0}, {20, 20}});
    rail.segmentLength = 7.25;
    const QByteArray body = DoubleLineRecord(rail, rail.vertices, 1.5, -2, false, false, false) + DoubleBytes(7.25);
    EXPECT_EQ(SaveBytes(rail).toHex(), (Int32Bytes(-1) + body).toHex());
    for (const std::int32_t marker : {-1, -2, -100}) {
        bool atEnd = false;
        const std::unique_ptr<CEntity> read = LoadRecord(EtTielu, Int32Bytes(marker) + body, &atEnd);
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(dynamic_cast<const CTielu&>(*read).segmentLength, 7.25);
        EXPECT_TRUE(read->IsEqual(rail));
    }
    for (const std::int32_t marker : {0, 1, 42}) {
        const QByteArray bytes = Int32Bytes(EtTielu) + Int32Bytes(marker) + body;
        platform::BinaryReader in(bytes);
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
    }
}

}  // namespace

namespace {

// A view of part of a long railway, 2 pixels to the unit, with drawing x
// `left` at device x 20 and y 0 at device y 100.
struct FarView {
    platform::ImageCanvas canvas{200, 200, kGrey};
    double left;
    explicit FarView(double left) : left(left) {}
    TDrawMode Mode()
    {
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, 0.5, 1.0, 20 - left / 0.5, 100, 0, 0);
        mode.mmPerInch = canvas.LogPixelsX();
        return mode;
    }
    QRgb At(double x) const { return canvas.Image().pixel(int(std::lround(20 + (x - left) * 2)), 100); }
};

// Strips keep their length however long the track: strip k of 6 units is
// black for even k, wherever the view looks.
TEST(Railway, StripsKeepTheirLengthOnLongTracks)
{
    struct Case {
        double length;
        double left;  // where the view starts
    };
    const Case cases[] = {
        {240000, 0},       {240000, 120000},  {240000, 239940}, {1e7, 5e6 + 0.5},
        {1e12, 6e11},      {1e12, 1e12 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.left);
        CTielu rail(Points{{0.0, 0.0}, {c.length, 0.0}});
        rail.width = 20;
        FarView v(c.left);
        rail.Draw(v.Mode());
        const double k0 = std::ceil(c.left / 6);
        for (int i = 0; i < 8; ++i) {
            const double k = k0 + i;
            const double mid = 6 * k + 3;
            if (mid > c.length)
                break;
            EXPECT_EQ(v.At(mid), std::fmod(k, 2) == 0 ? kBlack : kWhite) << "strip " << k;
        }
    }
}

// The colour after a vertex follows the strip count of everything before it,
// also when the view shows only the vertex of a long track.
TEST(Railway, ColoursCarryPastAVertexFarAlong)
{
    // 240003 units: 40001 strips, the last black (240000..240003); the next
    // segment starts white.
    CTielu rail(Points{{0, 0}, {240003, 0}, {240100, 0}});
    rail.width = 20;
    FarView v(239980);
    rail.Draw(v.Mode());
    EXPECT_EQ(v.At(239997 + 1.5), kWhite);
    EXPECT_EQ(v.At(240001.5), kBlack);
    EXPECT_EQ(v.At(240003 + 3), kWhite);
    EXPECT_EQ(v.At(240003 + 9), kBlack);
}

// Drawn through a narrow window or as a whole, a railway gives the same
// pixels where both show it: the strips a view skips are off its canvas.
TEST(Railway, AViewOfPartDrawsWhatTheWholeDraws)
{
    CTielu rail(Points{{0, 0}, {300, 40}, {330, -100}, {600, -90}});
    rail.width = 14;
    rail.segmentLength = 7;
    platform::ImageCanvas whole(700, 300, kGrey);
    TDrawMode all = pixelprobes::PixelMode(&whole, DrawNormal, 20, 150);
    rail.Draw(all);
    for (const int left : {0, 150, 280, 320, 500}) {
        SCOPED_TRACE(left);
        platform::ImageCanvas part(60, 300, kGrey);
        rail.Draw(pixelprobes::PixelMode(&part, DrawNormal, 20 - left, 150));
        // Slanted outlines cut by the canvas edge may step differently
        // there; the strips drawn must not.
        int differing = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 10; x < 50; ++x)
                differing += part.Image().pixel(x, y) != whole.Image().pixel(x + left, y);
        EXPECT_EQ(differing, 0);
    }
}

// Tiny strips on a long track: strips thinner than a pixel cannot be told
// apart, so each segment is one band of the colour they mix to, outlined
// like a strip.
TEST(Railway, TinyStripsOnALongTrackStayBounded)
{
    Points points;
    for (int i = 0; i < 50; ++i)
        points.emplace_back(1e5 * i, 0.0);
    CTielu rail(points);
    rail.segmentLength = 1e-6;
    rail.width = 100;
    PolygonCountingCanvas canvas(100, 100);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 10.0, 1.0, 0, 50, 0, 0);
    rail.Draw(mode);
    EXPECT_LE(canvas.polygons, 49);
    EXPECT_GT(pixelprobes::CountColour(canvas.Image(), pixelprobes::Rgb(0x808080)), 20 * 80);
    EXPECT_GT(pixelprobes::CountColour(canvas.Image(), kBlack), 0);
    EXPECT_EQ(pixelprobes::CountColour(canvas.Image(), kWhite, QRect(0, 45, 100, 10)), 0);
}

TEST(Railway, ExtremeValuesDrawAndHitWithoutFault)
{
    const double nan = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    platform::ImageCanvas canvas(200, 200);
    const TDrawMode mode = pixelprobes::PixelMode(&canvas, DrawNormal, 100, 100);
    for (const double v : {nan, kInf, -kInf, 1e300, -5.0, 0.0, 2e30}) {
        SCOPED_TRACE(v);
        std::vector<std::unique_ptr<CEntity>> all;
        auto rail = std::make_unique<CTielu>(Points{{0.0, 0.0}, {v, 10.0}, {50.0, 50.0}});
        rail->width = v;
        rail->segmentLength = v;
        all.push_back(std::move(rail));
        all.push_back(std::make_unique<CTielu>(Points{{0, 0}, {1e30, 1e30}}));
        for (const int kind : {int(DrawNormal), int(DrawXorHighlight)}) {
            TDrawMode m = mode;
            m.drawKind = kind;
            for (const auto& e : all) {
                e->Draw(m);
                e->DrawGrips(m);
                e->HitTest(m, {10, 10}, PickAperture);
                e->GetQueryExtent();
            }
        }
    }
}

}  // namespace

namespace {

// `unitsPerPixel` drawing units to the device pixel, drawing (0, 0) at
// device (originX, originY), y up.
TDrawMode ZoomMode(platform::Canvas* canvas, double unitsPerPixel, double originX, double originY)
{
    TDrawMode mode;
    mode.Init(canvas, DrawNormal, unitsPerPixel, 1.0, originX, originY, 0, 0);
    mode.mmPerInch = canvas->LogPixelsX();
    return mode;
}

// Every strip of the track, one polygon each in its colour, skipping only
// those whose device box lies well off the canvas: the railway as the strip
// loop defines it, whatever the view.
void DrawStripByStrip(const CTielu& rail, const TDrawMode& mode)
{
    std::vector<TPosition2D> right;
    std::vector<TPosition2D> left;
    OffsetPolyline(rail.vertices, right, left, rail.width, rail.closed);
    const std::vector<CLine> side1 = CBreakLine(right).ToSegments();
    const std::vector<CLine> side2 = CBreakLine(left).ToSegments();
    const QRect near = mode.canvas->ClipBox().adjusted(-8, -8, 8, 8);
    const double step = rail.segmentLength;
    bool black = true;
    for (std::size_t i = 0; i < side1.size() && i < side2.size(); ++i) {
        const CLine& s1 = side1[i];
        const CLine& s2 = side2[i];
        const double length = s1.Length();
        if (!(length > 0))
            continue;
        const double angle = s1.Angle();
        const std::int64_t n = std::max<std::int64_t>(1, std::int64_t(std::ceil(length / step - 1e-9)));
        for (std::int64_t k = 0; k < n; ++k) {
            const TPosition2D corners[4] = {
                k == 0 ? s1.start : PolarPoint(s1.start, double(k) * step, angle),
                k == n - 1 ? s1.end : PolarPoint(s1.start, double(k + 1) * step, angle),
                k == n - 1 ? s2.end : PolarPoint(s2.start, double(k + 1) * step, angle),
                k == 0 ? s2.start : PolarPoint(s2.start, double(k) * step, angle),
            };
            QPolygonF device;
            for (const TPosition2D& c : corners) {
                const TPosition2D d = mode.DocToDevice(c);
                device << QPointF(d.x, d.y);
            }
            if (!device.boundingRect().intersects(QRectF(near)))
                continue;
            CPolygon strip;
            strip.brushStyle = 0;
            strip.vertices.assign(std::begin(corners), std::end(corners));
            strip.brushColor = (black == (k % 2 == 0)) ? 0x000000 : 0xFFFFFF;
            strip.Draw(mode);
        }
        if (n % 2 == 1)
            black = !black;
    }
}

// However long the strips and however far the zoom, one draw looks only at
// strips that come onto the canvas, and one more at each end of a run, never
// at more than the canvas has pixels; where the strips are at least a pixel
// wide it draws just what drawing every strip draws.
TEST(Railway, ADrawLooksAtNoMoreStripsThanTheCanvasShows)
{
    struct Case {
        const char* name;
        Points track;
        double width;
        double strip;
        std::vector<double> unitsPerPixel;
        TPosition2D origin;  // device point of drawing (0, 0)
        bool wide;           // strips at least a pixel long at every zoom given
        bool closed = false;
    };
    const Case cases[] = {
        {"ordinary track", {{-20.0, 0.0}, {180.0, 30.0}}, 1.5, 6, {0.125, 1, 5}, {10, 100}, true},
        {"corners of 90, 45 and 135 degrees",
         {{0.0, 0.0}, {120.0, 0.0}, {120.0, 80.0}, {60.0, 140.0}, {160.0, 170.0}},
         12,
         7,
         {0.5, 1, 4},
         {20, 180},
         true},
        {"closed track", {{0.0, 0.0}, {150.0, 0.0}, {150.0, 120.0}, {0.0, 120.0}}, 8, 9, {1, 3}, {20, 160}, true, true},
        {"long track seen in part", {{-1e6, 0.0}, {1e6, 5.0}}, 10, 6, {0.5, 3}, {100, 100}, true},
        {"long strips far out", {{-1e12, -1.5e11}, {1e12, 1.5e11}}, 1e9, 1e9, {5e8, 1e7}, {100, 100}, true},
        {"strips of 1e-300", {{10.0, 0.0}, {190.0, 0.0}}, 10, 1e-300, {1e-300, 1, 1e300}, {0, 100}, false},
        {"strips sheared along a sharp corner", {{-1000.0, 0.0}, {1000.0, 0.0}, {-1000.0, 0.5}}, 20, 2,
         {1e-300, 1e-9, 1e-3, 0.265, 1, 13}, {100, 100}, false},
        {"more strips than a double numbers, sheared", {{-3.6e68, 0.0}, {3.6e68, 0.0}, {-3.6e68, 1e50}}, 1e60,
         1e-300, {1e-300, 1, 1e7, 1e52, 1e54, 1e300}, {100, 100}, false},
    };
    constexpr int kSize = 200;
    // Room around the canvas for a strip's pen and the rounding of its
    // corners to whole pixels: a strip farther off shows nothing.
    constexpr double kRoom = 8;
    // However the strips lie, a draw never looks at more strips of a
    // segment than the canvas and its room have pixels.
    constexpr double kPixels = (kSize + 2 * kRoom) * (kSize + 2 * kRoom);
    for (const Case& c : cases) {
        CTielu rail(c.track);
        rail.width = c.width;
        rail.segmentLength = c.strip;
        rail.closed = c.closed;
        std::vector<TPosition2D> right;
        std::vector<TPosition2D> left;
        OffsetPolyline(rail.vertices, right, left, rail.width, rail.closed);
        const std::vector<CLine> side1 = CBreakLine(right).ToSegments();
        const std::vector<CLine> side2 = CBreakLine(left).ToSegments();
        for (const double zoom : c.unitsPerPixel) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << zoom << " units per pixel");
            PolygonCountingCanvas canvas(kSize, kSize, kGrey);
            const TDrawMode mode = ZoomMode(&canvas, zoom, c.origin.x, c.origin.y);
            rail.Draw(mode);
            // Whether strip k of a segment, of the given length, comes within
            // the room of the canvas: its device corners, from the sides.
            const auto shown = [&](const CLine& s1, const CLine& s2, double step, std::int64_t k) {
                const double angle = s1.Angle();
                const TPosition2D corners[4] = {PolarPoint(s1.start, double(k) * step, angle),
                                                PolarPoint(s1.start, double(k + 1) * step, angle),
                                                PolarPoint(s2.start, double(k + 1) * step, angle),
                                                PolarPoint(s2.start, double(k) * step, angle)};
                double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
                for (const TPosition2D& corner : corners) {
                    const TPosition2D d = mode.DocToDevice(corner);
                    if (std::isnan(d.x) || std::isnan(d.y))
                        return true;  // no telling: taken as shown
                    minX = std::min(minX, d.x);
                    maxX = std::max(maxX, d.x);
                    minY = std::min(minY, d.y);
                    maxY = std::max(maxY, d.y);
                }
                return !(maxX < -kRoom || minX > kSize + kRoom || maxY < -kRoom || minY > kSize + kRoom);
            };
            const std::vector<TRailStrips> spans = rail.VisitedStrips(mode);
            ASSERT_EQ(spans.size(), std::min(side1.size(), side2.size()));
            long drawn = 0;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                const TRailStrips& span = spans[i];
                const std::int64_t strips = span.band ? 0 : std::max<std::int64_t>(0, span.through - span.first + 1);
                drawn += span.band ? 1 : strips + 1;
                EXPECT_LE(double(strips), kPixels);
                if (span.band || strips == 0)
                    continue;
                // The strips visited are those the canvas shows, but for one
                // more at each end for rounding.
                const double step = span.step;
                ASSERT_GE(step, c.strip);
                int unseen = 0;
                for (std::int64_t k = span.first; k <= span.through; ++k)
                    unseen += shown(side1[i], side2[i], step, k) ? 0 : 1;
                EXPECT_LE(unseen, 2) << "segment " << i << ": strips " << span.first << ".." << span.through;
                // Wide strips along a segment: no more than the canvas's
                // diagonal and its room hold, and one at each end.
                if (c.wide) {
                    const double diagonal = std::sqrt(2.0) * (kSize + 2 * kRoom);
                    EXPECT_LE(double(strips), diagonal / (step / zoom) + 2) << "segment " << i;
                }
            }
            if (c.wide) {
                for (const TRailStrips& span : spans)
                    EXPECT_FALSE(span.band);
            }
            // Every polygon drawn is a visited strip or band.
            EXPECT_LE(canvas.polygons, drawn);
            if (c.wide) {
                ASSERT_GE(c.strip / zoom, 1.0);
                platform::ImageCanvas reference(kSize, kSize, kGrey);
                DrawStripByStrip(rail, ZoomMode(&reference, zoom, c.origin.x, c.origin.y));
                EXPECT_GT(pixelprobes::CountNot(reference.Image(), pixelprobes::Rgb(kGrey)), 0);
                if (c.strip / zoom >= 4 && c.width / zoom >= 4) {
                    EXPECT_GT(pixelprobes::CountColour(reference.Image(), kWhite), 0);
                }
                EXPECT_TRUE(canvas.Image() == reference.Image());
            }
        }
    }
}

}  // namespace
