// The symbol entities on a 100,000-entity drawing (every symbol class, at
// the density of the mixed drawing) beside the same roads on the mixed
// drawing of primitives of the same count, which is the baseline: a full
// view, a zoomed view culled through the spatial index, picks and snaps at
// random points through the index, a save to memory, a load, and a deep
// copy. The full view also has a raw baseline: the symbols' own drawing
// recorded once, outside the timing, as the primitives it draws (with their
// pens, brushes and realised fonts) and drawn straight with QPainter on the
// same image. Run side by side with
//   ./bench/spe_bench --benchmark_filter=BM_Symbols --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark_drawings.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "entity/snapping.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/measuring_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// The benchmark names spell this number out as "100k", and RandomPoints and ZoomScale derive the
// populated area from it, so a new count needs new names as well.
constexpr int kCount = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The road names Pick1000 and Snap1000 carry this number and have to change with it.
constexpr int kPoints = 1000;

enum class Which { Symbols, Mixed };

// Builds a drawing on its first use and keeps it until the process ends. The roads share that one
// object, so no road may change it, or the benchmarks after it would measure a different drawing.
Tpmtgra& Drawing(Which which)
{
    static std::map<Which, std::unique_ptr<Tpmtgra>> drawings;
    // A first lookup inserts a null pointer, which the test below takes as the sign to build.
    auto& d = drawings[which];
    if (!d)
        d = which == Which::Symbols ? BuildSymbolDrawing(kCount) : BuildMixedDrawing(kCount);
    return *d;
}

// Writes the drawing once and hands out the kept bytes; an empty array means "not written yet".
// Load takes its reference before its loop, which keeps this writing out of its timing.
const QByteArray& FileBytes(Which which)
{
    static std::map<Which, QByteArray> bytes;
    QByteArray& b = bytes[which];
    if (b.isEmpty()) {
        platform::BinaryWriter out;
        Drawing(which).WriteFileRecord(out);
        b = out.TakeBuffer();
    }
    return b;
}

// The canvas goes in by address and is drawn on through the returned view, so callers must keep it
// alive for as long as they use the view.
TDrawMode View(platform::Canvas& canvas, double scale)
{
    TDrawMode view;
    view.Init(&canvas, DrawNormal, scale, 1.0, kWidth / 2, kHeight / 2, 0.0, 0.0);
    return view;
}

// The same points for both drawings, over the populated area.
const std::vector<TPosition2D>& RandomPoints()
{
    static const std::vector<TPosition2D> points = [] {
        // The fixed seed gives the same points on each run of a build, so hit counts can be
        // compared between runs.
        std::mt19937 random(77);
        const double hw = MixedDrawingHalfWidth(kCount);
        // The populated area is taken as 140 wide to 100 high: a half width of 140 gives y from
        // -100 to 100.
        std::uniform_real_distribution<double> x(-hw, hw), y(-hw * 100.0 / 140.0, hw * 100.0 / 140.0);
        std::vector<TPosition2D> p;
        for (int i = 0; i < kPoints; ++i)
            p.emplace_back(x(random), y(random));
        return p;
    }();
    return points;
}

void Render(benchmark::State& state, Which which, double scale)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    {
        // One untimed draw first, so that whatever is built or cached on a first drawing is not
        // charged to the first iteration.
        TDrawMode warm = View(canvas, scale);
        d.Draw(warm, false);
    }
    platform::Brush white;
    white.color = platform::kWhite;
    for (auto _ : state) {
        // Clearing the image and setting up the view stay outside the timing. Without the
        // clearing, later iterations would draw over the picture of the one before.
        state.PauseTiming();
        canvas.FillRect(QRect(0, 0, kWidth, kHeight), white);
        TDrawMode view = View(canvas, scale);
        state.ResumeTiming();
        d.Draw(view, false);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}

// A tenth of the populated width: 1% of the drawing.
double ZoomScale()
{
    // The half width times 0.2 is a tenth of the full width.
    const double width = 0.2 * MixedDrawingHalfWidth(kCount);
    // Units per pixel, turned into a scale with 96 pixels to 25.4 units. A half width of 2540
    // gives a width of 508, and 508 / 1920 * 96 / 25.4 is a scale of exactly 1; a smaller width
    // gives a smaller scale, which is the closer view.
    return width / kWidth * 96.0 / 25.4;
}

