// Records and values of the symbols that a damaged or crafted file can
// hold: each case once broke a promise of the readers or the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "geometry/draw_mode.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/entities/railway.h"

namespace {

using namespace pixelprobes;

class CountingCanvas : public platform::ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    void LineTo(int x, int y) override
    {
        ++lines;
        ImageCanvas::LineTo(x, y);
    }
    void Polygon(const QPolygon& points) override
    {
        ++polygons;
        ImageCanvas::Polygon(points);
    }
    void TextOut(int x, int y, const QString& text) override
    {
        ++texts;
        ImageCanvas::TextOut(x, y, text);
    }
    long lines = 0;
    long polygons = 0;
    long texts = 0;
};

QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, entity);
    return out.TakeBuffer();
}

std::unique_ptr<CEntity> Read(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes);
    return ReadEntityWithType(in);
}

struct TLabelledSymbol {
    const char* name;
    std::function<std::unique_ptr<CEntity>(int labelTypeId)> make;
};

// The label is a whole text record inside the symbol's record, with a type
// code of its own; a file may store any value there.
const TLabelledSymbol kLabelled[] = {
    {"axis",
     [](int code) {
         auto axis = std::make_unique<CZhouXian>(TPosition2D(-80, 0), TPosition2D(60, 0));
         axis->SetText(QStringLiteral("A"));
         axis->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(axis));
     }},
    {"elevation",
     [](int code) {
         auto level = std::make_unique<CBiaoGaoLine>(TPosition2D(-50, 10), TPosition2D(60, 10));
         level->SetText(QStringLiteral("±0.000"));
         level->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(level));
     }},
    {"lettered",
     [](int code) {
         auto fence = std::make_unique<CZBreakLine>(std::vector<TPosition2D>{{-90, -20}, {0, -20}, {40, 30}});
         fence->SetText(QStringLiteral("围墙"));
         fence->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(fence));
     }},
};

TEST(SymbolHostileRecords, LabelTypeCodeOfTheFileSurvivesCopies)
{
    for (const TLabelledSymbol& c : kLabelled) {
        for (int code : {0, 112, -7}) {
            SCOPED_TRACE(std::string(c.name) + " label type " + std::to_string(code));
            const QByteArray bytes = Record(*c.make(code));
            const std::unique_ptr<CEntity> read = Read(bytes);
            ASSERT_TRUE(read);
            EXPECT_EQ(Record(*read).toHex(), bytes.toHex());
            // Copies save what was read: a drawing saved after copy and
            // paste or undo gives the file's bytes back.
            EXPECT_EQ(Record(*read->Clone()).toHex(), bytes.toHex());
            EXPECT_EQ(Record(*read->Clone()->Clone()).toHex(), bytes.toHex());
        }
    }
}

// A spacing far below a pixel (1e-9 mm from a damaged record): the ticks
// make one band along the whole segment, and the work follows the
// segment's length on the device, not its length over the spacing.
TEST(SymbolHostileRecords, EdgeLineTicksBelowAPixelDrawOneBandAlongTheSegment)
{
    const platform::TColor red = 0x0000FF;
    {
        platform::ImageCanvas canvas(200, 200);
        CBYBreakLine edge(std::vector<TPosition2D>{{10, 0}, {190, 0}});
        edge.tickSpacing = 1e-9;
        edge.tickLength1 = edge.tickLength2 = 20;
        edge.tickAngle = M_PI / 2;
        edge.penColor = red;
        edge.Draw(PixelMode(&canvas, DrawNormal, 0, 100));
        const QImage image = Snapshot(canvas);
        const int band = CountColour(image, Rgb(red), QRect(20, 85, 160, 11)) +
                         CountColour(image, Rgb(red), QRect(20, 105, 160, 11));
        EXPECT_GE(band, 160 * 11 * 9 / 10);
    }
    {
        std::vector<TPosition2D> zigzag;
        for (int i = 0; i <= 16; ++i)
            zigzag.emplace_back(10 + 10 * i, i % 2 ? 10 : 0);
        CountingCanvas canvas(200, 200);
        CBYBreakLine edge(zigzag);
        edge.tickSpacing = 1e-9;
        edge.tickLength1 = edge.tickLength2 = 3;
        edge.Draw(PixelMode(&canvas, DrawNormal, 0, 100));
        // 16 segments of about 14 pixels: a few dozen ticks each.
        EXPECT_GT(canvas.lines, 16 * 20);
        EXPECT_LT(canvas.lines, 16 * 200);
    }
}

