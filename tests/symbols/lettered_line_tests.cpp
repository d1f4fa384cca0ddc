/*
 * Checks a polyline that repeats a text along its segments: how many pieces fit, where the text
 * and its gap fall, what each drawing kind shows, and how the record is saved, read and bounded.
 * The drawing tests render to an off-screen canvas through PaperView and count pixels by colour;
 * RedLettered gives red text on a blue line so that the two can be told apart. DeviceX ties
 * positions on the drawing to pixel columns through the same view. The class-wide checks at the
 * end run on their own samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/lettered_line.h"
#include "test_support.h"
#include "text_record_bytes.h"

namespace {

using textrecords::Bytes;
using Points = std::vector<TPosition2D>;

// Red sits in the low byte and blue in the high one, the reverse of QRgb, so these colours go
// through pixelprobes::Rgb before they are compared with image pixels.
constexpr platform::TColor kRed = 0x0000FF;
constexpr platform::TColor kBlue = 0xFF0000;

TEST(LetteredLine, WholePiecesPerSegmentAndNoneForAStepThatIsNotPositive)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double length, step;
        long long pieces;
    };
    // The count is length / step rounded down: 40 / 15 is 2.67 and gives 2, while 45 / 15 fits
    // exactly and gives 3. A step that is zero, negative, NaN or infinite gives 0, and so does an
    // infinite length.
    const Case cases[] = {
        {40, 15, 2}, {14, 15, 0}, {45, 15, 3}, {30, 15, 2}, {0, 15, 0}, {40, 30, 1},
        {40, 0, 0}, {40, -15, 0}, {40, nan, 0}, {40, inf, 0}, {inf, 15, 0},
        // Beyond the bound: reported as one more than the bound.
        {1e9, 1e-3, CZBreakLine::kMaxPiecesPerSegment + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.step);
        EXPECT_EQ(CZBreakLine::PieceCount(c.length, c.step), c.pieces);
    }
}

// A paper view at scale 1 (96 / 25.4 pixels to the millimetre), (0, 0) at
// device (20, 150), at the given drawing scale.
TDrawMode PaperView(platform::Canvas* canvas, int kind = DrawNormal, double drawingScale = 1.0)
{
    TDrawMode mode;
    mode.Init(canvas, kind, 1.0, drawingScale, 20, 150, 0, 0);
    return mode;
}

int DeviceX(const TDrawMode& mode, double x)
{
    // Rounds to the nearest column. In the plain paper view x = 40 lands on 20 + 40 * 96 / 25.4 =
    // 171.2, so column 171.
    return int(std::lround(mode.DocToDevice(TPosition2D(x, 0.0)).x));
}

// Pixels of the red text, smoothed edges included; white and the blue line
// are not.
bool Reddish(QRgb p)
{
    // A margin instead of an exact colour: white (255 against 255) and blue (0 against 255) fail,
    // while an edge pixel of (255, 155, 155) passes with a difference of 100. The faintest edges,
    // 60 or less apart, are not counted.
    return qRed(p) > qBlue(p) + 60;
}

// The empty default rectangle stands for the whole image.
int CountRed(const QImage& img, const QRect& area = QRect())
{
    return pixelprobes::CountWhere(img, Reddish, area);
}

// Text pixels between two x positions on the drawing, rows 130..170.
int RedBetween(const QImage& img, const TDrawMode& mode, double x0, double x1)
{
    const int a = DeviceX(mode, x0);
    const int b = DeviceX(mode, x1);
    // Column b itself is left out, so neighbouring ranges such as 0..15 and 15..30 share no pixel.
    // The rows reach 20 pixels to either side of a line at y = 0, which runs at row 150.
    return CountRed(img, QRect(a, 130, b - a, 40));
}

std::unique_ptr<CZBreakLine> RedLettered(Points points)
{
    auto line = std::make_unique<CZBreakLine>(std::move(points));
    line->label.font->color = kRed;
    line->penColor = kBlue;
    return line;
}

TEST(LetteredLine, PiecesFromTheFirstVertexAndAPlainRest)
{
    struct Case {
        const char* name;
        double length;
        double drawingScale;
        std::vector<std::pair<double, double>> withText;
        std::vector<std::pair<double, double>> withoutText;
    };
    // With the default step of 15, a length of 40 holds the pieces 0..15 and 15..30 and leaves a
    // plain rest of 10. At drawing scale 2 the step is 30 on the drawing, so one piece fits and
    // again 10 is left.
    const Case cases[] = {
        {"40 at step 15", 40, 1.0, {{0, 15}, {15, 30}}, {{30.5, 40}}},
        {"14 gets no text", 14, 1.0, {}, {{0, 14}}},
        {"drawing scale 2 doubles the step", 40, 2.0, {{0, 30}}, {{30.5, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = RedLettered({{0.0, 0.0}, {c.length, 0.0}});
        platform::ImageCanvas canvas(400, 300);
        const TDrawMode mode = PaperView(&canvas, DrawNormal, c.drawingScale);
        line->Draw(mode);
        for (const auto& [x0, x1] : c.withText)
            EXPECT_GT(RedBetween(canvas.Image(), mode, x0, x1), 10) << x0;
        for (const auto& [x0, x1] : c.withoutText)
            EXPECT_EQ(RedBetween(canvas.Image(), mode, x0, x1), 0) << x0;
        // The pen colours the line, never the text.
        EXPECT_GT(pixelprobes::CountColour(canvas.Image(), pixelprobes::Rgb(kBlue)), 20);
    }
}

TEST(LetteredLine, TextSitsInAGapInTheMiddleOfEachPiece)
{
    // A white text on white shows only the gap it leaves in the line.
    CZBreakLine line({{0.0, 0.0}, {40.0, 0.0}});
    line.label.font->color = platform::kWhite;
    line.label.SetText(QStringLiteral("WW"));
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperView(&canvas);
    // A copy is placed, so the line's own label stays as it was for the Draw below.
    CRText placed(line.label);
    line.PlaceLabel(placed, mode, {0.0, 0.0}, {15.0, 0.0});
    const double d = placed.p1.DistanceTo(placed.p4);
    // These limits keep the probes below in order. The outer probe at 7.5 - d/2 - 0.5 stays to the
    // right of 0.5 only while d is under 13, and the inner ones stay apart from the middle as long
    // as d is over 1.
    ASSERT_GT(d, 2.0);
    ASSERT_LT(d, 13.0);
    EXPECT_NEAR((placed.p1.x + placed.p4.x) / 2, 7.5, 1e-9);
    line.Draw(mode);
    // Row 150 is where the line itself runs, so a blank there is the gap.
    const std::string row = pixelprobes::InkRow(canvas.Image(), 150, DeviceX(mode, 0), DeviceX(mode, 40));
    // The row starts at the column of x = 0, hence the subtraction; a position outside 0..40 would
    // index past the string.
    const auto inked = [&](double x) { return row[std::size_t(DeviceX(mode, x) - DeviceX(mode, 0))] != '.'; };
    // Probes lie half a unit, about 2 pixels, outside each gap's edges, so that rounding cannot
    // tip them over. The second piece is 15..30 with its middle at 22.5; 31 and 39 are on the
    // plain rest.
    for (const double x : {0.5, 7.5 - d / 2 - 0.5, 7.5 + d / 2 + 0.5, 15.5, 22.5 - d / 2 - 0.5, 22.5 + d / 2 + 0.5, 31.0, 39.0})
        EXPECT_TRUE(inked(x)) << x << " " << row;
    for (const double x : {7.5 - d / 2 + 0.5, 7.5, 7.5 + d / 2 - 0.5, 22.5})
        EXPECT_FALSE(inked(x)) << x << " " << row;
}

TEST(LetteredLine, PiecesNeverSpanAVertexAndLeftwardTextStaysUpright)
{
    // Each segment is 20 long and counts its pieces anew from its own start: one piece of 15 with
    // its text at 7.5, then a rest of 5. The middle of the second rest is 17.5, where no red may
    // appear.
    const auto line = RedLettered({{0.0, 0.0}, {20.0, 0.0}, {20.0, 20.0}});
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperView(&canvas);
    line->Draw(mode);
    const QImage& img = canvas.Image();
    const auto redNear = [&](double x, double y) {
        const TPosition2D d = mode.DocToDevice(TPosition2D(x, y));
        // A box of 12 pixels, about 3.2 units, to each side of the point.
        return CountRed(img, QRect(int(d.x) - 12, int(d.y) - 12, 24, 24));
    };
    EXPECT_GT(redNear(7.5, 0.0), 0);
    EXPECT_GT(redNear(20.0, 7.5), 0);
    EXPECT_EQ(redNear(20.0, 17.5), 0);

    CRText placed(line->label);
    // This piece runs from right to left, yet the text's p1 must still come out to the left of p4,
    // or it would read upside down.
    line->PlaceLabel(placed, mode, {40.0, 5.0}, {25.0, 5.0});
    EXPECT_LT(placed.p1.x, placed.p4.x);
    EXPECT_GT(placed.p1.y, 5.0);  // the top edge above the line, the text across it
}

TEST(LetteredLine, DrawKinds)
{
    const auto line = RedLettered({{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}});
    const QRgb green = 0xFF00FF00;
    struct Case {
        int kind;
        bool text;
        bool grips;
    };
    for (const Case c : {Case{DrawNormal, true, false}, Case{DrawOutline, true, true}, Case{DrawXorHighlight, false, false},
                         Case{DrawErase, false, true}, Case{DrawDashed, true, false}}) {
        SCOPED_TRACE(c.kind);
        platform::ImageCanvas canvas(400, 300);
        line->Draw(PaperView(&canvas, c.kind));
        const QImage& img = canvas.Image();
        // Just above the horizontal segment, clear of the vertical one: only
        // a text inks there.
        const TDrawMode mode = PaperView(&canvas, c.kind);
        const QRect band(DeviceX(mode, 1), 142, DeviceX(mode, 35) - DeviceX(mode, 1), 6);
        // The band is not checked for DrawErase, so the text flag of that case proves nothing.
        if (c.kind != DrawErase) {
            // Ink of any colour counts here, so the check does not depend on a drawing kind
            // keeping the text red.
            EXPECT_EQ(pixelprobes::CountNot(img, pixelprobes::kWhiteRgb, band) > 0, c.text);
        }
        EXPECT_EQ(pixelprobes::CountColour(img, green) > 0, c.grips);
    }
}

TEST(LetteredLine, ZeroStepAndAHugeCountDrawPlainWithoutFault)
{
    // 0 and -5 give no pieces at all. 1e-12 on a length of 2e6 would give 2e18 pieces, far past
    // the bound, and the line is then drawn plain instead of being walked piece by piece.
    for (const double spacing : {0.0, -5.0, 1e-12}) {
        SCOPED_TRACE(spacing);
        auto line = RedLettered({{-1e6, 0.0}, {1e6, 0.0}});
        line->labelSpacing = spacing;
        platform::ImageCanvas canvas(400, 300);
        line->Draw(PaperView(&canvas));
        EXPECT_EQ(CountRed(canvas.Image()), 0);
        EXPECT_GT(pixelprobes::CountColour(canvas.Image(), pixelprobes::Rgb(kBlue)), 100);
    }
}

// Pieces off the canvas are passed over, but every piece that shows, whole
// or in part, is drawn: the canvas shows the texts that the same place of
// a canvas three times as wide shows (strip by strip; glyph edges may fall
// a pixel apart).
TEST(LetteredLine, PiecesOffTheCanvasChangeNothingOnIt)
{
    // The small canvas shows x from about -5.3 to 100.5. The first line overruns it on both sides,
    // the second starts just inside the left edge and leaves on the right, and the third crosses
    // it from top to bottom.
    for (const Points& points : {Points{{-1000.0, 0.0}, {1000.0, 0.0}}, Points{{-2.5, 3.0}, {1497.5, 3.0}},
                                 Points{{50.0, -500.0}, {50.0, 500.0}}}) {
        auto line = RedLettered(points);
        // Longer than a piece: the texts reach past their pieces' ends.
        line->label.SetText(QStringLiteral("字线字线字线字线"));
        platform::ImageCanvas small(400, 300);
        line->Draw(PaperView(&small));
        platform::ImageCanvas wide(1200, 300);
        TDrawMode wideView;
        // The origin is at column 420, which is 400 more than in PaperView, so columns 400..799
        // here show the same place as 0..399 of the small canvas.
        wideView.Init(&wide, DrawNormal, 1.0, 1.0, 420, 150, 0, 0);
        line->Draw(wideView);
        const QImage crop = wide.Image().copy(400, 0, 400, 300);
        EXPECT_GT(CountRed(small.Image()), 100);
        for (int x = 0; x < 400; x += 20) {
            for (int y = 0; y < 300; y += 20) {
                const QRect strip(x, y, 20, 20);
                const int want = CountRed(crop, strip);
                const int got = CountRed(small.Image(), strip);
                // The slack grows with the ink: a strip that should be empty may hold 4 red
                // pixels, one with 50 may be off by 14. A missing or extra text goes well beyond
                // that in the strips it fills.
                EXPECT_LE(std::abs(got - want), want / 5 + 4) << x << "," << y << ": " << got << " of " << want;
            }
        }
    }
}

TEST(LetteredLine, DefaultsFontEqualityAndScaling)
{
    CZBreakLine line({{0.0, 0.0}, {40.0, 0.0}});
    EXPECT_EQ(line.typeId, EtZBreakLine);
    EXPECT_EQ(line.name, QStringLiteral("字线"));
    EXPECT_EQ(line.GetText(), QStringLiteral("字线"));
    EXPECT_EQ(line.label.font->Size(), 10);
    EXPECT_DOUBLE_EQ(line.labelSpacing, 15.0);
    EXPECT_EQ(line.GetFont(), line.label.font.get());
    line.SetText(QString());
    // An empty text reads back as a single blank, not as an empty string.
    EXPECT_EQ(line.GetText(), QStringLiteral(" "));

    platform::FontValue font;
    font.name = QStringLiteral("黑体");
    line.SetFont(&font);
    EXPECT_EQ(line.label.font->name, QStringLiteral("黑体"));
    // A null font is ignored and the font set before stays.
    line.SetFont(nullptr);
    EXPECT_EQ(line.label.font->name, QStringLiteral("黑体"));

    CZBreakLine other({{0.0, 0.0}, {40.0, 0.0}});
    other.labelSpacing = 3;
    EXPECT_TRUE(other.IsEqual(line));  // texts and intervals play no part
    other.vertices[1].x = 41;
    EXPECT_FALSE(other.IsEqual(line));

    const std::unique_ptr<CEntity> clone = line.Clone();
    auto* copy = dynamic_cast<CZBreakLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), line.GetText());
    EXPECT_EQ(copy->label.font->name, QStringLiteral("黑体"));

    const int size = line.label.font->Size();
    // Only the vertices scale. The step and the font size keep their values, so a longer line gets
    // more texts, not larger ones: 40 / 15 holds 2 pieces, 80 / 15 holds 5.
    line.Scale({0.0, 0.0}, 2.0, 3.0);
    EXPECT_EQ(line.vertices[1], TPosition2D(80.0, 0.0));
    EXPECT_DOUBLE_EQ(line.labelSpacing, 15.0);
    EXPECT_EQ(line.label.font->Size(), size);
}

// Gives the record without a leading type number; ReadEntityWithType expects that number in front,
// so a caller that goes through it must add it.
QByteArray Saved(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

TEST(LetteredLine, RecordCurrentAndOldestLayouts)
{
    CZBreakLine line({{1.0, 2.0}, {30.0, 2.0}, {30.0, 9.5}});
    line.labelSpacing = 22.5;
    line.label.SetText(QStringLiteral("电缆"));
    // A plain polyline with the same vertices and attributes supplies the inner part of the
    // expected record. Its type number is set by hand, as the record must carry that of the
    // lettered line.
    CBreakLine base(line.vertices);
    base.CopyAttributes(line);
    base.typeId = EtZBreakLine;
    // The lettered line's own part comes last: the step as a double, then the label's whole
    // record. Both layouts end with it.
    const QByteArray tail = Bytes().F64(22.5).Raw(Saved(line.label)).Get();
    // The marker -1 in front tells this layout from the oldest one, which starts straight with the
    // polyline's record.
    const QByteArray current = Bytes().I32(-1).Raw(Saved(base)).Raw(tail).Get();
    EXPECT_EQ(testsupport::HexBytes(Saved(line)), testsupport::HexBytes(current));

    // The oldest layout: no marker of its own, the polyline's oldest record
    // (the entity's oldest: narrow name, seven int32; then the vertices).
    const QByteArray oldest = Bytes()
                                  .Narrow(QByteArray::fromHex("d7d6cfdf"))  // 字线
                                  .I32(EtZBreakLine).I32(0x123456).I32(1).I32(2).I32(1).I32(0).I32(3)
                                  .I32(2).F64(1.0).F64(2.0).F64(30.0).F64(2.0)
                                  .Raw(tail)
                                  .Get();
    struct Case {
        const char* name;
        QByteArray bytes;
        int vertices;
    };
    for (const Case& c : {Case{"current", current, 3}, Case{"oldest", oldest, 2}}) {
        SCOPED_TRACE(c.name);
        CZBreakLine read;
        // A value that neither record holds, so the 22.5 checked below must come from the bytes.
        read.labelSpacing = 1;
        platform::BinaryReader in(c.bytes);
        read.Load(in);
        // Load must use up the record exactly; a byte too many or too few would put the reader out
        // of step for whatever follows in a stream.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read.VertexCount(), c.vertices);
        EXPECT_DOUBLE_EQ(read.labelSpacing, 22.5);
        EXPECT_EQ(read.GetText(), QStringLiteral("电缆"));
    }
    CZBreakLine old;
    platform::BinaryReader in(oldest);
    old.Load(in);
    EXPECT_EQ(old.name, QStringLiteral("字线"));
    // Of the seven int32, the second comes back as the pen colour, the fourth as the width and the
    // last as the layer.
    EXPECT_EQ(old.penColor, 0x123456u);
    EXPECT_EQ(old.penWidth, 2);
    EXPECT_EQ(old.layer, 3);

    // An impossible vertex count is a read error, not an allocation.
    const QByteArray huge = Bytes().I32(-1).I32(-1).Raw(Saved(base).mid(4, Saved(base).size() - 4 - 4 - 48)).Get();
    // The bytes before the count are the valid record cut short: its last 4 + 48 bytes, the count
    // and 3 vertices of two doubles each, are dropped. The count put in their place is 2147483647,
    // which at 16 bytes a vertex would ask for about 34 GB.
    QByteArray withCount = Bytes().I32(EtZBreakLine).Raw(huge).I32(0x7FFFFFFF).Get();
    platform::BinaryReader bad(withCount);
    EXPECT_THROW(ReadEntityWithType(bad), platform::ReadError);
}

TEST(LetteredLine, QueryExtentHoldsTextsPastTheEnds)
{
    // Room for one piece, 0..15, so the text is centred on 7.5. Seven characters are wider than
    // the piece and reach past x = 0, where the vertices alone would end the box.
    CZBreakLine line({{0.0, 0.0}, {16.0, 0.0}});
    line.label.SetText(QStringLiteral("很长很长的文字"));
    // Noted before the extent is asked for, because the step on the drawing, and with it the
    // places of the texts, depends on the drawing scale.
    line.NoteExtentDrawingScale(1.0);
    const TQueryExtent q = line.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    platform::ImageCanvas canvas(400, 300);
    const TDrawMode mode = PaperView(&canvas);
    CRText placed(line.label);
    line.PlaceLabel(placed, mode, {0.0, 0.0}, {15.0, 0.0});
    EXPECT_LT(q.box.minX, std::min(placed.p1.x, placed.p4.x));
    EXPECT_GT(q.box.maxY, placed.p1.y);
}

constexpr classchecks::TXorRestore kHighlightOnly = classchecks::TXorRestore::Highlight;

std::unique_ptr<CEntity> Lettered(Points points, const char* text, double spacing)
{
    auto line = std::make_unique<CZBreakLine>(std::move(points));
    // The narrow literals of the samples are taken as UTF-8, so the compiler must emit them in
    // that encoding.
    line->SetText(QString::fromUtf8(text));
    line->labelSpacing = spacing;
    line->penWidth = 2;
    return line;
}

// The point given with each sample lies on its polyline: (-50, -20) on the first segment, (-90, 0)
// on the second. The first sample has a slanted segment, about 64 long with 4 pieces of 15; the
// second runs leftward and then down, with a text longer than its step of 10, so neighbouring
// texts overlap.
const classchecks::TEntitySample kLetteredSamples[] = {
    {"CZBreakLine", [] { return Lettered({{-90.0, -20.0}, {0.0, -20.0}, {40.0, 30.0}}, "字线", 15.0); },
     {-50.0, -20.0}, true, kHighlightOnly},
    {"CZBreakLine_longText_leftward",
     [] { return Lettered({{90.0, 40.0}, {-90.0, 40.0}, {-90.0, -60.0}}, "很长很长的文字", 10.0); }, {-90.0, 0.0}, true,
     kHighlightOnly},
};

ENTITY_CLASS_CHECKS(LetteredLineClass, kLetteredSamples);

}  // namespace
