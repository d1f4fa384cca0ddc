/*
 * Builds synthetic drawings of a chosen size and mix for benchmarks to run on. One family repeats
 * plain entities in turn through AddMixedEntity, the other repeats symbols through MakeSymbol.
 * Each builder seeds its own generator and consumes it entity by entity, so adding, dropping or
 * moving a single draw shifts everything placed after it. MixedDrawing and LargeMixedDrawing keep
 * their result in function statics and hand out const references, while the two Build functions
 * return a new drawing that the caller owns.
 */
#include "benchmark_drawings.h"

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "platform/font_value.h"
#include "platform/image_files.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/legend.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/scissor_brace.h"
#include "symbols/entities/t_junction.h"
#include "symbols/entities/tower_crane.h"

#include <QImage>

// i must not be negative, since it indexes the face table. Variant 37, for example, has face 37 %
// 5 = 2, size 6 + 7 * 2 = 20, style 0 and colour 2 * 0x202020 = 0x404040.
platform::FontValue BenchFont(int i)
{
    static const QString faces[] = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                                    QStringLiteral("仿宋"), QStringLiteral("DejaVu Sans")};
    platform::FontValue font;
    font.name = faces[i % 5];
    // The size moves on only after all five faces have had it, which gives 50 different pairs of
    // face and size (6 to 24). The style steps after those 50, so the three together repeat only
    // from variant 200.
    font.SetSize(6 + (i / 5) % 10 * 2);
    font.style = (i / 50) % 4;
    font.color = platform::TColor((i % 7) * 0x202020);
    return font;
}

namespace {

using Spread = std::uniform_real_distribution<double>;

// AddMixedEntity takes a remainder by the size of this list, so count must be at least 1.
std::vector<platform::FontValue> BenchFonts(int count)
{
    std::vector<platform::FontValue> fonts;
    for (int i = 0; i < count; ++i)
        fonts.push_back(BenchFont(i));
    return fonts;
}

// Appends entity i of the mix between corners a and b: lines, 3-point
// polylines, arcs, one-line texts and rectangles in turn, and with six
// kinds also groups of a line, an arc and a text. Texts cycle through the
// fonts. Draws from random in the same order whatever the caller, so each
// drawing stays the one its figures were measured on.
void AddMixedEntity(Tpmtgra& d, int i, int kinds, const TPosition2D& a, const TPosition2D& b, Spread& s,
                    std::mt19937& random, const std::vector<platform::FontValue>& fonts)
{
    // i / kinds counts whole rounds of the mix, so the font changes once per round. With five
    // kinds, text 3 takes font 0 and text 8 takes font 1.
    const auto font = [&](int offset) { return fonts[std::size_t((i / kinds + offset) % int(fonts.size()))]; };
    // With five kinds the remainder ends at 4 and the default branch is out of reach; only a
    // caller passing six gets groups.
    switch (i % kinds) {
    case 0: d.AddEntity(std::make_unique<CLine>(a, b)); break;
    case 1:
        // This is the only kind that draws another number here, so its place in the turn affects
        // the coordinates of all later entities.
        d.AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, TPosition2D(b.x + s(random), a.y)}));
        break;
    // b lies above and to the right of a, so a point over a and 1 mm higher than b can never be in
    // line with the two.
    case 2: d.AddEntity(std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + 1.0))); break;
    case 3: d.AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊基础")}, font(0))); break;
    case 4: d.AddEntity(std::make_unique<CRectangle>(a, b)); break;
    default: {
        std::vector<std::unique_ptr<CEntity>> members;
        members.push_back(std::make_unique<CLine>(a, b));
        members.push_back(std::make_unique<CArc>(b, a, TPosition2D(b.x, a.y - 1.0)));
        // Offset 3 gives the group's text another font than the single text of the same round: in
        // round 0, font 3 beside font 0.
        members.push_back(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("基坑")}, font(3)));
        d.AddEntity(std::make_unique<CZuhe>(TOwnedEntitySpan(members)));
        break;
    }
    }
}

}  // namespace

