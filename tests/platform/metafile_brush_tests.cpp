// How both metafile writers store fills and wide dashes for other readers:
// standard hatches as hatch brushes, other patterns as pattern brushes, a
// sound order of creating, selecting and deleting objects, and wide dashes
// that a 16-bit pen cannot hold written as dash lines.
#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_writers.h"
#include "platform/metafile/recorded_patterns.h"

using namespace platform;

namespace {

constexpr int kW = 200;
constexpr int kH = 120;

std::uint32_t U32(const Metafile& m, const MetafileRecord& r, int at)
{
    return qFromLittleEndian<std::uint32_t>(m.Parameters(r) + at);
}

std::uint16_t U16(const Metafile& m, const MetafileRecord& r, int at)
{
    return qFromLittleEndian<std::uint16_t>(m.Parameters(r) + at);
}

QImage TextureTile()
{
    QImage tile(6, 4, QImage::Format_RGB32);
    tile.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 6; ++x)
        tile.setPixel(x, 0, qRgb(0, 0, 200));
    return tile;
}

// Six standard hatches, a hatch beyond them and a texture through the
// path painter, each in its own colour; a canvas hatch; a clip between.
void DrawFills(Canvas& c)
{
    Graphics g(c);
    const QRgb colours[] = {0xFFC00000, 0xFF0000C0, 0xFF008000, 0xFFC000C0, 0xFF806000, 0xFF008080};
    for (int style = 0; style < 6; ++style)
        g.FillRectangle(GdiBrush::Hatch(style, colours[style], 0xFFFFFFFF),
                        QRectF(5 + style * 32, 5, 28, 40));
    c.SetClipRect(QRect(0, 0, 150, 120));
    g.FillRectangle(GdiBrush::Hatch(int(HatchStyle::LargeCheckerBoard), 0xFF000000, 0xFFFFFFFF),
                    QRectF(5, 55, 28, 40));
    g.FillRectangle(GdiBrush::Texture(TextureTile()), QRectF(37, 55, 28, 40));
    c.ClearClip();
    c.SetBrush(Brush{RGBColour(0, 0, 255), BrushStyle::DiagCross, {}});
    c.SetPen(Pen{kBlack, PenStyle::Solid, 3, PenMode::Copy, false});
    c.Rectangle(69, 55, 97, 95);
    c.SetBrush(Brush{RGBColour(255, 0, 0), BrushStyle::Solid, {}});
    c.Ellipse(101, 55, 129, 95);
}

struct Written {
    Metafile emf;
    Metafile wmf;
};

Written Write(void (*draw)(Canvas&))
{
    MetafileCanvas rec(kW, kH);
    draw(rec);
    return {Metafile::FromBytes(WriteEnhancedMetafile(rec)), Metafile::FromBytes(WritePlaceableMetafile(rec))};
}

// Objects of a metafile's table as a reader keeps them: every selection
// names a live object, no live object is created over, nothing selected is
// deleted (saved states count as selections until restored).
struct ObjectTable {
    std::map<std::uint32_t, int> live;  // handle -> kind
    std::vector<std::map<int, std::uint32_t>> selected{1};  // kind -> handle, per saved level
    std::vector<std::string> faults;

    void Create(std::uint32_t h, int kind)
    {
        if (live.count(h))
            faults.push_back("created over live object " + std::to_string(h));
        live[h] = kind;
    }
    void Select(std::uint32_t h)
    {
        const auto it = live.find(h);
        if (it == live.end()) {
            faults.push_back("selected missing object " + std::to_string(h));
            return;
        }
        selected.back()[it->second] = h;
    }
    void Delete(std::uint32_t h)
    {
        if (!live.count(h)) {
            faults.push_back("deleted missing object " + std::to_string(h));
            return;
        }
        for (const auto& level : selected)
            for (const auto& [kind, handle] : level)
                if (handle == h)
                    faults.push_back("deleted selected object " + std::to_string(h));
        live.erase(h);
    }
    void Save() { selected.push_back(selected.back()); }
    void Restore()
    {
        if (selected.size() > 1)
            selected.pop_back();
    }
    std::uint32_t FirstFree() const
    {
        std::uint32_t h = 0;
        while (live.count(h))
            ++h;
        return h;
    }
};

