// Ends and corners of wide pens: drawn by the canvas, kept by both metafile
// writers and played back from their records.
#include <gtest/gtest.h>

#include <QImage>
#include <QPolygon>

#include <functional>

#include "platform/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_writers.h"

using namespace platform;

namespace {

constexpr int kW = 64;
constexpr int kH = 56;

// A 10-pixel pen from (10, 40) right to (50, 40), then up to (50, 10): the
// start shows the cap, the turn at (50, 40) the join on its lower right.
void DrawBend(Canvas& c, const Pen& pen)
{
    c.SetPen(pen);
    c.Polyline(QPolygon({QPoint(10, 40), QPoint(50, 40), QPoint(50, 10)}));
}

bool Inked(const QImage& image, int x, int y)
{
    return image.pixel(x, y) != qRgb(255, 255, 255);
}

struct Probe {
    int x, y;
    bool ink;
};

using Source = std::function<QImage(const Pen&)>;

QImage Direct(const Pen& pen)
{
    ImageCanvas canvas(kW, kH);
    DrawBend(canvas, pen);
    return canvas.Image().copy();
}

QImage Played(const QByteArray& bytes)
{
    const Metafile m = Metafile::FromBytes(bytes);
    ImageCanvas canvas(kW, kH);
    PlayMetafile(canvas, m, QRectF(0, 0, kW, kH));
    return canvas.Image().copy();
}

QImage ThroughEmf(const Pen& pen)
{
    MetafileCanvas rec(kW, kH);
    DrawBend(rec, pen);
    return Played(WriteEnhancedMetafile(rec));
}

QImage ThroughWmf(const Pen& pen)
{
    MetafileCanvas rec(kW, kH);
    DrawBend(rec, pen);
    return Played(WritePlaceableMetafile(rec));
}

}  // namespace

TEST(PenCaps, WidePensEndAndTurnAsTheirCapAndJoinSay)
{
    // Pixel (7, 40) lies 2.5 before the start on the line's axis, (5, 36)
    // in the corner of a square end but outside a round one, (8, 40) before
    // a flat end. At the turn, (54, 44) lies in the mitred corner only,
    // (52, 43) outside the bevel but inside the round join.
    struct CapCase {
        PenCap cap;
        std::vector<Probe> probes;
    };
    const CapCase caps[] = {
        {PenCap::Flat, {{8, 40, false}, {5, 36, false}, {12, 40, true}}},
        {PenCap::Square, {{7, 40, true}, {5, 36, true}}},
        {PenCap::Round, {{7, 40, true}, {5, 36, false}}},
    };
    struct JoinCase {
        PenJoin join;
        std::vector<Probe> probes;
    };
    const JoinCase joins[] = {
        {PenJoin::Miter, {{54, 44, true}, {52, 43, true}}},
        {PenJoin::Bevel, {{54, 44, false}, {52, 43, false}, {51, 41, true}}},
        {PenJoin::Round, {{54, 44, false}, {52, 43, true}}},
    };
    const std::pair<const char*, Source> sources[] = {
        {"canvas", Direct}, {"EMF", ThroughEmf}, {"WMF", ThroughWmf}};
    for (const auto& [name, source] : sources) {
        for (bool geometric : {true, false}) {
            for (const CapCase& c : caps) {
                for (const JoinCase& j : joins) {
                    SCOPED_TRACE(testing::Message() << name << (geometric ? " geometric" : " plain") << " cap "
                                                    << int(c.cap) << " join " << int(j.join));
                    const QImage image =
                        source(Pen{kBlack, PenStyle::Solid, 10, PenMode::Copy, geometric, c.cap, j.join});
                    for (const Probe& p : c.probes)
                        EXPECT_EQ(Inked(image, p.x, p.y), p.ink) << p.x << "," << p.y;
                    for (const Probe& p : j.probes)
                        EXPECT_EQ(Inked(image, p.x, p.y), p.ink) << p.x << "," << p.y;
                }
            }
        }
    }
}

TEST(PenCaps, OnePixelPensLeaveOutTheLastPixelWhateverTheirCap)
{
    for (PenCap cap : {PenCap::Round, PenCap::Square, PenCap::Flat}) {
        ImageCanvas canvas(40, 8);
        canvas.SetPen(Pen{kBlack, PenStyle::Solid, 1, PenMode::Copy, false, cap, PenJoin::Miter});
        canvas.MoveTo(2, 4);
        canvas.LineTo(30, 4);
        EXPECT_TRUE(Inked(canvas.Image(), 2, 4));
        EXPECT_TRUE(Inked(canvas.Image(), 29, 4));
        EXPECT_FALSE(Inked(canvas.Image(), 30, 4)) << int(cap);
    }
}