// fontCount must be at least 1. Map entries do not move when others are added, so a reference
// handed out earlier stays valid when another font count is built.
const Tpmtgra& MixedDrawing(int fontCount)
{
    static std::map<int, std::unique_ptr<Tpmtgra>> drawings;
    std::unique_ptr<Tpmtgra>& drawing = drawings[fontCount];
    if (!drawing) {
        auto d = std::make_unique<Tpmtgra>();
        std::mt19937 random(2026);
        std::uniform_real_distribution<double> x(-140.0, 140.0), y(-100.0, 100.0), s(1.0, 8.0);
        const std::vector<platform::FontValue> fonts = BenchFonts(fontCount);
        for (int i = 0; i < kEntityCount; ++i) {
            const TPosition2D a(x(random), y(random));
            const TPosition2D b(a.x + s(random), a.y + s(random));
            AddMixedEntity(*d, i, 5, a, b, s, random, fonts);
        }
        // The slot is filled only once the drawing is complete; an exception on the way leaves it
        // null and the next call builds again.
        drawing = std::move(d);
    }
    return *drawing;
}

// Area grows in step with the count, hence the side with its square root: 25,000 entities give 140
// * sqrt(0.25) = 70, and 1,000,000 give about 443.
double MixedDrawingHalfWidth(int count)
{
    return 140.0 * std::sqrt(double(count) / kEntityCount);
}

// Even at kEntityCount and the same seed this is not MixedDrawing, because the mix here has six
// kinds instead of five.
std::unique_ptr<Tpmtgra> BuildMixedDrawing(int count, unsigned seed)
{
    auto d = std::make_unique<Tpmtgra>();
    std::mt19937 random(seed);
    const double hw = MixedDrawingHalfWidth(count);
    const double hh = hw * 100.0 / 140.0;
    std::uniform_real_distribution<double> x(-hw, hw), y(-hh, hh), s(1.0, 8.0);
    const std::vector<platform::FontValue> fonts = BenchFonts(kBenchFontCount);
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(x(random), y(random));
        const TPosition2D b(a.x + s(random), a.y + s(random));
        AddMixedEntity(*d, i, 6, a, b, s, random, fonts);
    }
    return d;
}

namespace {

// A photograph-like 2-megapixel picture: smooth shading with some grain, so
// JPEG does not shrink it to nothing.
platform::PictureFile LargePicture(int seed, platform::PictureKind kind)
{
    // RGB32 stores four bytes per pixel, which is what lets the loop below write whole QRgb
    // values; the raw pixels come to 8,000,000 bytes.
    QImage image(1600, 1250, QImage::Format_RGB32);
    std::mt19937 random{unsigned(seed)};
    std::uniform_int_distribution<int> grain(0, 15);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The shading stays below 240 and the grain adds at most 15, so a channel peaks at 254 and
        // never overflows its byte. The seed shifts the red shading by 40 per picture, and that
        // shift repeats after six pictures.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7 + seed * 40) % 240 + grain(random), (y / 5) % 240 + grain(random),
                           ((x + y) / 11) % 240 + grain(random));
    }
    return platform::PictureFile::FromImage(image, kind);
}

}  // namespace