enum Kind { kPen = 1, kBrush = 2, kFont = 3, kOther = 4 };

ObjectTable WalkEnhanced(const Metafile& m)
{
    ObjectTable t;
    for (const MetafileRecord& r : m.Records()) {
        switch (r.type) {
        case 38:  // CreatePen
        case 95:  // ExtCreatePen
            t.Create(U32(m, r, 0), kPen);
            break;
        case 39:  // CreateBrushIndirect
        case 94:  // CreateDIBPatternBrushPt
            t.Create(U32(m, r, 0), kBrush);
            break;
        case 82:  // ExtCreateFontIndirectW
            t.Create(U32(m, r, 0), kFont);
            break;
        case 37:  // SelectObject
            if (!(U32(m, r, 0) & 0x80000000)) {
                t.Select(U32(m, r, 0));
            } else {
                // A stock object replaces the selection of its kind.
                const std::uint32_t stock = U32(m, r, 0) & 0x7FFFFFFF;
                const int kind = stock <= 5 || stock == 18 ? kBrush : (stock >= 6 && stock <= 8) || stock == 19 ? kPen : kFont;
                t.selected.back().erase(kind);
            }
            break;
        case 40:  // DeleteObject
            t.Delete(U32(m, r, 0));
            break;
        case 33:  // SaveDC
            t.Save();
            break;
        case 34:  // RestoreDC
            t.Restore();
            break;
        default:
            break;
        }
    }
    return t;
}

ObjectTable WalkPlaceable(const Metafile& m)
{
    ObjectTable t;
    for (const MetafileRecord& r : m.Records()) {
        switch (r.type) {
        case 0x02FA:
            t.Create(t.FirstFree(), kPen);
            break;
        case 0x02FC:
        case 0x0142:
            t.Create(t.FirstFree(), kBrush);
            break;
        case 0x02FB:
            t.Create(t.FirstFree(), kFont);
            break;
        case 0x00F7:
        case 0x01F9:
        case 0x06FF:
            t.Create(t.FirstFree(), kOther);
            break;
        case 0x012D:
            t.Select(U16(m, r, 0));
            break;
        case 0x01F0:
            t.Delete(U16(m, r, 0));
            break;
        case 0x001E:
            t.Save();
            break;
        case 0x0127:
            t.Restore();
            break;
        default:
            break;
        }
    }
    return t;
}

struct BrushRecord {
    int style;  // 0 solid, 1 null, 2 hatched, 3 pattern
    std::uint32_t colour;
    int hatch;
};

std::vector<BrushRecord> Brushes(const Metafile& m)
{
    std::vector<BrushRecord> out;
    const bool wmf = m.Kind() == MetafileKind::Placeable;
    for (const MetafileRecord& r : m.Records()) {
        if (!wmf && r.type == 39)
            out.push_back({int(U32(m, r, 4)), U32(m, r, 8), int(U32(m, r, 12))});
        else if (!wmf && r.type == 94)
            out.push_back({3, 0, 0});
        else if (wmf && r.type == 0x02FC)
            out.push_back({int(U16(m, r, 0)), U32(m, r, 2), int(U16(m, r, 6))});
        else if (wmf && r.type == 0x0142)
            out.push_back({3, 0, 0});
    }
    return out;
}

QImage Played(const Metafile& m)
{
    ImageCanvas canvas(kW, kH);
    PlayMetafile(canvas, m, QRectF(0, 0, kW, kH));
    return canvas.Image().copy();
}

}  // namespace

