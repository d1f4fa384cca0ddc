// Labelled symbols reach pixels beyond their box only in views too far out
// for their font: in every nearer view the box and the pen's pixels hold
// all the ink, and the spatial index, which asks the far reach only of such
// views, draws what the scan draws.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/tower_crane.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

TDrawMode ViewAt(platform::ImageCanvas& canvas, double scale, double ds, const TPosition2D& centre,
                 const TPosition2D& device)
{
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, scale, ds, 0, 0, 0, 0);
    const TPosition2D at = mode.DocToDevice(centre);
    mode.Init(&canvas, DrawNormal, scale, ds, device.x - at.x, device.y - at.y, 0, 0);
    return mode;
}

platform::FontValue FontOf(const QString& face, int size, int style)
{
    platform::FontValue font;
    font.name = face;
    font.SetSize(size);
    font.style = style;
    return font;
}

struct Labelled {
    const char* what;
    std::function<std::unique_ptr<CEntity>(const platform::FontValue&, double turn, const TPosition2D& at)> make;
};

const std::vector<Labelled>& Symbols()
{
    static const std::vector<Labelled> symbols = {
        {"dimension line",
         [](const platform::FontValue& font, double t, const TPosition2D& o) {
             const TPosition2D u(std::cos(t), std::sin(t));
             auto d = std::make_unique<CArrowLine>(o, o + u * 40.0,
                                                   o + TPosition2D(20 * u.x - 9 * u.y, 20 * u.y + 9 * u.x),
                                                   DimensionAligned);
             d->SetFont(&font);
             return d;
         }},
        {"elevation mark",
         [](const platform::FontValue& font, double t, const TPosition2D& o) {
             auto m = std::make_unique<CBiaoGaoLine>(o, o + TPosition2D(30 * std::cos(t), 30 * std::sin(t)));
             m->SetText(QStringLiteral("±0.000 室外地坪"));
             m->SetFont(&font);
             return m;
         }},
        {"crane",
         [](const platform::FontValue& font, double t, const TPosition2D& o) {
             auto c = std::make_unique<CTadiao>(o, o + TPosition2D(60 * std::cos(t), 60 * std::sin(t)), 0.4);
             c->SetFont(&font);
             return c;
         }},
    };
    return symbols;
}

// The device box of the extent at the view's pixel size, one pixel more
// for rounding.
QRect ReachBox(const TQueryExtent& q, const TDrawMode& mode)
{
    const TPosition2D a = mode.DocToDevice(TPosition2D(q.box.minX, q.box.maxY));
    const TPosition2D b = mode.DocToDevice(TPosition2D(q.box.maxX, q.box.minY));
    const int reach = int(std::ceil(q.PixelsAt(mode.PixelSize()))) + 1;
    return QRect(QPoint(int(std::floor(a.x)), int(std::floor(a.y))), QPoint(int(std::ceil(b.x)), int(std::ceil(b.y))))
        .adjusted(-reach, -reach, reach, reach);
}