const Tpmtgra& LargeMixedDrawing()
{
    static const auto drawing = [] {
        auto d = std::make_unique<Tpmtgra>();
        std::mt19937 random(2027);
        // This is 100 times the area of MixedDrawing for ten times the entities, so they lie ten
        // times thinner.
        std::uniform_real_distribution<double> x(-1400.0, 1400.0), y(-1000.0, 1000.0), s(1.0, 8.0);
        // A single default font: every text of this drawing shares it.
        const std::vector<platform::FontValue> fonts(1);
        const int pictureEvery = kLargeEntityCount / kLargePictureCount;
        for (int i = 0; i < kLargeEntityCount; ++i) {
            const TPosition2D a(x(random), y(random));
            const TPosition2D b(a.x + s(random), a.y + s(random));
            // Pictures sit in the middle of each stretch of 50,000, at 25,000, 75,000 and so on up
            // to 975,000. Each takes the place of a mixed entity, so the total stays
            // kLargeEntityCount.
            if (i % pictureEvery == pictureEvery / 2) {
                const int n = i / pictureEvery;
                const bool bmp = n % 2 == 0;
                const platform::PictureFile file =
                    LargePicture(n, bmp ? platform::PictureKind::Bmp : platform::PictureKind::Jpeg);
                // 1600 x 1250 pixels on 160 x 125 mm is 10 pixels per mm both ways, so the picture
                // is not distorted.
                d->AddEntity(std::make_unique<CPicture>(a, TPosition2D(a.x + 160.0, a.y - 125.0), TBlockPicture(file),
                                                        bmp ? QStringLiteral(".bmp") : QStringLiteral(".jpg")));
                continue;
            }
            AddMixedEntity(*d, i, 5, a, b, s, random, fonts);
        }
        d->modified = false;
        return d;
    }();
    return *drawing;
}

