// The spatial index must give exactly the answers of a scan of the whole
// list. Every test runs the same operations on two copies of one drawing,
// one indexed and one scanning, and compares answers by list position.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/chord.h"
#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/multiline_text.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/sector.h"
#include "entity/slanted_text.h"
#include "entity/snapping.h"
#include "entity/spline.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"

namespace {

const QString kDisplayOnly = QStringLiteral("只显示");
const QString kHidden = QStringLiteral("隐藏");

// Every general class, pens from 1 to 100 pixels, texts in several fonts
// and angles (some sized with the drawing), groups and mixed polylines
// holding arcs and texts, degenerate arcs, entities without extent, and
// layers hidden or display-only. Lengths scale with the drawing scale.
std::unique_ptr<Tpmtgra> RandomDrawing(unsigned seed, int count, double ds)
{
    auto d = std::make_unique<Tpmtgra>();
    d->settings.drawingScale = ds;
    d->layers = {Tgralayer{QStringLiteral("可编辑"), 0}, Tgralayer{kDisplayOnly, 2}, Tgralayer{kHidden, 3}};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(-150, 150), y(-100, 100), s(0.5, 25), angle(0, 6.283);
    std::uniform_int_distribution<int> pen(1, 12), wide(0, 19), layer(0, 7), fontSize(4, 40);
    auto P = [&](double px, double py) { return TPosition2D(px * ds, py * ds); };
    auto text = [&](const TPosition2D& a) {
        const double t = angle(random);
        const double w = s(random) * ds, h = s(random) * ds;
        const TPosition2D p4(a.x + w * std::cos(t), a.y + w * std::sin(t));
        const TPosition2D p3(a.x + h * std::sin(t), a.y - h * std::cos(t));
        const TPosition2D p2(p4.x + p3.x - a.x, p4.y + p3.y - a.y);
        platform::FontValue font;
        font.SetSize(fontSize(random));
        if (random() % 2)
            font.name = QStringLiteral("DejaVu Sans");
        auto e = std::make_unique<CMText>(CRectangle(a, p2, p3, p4),
                                          QStringList{QStringLiteral("塔吊基础"), QStringLiteral("Wg"), QString()}, font);
        e->scaleWithDrawing = random() % 3 == 0;
        e->singleLine = random() % 4 == 0;
        e->SetAlignment(int(random() % 3));
        return e;
    };
    for (int i = 0; i < count; ++i) {
        const TPosition2D a = P(x(random), y(random));
        const TPosition2D b(a.x + s(random) * ds, a.y + s(random) * ds);
        const TPosition2D c(a.x + s(random) * ds, a.y - s(random) * ds);
        std::unique_ptr<CEntity> e;
        switch (i % 19) {
        case 0: e = std::make_unique<CLine>(a, b); break;
        case 1: e = std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, c}); break;
        case 2: e = std::make_unique<CArc>(a, c, b); break;
        // Nearly straight: the centre, a key point, lies far away.
        case 3: e = std::make_unique<CArc>(a, b, TPosition2D((a.x + b.x) / 2 + 0.02 * ds, (a.y + b.y) / 2)); break;
        case 4: e = std::make_unique<CArc>(a, b, (a + b) * 0.5); break;  // degenerate
        case 5: e = std::make_unique<CChord>(a, c, b); break;
        case 6: e = std::make_unique<CPie>(a, c, b); break;
        case 7: e = std::make_unique<CCircle>(a, s(random) * ds); break;
        case 8: e = std::make_unique<CEllipse>(a, b); break;
        case 9: e = std::make_unique<CRoudRect>(a, b, 20, 10); break;
        case 10: e = std::make_unique<CPolygon>(std::vector<TPosition2D>{a, b, c}); break;
        case 11: e = std::make_unique<CBezierLine>(std::vector<TPosition2D>{a, b, c, b + (b - a)}); break;
        case 12: e = std::make_unique<CCurveline>(std::vector<TPosition2D>{a, b, c, TPosition2D(c.x + 9 * ds, b.y)}); break;
        case 13: e = text(a); break;
        case 14: {
            auto t = std::make_unique<CRText>(a, b, c, TPosition2D(a.x + 5 * ds, a.y + 2 * ds),
                                              QStringLiteral("斜文本 Slant"), platform::FontValue());
            t->font->SetSize(fontSize(random));
            e = std::move(t);
            break;
        }
        case 15: {
            std::vector<std::unique_ptr<CEntity>> members;
            members.push_back(std::make_unique<CArc>(a, c, b));
            members.push_back(text(b));
            members.push_back(std::make_unique<CLine>(c, b));
            e = std::make_unique<CZuhe>(TOwnedEntitySpan(members));
            break;
        }
        case 16: {
            std::vector<std::unique_ptr<CEntity>> members;
            members.push_back(std::make_unique<CLine>(a, b));
            members.push_back(std::make_unique<CArc>(b, c, TPosition2D(b.x + 3 * ds, (b.y + c.y) / 2)));
            e = std::make_unique<CAllEntity>(TOwnedEntitySpan(members));
            break;
        }
        case 17: e = std::make_unique<CRectangle>(a, b); break;
        default:
            // No extent at all: a candidate of every query.
            e = i % 2 ? std::unique_ptr<CEntity>(std::make_unique<CBreakLine>()) : std::make_unique<CZuhe>();
            break;
        }
        e->penWidth = wide(random) == 0 ? 100 : pen(random);
        const int l = layer(random);
        e->layer = l == 6 ? 2 : l == 7 ? 3 : 0;
        d->AddEntity(std::move(e));
    }
    return d;
}