// From a view showing the label's cell at about 320 pixels out to one that
// shows it at a fifth of a pixel, in steps of a tenth: the views just
// nearer than the label's limit use only the pen's reach.
TEST(LabelNearReach, InkStaysInTheReachOfEveryZoom)
{
    const std::vector<platform::FontValue> fonts = {
        FontOf(QStringLiteral("宋体"), 6, 0), FontOf(QStringLiteral("黑体"), 9, 1),
        FontOf(QStringLiteral("DejaVu Sans"), 7, 2), FontOf(QStringLiteral("楷体"), 16, 3),
        FontOf(QStringLiteral("DejaVu Sans"), 24, 0)};
    int nearViews = 0;
    int farViews = 0;
    for (const double ds : {1.0, 50.0}) {
        for (const Labelled& s : Symbols()) {
            for (std::size_t f = 0; f < fonts.size(); ++f) {
                for (const double turn : {0.0, 2.3}) {
                    const std::unique_ptr<CEntity> e = s.make(fonts[f], turn, TPosition2D());
                    e->NoteExtentDrawingScale(ds);
                    const TQueryExtent q = e->GetQueryExtent();
                    ASSERT_TRUE(q.bounded) << s.what;
                    ASSERT_GT(q.nearBelow, 0.0) << s.what << " has no near reach";
                    const TPosition2D centre((q.box.minX + q.box.maxX) / 2, (q.box.minY + q.box.maxY) / 2);
                    // scale 1 shows a pixel of 25.4 / 96 drawing units.
                    const double limitScale = q.nearBelow / (25.4 / 96.0);
                    for (double scale = limitScale / 40; scale < limitScale * 40; scale *= 1.1) {
                        SCOPED_TRACE(testing::Message() << s.what << " font " << f << " turn " << turn << " ds "
                                                        << ds << " scale/limit " << scale / limitScale);
                        platform::ImageCanvas canvas(kWidth, kHeight);
                        const TDrawMode mode =
                            ViewAt(canvas, scale, ds, centre, TPosition2D(kWidth / 2.0, kHeight / 2.0));
                        e->Draw(mode);
                        const QRect ink = pixelprobes::InkBounds(canvas.Image());
                        if (ink.isNull())
                            continue;
                        (mode.PixelSize() < q.nearBelow ? nearViews : farViews) += 1;
                        const QRect box = ReachBox(q, mode);
                        ASSERT_TRUE(box.contains(ink))
                            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                            << " box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
                    }
                }
            }
        }
    }
    EXPECT_GT(nearViews, 100);
    EXPECT_GT(farViews, 100);
}

// A view far out whose left edge lies just right of the symbol's box: the
// label, under a pixel there, is not drawn at any fixed size that would
// reach in, and the indexed draw shows what the scan does.
TEST(LabelNearReach, AViewFarOutBesideTheBoxShowsNoLabel)
{
    const platform::FontValue font = FontOf(QStringLiteral("DejaVu Sans"), 12, 0);
    for (const Labelled& s : Symbols()) {
        SCOPED_TRACE(s.what);
        Tpmtgra indexed;
        // Others around, so the index has trees to search.
        indexed.AddEntity(s.make(font, 0.0, TPosition2D()));
        for (int i = 0; i < 120; ++i)
            indexed.AddEntity(s.make(font, 0.0, TPosition2D(-5000.0 - 40.0 * i, 3000.0 + 25.0 * (i % 7))));
        std::unique_ptr<Tpmtgra> scanned = indexed.Clone();
        scanned->SetSpatialIndexEnabled(false);

        const CEntity& first = *indexed.Entities().front();
        first.NoteExtentDrawingScale(1.0);
        const TQueryExtent q = first.GetQueryExtent();
        ASSERT_GT(q.nearBelow, 0.0);
        // A pixel forty times the label's limit: its cell is under a pixel.
        const double scale = q.nearBelow * 40.0 / (25.4 / 96.0);
        // The box's right edge 3 pixels left of the canvas, halfway down.
        const TPosition2D corner(q.box.maxX, (q.box.minY + q.box.maxY) / 2);
        platform::ImageCanvas a(kWidth, kHeight), b(kWidth, kHeight);
        TDrawMode ma = ViewAt(a, scale, 1.0, corner, TPosition2D(-3.0, kHeight / 2.0));
        TDrawMode mb = ViewAt(b, scale, 1.0, corner, TPosition2D(-3.0, kHeight / 2.0));
        ASSERT_GE(ma.PixelSize(), q.nearBelow);
        scanned->Draw(mb, false);
        indexed.Draw(ma, false);
        EXPECT_TRUE(pixelprobes::InkBounds(b.Image()).isNull()) << "the label reaches into the view";
        EXPECT_TRUE(a.Image() == b.Image());
        // Nearer than the limit the box alone holds the ink: nothing shows.
        platform::ImageCanvas c(kWidth, kHeight);
        TDrawMode mc = ViewAt(c, scale / 45.0, 1.0, corner, TPosition2D(-6.0, kHeight / 2.0));
        scanned->Draw(mc, false);
        EXPECT_TRUE(pixelprobes::InkBounds(c.Image()).isNull());
    }
}