// kPoints picks per iteration; the whole-drawing view.
void Pick(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, 1.0);
    d.FindEntityAt(view, TPosition2D());  // the index is built outside the timing
    int hits = 0;
    for (auto _ : state) {
        // Starting from zero on each pass makes the reported counter the hits of one pass,
        // whatever number of iterations the library chooses.
        hits = 0;
        for (const TPosition2D& p : RandomPoints())
            hits += d.FindEntityAt(view, p) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// kPoints snaps of a line tool's rubber line per iteration, candidates
// from the index.
void Snap(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode view = View(canvas, 1.0);
    // As in Pick, one throwaway pick builds the index before the clock starts.
    d.FindEntityAt(view, TPosition2D());
    int hits = 0;
    double candidates = 0;
    for (auto _ : state) {
        hits = 0;
        candidates = 0;
        for (const TPosition2D& p : RandomPoints()) {
            // The rubber line ends at the random point and starts at a fixed offset from it.
            // Building it is part of the timed work, as are the index query and the snap test.
            const CLine rubber(p + TPosition2D(-40.0, 13.0), p);
            TPosition2D out;
            const TEntityList near = d.EntitiesNear(view, p, PickAperture);
            candidates += double(near.size());
            hits += SnapToEntities(near, view, rubber, out);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // The total of the last pass over its points: 2500 candidates would show as 2.5.
    state.counters["candidates_per_point"] = candidates / kPoints;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Save(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    for (auto _ : state) {
        // A new writer for each iteration, so the growth of its buffer from empty is timed too.
        platform::BinaryWriter out;
        d.WriteFileRecord(out);
        benchmark::DoNotOptimize(out.Buffer().size());
    }
    // FileBytes may have to write the drawing once more here, which is harmless after the loop has
    // ended.
    state.counters["file_bytes"] = double(FileBytes(which).size());
}

void Load(benchmark::State& state, Which which)
{
    const QByteArray& bytes = FileBytes(which);
    for (auto _ : state) {
        // A new reader for each iteration, so that each load begins at the first byte.
        platform::BinaryReader in(bytes);
        auto d = std::make_unique<Tpmtgra>();
        d->ReadFileRecord(in);
        benchmark::DoNotOptimize(d->GetCount());
        // Freeing the loaded drawing is kept out of the timing. The explicit reset matters: left
        // to the end of the scope, the destructor would run after the clock is started again.
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

void DeepCopy(benchmark::State& state, Which which)
{
    const Tpmtgra& d = Drawing(which);
    for (auto _ : state) {
        std::unique_ptr<Tpmtgra> copy = d.Clone();
        benchmark::DoNotOptimize(copy.get());
        // The copy is freed with the clock stopped, for the same reason as in Load.
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------------------
// The raw baseline: a canvas that keeps each drawing call as a QPainter
// primitive in the mapping it was drawn in, then replays them.

QPen RawPen(const platform::Pen& p)
{
    if (p.style == platform::PenStyle::Clear)
        return QPen(Qt::NoPen);
    const QColor colour = platform::ToQColor(p.color);
    // A style not listed in the switch stays solid.
    Qt::PenStyle style = Qt::SolidLine;
    switch (p.style) {
    case platform::PenStyle::Dash: style = Qt::DashLine; break;
    case platform::PenStyle::Dot: style = Qt::DotLine; break;
    case platform::PenStyle::DashDot: style = Qt::DashDotLine; break;
    case platform::PenStyle::DashDotDot: style = Qt::DashDotDotLine; break;
    default: break;
    }
    // Thin pens, width 0 included, become one device pixel wide whatever the mapping, and they
    // keep their dash style.
    if (p.width <= 1) {
        QPen q(colour, 1, style, Qt::FlatCap, Qt::MiterJoin);
        q.setCosmetic(true);
        return q;
    }
    // Wider pens scale with the mapping. Only a geometric one keeps its dashes: a Dash pen of
    // width 3 without that flag is drawn solid.
    return QPen(QBrush(colour), p.width, p.geometric ? style : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A texture wins over both style and colour. A style without a case of its own gives a plain fill
// in the brush's colour.
QBrush RawBrush(const platform::Brush& b)
{
    if (!b.texture.isNull())
        return QBrush(b.texture);
    const QColor colour = platform::ToQColor(b.color);
    switch (b.style) {
    case platform::BrushStyle::Clear: return QBrush(Qt::NoBrush);
    case platform::BrushStyle::Horizontal: return QBrush(colour, Qt::HorPattern);
    case platform::BrushStyle::Vertical: return QBrush(colour, Qt::VerPattern);
    case platform::BrushStyle::FDiagonal: return QBrush(colour, Qt::FDiagPattern);
    case platform::BrushStyle::BDiagonal: return QBrush(colour, Qt::BDiagPattern);
    case platform::BrushStyle::Cross: return QBrush(colour, Qt::CrossPattern);
    case platform::BrushStyle::DiagCross: return QBrush(colour, Qt::DiagCrossPattern);
    default: return QBrush(colour);
    }
}

// Paints nothing: a drawing call becomes an Op holding its geometry and indexes into tables of
// mappings, pens, brushes and fonts, taken at the time of the call because the canvas state may
// change before the next one. Replay then walks the ops in their recorded order, which decides
// what covers what.
class PrimitiveRecorder : public platform::Canvas {
public:
    enum class Kind { Line, Polyline, Polygon, Path, Rect, Ellipse, Arc, Chord, Pie, Fill, Text, Image, Pixel };
    struct Op {
        Kind kind;
        int transform = 0;  // into transforms
        int pen = 0;        // into pens
        int brush = 0;      // into brushes
        int font = -1;      // into fonts, texts only
        // Line ends, polygon corners or a single pixel; for a text, the one point is its offset
        // inside the frame.
        QPolygon points;
        QRect box;
        // Qt's arc units, sixteenths of a degree counted counter-clockwise: a quarter turn is
        // 1440.
        int start16 = 0, span16 = 0;
        QPainterPath path;
        QString text;
        QTransform frame;  // texts: device frame
        QImage image;
    };

    PrimitiveRecorder(int width, int height) : width_(width), height_(height) {}

    // The 96 dots per inch agree with the resolution that ReplayTimed gives its image.
    platform::DeviceCaps Caps() const override { return {96, 96, width_, height_}; }

    // The start point has to be read before MoveTo changes it, and MoveTo has to follow so that a
    // chain of LineTo calls stays connected.
    void LineTo(int x, int y) override
    {
        Op& op = Add(Kind::Line, false);
        op.points << CurrentPosition() << QPoint(x, y);
        MoveTo(x, y);
    }
    void Polyline(const QPolygon& points) override { Add(Kind::Polyline, false).points = points; }
    void Polygon(const QPolygon& points) override { Add(Kind::Polygon, true).points = points; }
    // Each ring becomes an op of its own and is filled by itself, so Count rises by the number of
    // rings.
    void PolyPolygon(const std::vector<QPolygon>& polygons) override
    {
        for (const QPolygon& p : polygons)
            Polygon(p);
    }
    // One start point, then three points for each curve: 7 points give two curves. With 6 the
    // second curve is incomplete, so its two points are left out.
    void PolyBezier(const QPolygon& points) override
    {
        QPainterPath path;
        if (!points.isEmpty())
            path.moveTo(points[0]);
        for (int i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        Add(Kind::Path, false).path = path;
    }
    // Right and bottom are exclusive here, while a QRect built from two corners includes both,
    // hence the minus one: 0, 0, 10, 10 gives corners (0, 0) and (9, 9), a width of 10.
    void Rectangle(int l, int t, int r, int b) override { Add(Kind::Rect, true).box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
    void Ellipse(int l, int t, int r, int b) override { Add(Kind::Ellipse, true).box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
    // The corner sizes are not kept; the op is a plain rectangle.
    void RoundRect(int l, int t, int r, int b, int, int) override { Rectangle(l, t, r, b); }
    void Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override { ArcOp(Kind::Arc, false, l, t, r, b, x1, y1, x2, y2); }
    void Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override { ArcOp(Kind::Chord, true, l, t, r, b, x1, y1, x2, y2); }
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override { ArcOp(Kind::Pie, true, l, t, r, b, x1, y1, x2, y2); }
    void FillRect(const QRect& rect) override { FillRect(rect, GetBrush()); }
    void FillRect(const QRect& rect, const platform::Brush& brush) override
    {
        Op& op = Add(Kind::Fill, false);
        op.box = rect;
        // Replaces the clear brush that Add puts in for unfilled kinds. Replay fills with the
        // painter's current brush, so this index alone decides the colour.
        op.brush = BrushIndex(brush);
    }
    void DrawFocusRect(const QRect&) override {}
    void FillRegion(const QRegion& region, const platform::Brush& brush) override
    {
        for (const QRect& r : region)
            FillRect(r, brush);
    }
    void FrameRegion(const QRegion&, const platform::Brush&, int, int) override {}
    // Works out at recording time what a text needs, so that Replay only sets a font and a frame.
    // The font is realised for the current mapping, so the frame holds just a rotation and a shift
    // in device pixels, without any scaling.
    void TextOut(int x, int y, const QString& text) override
    {
        if (text.isEmpty())
            return;
        const QTransform m = LogicalToDevice();
        const platform::Font& f = GetFont();
        Op& op = Add(Kind::Text, false);
        op.font = FontIndex(f, m);
        const QFontMetrics fm(fonts_[std::size_t(op.font)].second);
        const int align = TextAlignment();
        // The width is measured only where the alignment depends on it.
        const int advance = (align & (platform::TextAlign::Center | platform::TextAlign::Right)) ? fm.horizontalAdvance(text) : 0;
        // Center is compared as a whole mask and before Right, so the two may share bits. A
        // centred text 41 pixels wide moves left by 20.
        int ox = (align & platform::TextAlign::Center) == platform::TextAlign::Center ? -(advance / 2)
                 : (align & platform::TextAlign::Right)                              ? -advance
                                                                                     : 0;
        // drawText places the baseline, so a bottom-aligned text moves up by the descent and a
        // top-aligned one down by the ascent.
        int oy = (align & platform::TextAlign::Baseline) == platform::TextAlign::Baseline ? 0
                 : (align & platform::TextAlign::Bottom)                               ? -fm.descent()
                                                                                       : fm.ascent();
        // The escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise for
        // positive angles: 900 becomes rotate(-90).
        QTransform frame;
        if (f.escapement != 0)
            frame.rotate(-double(f.escapement) / 10.0);
        const QPointF origin = m.map(QPointF(x, y));
        // The left factor acts first, so the alignment offset turns about the text's origin before
        // it is moved into place.
        op.frame = frame * QTransform::fromTranslate(origin.x(), origin.y());
        op.points << QPoint(ox, oy);
        op.text = text;
        // Qt draws text in the pen's colour, so the font's colour replaces the pen that Add
        // recorded.
        op.pen = PenIndex(QPen(platform::ToQColor(f.color)));
    }
    void StretchDraw(const QRect& dest, const QImage& image) override
    {
        Op& op = Add(Kind::Image, false);
        op.box = dest;
        op.image = image;
    }
    void SetPixel(int x, int y, platform::TColor colour) override
    {
        Op& op = Add(Kind::Pixel, false);
        op.points << QPoint(x, y);
        op.pen = PenIndex(QPen(platform::ToQColor(colour)));
    }
    // No pixels exist to be read; the answer is the background colour the benchmarks start from.
    platform::TColor GetPixel(int, int) const override { return platform::kWhite; }
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool) override
    {
        Op& op = Add(Kind::Path, false);
        // The path is taken to be in device coordinates. Mapping it back to logical ones lets
        // Replay draw it under the op's transform like the other kinds, which returns it to its
        // place.
        op.path = LogicalToDevice().inverted().map(path);
        op.pen = PenIndex(pen ? *pen : QPen(Qt::NoPen));
        // Taken before the push, the size is the index the new brush is about to get.
        op.brush = brushes_.size();
        brushes_.push_back(brush ? *brush : QBrush(Qt::NoBrush));
    }
    // Code that lays out by text size gets real measurements although nothing is painted.
    QSize TextExtent(const QString& text) override { return measure_.TextExtent(*this, text); }
    platform::TextMetrics GetTextMetrics() override { return measure_.GetTextMetrics(*this); }

    std::size_t Count() const { return ops_.size(); }

    void Replay(QPainter& painter) const
    {
        // No table index is -1, so the first op sets its pen, brush and mapping. Afterwards the
        // painter is touched only when an index changes, which keeps redundant state changes out
        // of the baseline.
        int transform = -1, pen = -1, brush = -1, font = -1;
        for (const Op& op : ops_) {
            if (op.pen != pen)
                painter.setPen(pens_[std::size_t(pen = op.pen)]);
            if (op.brush != brush)
                painter.setBrush(brushes_[std::size_t(brush = op.brush)]);
            if (op.kind == Kind::Text) {
                if (op.font != font)
                    painter.setFont(fonts_[std::size_t(font = op.font)].second);
                painter.setWorldTransform(op.frame);
                // The text's frame has replaced the world transform, so the remembered index no
                // longer holds. Without this, a shape with the same mapping as the one before the
                // text would be drawn in the text's frame.
                transform = -1;
                painter.drawText(op.points[0], op.text);
                continue;
            }
            if (op.transform != transform)
                painter.setWorldTransform(transforms_[std::size_t(transform = op.transform)]);
            switch (op.kind) {
            case Kind::Line: painter.drawLine(op.points[0], op.points[1]); break;
            case Kind::Polyline: painter.drawPolyline(op.points); break;
            case Kind::Polygon: painter.drawPolygon(op.points); break;
            case Kind::Path: painter.drawPath(op.path); break;
            case Kind::Rect: painter.drawRect(op.box); break;
            case Kind::Ellipse: painter.drawEllipse(op.box); break;
            case Kind::Arc: painter.drawArc(op.box, op.start16, op.span16); break;
            case Kind::Chord: painter.drawChord(op.box, op.start16, op.span16); break;
            case Kind::Pie: painter.drawPie(op.box, op.start16, op.span16); break;
            case Kind::Fill: painter.fillRect(op.box, painter.brush()); break;
            case Kind::Image: painter.drawImage(op.box, op.image); break;
            case Kind::Pixel: painter.drawPoint(op.points[0]); break;
            // Texts have left the loop body above; the case only completes the switch.
            case Kind::Text: break;
            }
        }
    }

private:
    // Records the current mapping, pen and brush for a new op. The returned reference points into
    // ops_ and is good only until the next Add, which may move the vector; callers fill in their
    // fields before that.
    Op& Add(Kind kind, bool filled)
    {
        Op op;
        op.kind = kind;
        const QTransform m = LogicalToDevice();
        // Only the newest mapping is compared, so the sequence A, B, A stores three entries.
        // Replay depends on the index alone, so the repeat costs one more transform change and
        // nothing else.
        if (transforms_.empty() || !(transforms_.back() == m))
            transforms_.push_back(m);
        op.transform = int(transforms_.size()) - 1;
        op.pen = PenIndex(RawPen(GetPen()));
        // Unfilled kinds need a clear brush: drawPath would otherwise fill the curve with whatever
        // brush was set before.
        op.brush = filled ? BrushIndex(GetBrush()) : BrushIndex(platform::Brush{platform::kWhite, platform::BrushStyle::Clear, {}});
        ops_.push_back(std::move(op));
        return ops_.back();
    }
    // Looks at the last eight pens only, newest first: with 20 stored, indexes 19 down to 12. That
    // bounds the search on long recordings; an equal but older pen is simply stored again.
    int PenIndex(const QPen& pen)
    {
        for (std::size_t i = pens_.size(); i-- > 0 && i + 8 >= pens_.size();)
            if (pens_[i] == pen)
                return int(i);
        pens_.push_back(pen);
        return int(pens_.size()) - 1;
    }
    int BrushIndex(const platform::Brush& b)
    {
        const QBrush brush = RawBrush(b);
        for (std::size_t i = brushes_.size(); i-- > 0 && i + 8 >= brushes_.size();)
            if (brushes_[i] == brush)
                return int(i);
        brushes_.push_back(brush);
        return int(brushes_.size()) - 1;
    }
    // A font is realised once for each pair of font and vertical scale. The two vectors grow
    // together, so one index is valid in both.
    int FontIndex(const platform::Font& f, const QTransform& m)
    {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fontKeys_[i].first == f && fontKeys_[i].second == m.m22())
                return int(i);
        fontKeys_.emplace_back(f, m.m22());
        fonts_.emplace_back(f, platform::ToQFont(f, &m));
        return int(fonts_.size()) - 1;
    }
    // Turns the two radial points into the start and sweep angles that Qt wants. In a box 0, 0,
    // 10, 10 the centre is (5, 5); from (10, 5) to (5, 0) the angles are 0 and 90, a span of 1440.
    // With the points swapped it is 270 degrees, or 4320.
    void ArcOp(Kind kind, bool filled, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        Op& op = Add(kind, filled);
        op.box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
        const QPointF c = QRectF(l, t, r - l, b - t).center();
        constexpr double kDeg = 180.0 / 3.14159265358979323846;
        // The y difference is negated because device y runs downwards while the angles count
        // counter-clockwise.
        const double s = std::atan2(-(y1 - c.y()), x1 - c.x()) * kDeg;
        const double e = std::atan2(-(y2 - c.y()), x2 - c.x()) * kDeg;
        // The difference may be negative; adding 720 keeps fmod's argument positive, so the sweep
        // lands in 0 to 360.
        double sweep = std::fmod(e - s + 720.0, 360.0);
        // Start and end in the same direction mean the whole ellipse, not an empty arc.
        if (sweep <= 1e-9)
            sweep += 360.0;
        op.start16 = int(std::lround(s * 16));
        op.span16 = int(std::lround(sweep * 16));
    }

    int width_, height_;
    platform::MeasuringCanvas measure_;
    std::vector<Op> ops_;
    std::vector<QTransform> transforms_;
    std::vector<QPen> pens_;
    std::vector<QBrush> brushes_;
    // What each entry of fonts_ was realised for, at the same index.
    std::vector<std::pair<platform::Font, double>> fontKeys_;
    std::vector<std::pair<platform::Font, QFont>> fonts_;
};

// The symbols' full view as primitives, recorded once.
const PrimitiveRecorder& SymbolPrimitives()
{
    static const std::unique_ptr<PrimitiveRecorder> recorded = [] {
        auto rec = std::make_unique<PrimitiveRecorder>(kWidth, kHeight);
        // The same view as Render's at scale 1, so both sides of the comparison cover the same
        // picture.
        TDrawMode view = View(*rec, 1.0);
        Drawing(Which::Symbols).Draw(view, false);
        return rec;
    }();
    return *recorded;
}

// Replays the primitives straight onto an image of the view's size.
void ReplayTimed(benchmark::State& state, const PrimitiveRecorder& primitives)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // 96 dots per inch in dots per metre: 96 / 0.0254 is about 3780.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    {
        // Glyphs are rasterised into Qt's cache on their first drawing.
        QPainter warm(&image);
        primitives.Replay(warm);
    }
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        primitives.Replay(painter);
        // Ending the painter inside the timed part charges any drawing it still holds back to this
        // iteration.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void RawPrimitives(benchmark::State& state)
{
    ReplayTimed(state, SymbolPrimitives());
    state.counters["primitives"] = double(SymbolPrimitives().Count());
}

// ---------------------------------------------------------------------------
// The full view by class: each symbol class's entities of the drawing drawn
// straight (no culling: at the full view every one is drawn), beside the
// same entities' primitives replayed, so the overhead over raw shows where
// it lies.

struct ClassBucket {
    std::string name;
    // Not owned: these point into the symbol drawing, which Drawing keeps alive until the process
    // ends.
    std::vector<CEntity*> entities;
    std::unique_ptr<PrimitiveRecorder> primitives;
};

std::string ClassName(const CEntity& e)
{
    int status = 0;
    // The demangled name is allocated with malloc and is null on failure. It is copied into the
    // string before free, which accepts null as well.
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(e).name();
    std::free(demangled);
    return name;
}

// Groups the symbol drawing's entities by class once. The map sorts the names and the vector never
// changes afterwards, so an index taken at registration still means the same class when the
// benchmark runs.
std::vector<ClassBucket>& ClassBuckets()
{
    static std::vector<ClassBucket> buckets = [] {
        std::map<std::string, std::vector<CEntity*>> byName;
        for (const auto& e : Drawing(Which::Symbols).Entities())
            byName[ClassName(*e)].push_back(e.get());
        std::vector<ClassBucket> out;
        for (auto& [name, list] : byName) {
            ClassBucket b;
            b.name = name;
            b.entities = std::move(list);
            b.primitives = std::make_unique<PrimitiveRecorder>(kWidth, kHeight);
            TDrawMode view = View(*b.primitives, 1.0);
            for (CEntity* e : b.entities)
                Drawing(Which::Symbols).DrawEntity(e, view);
            out.push_back(std::move(b));
        }
        return out;
    }();
    return buckets;
}

void ClassView(benchmark::State& state, std::size_t k)
{
    const ClassBucket& b = ClassBuckets()[k];
    const Tpmtgra& d = Drawing(Which::Symbols);
    platform::ImageCanvas canvas(kWidth, kHeight);
    platform::Brush white;
    white.color = platform::kWhite;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.FillRect(QRect(0, 0, kWidth, kHeight), white);
        TDrawMode view = View(canvas, 1.0);
        view.SetUnitText(d.unitText);
        state.ResumeTiming();
        for (CEntity* e : b.entities)
            d.DrawEntity(e, view);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
    state.counters["entities"] = double(b.entities.size());
    state.counters["primitives"] = double(b.primitives->Count());
}

void ClassRaw(benchmark::State& state, std::size_t k)
{
    ReplayTimed(state, *ClassBuckets()[k].primitives);
}

// Runs during static initialisation, before main; the bool exists only to have something to
// initialise. Just names and callbacks are registered here, so no drawing is built until a
// benchmark first asks for it.
const bool registered = [] {
    struct Road {
        const char* name;
        // Both view roads go through captureless lambdas, since Render takes a scale that does not
        // fit this signature.
        void (*run)(benchmark::State&, Which);
    };
    const Road roads[] = {
        {"FullView", [](benchmark::State& s, Which w) { Render(s, w, 1.0); }},
        {"ZoomedView", [](benchmark::State& s, Which w) { Render(s, w, ZoomScale()); }},
        {"Pick1000", &Pick},
        {"Snap1000", &Snap},
        {"SaveToMemory", &Save},
        {"Load", &Load},
        {"DeepCopy", &DeepCopy},
    };
    for (const Road& road : roads) {
        for (const Which which : {Which::Symbols, Which::Mixed}) {
            const std::string name = std::string("BM_Symbols100k_") + road.name +
                                     (which == Which::Symbols ? "/Symbols" : "/MixedBaseline");
            // The callback runs long after roads is gone, so it captures a copy of the function
            // pointer.
            const auto run = road.run;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { run(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
        // Compared as a string, because == on two char pointers would compare addresses.
        // Registering here lists the raw baseline right after the two full views.
        if (std::string(road.name) == "FullView")
            benchmark::RegisterBenchmark("BM_Symbols100k_FullView/RawPrimitivesBaseline", &RawPrimitives)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

// Must be called before the benchmarks are run. The class names come from the entities themselves,
// so this call already builds the symbol drawing and records the primitives of each class, work
// that the other roads leave to their first run.
void RegisterSymbolClassViews()
{
    for (std::size_t k = 0; k < ClassBuckets().size(); ++k) {
        const std::string base = "BM_Symbols100k_ClassView/" + ClassBuckets()[k].name;
        // The index is captured by value, because the loop variable is gone by the time the
        // benchmark runs.
        benchmark::RegisterBenchmark(base.c_str(), [=](benchmark::State& s) { ClassView(s, k); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((base + "/Raw").c_str(), [=](benchmark::State& s) { ClassRaw(s, k); })
            ->Unit(benchmark::kMillisecond);
    }
}