TEST(MetafileBrushes, StandardHatchesAreHatchBrushesAndOtherPatternsPatternBrushes)
{
    const Written w = Write(DrawFills);
    const std::uint32_t colours[] = {0x0000C0, 0xC00000, 0x008000, 0xC000C0, 0x006080, 0x808000};
    for (const Metafile* m : {&w.emf, &w.wmf}) {
        SCOPED_TRACE(m == &w.emf ? "EMF" : "WMF");
        const std::vector<BrushRecord> brushes = Brushes(*m);
        for (int style = 0; style < 6; ++style) {
            int found = 0;
            for (const BrushRecord& b : brushes)
                found += b.style == 2 && b.hatch == style && b.colour == colours[style];
            EXPECT_EQ(found, 1) << "hatch " << style;
        }
        int patterns = 0;
        for (const BrushRecord& b : brushes)
            patterns += b.style == 3;
        // The hatch beyond the six and the texture.
        EXPECT_EQ(patterns, 2);
    }
}

TEST(MetafileBrushes, ObjectsAreCreatedSelectedAndDeletedInAReadersOrder)
{
    const Written w = Write(DrawFills);
    for (const auto& [table, what] : {std::pair{WalkEnhanced(w.emf), "EMF"}, std::pair{WalkPlaceable(w.wmf), "WMF"}}) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    }
}

namespace {

// A flat tile of one colour: which brush filled a spot shows in its pixel.
QImage FlatTile(QRgb colour, int side = 16)
{
    QImage tile(side, side, QImage::Format_RGB32);
    tile.fill(colour);
    return tile;
}

// Two pattern brushes taken by turns for twenty fills, the red one made
// anew each time (the same pixels in another image).
void SwitchPatterns(Canvas& c)
{
    const QImage blue = FlatTile(qRgb(0, 0, 200));
    for (int i = 0; i < 20; ++i) {
        const QImage tile = i % 2 == 0 ? FlatTile(qRgb(200, 0, 0)) : blue;
        c.SetBrush(Brush{kBlack, BrushStyle::Solid, tile});
        c.FillRect(QRect(5 + i * 9, 20, 8, 60), Brush{kBlack, BrushStyle::Solid, tile});
    }
}

int PatternRecords(const Metafile& m)
{
    int patterns = 0;
    for (const BrushRecord& b : Brushes(m))
        patterns += b.style == 3;
    return patterns;
}

}  // namespace

// A pattern is written once however often a picture switches to it: each
// switch writing its bitmap again made a few bytes of switches in a
// picture gigabytes in its export.
TEST(MetafileBrushes, APatternIsWrittenOnceHoweverOftenItIsTaken)
{
    const Written w = Write(SwitchPatterns);
    for (const Metafile* m : {&w.emf, &w.wmf}) {
        SCOPED_TRACE(m == &w.emf ? "EMF" : "WMF");
        EXPECT_EQ(PatternRecords(*m), 2);
        EXPECT_LT(m->Bytes().size(), 8000);
        const ObjectTable table = m == &w.emf ? WalkEnhanced(*m) : WalkPlaceable(*m);
        EXPECT_TRUE(table.faults.empty()) << table.faults.front();
        const QImage played = Played(*m);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(played.pixel(9 + i * 9, 50), i % 2 == 0 ? qRgb(200, 0, 0) : qRgb(0, 0, 200)) << i;
    }
}

namespace {

// Past the patterns a recording keeps, a new one fills solid black.
void ManyPatterns(Canvas& c)
{
    for (int i = 0; i <= RecordedPatterns::kMaxKept; ++i) {
        const QImage tile = FlatTile(qRgb(i % 256, i / 256, 255), 2);
        c.FillRect(QRect(i % 100, 10 + i / 100, 1, 1), Brush{kBlack, BrushStyle::Solid, tile});
    }
}

}  // namespace

TEST(MetafileBrushes, ARecordingKeepsABoundedNumberOfPatterns)
{
    const Written w = Write(ManyPatterns);
    for (const Metafile* m : {&w.emf, &w.wmf}) {
        SCOPED_TRACE(m == &w.emf ? "EMF" : "WMF");
        EXPECT_EQ(PatternRecords(*m), RecordedPatterns::kMaxKept);
        const QImage played = Played(*m);
        EXPECT_EQ(played.pixel(0, 10), qRgb(0, 0, 255));
        const int last = RecordedPatterns::kMaxKept;
        EXPECT_EQ(played.pixel(last % 100, 10 + last / 100), qRgb(0, 0, 0));
    }
}