std::unique_ptr<Tpmtgra> CopyOf(const Tpmtgra& source)
{
    platform::BinaryWriter out;
    source.WriteFileRecord(out);
    const QByteArray bytes = out.TakeBuffer();
    platform::BinaryReader in(bytes);
    auto copy = std::make_unique<Tpmtgra>();
    copy->ReadFileRecord(in);
    return copy;
}

int PositionOf(const Tpmtgra& d, const CEntity* e)
{
    if (!e)
        return -1;
    for (int i = 0; i < d.GetCount(); ++i)
        if (d.Entities()[i].get() == e)
            return i;
    return -2;
}

// Points that matter: ends, centres, corners, frame corners a few pixels
// out, and anywhere.
std::vector<TPosition2D> ProbePoints(const Tpmtgra& d, const TDrawMode& mode, std::mt19937& random, int count)
{
    std::vector<TPosition2D> points;
    std::uniform_int_distribution<int> pick(0, d.GetCount() - 1);
    std::uniform_real_distribution<double> jitter(-6, 6), anywhere(-170, 170);
    const double pixel = mode.ApertureToDrawing(1.0);
    const double ds = mode.drawingScale;
    for (int i = 0; i < count; ++i) {
        const CEntity* e = d.Entities()[pick(random)].get();
        TPosition2D p;
        switch (i % 6) {
        case 0: p = e->GetStartPoint(); break;
        case 1: p = e->GetEndPoint(); break;
        case 2:
            if (const auto* arc = dynamic_cast<const CArc*>(e))
                p = arc->GetCentre();
            else if (const auto* r = dynamic_cast<const CRectangle*>(e))
                p = r->p2;
            break;
        case 3: {
            TBox2D box;
            e->GetExtent(box);
            p = TPosition2D(box.maxX, box.minY);
            break;
        }
        case 4: p = TPosition2D(anywhere(random) * ds, anywhere(random) * ds); continue;
        default: p = (e->GetStartPoint() + e->GetEndPoint()) * 0.5; break;
        }
        points.push_back(TPosition2D(p.x + jitter(random) * pixel, p.y + jitter(random) * pixel));
        if (i % 6 == 4)
            points.push_back(p);
    }
    return points;
}

