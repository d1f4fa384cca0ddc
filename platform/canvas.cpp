#include "platform/canvas.h"

#include <QBrush>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/device_range.h"
#include "platform/font_faces.h"

namespace platform {

namespace {

constexpr TColor kInvalidColour = 0xFFFFFFFF;

QPainter::CompositionMode CompositionOf(PenMode mode)
{
    switch (mode) {
    case PenMode::Xor:
        return QPainter::RasterOp_SourceXorDestination;
    case PenMode::Not:
        return QPainter::RasterOp_NotDestination;
    case PenMode::NotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Logical units per inch of the fixed mapping modes; 0 for MM_TEXT.
double UnitsPerInch(MapMode mode)
{
    switch (mode) {
    case MapMode::LoMetric:
        return 254.0;
    case MapMode::HiMetric:
        return 2540.0;
    case MapMode::LoEnglish:
        return 100.0;
    case MapMode::HiEnglish:
        return 1000.0;
    case MapMode::Twips:
        return 1440.0;
    default:
        return 0.0;
    }
}

// Qt's raster engine reads outside the image when one drawImage call
// shrinks it by more than about 20,000:1; larger shrinks are done before.
constexpr double kMaxShrinkPerDraw = 1024;

// Qt caches a glyph as a bitmap when its pixel size times the square root
// of the transform's area scale is below the glyph cache size (64),
// whatever the font's stretch and however unevenly the transform stretches
// it. FreeType refuses to render a glyph drawn far wider or taller than
// that (a one-pixel font stretched 4,000 times along one axis), and Qt
// then copies from the bitmap it did not get. The font's stretch widens
// the glyph along its own x axis before the transform. True for glyphs Qt
// would cache that reach beyond twice the cache size along either axis:
// they are drawn as outlines, as are all such glyphs turned or sheared.
bool GlyphsBeyondCache(const QFont& font, const QTransform& t)
{
    const double stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    const double across = std::hypot(t.m11(), t.m12()) * stretch;
    const double down = std::hypot(t.m21(), t.m22());
    const double area = std::abs(t.m11() * t.m22() - t.m12() * t.m21());
    const double p = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (!(p * std::max(across, down) > 512))
        return false;
    // Read only for such large glyphs: it looks the environment up.
    const double cache = GlyphCacheSize();
    // Under a turn or a shear Qt's FreeType engine caches glyphs of any
    // size (a 8192-pixel font turned 79 degrees asked for a 512 MB cache).
    const bool cachedAnySize = t.type() > QTransform::TxScale;
    return cachedAnySize || p * p * area < cache * cache;
}

// The mean of every block of kx x ky pixels (partial blocks at the right
// and bottom edges), in premultiplied ARGB so that alpha weighs right.
QImage BoxShrink(const QImage& image, int kx, int ky)
{
    const QImage in = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = in.width();
    const int sh = in.height();
    const int w = int((qint64(sw) + kx - 1) / kx);
    const int h = int((qint64(sh) + ky - 1) / ky);
    QImage out(w, h, in.format());
    if (in.isNull() || out.isNull())
        return QImage();
    std::vector<quint64> sums(std::size_t(w) * 4);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = oy * ky;
        const int y1 = int(std::min<qint64>(sh, qint64(y0) + ky));
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            for (int ox = 0; ox < w; ++ox) {
                quint64* sum = &sums[std::size_t(ox) * 4];
                const int x1 = int(std::min<qint64>(sw, qint64(ox + 1) * kx));
                for (int x = ox * kx; x < x1; ++x) {
                    sum[0] += qAlpha(line[x]);
                    sum[1] += qRed(line[x]);
                    sum[2] += qGreen(line[x]);
                    sum[3] += qBlue(line[x]);
                }
            }
        }
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < w; ++ox) {
            const qint64 cols = std::min<qint64>(sw, qint64(ox + 1) * kx) - qint64(ox) * kx;
            const quint64 n = quint64(cols) * quint64(y1 - y0);
            const quint64* sum = &sums[std::size_t(ox) * 4];
            target[ox] = qRgba(int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n),
                               int((sum[0] + n / 2) / n));
        }
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

// The image, shrunk beforehand along any axis that the transform would
// shrink more than kMaxShrinkPerDraw when drawing it into the rectangle.
QImage WithinShrinkLimit(const QImage& image, const QRectF& target, const QTransform& toDevice)
{
    // Device length of the target's edges: the image's rows and columns
    // land along them, whatever the turn.
    const double across = std::hypot(toDevice.m11(), toDevice.m12()) * target.width();
    const double down = std::hypot(toDevice.m21(), toDevice.m22()) * target.height();
    auto factor = [](int pixels, double length) {
        const double shrink = pixels / std::max(length, 1.0);
        if (!(shrink > kMaxShrinkPerDraw))
            return 1;
        // Leave a shrink of at most 16:1 to the painter.
        return int(std::min<double>(pixels, std::ceil(shrink / 16)));
    };
    const int kx = factor(image.width(), across);
    const int ky = factor(image.height(), down);
    if (kx == 1 && ky == 1)
        return image;
    // A zoomed-out view draws the same picture at the same shrink on every
    // paint: keep the last result.
    struct Shrunk {
        qint64 key = 0;
        int kx = 0;
        int ky = 0;
        QImage image;
    };
    thread_local Shrunk last;
    if (last.key != image.cacheKey() || last.kx != kx || last.ky != ky)
        last = Shrunk{image.cacheKey(), kx, ky, BoxShrink(image, kx, ky)};
    return last.image;
}

bool IsDashed(PenStyle s)
{
    return s == PenStyle::Dash || s == PenStyle::Dot || s == PenStyle::DashDot || s == PenStyle::DashDotDot;
}

// GDI's dash tables: cosmetic pens count device pixels, geometric pens
// count pen widths (Qt's dash units are pen widths, so both fit as is).
QList<qreal> DashPattern(PenStyle s, bool geometric)
{
    if (geometric) {
        switch (s) {
        case PenStyle::Dash:
            return {3, 1};
        case PenStyle::Dot:
            return {1, 1};
        case PenStyle::DashDot:
            return {3, 1, 1, 1};
        default:
            return {3, 1, 1, 1, 1, 1};
        }
    }
    switch (s) {
    case PenStyle::Dash:
        return {18, 6};
    case PenStyle::Dot:
        return {3, 3};
    case PenStyle::DashDot:
        return {9, 6, 3, 6};
    default:
        return {9, 3, 3, 3, 3, 3};
    }
}

Qt::PenCapStyle CapOf(PenCap cap)
{
    switch (cap) {
    case PenCap::Square:
        return Qt::SquareCap;
    case PenCap::Flat:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

// A miter join turns into a bevel beyond ten times the half width, as GDI's
// default miter limit says; Qt's own miter join would cut it off instead.
void SetJoin(QPen& q, PenJoin join)
{
    switch (join) {
    case PenJoin::Bevel:
        q.setJoinStyle(Qt::BevelJoin);
        break;
    case PenJoin::Miter:
        q.setJoinStyle(Qt::SvgMiterJoin);
        q.setMiterLimit(10);
        break;
    default:
        q.setJoinStyle(Qt::RoundJoin);
        break;
    }
}

QPen MakeQPen(const Pen& p)
{
    if (p.style == PenStyle::Clear)
        return QPen(Qt::NoPen);
    const QBrush colour(ToQColor(p.color));
    if (p.geometric) {
        QPen q(colour, std::max(p.width, 1), Qt::SolidLine, CapOf(p.cap));
        SetJoin(q, p.join);
        if (IsDashed(p.style))
            q.setDashPattern(DashPattern(p.style, true));
        return q;
    }
    if (p.width <= 1) {
        // Flat caps leave out the last pixel of a line, as GDI does.
        QPen q(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        q.setCosmetic(true);
        if (IsDashed(p.style))
            q.setDashPattern(DashPattern(p.style, false));
        return q;
    }
    // Wide plain pens draw solid whatever their style.
    QPen q(colour, p.width, Qt::SolidLine, CapOf(p.cap));
    SetJoin(q, p.join);
    return q;
}

Qt::BrushStyle HatchOf(BrushStyle s)
{
    switch (s) {
    case BrushStyle::Horizontal:
        return Qt::HorPattern;
    case BrushStyle::Vertical:
        return Qt::VerPattern;
    case BrushStyle::FDiagonal:
        return Qt::FDiagPattern;
    case BrushStyle::BDiagonal:
        return Qt::BDiagPattern;
    case BrushStyle::Cross:
        return Qt::CrossPattern;
    case BrushStyle::DiagCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

bool IsHatch(BrushStyle s)
{
    return HatchOf(s) != Qt::SolidPattern;
}

// An 8 x 8 hatch cell as a texture: the hatch colour on the background
// colour, or on transparency for the transparent background mode.
QImage HatchTexture(BrushStyle style, QColor colour, std::optional<QColor> background)
{
    QImage mask(8, 8, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.fillRect(mask.rect(), QBrush(Qt::black, HatchOf(style)));
    }
    QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = colour.rgba();
    const QRgb gap = background ? background->rgba() : 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell.setPixel(x, y, qAlpha(mask.pixel(x, y)) ? ink : gap);
    return cell;
}

// Near-integral values snap, so that mapped rectangles do not grow by a
// pixel through rounding noise.
double Snap(double v)
{
    const double r = std::round(v);
    return std::abs(v - r) < 1e-6 ? r : v;
}

QRect AlignedRect(const QRectF& r)
{
    const int l = ClampToDevice(std::floor(Snap(r.left())));
    const int t = ClampToDevice(std::floor(Snap(r.top())));
    const int rr = ClampToDevice(std::ceil(Snap(r.right())));
    const int b = ClampToDevice(std::ceil(Snap(r.bottom())));
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1));
}

// Scale of the logical x and y unit vectors under a transform.
double ScaleX(const QTransform& t)
{
    return std::hypot(t.m11(), t.m12());
}
double ScaleY(const QTransform& t)
{
    return std::hypot(t.m21(), t.m22());
}

// Normalised GDI box (left <= right, top <= bottom), its corners kept to the
// device range so that sizes and QRects built from them cannot overflow.
struct Box {
    int l, t, r, b;
    Box(int left, int top, int right, int bottom)
        : l(ClampIntToDevice(std::int64_t(std::min(left, right)))),
          t(ClampIntToDevice(std::int64_t(std::min(top, bottom)))),
          r(ClampIntToDevice(std::int64_t(std::max(left, right)))),
          b(ClampIntToDevice(std::int64_t(std::max(top, bottom))))
    {
    }
    std::int64_t w() const { return std::int64_t(r) - l; }
    std::int64_t h() const { return std::int64_t(b) - t; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Fonts

namespace {

// Fonts are realised at whole device pixels, as GDI does, within the
// sizes whose metrics Qt still computes right.
int FontPixels(double v)
{
    return std::isfinite(v) ? int(std::clamp(std::round(v), 1.0, double(kMaxFontPixels))) : kMaxFontPixels;
}

// The em a font asks for, in whole device pixels: beyond kMaxFontPixels it
// is realised at that size and magnified, up to kMaxMagnifiedFontPixels.
int EmPixels(double v)
{
    return std::isfinite(v) ? int(std::clamp(std::round(v), 1.0, double(kMaxMagnifiedFontPixels))) : kMaxFontPixels;
}

struct RealisedFont {
    QFont font;
    // What the realised font's metrics and glyphs are multiplied by.
    double magnify = 1.0;
};

RealisedFont RealiseFont(const Font& font, const QTransform* logicalToDevice)
{
    RegisterFontSubstitutions();
    const double sy = logicalToDevice ? ScaleY(*logicalToDevice) : 1.0;
    const double sx = logicalToDevice ? ScaleX(*logicalToDevice) : 1.0;

    QFont f(font.faceName);
    switch (font.pitchAndFamily & 0xF0) {
    case 0x10:
        f.setStyleHint(QFont::Serif);
        break;
    case 0x20:
        f.setStyleHint(QFont::SansSerif);
        break;
    case 0x30:
        f.setStyleHint(QFont::TypeWriter);
        break;
    case 0x40:
        f.setStyleHint(QFont::Cursive);
        break;
    case 0x50:
        f.setStyleHint(QFont::Decorative);
        break;
    default:
        break;
    }
    // GDI places glyphs by their advances without kerning.
    f.setKerning(false);
    const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    if (font.quality == 3)  // NONANTIALIASED_QUALITY
        f.setStyleStrategy(QFont::NoAntialias);

    int em = 0;
    if (font.height < 0) {
        em = EmPixels(-double(font.height) * sy);
    } else {
        // The em that fills the cell with the face's ascent and descent,
        // taken at the cell's pixels (at most the realised limit).
        const double cell = (font.height == 0 ? 16.0 : double(font.height)) * sy;
        f.setPixelSize(FontPixels(cell));
        const QFontMetricsF fm(f);
        const double natural = fm.ascent() + fm.descent();
        em = natural > 0 ? EmPixels(cell * std::min(cell, double(kMaxFontPixels)) / natural) : EmPixels(cell);
    }
    RealisedFont r;
    const int realised = std::min(em, kMaxFontPixels);
    f.setPixelSize(realised);
    r.magnify = double(em) / realised;
    if (font.width > 0) {
        const double natural = QFontMetricsF(f).averageCharWidth() * r.magnify;
        if (natural > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * font.width * sx / natural)), 1, 4000));
    }
    r.font = f;
    return r;
}

}  // namespace

QFont ToQFont(const Font& font, const QTransform* logicalToDevice)
{
    return RealiseFont(font, logicalToDevice).font;
}

// ---------------------------------------------------------------------------
// Canvas state

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

TColor Canvas::SetBkColor(TColor c)
{
    const TColor old = state_.bkColor;
    state_.bkColor = c;
    return old;
}

BackgroundMode Canvas::SetBkMode(BackgroundMode m)
{
    const BackgroundMode old = state_.bkMode;
    state_.bkMode = m;
    return old;
}

void Canvas::SetGraphicsMode(GraphicsMode m)
{
    if (m == state_.graphicsMode)
        return;
    state_.graphicsMode = m;
    // Back in the compatible mode the world transform is the identity.
    if (m == GraphicsMode::Compatible)
        state_.world = QTransform();
    Touch();
}

bool Canvas::SetWorldTransform(const QTransform& t)
{
    if (state_.graphicsMode != GraphicsMode::Advanced || !t.isAffine() || !t.isInvertible())
        return false;
    state_.world = t;
    Touch();
    return true;
}

QTransform Canvas::LogicalToDevice() const
{
    double sx = 1.0;
    double sy = 1.0;
    const double units = UnitsPerInch(state_.mapMode);
    if (units > 0) {
        const DeviceCaps caps = Caps();
        sx = caps.logPixelsX / units;
        sy = -caps.logPixelsY / units;  // y up
    }
    const QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
                          state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    if (state_.graphicsMode == GraphicsMode::Advanced && !state_.world.isIdentity())
        return state_.world * page;
    return page;
}

void Canvas::SetClipRect(const QRect& deviceRect)
{
    state_.clip = QRegion(deviceRect.normalized());
    Touch();
}

namespace {

QPolygon ToDevicePolygon(const QPolygonF& f)
{
    QPolygon p;
    p.reserve(f.size());
    for (const QPointF& q : f)
        p.append(QPoint(RoundToDevice(q.x()), RoundToDevice(q.y())));
    return p;
}

}  // namespace

void Canvas::DrawPath(const QPainterPath& path, PathDraw what)
{
    if (path.isEmpty())
        return;
    const QList<QPolygonF> subpaths = path.toSubpathPolygons();
    if (what != PathDraw::Stroke) {
        std::vector<QPolygon> fills;
        for (const QPolygonF& f : subpaths)
            fills.push_back(ToDevicePolygon(f));
        const Pen pen = GetPen();
        Pen none = pen;
        none.style = PenStyle::Clear;
        SetPen(none);
        PolyPolygon(fills);
        SetPen(pen);
    }
    if (what != PathDraw::Fill && GetPen().style != PenStyle::Clear) {
        for (const QPolygonF& f : subpaths)
            Polyline(ToDevicePolygon(f));
    }
}

QRegion Canvas::PathRegion(const QPainterPath& path) const
{
    const Qt::FillRule rule = FillMode() == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    QPainterPath p = path;
    p.setFillRule(rule);
    const QRect box = DeviceBox(this);
    QRegion region;
    // Fill polygons do not overlap one another, so their regions add up.
    for (const QPolygonF& f : p.toFillPolygons(LogicalToDevice()))
        region |= PolygonRegion(ToDevicePolygon(f), rule, box);
    return region;
}

void Canvas::SelectClipPath(const QPainterPath& path, ClipCombine mode)
{
    const QRegion region = PathRegion(path);
    QRegion current = ClipRegion() ? *ClipRegion() : QRegion(DeviceBox(this));
    switch (mode) {
    case ClipCombine::And:
        current &= region;
        break;
    case ClipCombine::Or:
        current |= region;
        break;
    case ClipCombine::Xor:
        current ^= region;
        break;
    case ClipCombine::Diff:
        current -= region;
        break;
    case ClipCombine::Copy:
        current = region;
        break;
    }
    SetClipRegion(current);
}

void Canvas::SetClipRegion(const QRegion& deviceRegion)
{
    state_.clip = deviceRegion;
    Touch();
}

void Canvas::ClearClip()
{
    state_.clip.reset();
    Touch();
}

QRect Canvas::ClipBox() const
{
    const DeviceCaps caps = Caps();
    const QRect device(0, 0, caps.horzRes, caps.vertRes);
    QRect box = device;
    if (state_.clip) {
        box = state_.clip->boundingRect();
        if (!device.isEmpty())
            box &= device;
    }
    if (box.isEmpty())
        return QRect();
    bool invertible = false;
    const QTransform toLogical = LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return QRect();
    return AlignedRect(toLogical.mapRect(QRectF(box)));
}

int Canvas::SaveDC()
{
    saved_.push_back(state_);
    return int(saved_.size());
}

bool Canvas::RestoreDC(int level)
{
    const int count = int(saved_.size());
    const int index = level > 0 ? level - 1 : count + level;
    if (level == 0 || index < 0 || index >= count)
        return false;
    state_ = saved_[std::size_t(index)];
    saved_.resize(std::size_t(index));
    Touch();
    return true;
}

// ---------------------------------------------------------------------------
// PainterCanvas

// What the painter currently holds, so that each primitive only sends the
// changes since the last one.
struct PainterCanvas::Impl {
    explicit Impl(PainterCanvas& o) : owner(o) {}

    PainterCanvas& owner;
    QPainter* painter = nullptr;
    bool active = false;

    // Logical-to-device transform and clip as applied.
    unsigned generation = 0;
    QTransform xform;
    // An integral translation: box figures use GDI's pixel rules.
    bool pixelExact = true;
    bool flipped = false;  // determinant < 0 (y up)
    bool clipValid = false;
    std::optional<QRegion> clip;

    // Pen and brush as applied: Unknown after a call that set its own.
    enum Slot : std::uint8_t { Unknown, None, Current };
    Slot penSlot = Unknown;
    Pen pen;
    // The painter pen made last, kept for the pen it was made of: a path
    // drawn between two lines sets its own pen, and the lines' comes back.
    std::optional<Pen> madeFor;
    QPen madePen;
    Slot brushSlot = Unknown;
    Brush brush;
    QBrush qbrush;
    // Texture brushes are anchored to the device, so they follow the
    // transform; printer hatch textures also carry the background.
    bool brushFollowsTransform = false;
    bool brushCarriesBackground = false;
    unsigned brushGeneration = 0;
    BackgroundMode brushBkMode = BackgroundMode::Opaque;
    TColor brushBkColor = 0;

    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;

    // Small ellipses recur at one size in many places (the circles of
    // symbols at a full view). Qt strokes an ellipse off the pixel grid as
    // a generic path, so one drawn once into a transparent stamp is copied
    // to each place instead, where the copy gives the very same pixels: an
    // opaque pen and fill composed over an RGB image, the figure wholly
    // inside the device and the clip.
    struct Stamp {
        std::int64_t w = 0, h = 0;
        Pen pen;
        Brush brush;
        QImage image;
    };
    static constexpr int kStampMargin = 2;
    static constexpr std::int64_t kMaxStampSide = 64;
    static constexpr std::size_t kStamps = 16;
    bool stampable = false;
    std::size_t stamped = 0;
    std::vector<Stamp> stamps;
    std::size_t nextStamp = 0;

    bool backgroundValid = false;
    bool bkOpaque = false;
    TColor bkColor = 0;

    // Font realised for the current transform and pen mode.
    struct FontCache {
        bool valid = false;
        Font font;
        double sx = 1, sy = 1;
        bool noAntialias = false;
        QFont qfont;
        std::optional<QFontMetrics> metrics;
        // The realised font's metrics and glyphs times this give the em
        // asked for (above kMaxFontPixels).
        double magnify = 1.0;
        // Colour, escapement and orientation are applied per text: labels
        // turned every way share one realised font.
        bool Matches(const Font& f, double x, double y, bool na) const
        {
            return valid && x == sx && y == sy && na == noAntialias && f.height == font.height &&
                   f.width == font.width && f.weight == font.weight && f.italic == font.italic &&
                   f.underline == font.underline && f.strikeOut == font.strikeOut && f.charSet == font.charSet &&
                   f.outPrecision == font.outPrecision && f.clipPrecision == font.clipPrecision &&
                   f.quality == font.quality && f.pitchAndFamily == font.pitchAndFamily && f.faceName == font.faceName;
        }
    } font;
    // Fonts realised before: labels of many fonts in turn would otherwise
    // realise a QFont and its metrics for nearly every text. Keyed by what
    // the QFont is made of, so em heights that round to the same pixels
    // share one.
    struct Realised {
        Font key;
        std::size_t hash = 0;
        double sx = 0, sy = 0;
        bool noAntialias = false;
        QFont qfont;
        QFontMetrics metrics;
        double magnify = 1.0;
    };
    static constexpr std::size_t kRealisedFonts = 256;
    std::vector<Realised> realised;
    std::size_t nextRealised = 0;
    // Ascent plus descent of a face at an em of pixels (-height).
    std::vector<std::pair<Font, double>> naturals;
    std::size_t nextNatural = 0;

    static std::size_t KeyHash(const Font& f)
    {
        std::size_t h = qHash(f.faceName);
        for (const int v : {f.height, f.width, f.weight, int(f.italic), int(f.underline), int(f.strikeOut),
                            int(f.charSet), int(f.outPrecision), int(f.clipPrecision), int(f.quality),
                            int(f.pitchAndFamily)})
            h = h * 1000003u ^ std::size_t(unsigned(v));
        return h;
    }

    double NaturalHeight(const Font& em)
    {
        for (const auto& [f, natural] : naturals)
            if (f == em)
                return natural;
        const QFontMetricsF fm(ToQFont(em));
        const double natural = fm.ascent() + fm.descent();
        if (naturals.size() < kRealisedFonts) {
            naturals.emplace_back(em, natural);
        } else {
            naturals[nextNatural] = {em, natural};
            nextNatural = (nextNatural + 1) % kRealisedFonts;
        }
        return natural;
    }
    bool fontApplied = false;
    QPen textPen;
    TColor textColour = kInvalidColour;

    const State& St() const { return owner.CurrentState(); }

    void Sync()
    {
        if (owner.Generation() != generation)
            SyncTransform();
    }

    void SyncTransform()
    {
        const State& st = St();
        if (!clipValid || st.clip != clip) {
            if (st.clip) {
                // Clips are set in device coordinates.
                painter->setWorldTransform(QTransform());
                // After setClipping(false) QPainter takes a new region into
                // its state but the raster engine keeps drawing unclipped
                // until clipping is switched on again.
                if (!painter->hasClipping())
                    painter->setClipping(true);
                painter->setClipRegion(*st.clip);
            } else {
                // Switching the clip off takes no transform.
                painter->setClipping(false);
            }
            clip = st.clip;
            clipValid = true;
        }
        xform = owner.LogicalToDevice();
        // A save and restore of the state leave the mapping as it was: the
        // painter is told only of a change.
        if (!(painter->worldTransform() == xform))
            painter->setWorldTransform(xform);
        pixelExact = xform.type() <= QTransform::TxTranslate && xform.dx() == std::floor(xform.dx()) &&
                     xform.dy() == std::floor(xform.dy());
        flipped = xform.determinant() < 0;
        generation = owner.Generation();
    }

    void UsePen()
    {
        const Pen& p = St().pen;
        if (penSlot != Current || !(p == pen)) {
            if (!madeFor || !(*madeFor == p)) {
                madePen = MakeQPen(p);
                madeFor = p;
            }
            painter->setPen(madePen);
            pen = p;
            penSlot = Current;
        }
    }

    void UseBrush()
    {
        const State& st = St();
        if (brushSlot != Current || !(st.brush == brush) ||
            (brushFollowsTransform && brushGeneration != generation) ||
            (brushCarriesBackground && (brushBkMode != st.bkMode || brushBkColor != st.bkColor))) {
            brush = st.brush;
            qbrush = MakeBrush(brush);
            painter->setBrush(qbrush);
            brushSlot = Current;
            brushFollowsTransform = qbrush.style() == Qt::TexturePattern;
            brushCarriesBackground = brushFollowsTransform && brush.texture.isNull();
            brushGeneration = generation;
            brushBkMode = st.bkMode;
            brushBkColor = st.bkColor;
        }
    }

    void UseNoBrush()
    {
        if (brushSlot != None) {
            painter->setBrush(Qt::NoBrush);
            brushSlot = None;
        }
    }

    void UseComposition(QPainter::CompositionMode m)
    {
        if (m != composition) {
            painter->setCompositionMode(m);
            composition = m;
        }
    }

    void UsePenMode() { UseComposition(CompositionOf(St().pen.mode)); }

    // The background fills the gaps of hatches, dashed pens and text cells.
    // Qt's opaque mode slows every line down, so it is on only when wanted.
    void UseBackground(bool wanted)
    {
        const State& st = St();
        const bool opaque = wanted && st.bkMode == BackgroundMode::Opaque;
        if (!backgroundValid || opaque != bkOpaque || (opaque && st.bkColor != bkColor)) {
            painter->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
            if (opaque)
                painter->setBackground(QBrush(ToQColor(st.bkColor)));
            bkOpaque = opaque;
            bkColor = st.bkColor;
            backgroundValid = true;
        }
    }

    static bool PenHasGaps(const Pen& p)
    {
        return IsDashed(p.style) && (p.width <= 1 || p.geometric);
    }

    static bool BrushHasGaps(const QBrush& b)
    {
        return b.style() >= Qt::HorPattern && b.style() <= Qt::DiagCrossPattern;
    }

    // Everything a figure with outline and fill needs.
    void PrepareFigure()
    {
        Sync();
        UsePen();
        UseBrush();
        UsePenMode();
        UseBackground(PenHasGaps(St().pen) || BrushHasGaps(qbrush));
    }

    void PrepareLine()
    {
        Sync();
        UsePen();
        UsePenMode();
        UseBackground(PenHasGaps(St().pen));
    }

    // Texture brushes tile from the device origin whatever the transform.
    QTransform DeviceAnchor() const
    {
        return xform.isIdentity() ? QTransform() : xform.inverted();
    }

    QBrush MakeBrush(const Brush& b) const
    {
        if (!b.texture.isNull()) {
            QBrush q(b.texture);
            q.setTransform(DeviceAnchor());
            return q;
        }
        if (b.style == BrushStyle::Clear)
            return QBrush(Qt::NoBrush);
        const QColor colour = ToQColor(b.color);
        if (!IsHatch(b.style))
            return QBrush(colour);
        if (owner.IsPrinter()) {
            // A device-pixel hatch is a grey tint at printer resolution.
            const State& st = St();
            std::optional<QColor> background;
            if (st.bkMode == BackgroundMode::Opaque)
                background = ToQColor(st.bkColor);
            QBrush q(HatchTexture(b.style, colour, background));
            const double k = owner.LogPixelsX() / 96.0;
            q.setTransform(QTransform::fromScale(k, k) * DeviceAnchor());
            return q;
        }
        return QBrush(colour, HatchOf(b.style));
    }

    // The rectangle a box figure is drawn with. With an outline on a pixel
    // grid it sits on pixel centres so that a 1-pixel pen inks exactly
    // left..right-1 and top..bottom-1.
    QRectF FigureBox(const Box& box, bool outlined) const
    {
        if (!outlined)
            return QRectF(box.l, box.t, box.w(), box.h());
        const Pen& p = St().pen;
        double inset = 0;
        if (p.style == PenStyle::InsideFrame && p.width > 1)
            inset = pixelExact ? (p.width - 1) / 2.0 : p.width / 2.0;
        const double grid = pixelExact ? 0.5 : 0.0;
        const double x = box.l + grid + inset;
        const double y = box.t + grid + inset;
        const double w = std::max(0.0, box.w() - 2 * grid - 2 * inset);
        const double h = std::max(0.0, box.h() - 2 * grid - 2 * inset);
        return QRectF(x, y, w, h);
    }

    // The ellipse in the box with the current pen and brush.
    void PaintEllipse(QPainter& p, const Box& box) const
    {
        if (St().pen.style == PenStyle::Clear) {
            // Qt's own aliased ellipse fill drops the outermost rows; a path
            // fill samples pixel centres and covers the box like GDI does.
            QPainterPath path;
            path.addEllipse(FigureBox(box, false));
            p.drawPath(path);
            return;
        }
        p.drawEllipse(FigureBox(box, true));
    }

    // Draws the prepared ellipse from a stamp; false where a copy could
    // differ from drawing it in place.
    bool StampEllipse(const Box& box)
    {
        if (!stampable || !pixelExact || composition != QPainter::CompositionMode_SourceOver ||
            std::abs(xform.dx()) > 1e9 || std::abs(xform.dy()) > 1e9)
            return false;
        const State& st = St();
        const Pen& pen = st.pen;
        const Brush& brush = st.brush;
        const bool clearPen = pen.style == PenStyle::Clear;
        if (!clearPen && (pen.geometric || pen.width > 1 || IsDashed(pen.style)))
            return false;
        if (!brush.texture.isNull() || (brush.style != BrushStyle::Solid && brush.style != BrushStyle::Clear) ||
            (clearPen && brush.style == BrushStyle::Clear))
            return false;
        if (box.w() > kMaxStampSide || box.h() > kMaxStampSide)
            return false;
        // Clipped, the outline would be cut where the copy is not.
        const std::int64_t left = std::int64_t(box.l) + std::int64_t(xform.dx()) - kStampMargin;
        const std::int64_t top = std::int64_t(box.t) + std::int64_t(xform.dy()) - kStampMargin;
        const std::int64_t right = left + box.w() + 2 * kStampMargin;
        const std::int64_t bottom = top + box.h() + 2 * kStampMargin;
        QRect limit(0, 0, owner.caps_.horzRes, owner.caps_.vertRes);
        if (clip)
            limit &= clip->boundingRect();
        if (left < limit.left() || top < limit.top() || right > std::int64_t(limit.left()) + limit.width() ||
            bottom > std::int64_t(limit.top()) + limit.height())
            return false;

        const Stamp* stamp = nullptr;
        for (const Stamp& s : stamps) {
            if (s.w == box.w() && s.h == box.h() && s.pen == pen && s.brush == brush) {
                stamp = &s;
                break;
            }
        }
        if (!stamp) {
            Stamp made{box.w(), box.h(), pen, brush, {}};
            made.image = QImage(int(box.w()) + 2 * kStampMargin, int(box.h()) + 2 * kStampMargin,
                                QImage::Format_ARGB32_Premultiplied);
            made.image.fill(Qt::transparent);
            QPainter p(&made.image);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(MakeQPen(pen));
            p.setBrush(brush.style == BrushStyle::Clear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.color)));
            PaintEllipse(p, Box(kStampMargin, kStampMargin, kStampMargin + int(box.w()), kStampMargin + int(box.h())));
            p.end();
            if (stamps.size() < kStamps) {
                stamps.push_back(std::move(made));
                stamp = &stamps.back();
            } else {
                stamps[nextStamp] = std::move(made);
                stamp = &stamps[nextStamp];
                nextStamp = (nextStamp + 1) % kStamps;
            }
        }
        painter->drawImage(QPoint(box.l - kStampMargin, box.t - kStampMargin), stamp->image);
        ++stamped;
        return true;
    }

    // Qt start angle and span (1/16 degree) of the arc between two radial
    // points, counter-clockwise on the device unless told otherwise.
    void ArcAngles(const QRectF& box, int x1, int y1, int x2, int y2, int& start16, int& span16) const
    {
        const QPointF c = box.center();
        const double a = box.width() / 2.0;
        const double b = box.height() / 2.0;
        constexpr double kDeg = 180.0 / 3.14159265358979323846;
        const double s = std::atan2(-(y1 - c.y()) * a, (x1 - c.x()) * b) * kDeg;
        const double e = std::atan2(-(y2 - c.y()) * a, (x2 - c.x()) * b) * kDeg;
        bool ccw = St().arcDirection != ArcDirection::Clockwise;
        if (flipped)
            ccw = !ccw;
        double sweep = std::fmod(ccw ? e - s : s - e, 360.0);
        if (sweep <= 1e-9)
            sweep += 360.0;
        start16 = int(std::lround(s * 16));
        span16 = int(std::lround((ccw ? sweep : -sweep) * 16));
    }

    void EnsureFont()
    {
        const State& st = St();
        const double sx = ScaleX(xform);
        const double sy = ScaleY(xform);
        // Antialiased glyph edges do not cancel out under XOR.
        const bool noAntialias = st.pen.mode != PenMode::Copy;
        if (font.Matches(st.font, sx, sy, noAntialias))
            return;
        fontApplied = false;
        font.font = st.font;
        font.sx = sx;
        font.sy = sy;
        font.noAntialias = noAntialias;
        // An em height with the natural width makes the QFont from its
        // pixels alone; anything else from the logical font and the scales.
        Font key = st.font;
        double kx = sx, ky = sy;
        key.color = 0;
        key.escapement = 0;
        key.orientation = 0;
        if (key.width <= 0) {
            key.width = 0;
            if (key.height < 0) {
                key.height = -EmPixels(-double(key.height) * sy);
                kx = ky = 0;
            } else {
                // A cell height is realised at the em that fills the cell
                // with the face's ascent and descent at the cell's pixels.
                const double cell = (key.height == 0 ? 16.0 : double(key.height)) * sy;
                key.height = -FontPixels(cell);
                const double natural = NaturalHeight(key);
                key.height = -(natural > 0 ? EmPixels(cell * std::min(cell, double(kMaxFontPixels)) / natural)
                                           : EmPixels(cell));
                kx = ky = 0;
            }
        }
        const std::size_t hash = KeyHash(key);
        for (const Realised& r : realised) {
            if (r.hash == hash && r.sx == kx && r.sy == ky && r.noAntialias == noAntialias && r.key == key) {
                font.qfont = r.qfont;
                font.metrics.emplace(r.metrics);
                font.magnify = r.magnify;
                font.valid = true;
                return;
            }
        }
        const RealisedFont made = RealiseFont(st.font, &xform);
        font.qfont = made.font;
        font.magnify = made.magnify;
        if (noAntialias)
            font.qfont.setStyleStrategy(QFont::StyleStrategy(font.qfont.styleStrategy() | QFont::NoAntialias));
        font.metrics.emplace(font.qfont, owner.device_);
        font.valid = true;
        Realised r{key, hash, kx, ky, noAntialias, font.qfont, *font.metrics, font.magnify};
        if (realised.size() < kRealisedFonts) {
            realised.push_back(std::move(r));
        } else {
            realised[nextRealised] = std::move(r);
            nextRealised = (nextRealised + 1) % kRealisedFonts;
        }
    }

    void UseTextPen(TColor colour)
    {
        if (colour != textColour) {
            textPen = QPen(ToQColor(colour));
            textColour = colour;
        }
        painter->setPen(textPen);
        penSlot = Unknown;
    }

    // Runs a drawing with the painter in device coordinates; a painter
    // already there is not told twice (each change resets its state).
    template <typename Draw>
    void InDevice(Draw draw)
    {
        if (xform.isIdentity() && painter->worldTransform().isIdentity()) {
            draw();
            return;
        }
        painter->setWorldTransform(QTransform());
        draw();
        painter->setWorldTransform(xform);
    }
};

PainterCanvas::PainterCanvas(QPaintDevice* device, int dpiX, int dpiY)
    : device_(device), painter_(std::make_unique<QPainter>()), impl_(std::make_unique<Impl>(*this))
{
    caps_.logPixelsX = dpiX > 0 ? dpiX : (device ? device->logicalDpiX() : 96);
    caps_.logPixelsY = dpiY > 0 ? dpiY : (device ? device->logicalDpiY() : 96);
    caps_.horzRes = device ? device->width() : 0;
    caps_.vertRes = device ? device->height() : 0;
    impl_->painter = painter_.get();
    bool paintable = device != nullptr;
    if (paintable && device->devType() == QInternal::Image)
        paintable = !static_cast<QImage*>(device)->isNull();
    impl_->active = paintable && painter_->begin(device);
    SetFigureStamps(true);
    if (impl_->active) {
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

void PainterCanvas::SetFigureStamps(bool on)
{
    Impl& d = *impl_;
    // Other devices (printers, pictures, vectors) record the figure itself.
    d.stampable = on && d.active && device_->devType() == QInternal::Image &&
                  (static_cast<QImage*>(device_)->format() == QImage::Format_RGB32 ||
                   static_cast<QImage*>(device_)->format() == QImage::Format_ARGB32_Premultiplied);
}

std::size_t PainterCanvas::StampedFigures() const
{
    return impl_->stamped;
}

PainterCanvas::~PainterCanvas()
{
    if (impl_->active)
        painter_->end();
}

void PainterCanvas::LineTo(int x, int y)
{
    Impl& d = *impl_;
    const QPoint to(x, y);
    if (d.active) {
        d.PrepareLine();
        const QPoint from = CurrentState().current;
        const std::int64_t dx = std::int64_t(x) - from.x();
        const std::int64_t dy = std::int64_t(y) - from.y();
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        if (d.pixelExact && GetPen().width <= 1 && dx == 0 && dy == 0) {
            // A thin line that ends where it starts has no pixel left once
            // its end is left out; Qt would ink one, which a second XOR
            // pass of a zero-length rubber band must not find.
        } else if (d.pixelExact && GetPen().width <= 1 && (xMajor ? dx < 0 : dy < 0)) {
            // Qt's 1-pixel lines leave out the end with the larger major
            // coordinate, GDI the end point. Slide a backward line one pixel
            // along its major axis so that the open end swaps; the minor
            // shift is Qt's own 16.16 slope rounded up to its 26.6 grid, so
            // every pixel keeps its place (values move up by < 1/64 pixel).
            const std::int64_t major = xMajor ? dx : dy;
            const std::int64_t minor = xMajor ? dy : dx;
            const std::int64_t slope = (minor * 64 * 65536) / (major * 64);
            const std::int64_t grid = slope / 1024 + (slope % 1024 > 0 ? 1 : 0);
            const double shift = double(grid) / 64.0;
            const QPointF step = xMajor ? QPointF(1.0, shift) : QPointF(shift, 1.0);
            painter_->drawLine(QLineF(QPointF(from) + step, QPointF(to) + step));
        } else {
            painter_->drawLine(from, to);
        }
    }
    MutableState().current = to;
}

void PainterCanvas::Polyline(const QPolygon& points)
{
    Impl& d = *impl_;
    if (!d.active || points.size() < 2)
        return;
    d.PrepareLine();
    // One call, so that shared vertices are inked once (XOR-safe).
    painter_->drawPolyline(points);
}

void PainterCanvas::Polygon(const QPolygon& points)
{
    Impl& d = *impl_;
    if (!d.active || points.size() < 2)
        return;
    d.PrepareFigure();
    painter_->drawPolygon(points, FillMode() == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void PainterCanvas::PolyPolygon(const std::vector<QPolygon>& polygons)
{
    Impl& d = *impl_;
    if (!d.active)
        return;
    QPainterPath path;
    path.setFillRule(FillMode() == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const QPolygon& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        path.addPolygon(QPolygonF(polygon));
        path.closeSubpath();
    }
    if (path.isEmpty())
        return;
    d.PrepareFigure();
    painter_->drawPath(path);
}

void PainterCanvas::PolyBezier(const QPolygon& points)
{
    Impl& d = *impl_;
    if (!d.active || points.size() < 4)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i + 2 < int(points.size()); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    d.PrepareLine();
    d.UseNoBrush();
    painter_->drawPath(path);
}

void PainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Impl& d = *impl_;
    const Box box(left, top, right, bottom);
    if (!d.active || box.w() == 0 || box.h() == 0)
        return;
    d.PrepareFigure();
    if (GetPen().style == PenStyle::Clear) {
        if (d.qbrush.style() != Qt::NoBrush)
            painter_->fillRect(QRect(QPoint(box.l, box.t), QPoint(box.r - 1, box.b - 1)), d.qbrush);
        return;
    }
    painter_->drawRect(d.FigureBox(box, true));
}

void PainterCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Impl& d = *impl_;
    const Box box(left, top, right, bottom);
    if (!d.active || box.w() == 0 || box.h() == 0)
        return;
    d.PrepareFigure();
    if (!d.StampEllipse(box))
        d.PaintEllipse(*painter_, box);
}

void PainterCanvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    Impl& d = *impl_;
    const Box box(left, top, right, bottom);
    if (!d.active || box.w() == 0 || box.h() == 0)
        return;
    d.PrepareFigure();
    // The corner size is the whole corner ellipse, Qt takes its radii.
    painter_->drawRoundedRect(d.FigureBox(box, GetPen().style != PenStyle::Clear), std::abs(cornerW) / 2.0,
                              std::abs(cornerH) / 2.0, Qt::AbsoluteSize);
}

void PainterCanvas::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    Impl& d = *impl_;
    const Box box(left, top, right, bottom);
    if (!d.active || box.w() == 0 || box.h() == 0 || GetPen().style == PenStyle::Clear)
        return;
    d.PrepareLine();
    const QRectF r = d.FigureBox(box, true);
    int start = 0;
    int span = 0;
    d.ArcAngles(r, x1, y1, x2, y2, start, span);
    painter_->drawArc(r, start, span);
}

void PainterCanvas::Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    ClosedArc(false, left, top, right, bottom, x1, y1, x2, y2);
}

void PainterCanvas::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    ClosedArc(true, left, top, right, bottom, x1, y1, x2, y2);
}