TEST(MetafileBrushes, HatchesPlayBackOverTheirWhiteBackground)
{
    ImageCanvas direct(kW, kH, RGBColour(255, 255, 0));
    DrawFills(direct);
    const Written w = Write(DrawFills);
    for (const Metafile* m : {&w.emf, &w.wmf}) {
        SCOPED_TRACE(m == &w.emf ? "EMF" : "WMF");
        ImageCanvas canvas(kW, kH, RGBColour(255, 255, 0));
        PlayMetafile(canvas, *m, QRectF(0, 0, kW, kH));
        for (int style = 0; style < 6; ++style) {
            // Whole hatch cells, whatever their phase.
            const QRect inside(7 + style * 32, 8, 24, 32);
            // The hatch brushes' lines may stand a few pixels off the
            // tile's (their cells start elsewhere): the same share of ink.
            int fore = 0, back = 0, yellow = 0, directFore = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QRgb p = canvas.Image().pixel(x, y);
                    back += p == qRgb(255, 255, 255);
                    yellow += p == qRgb(255, 255, 0);
                    fore += p != qRgb(255, 255, 255) && p != qRgb(255, 255, 0);
                    directFore += direct.Image().pixel(x, y) != qRgb(255, 255, 255);
                }
            }
            const int n = inside.width() * inside.height();
            EXPECT_EQ(yellow, 0) << "hatch " << style << ": its background is opaque white";
            EXPECT_GT(fore, n / 10) << style;
            EXPECT_GT(back, n / 2) << style;
            EXPECT_NEAR(fore, directFore, directFore / 6) << style;
        }
    }
}

TEST(MetafileBrushes, WideGeometricDashesReachThe16BitRecordsAsDashLines)
{
    struct Case {
        const char* name;
        void (*draw)(Canvas&);
        int row;  // along the top edge
    };
    const Case cases[] = {
        {"polyline",
         [](Canvas& c) {
             c.SetPen(Pen{kBlack, PenStyle::Dash, 4, PenMode::Copy, true, PenCap::Flat});
             c.Polyline(QPolygon({QPoint(10, 20), QPoint(150, 20), QPoint(150, 100)}));
         },
         20},
        {"rectangle",
         [](Canvas& c) {
             c.SetPen(Pen{kBlack, PenStyle::DashDot, 4, PenMode::Copy, true, PenCap::Flat});
             c.SetBrush(Brush{RGBColour(0, 0, 255), BrushStyle::Solid, {}});
             c.Rectangle(10, 18, 151, 102);
         },
         17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written w = Write(c.draw);
        // No pen wider than a pixel keeps a dashed style: such a pen draws solid.
        for (const MetafileRecord& r : w.wmf.Records())
            if (r.type == 0x02FA) {
                EXPECT_FALSE((U16(w.wmf, r, 0) & 0xF) >= 1 && (U16(w.wmf, r, 0) & 0xF) <= 4 && U16(w.wmf, r, 2) > 1);
            }
        ImageCanvas direct(kW, kH);
        c.draw(direct);
        const QImage played = Played(w.wmf);
        // Along the top edge: ink and gaps in about the same places as drawn.
        int runs = 0, differ = 0;
        bool inked = false;
        for (int x = 12; x < 148; ++x) {
            const bool ink = qGray(played.pixel(x, c.row)) < 100;
            runs += ink && !inked;
            inked = ink;
            differ += ink != (qGray(direct.Image().pixel(x, c.row)) < 100);
        }
        EXPECT_GE(runs, 6);
        // Every dash end within about a pixel of where the canvas put it.
        EXPECT_LE(differ, 27);
        // The fill of the rectangle is still there, under no outline.
        if (&c == &cases[1]) {
            EXPECT_EQ(played.pixel(80, 60), qRgb(0, 0, 255));
        }
    }
}