struct Pair {
    std::unique_ptr<Tpmtgra> indexed;
    std::unique_ptr<Tpmtgra> scanned;
};

Pair MakePair(unsigned seed, int count, double ds)
{
    Pair p{RandomDrawing(seed, count, ds), nullptr};
    p.scanned = CopyOf(*p.indexed);
    p.scanned->SetSpatialIndexEnabled(false);
    return p;
}

// A view of 800 x 600 pixels at zoom z over the drawing's middle.
TDrawMode ViewOf(platform::ImageCanvas& canvas, double zoom, double ds)
{
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, zoom * ds, ds, 400, 300, 0.0, 0.0);
    return mode;
}

// Picking, hover with a selection, snapping over the candidates and the
// window selection, compared at many points of one view.
void ExpectSameAnswers(Pair& p, const TDrawMode& mode, unsigned seed, const char* when)
{
    SCOPED_TRACE(when);
    // Text extents follow the drawing scale an entity was last shown at;
    // the index files every entity at the view's, the scanning view notes
    // only what it draws. Hidden ones are noted here so that both hold the
    // same state (snapping looks at hidden layers too).
    for (const auto& e : p.scanned->Entities())
        e->NoteExtentDrawingScale(mode.drawingScale);
    std::mt19937 random(seed);
    const std::vector<TPosition2D> points = ProbePoints(*p.indexed, mode, random, 240);
    int hits = 0, snaps = 0;
    for (const TPosition2D& point : points) {
        const int a = PositionOf(*p.indexed, p.indexed->FindEntityAt(mode, point));
        const int b = PositionOf(*p.scanned, p.scanned->FindEntityAt(mode, point));
        ASSERT_EQ(a, b) << point.x << ", " << point.y;
        hits += a >= 0;

        TPosition2D hoverA = point, hoverB = point;
        p.indexed->UpdateHoverCursor(mode, hoverA);
        p.scanned->UpdateHoverCursor(mode, hoverB);
        ASSERT_EQ(PositionOf(*p.indexed, p.indexed->HotEntity()), PositionOf(*p.scanned, p.scanned->HotEntity()));
        ASSERT_EQ(p.indexed->HoverCursor(), p.scanned->HoverCursor());
        ASSERT_EQ(hoverA.x, hoverB.x);
        ASSERT_EQ(hoverA.y, hoverB.y);

        const CLine rubber(TPosition2D(point.x - 30 * mode.drawingScale, point.y + 7 * mode.drawingScale), point);
        TPosition2D snapA(-1, -1), snapB(-1, -1);
        const bool sa = SnapToEntities(p.indexed->EntitiesNear(mode, point, PickAperture), mode, rubber, snapA);
        const bool sb = SnapToEntities(p.scanned->Entities(), mode, rubber, snapB);
        ASSERT_EQ(sa, sb);
        ASSERT_EQ(snapA.x, snapB.x);
        ASSERT_EQ(snapA.y, snapB.y);
        snaps += sa;
        // The box form, the way a tool builds it from the same view.
        const double reach = mode.ApertureToDrawing(PickAperture);
        TPosition2D snapC(-1, -1);
        const bool sc = SnapToEntities(
            p.indexed->EntitiesNear(TBox2D{point.x - reach, point.y - reach, point.x + reach, point.y + reach}), mode,
            rubber, snapC);
        ASSERT_EQ(sc, sb);
        ASSERT_EQ(snapC.x, snapB.x);
        ASSERT_EQ(snapC.y, snapB.y);
    }
    // The probes must exercise hits and snaps, not only misses.
    EXPECT_GT(hits, 20);
    EXPECT_GT(snaps, 20);

    std::uniform_real_distribution<double> corner(-160, 160), side(5, 120);
    for (int i = 0; i < 30; ++i) {
        const double ds = mode.drawingScale;
        const TPosition2D a(corner(random) * ds, corner(random) * ds);
        const TBox2D box{a.x, a.y, a.x + side(random) * ds, a.y + side(random) * ds};
        p.indexed->ClearSelection();
        p.scanned->ClearSelection();
        ASSERT_EQ(p.indexed->SelectInsideRect(box), p.scanned->SelectInsideRect(box));
        ASSERT_EQ(p.indexed->GetSelectedCount(), p.scanned->GetSelectedCount());
        for (int k = 0; k < p.indexed->GetSelectedCount(); ++k)
            ASSERT_EQ(PositionOf(*p.indexed, p.indexed->Selection()[k]),
                      PositionOf(*p.scanned, p.scanned->Selection()[k]));
    }
}