// A dimension's label ends in the drawing's unit text. Loaded marks are
// filed before any draw has shown them that text: a long unit must still
// draw a label reaching into a view that the mark's line misses.
TEST(LabelNearReach, IndexFilesLabelsWithTheDrawingsUnitText)
{
    const platform::FontValue font = FontOf(QStringLiteral("DejaVu Sans"), 12, 0);
    for (const Labelled& s : Symbols()) {
        if (std::string(s.what) == "elevation mark")
            continue;
        SCOPED_TRACE(s.what);
        Tpmtgra indexed;
        // Long enough to reach past a crane's sweep.
        indexed.unitText = QStringLiteral(" millimetres of the site plan").repeated(4);
        indexed.AddEntity(s.make(font, 0.0, TPosition2D()));
        for (int i = 0; i < 120; ++i)
            indexed.AddEntity(s.make(font, 0.0, TPosition2D(-5000.0 - 80.0 * i, 3000.0 + 25.0 * (i % 7))));
        std::unique_ptr<Tpmtgra> scanned = indexed.Clone();
        scanned->SetSpatialIndexEnabled(false);

        // The reach with a one-letter unit, as a new mark takes it.
        const std::unique_ptr<CEntity> plain = s.make(font, 0.0, TPosition2D());
        plain->NoteExtentDrawingScale(1.0);
        const TQueryExtent q = plain->GetQueryExtent();
        const TPosition2D corner(q.box.maxX, (q.box.minY + q.box.maxY) / 2);
        // That reach ends 6 pixels left of the canvas.
        const double reach = q.PixelsAt(25.4 / 96.0);
        platform::ImageCanvas a(kWidth, kHeight), b(kWidth, kHeight);
        TDrawMode ma = ViewAt(a, 1.0, 1.0, corner, TPosition2D(-6.0 - reach, kHeight / 2.0));
        TDrawMode mb = ViewAt(b, 1.0, 1.0, corner, TPosition2D(-6.0 - reach, kHeight / 2.0));
        scanned->Draw(mb, false);
        indexed.Draw(ma, false);
        ASSERT_FALSE(pixelprobes::InkBounds(b.Image()).isNull()) << "the label does not reach into the view";
        EXPECT_TRUE(a.Image() == b.Image());
    }
}

// The two reaches through a union: below both limits the wider near
// reach, from the nearer limit on the widest.
TEST(LabelNearReach, UnionKeepsEachSidesReach)
{
    TQueryExtent plain;
    plain.bounded = true;
    plain.box = TBox2D{0, 0, 1, 1};
    plain.pixels = 3;
    TQueryExtent label = plain;
    label.pixels = 1;
    label.AddFarPixels(70, 0.5);
    ASSERT_EQ(label.PixelsAt(0.4), 1);
    ASSERT_EQ(label.PixelsAt(0.5), 70);

    struct Case {
        const char* what;
        TQueryExtent a, b;
        double at, pixels;
    };
    TQueryExtent nearer = label;
    nearer.nearBelow = 0.2;
    nearer.nearPixels = 2;
    const Case cases[] = {
        {"plain with label, near", plain, label, 0.4, 3},
        {"plain with label, far", plain, label, 0.6, 70},
        {"label with plain, near", label, plain, 0.1, 3},
        {"two labels below both", label, nearer, 0.1, 2},
        {"two labels between", label, nearer, 0.3, 70},
        {"two plain", plain, plain, 100, 3},
    };
    for (const Case& c : cases) {
        TQueryExtent u = c.a;
        u.Unite(c.b);
        EXPECT_EQ(u.PixelsAt(c.at), c.pixels) << c.what;
        EXPECT_GE(u.pixels, std::max(c.a.pixels, c.b.pixels)) << c.what;
    }
    // A limit that is not a number leaves the far reach everywhere.
    TQueryExtent odd = plain;
    odd.AddFarPixels(50, std::nan(""));
    EXPECT_EQ(odd.PixelsAt(1e-9), 50);
}

}  // namespace