void PainterCanvas::ClosedArc(bool pie, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    Impl& d = *impl_;
    const Box box(left, top, right, bottom);
    if (!d.active || box.w() == 0 || box.h() == 0)
        return;
    d.PrepareFigure();
    const QRectF r = d.FigureBox(box, GetPen().style != PenStyle::Clear);
    int start = 0;
    int span = 0;
    d.ArcAngles(r, x1, y1, x2, y2, start, span);
    if (pie)
        painter_->drawPie(r, start, span);
    else
        painter_->drawChord(r, start, span);
}

void PainterCanvas::FillRect(const QRect& rect)
{
    Impl& d = *impl_;
    if (!d.active || !rect.isValid())
        return;
    d.Sync();
    d.UseBrush();
    if (d.qbrush.style() == Qt::NoBrush)
        return;
    // Fills copy; the pen mode is not theirs.
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    d.UseBackground(Impl::BrushHasGaps(d.qbrush));
    painter_->fillRect(rect, d.qbrush);
}

void PainterCanvas::FillRect(const QRect& rect, const Brush& brush)
{
    Impl& d = *impl_;
    if (!d.active || !rect.isValid())
        return;
    d.Sync();
    const QBrush q = d.MakeBrush(brush);
    if (q.style() == Qt::NoBrush)
        return;
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    d.UseBackground(Impl::BrushHasGaps(q));
    painter_->fillRect(rect, q);
}