// Selects the same entities, in the same shuffled order, in both.
void SelectSame(Pair& p, unsigned seed, int count)
{
    p.indexed->ClearSelection();
    p.scanned->ClearSelection();
    std::vector<int> order(p.indexed->GetCount());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (int i = 0; i < count && i < int(order.size()); ++i) {
        p.indexed->AddToSelection(p.indexed->Entities()[order[i]].get());
        p.scanned->AddToSelection(p.scanned->Entities()[order[i]].get());
    }
}

void RenderBoth(Pair& p, double zoom, double ds, QImage& a, QImage& b,
                TViewRefresh refresh = TViewRefresh::TakeInChanges)
{
    platform::ImageCanvas ca(800, 600), cb(800, 600);
    TDrawMode ma = ViewOf(ca, zoom, ds), mb = ViewOf(cb, zoom, ds);
    p.indexed->Draw(ma, true, refresh);
    p.scanned->Draw(mb, true);
    a = ca.Image().copy();
    b = cb.Image().copy();
}

class SpatialIndexScales : public testing::TestWithParam<double> {};

TEST_P(SpatialIndexScales, AnswersEqualTheScanAtEveryZoom)
{
    const double ds = GetParam();
    Pair p = MakePair(11, 1200, ds);
    for (const double zoom : {0.01, 0.1, 0.5, 1.0, 4.0, 100.0}) {
        SCOPED_TRACE(zoom);
        QImage a, b;
        RenderBoth(p, zoom, ds, a, b);
        ASSERT_TRUE(a == b);
        // A large selection goes through the index; a small one is scanned.
        SelectSame(p, unsigned(zoom * 100), zoom < 1 ? 400 : 8);
        platform::ImageCanvas canvas(800, 600);
        const TDrawMode mode = ViewOf(canvas, zoom, ds);
        ExpectSameAnswers(p, mode, unsigned(zoom * 1000) + 1, "zoom");
    }
}