// Tick lengths a damaged record may hold: a length that is not a number
// draws no tick and does not stop the view from skipping the ticks off the
// canvas; ticks 1e304 long that all cross the canvas stop at the budget.
TEST(SymbolHostileRecords, EdgeLineTicksOfOddLengthsStayBoundedWork)
{
    {
        CountingCanvas canvas(200, 200);
        CBYBreakLine edge(std::vector<TPosition2D>{{-1e6, 0.0}, {1e6, 0.0}});
        edge.tickSpacing = 1e-299;
        edge.tickLength1 = std::nan("");
        edge.tickLength2 = 3;
        edge.tickAngle = M_PI / 2;
        edge.Draw(PixelMode(&canvas, DrawNormal, 100, 100));
        EXPECT_GT(canvas.lines, 200);
        EXPECT_LT(canvas.lines, 2000);
    }
    {
        std::vector<TPosition2D> zigzag;
        for (int i = 0; i <= 8; ++i)
            zigzag.emplace_back(i % 2 ? 1e6 : -1e6, 10.0 * i);
        CountingCanvas canvas(200, 200);
        CBYBreakLine edge(zigzag);
        edge.tickSpacing = 1e-3;
        edge.tickLength1 = edge.tickLength2 = 1e304;
        edge.tickAngle = M_PI / 2;
        edge.Draw(PixelMode(&canvas, DrawNormal, 100, 100));
        EXPECT_GE(canvas.lines, CBYBreakLine::kMaxTicksPerDraw);
        EXPECT_LE(canvas.lines, CBYBreakLine::kMaxTicksPerDraw + 100);
    }
    {
        // A pen a million pixels wide: ticks a quarter of it apart.
        CountingCanvas canvas(200, 200);
        CBYBreakLine edge(std::vector<TPosition2D>{{-90.0, 0.0}, {90.0, 0.0}});
        edge.tickSpacing = 1e-9;
        edge.tickLength1 = edge.tickLength2 = 3;
        edge.penWidth = 1000000;
        edge.endSymbolMode = 3;
        edge.Draw(PixelMode(&canvas, DrawNormal, 100, 100));
        EXPECT_GE(canvas.lines, 2);
        EXPECT_LE(canvas.lines, 10);
    }
    for (double angle : {std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(angle);
        CountingCanvas canvas(200, 200);
        CBYBreakLine edge(std::vector<TPosition2D>{{-90.0, 0.0}, {90.0, 0.0}});
        edge.tickSpacing = 1e-9;
        edge.tickAngle = angle;
        edge.endSymbolMode = 3;
        edge.Draw(PixelMode(&canvas, DrawNormal, 100, 100));
        // The segment alone: no tick can be drawn at that angle.
        EXPECT_LE(canvas.lines, 2);
        EXPECT_GT(CountColour(Snapshot(canvas), Rgb(edge.penColor), QRect(20, 99, 160, 3)), 150);
    }
}

// A lettered line of many segments crossing the view: pieces below a pixel
// are drawn plain, and one draw letters a bounded number of pieces, fewer
// when each text is drawn as outlines far larger than the view, but all
// that do not pile up on each other.
TEST(SymbolHostileRecords, LetteredLinePiecesStayBoundedWork)
{
    struct TCase {
        const char* name;
        int segments;
        double spacing;
        long minTexts, maxTexts;
        int fontSize = 10;
    };
    const TCase cases[] = {
        {"pieces of a fiftieth of a pixel", 20, 0.02, 0, 0},
        {"pieces of two pixels", 200, 2.0, CZBreakLine::kMaxLetteredPiecesPerDraw / 2,
         CZBreakLine::kMaxLetteredPiecesPerDraw},
        {"ordinary pieces", 4, 20.0, 4 * 8, 4 * 10},
        // Each text takes at most the whole clip box, at least a cached
        // glyph's square.
        {"texts of 400 pixels on pieces of two", 200, 2.0, long(CZBreakLine::kMinOutlinedTextPixels / (200 * 200)),
         long(CZBreakLine::kMinOutlinedTextPixels /
              (CZBreakLine::kCachedTextPixels * CZBreakLine::kCachedTextPixels)),
         300},
        {"texts of 400 pixels on pieces of a hundred", 4, 100.0, 8, 8, 300},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TPosition2D> zigzag;
        for (int i = 0; i <= c.segments; ++i)
            zigzag.emplace_back(i % 2 ? 100.0 : -100.0, double(i % 3));
        CZBreakLine line(zigzag);
        line.SetText(QStringLiteral("W"));
        line.label.font->SetSize(c.fontSize);
        line.labelSpacing = c.spacing;
        CountingCanvas canvas(200, 200);
        line.Draw(PixelMode(&canvas, DrawNormal, 100, 100));
        EXPECT_GE(canvas.texts, c.minTexts);
        EXPECT_LE(canvas.texts, c.maxTexts);
        // The line itself is drawn whatever its pieces.
        EXPECT_GT(CountColour(Snapshot(canvas), Rgb(line.penColor), QRect(0, 95, 200, 10)), 100);
    }
}

// The lettered line of 200 segments and pieces of 0.02 mm in a drawing of
// scale 1:15, as the window zooms in: its texts of 170 to 3,400 pixels are
// drawn as outlines, so a draw letters only as many as their pixels allow,
// and the line shows whole. Text sizes are view millimetres: at 0.22 units
// a pixel a text of 64 mm is 240 pixels high.
TEST(SymbolHostileRecords, LetteredLineOutlinedTextsTakeTheirPixelsFromADraw)
{
    std::vector<TPosition2D> zigzag;
    for (int i = 0; i <= 200; ++i)
        zigzag.emplace_back(i % 2 ? 100.0 : -100.0, double(i % 3));
    CZBreakLine line(zigzag);
    line.SetText(QStringLiteral("W"));
    line.labelSpacing = 0.02;
    constexpr int kW = 1600, kH = 900;
    const double allowance =
        std::max(CZBreakLine::kMinOutlinedTextPixels, CZBreakLine::kOutlinedTextClipAreas * kW * kH);
    for (double unitsPerPixel : {0.059, 0.030, 0.015, 0.22, 0.3}) {
        SCOPED_TRACE(unitsPerPixel);
        CountingCanvas canvas(kW, kH);
        TDrawMode view;
        view.Init(&canvas, DrawNormal, unitsPerPixel * canvas.LogPixelsX() / 25.4, 15.0, kW / 2, kH / 2, 0,
                  canvas.LogPixelsX() / 25.4);
        ASSERT_GT(view.MmToPixels(line.label.TextHeight(view)), CZBreakLine::kCachedTextPixels);
        line.Draw(view);
        EXPECT_GE(canvas.texts, 1);
        // Every outlined text takes at least a cached glyph's square.
        EXPECT_LE(canvas.texts * CZBreakLine::kCachedTextPixels * CZBreakLine::kCachedTextPixels, allowance);
        EXPECT_GT(CountColour(Snapshot(canvas), Rgb(line.penColor), QRect(0, 0, kW, kH)), kW);
    }
}

// Strips of a railway: those thinner than a pixel (a damaged record's strip
// length of 1e-300 mm) make one band of the colour they mix to, and those
// off the canvas are not drawn.
TEST(SymbolHostileRecords, RailwayDrawsNoStripThinnerThanAPixelAndNoneOffTheCanvas)
{
    struct TCase {
        const char* name;
        TPosition2D from, to;
        double stripLength;
        long minPolygons, maxPolygons;
        platform::TColor inside;  // along the middle of the track
    };
    const TCase cases[] = {
        {"strips far below a pixel", TPosition2D(10, 0), TPosition2D(190, 0), 1e-300, 1, 1, 0x808080},
        {"ordinary strips on a track far beyond the canvas", TPosition2D(-1e4, 0.0), TPosition2D(1e4, 0.0), 6, 20,
         400, 0x000000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingCanvas canvas(200, 200);
        CTielu rail(std::vector<TPosition2D>{c.from, c.to});
        rail.width = 10;
        rail.segmentLength = c.stripLength;
        rail.Draw(PixelMode(&canvas, DrawNormal, 0, 100));
        EXPECT_GE(canvas.polygons, c.minPolygons);
        EXPECT_LE(canvas.polygons, c.maxPolygons);
        // The track shows along its whole visible length.
        const QImage image = Snapshot(canvas);
        for (int x : {20, 100, 180})
            EXPECT_GT(CountColour(image, Rgb(c.inside), QRect(x - 5, 97, 10, 7)), 10) << "at x " << x;
    }
}

}  // namespace