void PainterCanvas::DrawFocusRect(const QRect& rect)
{
    Impl& d = *impl_;
    if (!d.active || !rect.isValid())
        return;
    d.Sync();
    const QRectF logical(QPointF(rect.left(), rect.top()),
                         QPointF(double(rect.right()) + 1, double(rect.bottom()) + 1));
    const QRect r = d.pixelExact ? AlignedRect(logical.translated(std::trunc(d.xform.dx()), std::trunc(d.xform.dy())))
                                 : AlignedRect(d.xform.mapRect(logical));
    if (r.isEmpty())
        return;
    // Every other border pixel, each exactly once, so that a second call
    // restores the image. Only the dots on the device are made: a frame far
    // larger than the device costs no more than the device's border.
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    const int xFrom = std::max(l, -1), xTo = std::min(rr, caps_.horzRes);
    const int yFrom = std::max(t + 1, -1), yTo = std::min(b - 1, caps_.vertRes);
    std::vector<QPoint> dots;
    dots.reserve(std::size_t(std::max(0, xTo - xFrom + 1) + std::max(0, yTo - yFrom + 1)) * 2 + 4);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            dots.emplace_back(x, y);
    };
    for (int x = xFrom; x <= xTo; ++x) {
        dot(x, t);
        if (b > t)
            dot(x, b);
    }
    for (int y = yFrom; y <= yTo; ++y) {
        dot(l, y);
        if (rr > l)
            dot(rr, y);
    }
    d.UseComposition(QPainter::RasterOp_SourceXorDestination);
    QPen white(Qt::white, 1, Qt::SolidLine, Qt::SquareCap);
    white.setCosmetic(true);
    painter_->setPen(white);
    d.penSlot = Impl::Unknown;
    d.InDevice([&] { painter_->drawPoints(dots.data(), int(dots.size())); });
}