TEST_P(SpatialIndexScales, RendersOfASmallViewEqualTheScan)
{
    const double ds = GetParam();
    Pair p = MakePair(5, 1500, ds);
    // Zoomed far in (a few percent of the drawing), then out past it.
    for (const double zoom : {0.02, 0.05, 0.3, 2.0}) {
        QImage a, b;
        RenderBoth(p, zoom, ds, a, b);
        ASSERT_TRUE(a == b) << zoom;
        RenderBoth(p, zoom, ds, a, b, TViewRefresh::AsIndexed);
        ASSERT_TRUE(a == b) << zoom;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawingScales, SpatialIndexScales, testing::Values(1.0, 50.0));

// In-place changes as tools and dialogs make them, each followed by the
// refresh the window calls; then the answers must be the scan's again.
TEST(SpatialIndex, AnswersFollowInPlaceChangesAfterRefresh)
{
    Pair p = MakePair(21, 900, 1.0);
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = ViewOf(canvas, 0.4, 1.0);
    ExpectSameAnswers(p, mode, 1, "before");

    struct Change {
        const char* name;
        std::function<void(CEntity&)> apply;
    };
    const std::vector<Change> changes = {
        {"move", [](CEntity& e) { e.MoveGrip(TDrawMode(), TPosition2D(), TPosition2D(37, -21), 2); }},
        {"rotate", [](CEntity& e) { e.Rotate(TPosition2D(10, 10), 1.1); }},
        {"scale", [](CEntity& e) { e.Scale(TPosition2D(-20, 5), 1.7, 1.7); }},
        {"pen", [](CEntity& e) { e.penWidth = 90; }},
        {"font", [](CEntity& e) {
             if (platform::FontValue* font = e.GetFont())
                 font->SetSize(font->Size() * 3);
         }},
    };
    for (const Change& change : changes) {
        for (int i = 0; i < p.indexed->GetCount(); i += 7) {
            change.apply(*p.indexed->Entities()[i]);
            change.apply(*p.scanned->Entities()[i]);
        }
        p.indexed->RefreshIndex();
        ExpectSameAnswers(p, mode, 2, change.name);
    }
}

TEST(SpatialIndex, AnswersFollowListChanges)
{
    Pair p = MakePair(31, 700, 1.0);
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = ViewOf(canvas, 0.4, 1.0);
    ExpectSameAnswers(p, mode, 3, "built");

    auto both = [&](const std::function<void(Tpmtgra&)>& step) {
        step(*p.indexed);
        step(*p.scanned);
    };
    both([](Tpmtgra& d) {
        for (int i = 0; i < 150; ++i)
            d.BringToFront(d.Entities()[(i * 13) % d.GetCount()].get());
        for (int i = 0; i < 150; ++i)
            d.SendToBack(d.Entities()[(i * 29) % d.GetCount()].get());
    });
    ExpectSameAnswers(p, mode, 4, "reordered");

    both([](Tpmtgra& d) {
        for (int i = 0; i < 100; ++i)
            d.DeleteEntity(d.Entities()[(i * 17) % d.GetCount()].get());
        d.AddEntity(std::make_unique<CLine>(TPosition2D(-300, -300), TPosition2D(300, 300)));
        d.SendToBack(d.Entities().back().get());
        // Inserted among the others: ahead of the entities after it.
        for (int i = 0; i < 40; ++i)
            d.InsertEntity((i * 37) % d.GetCount(),
                           std::make_unique<CLine>(TPosition2D(i - 100.0, -100.0), TPosition2D(100.0 - i, 100.0)));
        d.InsertEntity(0, std::make_unique<CCircle>(TPosition2D(0.0, 0.0), 50.0));
    });
    ExpectSameAnswers(p, mode, 5, "deleted and added");

    both([](Tpmtgra& d) {
        d.ClearSelection();
        for (int i = 0; i < d.GetCount(); i += 5)
            d.AddToSelection(d.Entities()[i].get());
        d.GroupSelection();
        const auto* group = dynamic_cast<const CZuhe*>(d.Entities().back().get());
        ASSERT_NE(group, nullptr);
        d.Ungroup(group);
        d.ClearSelection();
        for (int i = 0; i < d.GetCount(); i += 4)
            d.AddToSelection(d.Entities()[i].get());
    });
    platform::MessageRecorder recorder(platform::MessageResult::Yes);
    ASSERT_EQ(p.indexed->DeleteSelected(), 1);
    ASSERT_EQ(p.scanned->DeleteSelected(), 1);
    ExpectSameAnswers(p, mode, 6, "grouped, ungrouped, deleted");

    // A load replaces everything; a deep copy starts its own index.
    p.indexed = CopyOf(*p.scanned);
    SelectSame(p, 9, 60);
    ExpectSameAnswers(p, mode, 7, "loaded");
    p.indexed = p.scanned->Clone();
    SelectSame(p, 10, 60);
    ExpectSameAnswers(p, mode, 8, "cloned");
}

// Overlapping entities: the first in list order wins, and reordering hands
// the win over, in the index as in the scan.
TEST(SpatialIndex, FirstInListOrderWinsAfterReordering)
{
    Tpmtgra d;
    auto* first = new CLine(TPosition2D(0, 0), TPosition2D(100, 0));
    auto* second = new CLine(TPosition2D(0, 0), TPosition2D(100, 0));
    d.AddEntity(std::unique_ptr<CEntity>(first));
    d.AddEntity(std::unique_ptr<CEntity>(second));
    platform::ImageCanvas canvas(400, 300);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 200, 150, 0.0, 0.0);
    const TPosition2D on(50, 0);
    EXPECT_EQ(d.FindEntityAt(mode, on), first);
    d.BringToFront(first);
    EXPECT_EQ(d.FindEntityAt(mode, on), second);
    d.SendToBack(first);
    EXPECT_EQ(d.FindEntityAt(mode, on), first);
    auto* inserted = new CLine(TPosition2D(0, 0), TPosition2D(100, 0));
    d.InsertEntity(1, std::unique_ptr<CEntity>(inserted));
    EXPECT_EQ(d.FindEntityAt(mode, on), first);
    d.DeleteEntity(first);
    EXPECT_EQ(d.FindEntityAt(mode, on), inserted);
    d.DeleteEntity(inserted);
    EXPECT_EQ(d.FindEntityAt(mode, on), second);
    // Moved away in place: found where it went once the index is refreshed.
    second->MoveGrip(mode, TPosition2D(), TPosition2D(0, 500), 2);
    d.RefreshIndex();
    EXPECT_EQ(d.FindEntityAt(mode, on), nullptr);
    EXPECT_EQ(d.FindEntityAt(mode, TPosition2D(50, 500)), second);
}