namespace {

using Points = std::vector<TPosition2D>;

// Symbol i of the mix at a, span s (3 to 15 mm), turned by angle t.
std::unique_ptr<CEntity> MakeSymbol(int i, const TPosition2D& a, double s, double t, const platform::FontValue& font)
{
    // u and v are the symbol's own axes, v a quarter turn ahead of u. at(x, y) maps a point on
    // them into the drawing: with t = 0, at(s, 0) is s to the right of a; with a quarter turn it
    // is s above a.
    const TPosition2D u(std::cos(t), std::sin(t));
    const TPosition2D v(-u.y, u.x);
    const auto at = [&](double x, double y) { return TPosition2D(a.x + u.x * x + v.x * y, a.y + u.y * x + v.y * y); };
    // The box ignores t, so the symbols built from it always stand parallel to the axes.
    const CRectangle box(a, TPosition2D(a.x + s, a.y - 0.6 * s));
    // Tested ahead of the switch: 999 % 25 is 24, so a legend replaces one symbol of the default
    // branch.
    if (i % 1000 == 999) {
        auto legend = std::make_unique<CTuli>(a, TPosition2D(a.x + 2 * s, a.y - s));
        *legend->legendFont = font;
        return legend;
    }
    // Slots 0 to 21 hold a different class each; the last three repeat earlier classes with
    // another shape. A new class needs the divisor here changed along with the i / 25 round
    // counts.
    switch (i % 25) {
    case 0: {
        auto axis = std::make_unique<CZhouXian>(a, at(s, 0));
        // i is a multiple of 25 here, so only eight labels occur: 1, 26, 11, 36, 21, 6, 31 and 16,
        // then 1 again.
        axis->SetText(QString::number(i % 40 + 1));
        axis->SetFont(&font);
        return axis;
    }
    case 1: {
        CLiang beam(box);
        // 25 leaves remainder 1 by 3, so successive beams take kinds 1, 2, 0 and round again.
        beam.beamKind = i % 3;
        return std::make_unique<CLiang>(beam);
    }
    case 2: {
        CZheDuanLine symbol{CLine(a, at(s, 0))};
        symbol.zigzagLength = s / 4;
        symbol.zigzagHeight = s / 4;
        symbol.lineSpacing = s / 8;
        return std::make_unique<CZheDuanLine>(symbol);
    }
    case 3: return std::make_unique<CCircleGangjin>(a, at(s / 3, 0));
    case 4: {
        // Arms well beyond the kerb corners, as the tool draws them.
        auto cross = std::make_unique<CDBCross>(Points{at(-s, 0), at(0, s), a, at(s, 0), at(0, -s)});
        cross->width = s / 4;
        cross->cornerDistance = s / 3;
        return cross;
    }
    case 5: {
        auto d = std::make_unique<CArrowLine>(a, at(s, 0), at(s / 2, s / 3), DimensionAligned);
        d->SetFont(&font);
        return d;
    }
    case 6: {
        auto wall = std::make_unique<CDBbreakLine>(Points{a, at(s, 0), at(s, s / 2)});
        wall->width = s / 10;
        return wall;
    }
    case 7: return std::make_unique<CArrowDBLine>(Points{a, at(s, 0)});
    case 8: return std::make_unique<CBYBreakLine>(Points{a, at(s / 2, s / 3), at(s, s / 3)});
    case 9: {
        auto level = std::make_unique<CBiaoGaoLine>(a, at(s, 0));
        level->SetText(QStringLiteral("±0.000"));
        level->SetFont(&font);
        return level;
    }
    case 10:
        // i / 25 is the round, so flow charts step through the values 0 to 4, one per round.
        return std::make_unique<CFlowChart>(box, i / 25 % 5, QStringList{QStringLiteral("开始")}, font);
    case 11: return std::make_unique<CFlowLine>(Points{a, at(s / 2, 0), at(s / 2, -s / 2), at(s, -s / 2)});
    case 12: return std::make_unique<CLGangjin>(box);
    case 13: {
        auto line = std::make_unique<CZBreakLine>(Points{a, at(s, 0), at(s, s / 2)});
        line->SetText(QStringLiteral("给水"));
        line->SetFont(&font);
        line->labelSpacing = s / 2;
        return line;
    }
    case 14: return std::make_unique<CMenjia>(box);
    case 15: return std::make_unique<CTielu>(Points{a, at(s, 0), at(s, s / 2)});
    case 16: return std::make_unique<CGangjin>(a, at(s, 0));
    case 17: return std::make_unique<CRectangleGangjin>(box);
    case 18: {
        auto road = std::make_unique<CDBLineArc>(Points{a, at(s / 2, 0), at(s / 2, s / 2), at(s, s)}, s / 10);
        road->width = s / 8;
        return road;
    }
    case 19: return std::make_unique<CJianDaoCheng>(box);
    case 20: {
        auto fork = std::make_unique<CDBThreefork>(Points{at(-s, 0), at(s, 0), a, at(0, -s)});
        fork->width = s / 4;
        fork->cornerDistance = s / 3;
        return fork;
    }
    case 21: {
        auto crane = std::make_unique<CTadiao>(a, at(s, 0), s / 60);
        crane->SetFont(&font);
        return crane;
    }
    case 22: return std::make_unique<CDBbreakLine>(Points{a, at(s, 0)});
    case 23: return std::make_unique<CZhouXian>(a, at(0, s));
    default: return std::make_unique<CArrowDBLine>(Points{a, at(s / 2, s / 4), at(s, 0)});
    }
}

}  // namespace

std::unique_ptr<Tpmtgra> BuildSymbolDrawing(int count, unsigned seed)
{
    auto d = std::make_unique<Tpmtgra>();
    std::mt19937 random(seed);
    const double hw = MixedDrawingHalfWidth(count);
    const double hh = hw * 100.0 / 140.0;
    std::uniform_real_distribution<double> x(-hw, hw), y(-hh, hh), s(3.0, 15.0), t(0.0, 6.283185307179586);
    const std::vector<platform::FontValue> fonts = BenchFonts(kBenchFontCount);
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(x(random), y(random));
        const double span = s(random);
        // The angle is drawn only for every fourth symbol. As 4 and 25 share no factor, each slot
        // of the switch gets its turned symbol once in four rounds: slot 0 at 0, 100, 200.
        const double turn = i % 4 == 0 ? t(random) : 0.0;
        // One font serves a whole round of 25 symbols, so every slot has met all 50 fonts after
        // 1,250 symbols.
        d->AddEntity(MakeSymbol(i, a, span, turn, fonts[std::size_t(i / 25 % kBenchFontCount)]));
    }
    d->modified = false;
    return d;
}