void PainterCanvas::FillRegion(const QRegion& region, const Brush& brush)
{
    Impl& d = *impl_;
    if (!d.active || region.isEmpty())
        return;
    d.Sync();
    const QBrush q = d.MakeBrush(brush);
    if (q.style() == Qt::NoBrush)
        return;
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    d.UseBackground(Impl::BrushHasGaps(q));
    for (const QRect& r : region)
        painter_->fillRect(r, q);
}

void PainterCanvas::FrameRegion(const QRegion& region, const Brush& brush, int w, int h)
{
    if (region.isEmpty() || w <= 0 || h <= 0)
        return;
    // The frame is what an erosion by (w, h) takes away.
    const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) & region.translated(0, h) &
                          region.translated(0, -h);
    FillRegion(region - inner, brush);
}

void PainterCanvas::TextOut(int x, int y, const QString& text)
{
    Impl& d = *impl_;
    if (!d.active || text.isEmpty())
        return;
    d.Sync();
    d.EnsureFont();
    const State& st = CurrentState();
    const int align = st.textAlign;
    const QPoint ref = (align & TextAlign::UpdateCP) ? st.current : QPoint(x, y);
    const QFontMetrics& fm = *d.font.metrics;
    // Shaping the text for its width costs as much as drawing it: only
    // centred, right-aligned and current-position text needs it.
    const bool needsAdvance = (align & (TextAlign::Center | TextAlign::Right)) || (align & TextAlign::UpdateCP);
    const int advance = needsAdvance ? fm.horizontalAdvance(text) : 0;

    int ox = 0;
    if ((align & TextAlign::Center) == TextAlign::Center)
        ox = -(advance / 2);
    else if (align & TextAlign::Right)
        ox = -advance;
    int oy = fm.ascent();
    if ((align & TextAlign::Baseline) == TextAlign::Baseline)
        oy = 0;
    else if (align & TextAlign::Bottom)
        oy = -fm.descent();

    // The text frame in device space: escapement in the logical space, then
    // the linear part of the mapping without its scale (the font carries
    // it). A y-up mapping is unflipped so that glyphs stay upright.
    const QTransform& m = d.xform;
    QTransform linear(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0);
    if (d.flipped)
        linear = QTransform(1, 0, 0, -1, 0, 0) * linear;
    const double sy = d.font.sy > 0 ? d.font.sy : 1.0;
    linear = QTransform(linear.m11() / sy, linear.m12() / sy, linear.m21() / sy, linear.m22() / sy, 0, 0);
    QTransform frame;
    // A font beyond the realised limit is drawn from the limit, magnified.
    const double magnify = d.font.magnify;
    if (magnify != 1.0)
        frame.scale(magnify, magnify);
    if (st.font.escapement != 0)
        frame.rotate(-double(st.font.escapement) / 10.0);  // any int, INT_MIN too
    const QPointF origin = m.map(QPointF(ref));
    frame = frame * linear * QTransform::fromTranslate(origin.x(), origin.y());

    // Text output does not use the pen's raster op: it always paints over.
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    d.UseBackground(true);  // opaque mode fills the text cell
    d.UseTextPen(st.font.color);
    if (!d.fontApplied) {
        painter_->setFont(d.font.qfont);
        d.fontApplied = true;
    }
    painter_->setWorldTransform(frame);
    if (GlyphsBeyondCache(d.font.qfont, frame)) {
        // Qt would take such glyphs into its cache and fail to allocate
        // them: draw their outlines instead.
        if (painter_->backgroundMode() == Qt::OpaqueMode)
            painter_->fillRect(QRectF(ox, oy - fm.ascent(), fm.horizontalAdvance(text), fm.ascent() + fm.descent()),
                               painter_->background());
        QPainterPath outlines;
        outlines.addText(QPointF(ox, oy), d.font.qfont, text);
        const bool antialias = painter_->testRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::Antialiasing,
                                d.font.qfont.styleStrategy() & QFont::NoAntialias ? false : true);
        painter_->fillPath(outlines, painter_->pen().color());
        painter_->setRenderHint(QPainter::Antialiasing, antialias);
    } else {
        painter_->drawText(QPointF(ox, oy), text);
    }
    painter_->setWorldTransform(d.xform);

    if (align & TextAlign::UpdateCP) {
        const int logicalAdvance = ClampToDevice(std::round(advance * magnify / (d.font.sx > 0 ? d.font.sx : 1.0)));
        if ((align & TextAlign::Center) == TextAlign::Center)
            return;
        QPoint& current = MutableState().current;
        current.rx() += (align & TextAlign::Right) ? -logicalAdvance : logicalAdvance;
    }
}