// A view of a small part looks at the entities filed there only; the
// candidates of a pick are few, and in list order.
TEST(SpatialIndex, QueriesLookAtNearbyEntitiesOnly)
{
    Pair p = MakePair(41, 2000, 1.0);
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = ViewOf(canvas, 1.0, 1.0);
    const TEntityList near = p.indexed->EntitiesNear(mode, TPosition2D(3, 4), PickAperture);
    // Entities without extent and nearly straight arcs (their far centre
    // is a key point) are candidates everywhere: about a tenth here.
    EXPECT_LT(near.size(), 300u);
    for (std::size_t i = 1; i < near.size(); ++i)
        EXPECT_LT(PositionOf(*p.indexed, near[i - 1]), PositionOf(*p.indexed, near[i]));
    const TEntityList all = p.scanned->EntitiesNear(mode, TPosition2D(3, 4), PickAperture);
    EXPECT_EQ(all.size(), std::size_t(p.scanned->GetCount()));
}

// The curve of a spline swings past its vertices' box; a view that sees
// only the swing must still draw it, as an unculled render does.
TEST(SpatialIndex, ViewDrawsASplineSeenOnlyByItsSwing)
{
    Tpmtgra d;
    // Cardinal tangents (10, 20) and (10, -20) lift the middle piece to
    // y = 45, five millimetres above the highest vertex.
    auto spline = std::make_unique<CCurveline>(
        std::vector<TPosition2D>{TPosition2D(0.0, 0.0), TPosition2D(10.0, 40.0), TPosition2D(20.0, 40.0),
                                 TPosition2D(30.0, 0.0)});
    spline->penWidth = 1;
    d.AddEntity(std::move(spline));
    for (const bool indexed : {true, false}) {
        d.SetSpatialIndexEnabled(indexed);
        // The view's bottom edge at y = 42.5: ten pixels above the vertices.
        platform::ImageCanvas culled(200, 100), whole(200, 100);
        TDrawMode a, b;
        a.Init(&culled, DrawNormal, 1.0, 1.0, 0, 0, -0.0, 0.0);
        a.SetTopLeft(0.0, 42.5 + 100 * a.ApertureToDrawing(1.0));
        b = a;
        b.canvas = &whole;
        d.Draw(a, false);
        d.DrawVisibleEntities(b);
        int inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                inked += whole.Image().pixel(x, y) != 0xFFFFFFFF;
        ASSERT_GT(inked, 10) << indexed;
        EXPECT_TRUE(culled.Image() == whole.Image()) << indexed;
    }
}

}  // namespace