void PainterCanvas::StretchDraw(const QRect& dest, const QImage& image)
{
    StretchBlt(dest, image, BitmapOp::Copy);
}

void PainterCanvas::StretchBlt(const QRect& dest, const QImage& image, BitmapOp op)
{
    Impl& d = *impl_;
    if (!d.active || image.isNull() || dest.width() == 0 || dest.height() == 0)
        return;
    d.Sync();
    switch (op) {
    case BitmapOp::Copy:
        d.UseComposition(QPainter::CompositionMode_SourceOver);
        break;
    case BitmapOp::Or:
        d.UseComposition(QPainter::RasterOp_SourceOrDestination);
        break;
    case BitmapOp::And:
        d.UseComposition(QPainter::RasterOp_SourceAndDestination);
        break;
    case BitmapOp::Xor:
        d.UseComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    }
    // A negative extent mirrors the picture.
    bool mirrorX = dest.width() < 0;
    bool mirrorY = dest.height() < 0;
    QRectF target = QRectF(dest).normalized();
    const QTransform toDevice = painter_->combinedTransform();
    const QImage drawn = WithinShrinkLimit(image, target, toDevice);
    if (drawn.isNull())
        return;
    // Qt's raster engine reads outside the image when it scales one under
    // a mapping that turns it over: the picture is turned over here and
    // drawn upright in device pixels.
    const bool turnedOver = toDevice.type() <= QTransform::TxScale && (toDevice.m11() < 0 || toDevice.m22() < 0);
    if (turnedOver) {
        mirrorX ^= toDevice.m11() < 0;
        mirrorY ^= toDevice.m22() < 0;
        target = toDevice.mapRect(target);
    }
    auto draw = [&] { painter_->drawImage(target, mirrorX || mirrorY ? drawn.mirrored(mirrorX, mirrorY) : drawn); };
    if (turnedOver)
        d.InDevice(draw);
    else
        draw();
}

void PainterCanvas::SetPixel(int x, int y, TColor colour)
{
    Impl& d = *impl_;
    if (!d.active)
        return;
    d.Sync();
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    const QColor c = ToQColor(colour);
    if (d.pixelExact) {
        painter_->fillRect(QRect(x, y, 1, 1), c);
        return;
    }
    const QPointF p = d.xform.map(QPointF(x, y));
    const QRect pixel(ClampToDevice(std::floor(p.x())), ClampToDevice(std::floor(p.y())), 1, 1);
    d.InDevice([&] { painter_->fillRect(pixel, c); });
}

TColor PainterCanvas::GetPixel(int x, int y) const
{
    if (!device_ || device_->devType() != QInternal::Image)
        return kInvalidColour;
    const QImage* image = static_cast<const QImage*>(device_);
    const QTransform m = impl_->generation == Generation() ? impl_->xform : LogicalToDevice();
    const QPointF p = m.map(QPointF(x, y));
    const QPoint device(ClampToDevice(std::floor(Snap(p.x()))), ClampToDevice(std::floor(Snap(p.y()))));
    if (!image->valid(device))
        return kInvalidColour;
    return FromQColor(QColor::fromRgb(image->pixel(device)));
}

void PainterCanvas::PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias)
{
    Impl& d = *impl_;
    if (!d.active || path.isEmpty() || (!pen && !brush))
        return;
    d.Sync();
    // The path painter is not a GDI call: the pen's raster op does not apply.
    d.UseComposition(QPainter::CompositionMode_SourceOver);
    static const QPen noPen(Qt::NoPen);
    static const QBrush noBrush(Qt::NoBrush);
    painter_->setPen(pen ? *pen : noPen);
    painter_->setBrush(brush ? *brush : noBrush);
    d.penSlot = Impl::Unknown;
    d.brushSlot = Impl::Unknown;
    // Path brushes bring their own background.
    d.UseBackground(false);
    if (antialias)
        painter_->setRenderHint(QPainter::Antialiasing, true);
    d.InDevice([&] { painter_->drawPath(path); });
    if (antialias)
        painter_->setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::DrawPath(const QPainterPath& path, PathDraw what)
{
    Impl& d = *impl_;
    if (!d.active || path.isEmpty())
        return;
    QPainterPath p = path;
    p.setFillRule(FillMode() == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    if (what == PathDraw::Stroke) {
        d.PrepareLine();
        d.UseNoBrush();
    } else {
        d.PrepareFigure();
        if (what == PathDraw::Fill) {
            painter_->setPen(Qt::NoPen);
            d.penSlot = Impl::Unknown;
        }
    }
    painter_->drawPath(p);
}

QSize PainterCanvas::TextExtent(const QString& text)
{
    Impl& d = *impl_;
    d.Sync();
    d.EnsureFont();
    const QFontMetrics& fm = *d.font.metrics;
    // Magnified, a long text may be wider than an int holds.
    const double sx = (d.font.sx > 0 ? d.font.sx : 1.0) / d.font.magnify;
    const double sy = (d.font.sy > 0 ? d.font.sy : 1.0) / d.font.magnify;
    return QSize(RoundToDevice(fm.horizontalAdvance(text) / sx), RoundToDevice((fm.ascent() + fm.descent()) / sy));
}

TextMetrics PainterCanvas::GetTextMetrics()
{
    Impl& d = *impl_;
    d.Sync();
    d.EnsureFont();
    const QFontMetrics& fm = *d.font.metrics;
    const double sx = (d.font.sx > 0 ? d.font.sx : 1.0) / d.font.magnify;
    const double sy = (d.font.sy > 0 ? d.font.sy : 1.0) / d.font.magnify;
    auto ly = [&](double v) { return RoundToDevice(v / sy); };
    auto lx = [&](double v) { return RoundToDevice(v / sx); };
    TextMetrics tm;
    tm.ascent = ly(fm.ascent());
    tm.descent = ly(fm.descent());
    tm.height = ly(fm.ascent() + fm.descent());
    const int em = d.font.qfont.pixelSize();
    tm.internalLeading = std::max(0, ly(fm.ascent() + fm.descent() - em));
    tm.externalLeading = std::max(0, ly(fm.leading()));
    tm.aveCharWidth = lx(fm.averageCharWidth());
    tm.maxCharWidth = lx(fm.maxWidth());
    return tm;
}

// ---------------------------------------------------------------------------
// ImageCanvas

namespace {

QImage MakeBackBuffer(int width, int height, TColor fill, int dpi)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(ToQColor(fill));
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

}  // namespace

ImageCanvas::ImageCanvas(int width, int height, TColor fill, int dpi)
    : ImageCanvasStorage{MakeBackBuffer(width, height, fill, dpi > 0 ? dpi : 96)},
      PainterCanvas(&image, dpi > 0 ? dpi : 96, dpi > 0 ? dpi : 96)
{
}

}  // namespace platform

