/*
 * Records drawing calls as EMF records in a byte buffer instead of painting them. A drawing call
 * first brings the recorded state it depends on (mapping, clip, objects and attributes) into line
 * with the canvas, writing only what differs, and then writes its own record. The Recorder mirrors
 * what a player will have at that point, so a state record must be written whenever the mirror
 * changes. Ordinary calls keep logical coordinates under the canvas's mapping, while paths and
 * focus rectangles switch to device coordinates; the next ordinary call switches back. Bitmaps and
 * patterns draw on one byte budget for the whole recording.
 */
#include "platform/metafile/metafile_canvas.h"

#include <QBrush>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/device_independent_bitmap.h"
#include "platform/device_range.h"
#include "platform/gdiplus_paint.h"
#include "platform/measuring_canvas.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/recorded_patterns.h"
#include "platform/metafile/written_bitmaps.h"

namespace platform {

namespace {

// The pixels the points cover, in doubles: QRect's own width is an int.
QRectF PointsBox(const QPolygon& points)
{
    // Without points there is no first one to start from; the null rectangle lets callers tell an
    // empty box.
    if (points.isEmpty())
        return QRectF();
    int l = points[0].x(), t = points[0].y(), r = l, b = t;
    for (const QPoint& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    // The far pixel is covered as well, so points (0,0) and (10,5) give 11 by 6. The addition is
    // in doubles because a coordinate may be the largest int.
    return QRectF(QPointF(l, t), QPointF(double(r) + 1, double(b) + 1));
}

// A rectangle's pixels in doubles.
QRectF RectBox(const QRect& r)
{
    return QRectF(QPointF(r.left(), r.top()), QPointF(double(r.right()) + 1, double(r.bottom()) + 1));
}

constexpr TColor kInvalidColour = 0xFFFFFFFF;
constexpr std::uint32_t kSystemFont = 13;
// Paths are recorded at 1/16 pixel.
constexpr int kPathScale = 16;

// Tells whether the points can go in the short form of a record; an empty polygon can.
bool Fits16(const QPolygon& p)
{
    for (const QPoint& q : p)
        if (q.x() < -32768 || q.x() > 32767 || q.y() < -32768 || q.y() > 32767)
            return false;
    return true;
}

std::uint32_t Rop2Of(PenMode mode)
{
    switch (mode) {
    case PenMode::Xor:
        return gdi::R2XorPen;
    case PenMode::Not:
        return gdi::R2Not;
    case PenMode::NotXor:
        return gdi::R2NotXorPen;
    // Modes without an entry of their own are recorded as plain painting over.
    default:
        return gdi::R2CopyPen;
    }
}

// The canvas pen of a Qt pen whose width counts in units of 1/scale pixel.
Pen PenOf(const QPen& q, int scale)
{
    Pen p;
    p.color = FromQColor(q.color());
    switch (q.style()) {
    case Qt::DashLine:
        p.style = PenStyle::Dash;
        break;
    case Qt::DotLine:
        p.style = PenStyle::Dot;
        break;
    case Qt::DashDotLine:
        p.style = PenStyle::DashDot;
        break;
    case Qt::DashDotDotLine:
        p.style = PenStyle::DashDotDot;
        break;
    case Qt::CustomDashLine: {
        const QList<qreal> d = q.dashPattern();
        // Custom patterns are told apart mostly by the number of entries: four make a dash and a
        // dot, six or more a dash and two dots. The two even patterns named here count as dots,
        // and the rest become dashes.
        if (d == QList<qreal>{1, 1} || d == QList<qreal>{3, 3})
            p.style = PenStyle::Dot;
        else if (d.size() == 4)
            p.style = PenStyle::DashDot;
        else if (d.size() >= 6)
            p.style = PenStyle::DashDotDot;
        else
            p.style = PenStyle::Dash;
        break;
    }
    default:
        // Qt::NoPen would come out as solid here too, so callers have to filter it out first, as
        // PaintPath does.
        p.style = PenStyle::Solid;
        break;
    }
    // A thin or cosmetic pen stays at width 1 whatever the scale. Others are scaled, so 2.5 pixels
    // at scale 16 become 40 units, and the minimum of 2 keeps 1.2 pixels at scale 1 from rounding
    // down to the thin width.
    if (q.isCosmetic() || q.widthF() <= 1.0) {
        p.width = 1;
    } else {
        p.width = std::max(2, int(std::lround(q.widthF() * scale)));
        p.geometric = true;
        p.cap = q.capStyle() == Qt::FlatCap ? PenCap::Flat : q.capStyle() == Qt::SquareCap ? PenCap::Square : PenCap::Round;
        p.join = q.joinStyle() == Qt::RoundJoin   ? PenJoin::Round
                 : q.joinStyle() == Qt::BevelJoin ? PenJoin::Bevel
                                                  : PenJoin::Miter;
    }
    return p;
}

// The end cap and join bits of a pen's stored style.
std::uint32_t CapJoinBits(const Pen& p)
{
    // The enum values go into the style as they are, so renumbering PenCap or PenJoin would change
    // what is stored.
    return (std::uint32_t(p.cap) << 8) | (std::uint32_t(p.join) << 12);
}

Brush BrushOf(const QBrush& q)
{
    Brush b;
    b.color = FromQColor(q.color());
    switch (q.style()) {
    case Qt::NoBrush:
        b.style = BrushStyle::Clear;
        break;
    case Qt::TexturePattern:
        // The style is left alone: a brush with a texture is recognised by its image.
        b.texture = q.textureImage();
        break;
    case Qt::HorPattern:
        b.style = BrushStyle::Horizontal;
        break;
    case Qt::VerPattern:
        b.style = BrushStyle::Vertical;
        break;
    case Qt::FDiagPattern:
        b.style = BrushStyle::FDiagonal;
        break;
    case Qt::BDiagPattern:
        b.style = BrushStyle::BDiagonal;
        break;
    case Qt::CrossPattern:
        b.style = BrushStyle::Cross;
        break;
    case Qt::DiagCrossPattern:
        b.style = BrushStyle::DiagCross;
        break;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern:
        // No gradients in the record set: the first stop's colour.
        if (q.gradient() && !q.gradient()->stops().isEmpty())
            b.color = FromQColor(q.gradient()->stops().first().second);
        break;
    default:
        break;
    }
    return b;
}

// The 8 x 8 checkerboard whose white cells a focus rectangle inverts.
const QImage& FocusPattern()
{
    // One shared image, so that each focus rectangle hands the same texture to UseBrush.
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                i.setPixel(x, y, ((x + y) & 1) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return i;
    }();
    return image;
}

double Snap(double v)
{
    // Mapping leaves tiny errors in whole coordinates. Without this, a right edge of 10.0000001
    // would be taken up to 11 and widen the rectangle by a pixel.
    const double r = std::round(v);
    return std::abs(v - r) < 1e-6 ? r : v;
}

}  // namespace

// ---------------------------------------------------------------------------

struct MetafileCanvas::Recorder {
    // The page mapping and world transform the records have set.
    struct Mapping {
        // These defaults have to match the state a player starts in, because a setting equal to
        // them is not recorded.
        MapMode mode = MapMode::Text;
        QPoint windowOrg;
        QPoint viewportOrg;
        QTransform world;
        bool operator==(const Mapping&) const = default;
    };

    explicit Recorder(MetafileCanvas& canvas) : c(canvas) {}

    MetafileCanvas& c;
    QByteArray body;
    // Records in body, raised by Emit alone so that the two agree.
    std::uint32_t count = 0;
    std::vector<bool> used{true};  // index 0 of the object table is the metafile's own
    RecordedPatterns patterns;
    WrittenBitmapBudget budget;
    ScaledBitmaps scaled;
    CoveredPatterns covered;
    MeasuringCanvas measure{kDpi};
    QRect bounds;

    Mapping mapping;
    QTransform toDevice;  // logical -> device under the recorded mapping
    // Whether the recorded mapping is the canvas's own; DeviceSpace clears it so that the next
    // CanvasSpace restores the mapping.
    bool canvasMapping = true;
    // The canvas generation at which the mapping was last compared; while it stands, CanvasSpace
    // can skip the comparison.
    unsigned generation = 0;
    // The clip last recorded. No value means unclipped, which is not the same as an empty region,
    // where nothing is drawn.
    std::optional<QRegion> clip;

    // Each handle goes with the key below it, and both must change together: the Use methods
    // compare keys and write nothing when they match.
    std::uint32_t pen = emf::StockFlag | gdi::BlackPen;
    Pen penKey;
    std::uint32_t brush = emf::StockFlag | gdi::WhiteBrush;
    Brush brushKey;
    std::uint32_t font = emf::StockFlag | kSystemFont;
    // Empty until the first font is used, so the first text always records its font.
    std::optional<Font> fontKey;

    TColor bkColour = kWhite;
    BackgroundMode bkMode = BackgroundMode::Opaque;
    TColor textColour = kBlack;
    int align = 0;
    PolyFillMode fill = PolyFillMode::Alternate;
    std::uint32_t rop2 = gdi::R2CopyPen;
    ArcDirection arc = ArcDirection::CounterClockwise;
    // False when the player's position can no longer be told, which makes MoveToCurrent write a
    // move even if the point looks unchanged.
    bool currentKnown = true;
    QPoint current;

    void Emit(std::uint32_t type, RecordFields f = RecordFields())
    {
        // Padding comes before the size is taken, because the size field must include it and be a
        // multiple of four. Eight bytes of fields make a record of 16.
        f.Pad4();
        RecordFields head;
        head.U32(type);
        head.U32(std::uint32_t(8 + f.Size()));
        body.append(head.bytes);
        body.append(f.bytes);
        ++count;
    }

    void EmitU32(std::uint32_t type, std::uint32_t v)
    {
        RecordFields f;
        f.U32(v);
        Emit(type, std::move(f));
    }

    void EmitPoint(std::uint32_t type, QPoint p)
    {
        RecordFields f;
        f.I32(p.x());
        f.I32(p.y());
        Emit(type, std::move(f));
    }

    // Device box of a logical rectangle drawn with a pen of a logical width;
    // it also grows the recording's bounds.
    QRect MarkDrawn(const QRectF& logical, double penWidth = 1.0)
    {
        // Uses the recorded mapping, so CanvasSpace or DeviceSpace must have run before it.
        QRectF d = toDevice.mapRect(logical.normalized());
        // The square root of the determinant is the mean scale of the mapping. A pen of 16 units
        // in sixteenths of a pixel is 1 pixel wide and grows the box by half of that plus 1, so by
        // 1.5 pixels.
        const double grow = std::max(1.0, penWidth * std::sqrt(std::abs(toDevice.determinant()))) / 2.0 + 1.0;
        d.adjust(-grow, -grow, grow, grow);
        const int l = ClampToDevice(std::floor(d.left()));
        const int t = ClampToDevice(std::floor(d.top()));
        const QRect r(QPoint(l, t), QPoint(ClampToDevice(std::ceil(d.right())), ClampToDevice(std::ceil(d.bottom()))));
        const QRect picture(QPoint(0, 0), c.size_);
        // Only the accumulated bounds are cut to the picture; the box returned for the record may
        // reach beyond it. The clip is not taken into account.
        bounds |= r & picture;
        return r;
    }

    double PenWidth() const { return c.GetPen().style == PenStyle::Clear ? 0.0 : c.GetPen().width; }

    // --- mapping and clip ----------------------------------------------------

    void SetMapping(const Mapping& want, const QTransform& wantToDevice)
    {
        bool changed = false;
        // Each part is compared on its own, so moving the window origin costs one record and
        // leaves the others unwritten.
        if (want.mode != mapping.mode) {
            EmitU32(emf::SetMapMode, std::uint32_t(want.mode));
            changed = true;
        }
        if (want.windowOrg != mapping.windowOrg) {
            EmitPoint(emf::SetWindowOrgEx, want.windowOrg);
            changed = true;
        }
        if (want.viewportOrg != mapping.viewportOrg) {
            EmitPoint(emf::SetViewportOrgEx, want.viewportOrg);
            changed = true;
        }
        if (want.world != mapping.world) {
            RecordFields f;
            const QTransform& w = want.world;
            for (double v : {w.m11(), w.m12(), w.m21(), w.m22(), w.dx(), w.dy()})
                f.F32(float(v));
            // An identity is recorded as a reset. The six transform values are still written in
            // front of the mode, since the record has a fixed layout.
            if (w.isIdentity()) {
                f.U32(emf::MwtIdentity);
                Emit(emf::ModifyWorldTransform, std::move(f));
            } else {
                Emit(emf::SetWorldTransform, std::move(f));
            }
            changed = true;
        }
        // A current position is kept in device space: after a change of
        // mapping it is set again before it is used.
        if (changed)
            currentKnown = false;
        // Updated after the comparisons above, which need the old mapping. MarkDrawn works with
        // toDevice from here on.
        mapping = want;
        toDevice = wantToDevice;
    }

    void CanvasSpace()
    {
        // The mapping is compared after a spell in device space or when the canvas reports a new
        // generation. The world transform counts only in advanced mode; otherwise identity is
        // recorded.
        if (!canvasMapping || c.Generation() != generation) {
            const bool advanced = c.GetGraphicsMode() == GraphicsMode::Advanced;
            SetMapping(Mapping{c.GetMapMode(), c.WindowOrg(), c.ViewportOrg(),
                               advanced ? c.WorldTransform() : QTransform()},
                       c.LogicalToDevice());
            canvasMapping = true;
            generation = c.Generation();
        }
        // The clip is compared on each call, whether or not the mapping was.
        SyncClip();
    }

    // Device coordinates at 1/scale pixel.
    void DeviceSpace(int scale)
    {
        // At scale 16 the coordinate 160 stands for pixel 10, which keeps fractions of a pixel in
        // integer records.
        const QTransform world = QTransform::fromScale(1.0 / scale, 1.0 / scale);
        SetMapping(Mapping{MapMode::Text, QPoint(), QPoint(), world}, world);
        canvasMapping = false;
        SyncClip();
    }

    void SyncClip()
    {
        const std::optional<QRegion> want = c.ClipRegion();
        if (want == clip)
            return;
        RecordFields f;
        if (!want) {
            // Zero bytes of region data with the copy mode removes the clip.
            f.U32(0);
            f.U32(emf::RgnCopy);
        } else {
            const int n = int(want->rectCount());
            const QRect box = want->boundingRect();
            // The region header takes 32 bytes and each rectangle 16, so two rectangles need 64.
            f.U32(std::uint32_t(32 + 16 * n));
            f.U32(emf::RgnCopy);
            f.U32(32);
            f.U32(1);  // RDH_RECTANGLES
            f.U32(std::uint32_t(n));
            f.U32(std::uint32_t(16 * n));
            f.I32(box.left());
            f.I32(box.top());
            // Left plus width gives the exclusive right edge that the record stores;
            // QRect::right() would be one less.
            f.I32(box.left() + box.width());
            f.I32(box.top() + box.height());
            for (const QRect& r : *want) {
                f.I32(r.left());
                f.I32(r.top());
                f.I32(r.left() + r.width());
                f.I32(r.top() + r.height());
            }
        }
        Emit(emf::ExtSelectClipRgn, std::move(f));
        clip = want;
    }

    // --- objects ---------------------------------------------------------------

    std::uint32_t Allocate()
    {
        // Takes the lowest free slot, which keeps the table small. As Select frees the old object
        // only after the new one has its slot, a changing pen typically alternates between two
        // slots.
        for (std::size_t i = 1; i < used.size(); ++i) {
            if (!used[i]) {
                used[i] = true;
                return std::uint32_t(i);
            }
        }
        used.push_back(true);
        return std::uint32_t(used.size() - 1);
    }

    // Selects a handle into a slot and deletes the object it replaces.
    void Select(std::uint32_t handle, std::uint32_t& slot)
    {
        // The new object is selected before the old one is deleted, since an object must not be
        // deleted while it is selected.
        EmitU32(emf::SelectObject, handle);
        const std::uint32_t old = slot;
        slot = handle;
        // Stock objects have no slot in the table, and brushes that the pattern store holds stay
        // alive for later fills.
        if (!(old & emf::StockFlag) && old < used.size() && !patterns.Holds(old)) {
            EmitU32(emf::DeleteObject, old);
            used[old] = false;
        }
    }

    void UsePen(const Pen& p)
    {
        // The key drops what the pen object does not carry: the mode is recorded by UseRop, and
        // colours are resolved to RGB so that two names for one colour share a pen.
        Pen key = p;
        key.mode = PenMode::Copy;
        key.color = ColorToRGB(p.color);
        // An invisible pen looks the same whatever its colour or width, so all of them share one
        // key.
        if (key.style == PenStyle::Clear)
            key = Pen{kBlack, PenStyle::Clear, 1, PenMode::Copy, false};
        // Ends and corners of a one-pixel pen are not stored.
        if (key.width <= 1 && !key.geometric) {
            key.cap = PenCap::Round;
            key.join = PenJoin::Round;
        }
        if (key == penKey)
            return;
        // The common pens are stock objects, which need neither a create record nor a slot.
        std::uint32_t handle = 0;
        if (key.style == PenStyle::Clear) {
            handle = emf::StockFlag | gdi::NullPen;
        } else if (key == Pen{}) {
            handle = emf::StockFlag | gdi::BlackPen;
        } else if (key == Pen{kWhite, PenStyle::Solid, 1, PenMode::Copy, false}) {
            handle = emf::StockFlag | gdi::WhitePen;
        } else if (key.geometric || (key.width > 1 && CapJoinBits(key) != 0)) {
            // Ends and corners other than round are a geometric pen's; a
            // plain wide pen draws solid, so it goes as a solid one.
            const PenStyle style = key.geometric ? key.style : PenStyle::Solid;
            handle = Allocate();
            RecordFields f;
            f.U32(handle);
            f.Zeros(16);  // no pattern bitmap
            f.U32(std::uint32_t(style) | gdi::PsGeometric | CapJoinBits(key));
            f.U32(std::uint32_t(std::max(key.width, 1)));
            f.U32(gdi::BsSolid);
            f.U32(key.color);
            f.U32(0);  // hatch
            f.U32(0);  // style entries
            Emit(emf::ExtCreatePen, std::move(f));
        } else {
            handle = Allocate();
            RecordFields f;
            f.U32(handle);
            f.U32(std::uint32_t(key.style));
            f.I32(std::max(key.width, 0));
            // The stored width is a point whose y is not used.
            f.I32(0);
            f.U32(key.color);
            Emit(emf::CreatePen, std::move(f));
        }
        Select(handle, pen);
        penKey = key;
    }

    QRect Picture() const { return QRect(QPoint(0, 0), c.size_); }

    // The device pixels a logical box covers under the canvas's mapping.
    QRect DeviceCover(const QRectF& logical) const { return PatternFillBox(c.LogicalToDevice(), logical, Picture()); }

    // A pattern brush is written for the device pixels it fills (fill),
    // within the clip.
    void UseBrush(const Brush& b, QRect fill)
    {
        // As with pens, the key is reduced to what matters: a texture makes colour and style
        // irrelevant, and a clear brush has no colour.
        Brush key = b;
        key.color = ColorToRGB(b.color);
        if (!key.texture.isNull())
            key = Brush{kBlack, BrushStyle::Solid, b.texture};
        else if (key.style == BrushStyle::Clear)
            key = Brush{kWhite, BrushStyle::Clear, {}};
        std::int64_t kept = -1;
        if (!key.texture.isNull()) {
            // Pixels outside the clip are never painted, so the pattern need not cover them.
            if (const std::optional<QRegion> clipped = c.ClipRegion())
                fill &= clipped->boundingRect();
            // Gives the object to use for this texture and area, creating one through the callback
            // when needed. A negative result means that there is none to use, and the branch below
            // falls back to black.
            kept = covered.ObjectFor(key.texture, fill, Picture(), patterns, budget, [&](const QImage& pattern) {
                const std::uint32_t created = Allocate();
                const DibParts dib = DibFromImage(pattern);
                RecordFields f;
                f.U32(created);
                f.U32(0);  // DIB_RGB_COLORS
                // Offsets count from the start of the record: 8 bytes of type and size, then the
                // six 4-byte fields. The header thus starts at 32, and with 40 bytes of it the
                // pixels start at 72.
                f.U32(8 + 24);
                f.U32(std::uint32_t(dib.info.size()));
                f.U32(std::uint32_t(8 + 24 + dib.info.size()));
                f.U32(std::uint32_t(dib.bits.size()));
                f.Bytes(dib.info);
                f.Bytes(dib.bits);
                Emit(emf::CreateDIBPatternBrushPt, std::move(f));
                return std::int64_t(created);
            });
            // The same texture may need another object for another area, so both the key and the
            // handle must match before the selection can stand.
            if (key == brushKey && kept >= 0 && std::uint32_t(kept) == brush)
                return;
        } else if (key == brushKey) {
            return;
        }
        std::uint32_t handle = 0;
        if (key.texture.isNull() && key.style == BrushStyle::Clear) {
            handle = emf::StockFlag | gdi::NullBrush;
        } else if (key.texture.isNull() && key.style == BrushStyle::Solid && key.color == kWhite) {
            handle = emf::StockFlag | gdi::WhiteBrush;
        } else if (key.texture.isNull() && key.style == BrushStyle::Solid && key.color == kBlack) {
            handle = emf::StockFlag | gdi::BlackBrush;
        } else if (!key.texture.isNull()) {
            if (kept < 0) {
                // The stored key becomes plain black as well, so a later use of the texture is not
                // mistaken for the one selected and asks for its pattern again.
                key = Brush{kBlack, BrushStyle::Solid, {}};
                if (key == brushKey)
                    return;
                handle = emf::StockFlag | gdi::BlackBrush;
            } else {
                handle = std::uint32_t(kept);
            }
        } else {
            handle = Allocate();
            RecordFields f;
            f.U32(handle);
            const bool hatched = key.style != BrushStyle::Solid;
            f.U32(hatched ? gdi::BsHatched : gdi::BsSolid);
            f.U32(key.color);
            // Stored hatch numbers are two below the BrushStyle values; PaintPath adds the same
            // two on the way back.
            f.U32(hatched ? std::uint32_t(int(key.style) - 2) : 0);
            Emit(emf::CreateBrushIndirect, std::move(f));
        }
        Select(handle, brush);
        brushKey = key;
    }

    void UseFont(const Font& font)
    {
        Font key = font;
        // Text colour is not part of a font object. Clearing it lets texts that differ only in
        // colour share one font.
        key.color = 0;
        if (fontKey && *fontKey == key)
            return;
        const std::uint32_t handle = Allocate();
        RecordFields f;
        f.U32(handle);
        f.I32(key.height);
        f.I32(key.width);
        f.I32(key.escapement);
        f.I32(key.orientation);
        f.I32(key.weight);
        f.U8(key.italic);
        f.U8(key.underline);
        f.U8(key.strikeOut);
        f.U8(key.charSet);
        f.U8(key.outPrecision);
        f.U8(key.clipPrecision);
        f.U8(key.quality);
        f.U8(key.pitchAndFamily);
        // One unit is kept back for the terminating zero, and the loop fills the rest of the fixed
        // field with zeros.
        const QString face = key.faceName.left(gdi::LfFaceSize - 1);
        for (int i = 0; i < gdi::LfFaceSize; ++i)
            f.U16(i < face.size() ? face[i].unicode() : 0);
        // Full name, style and the rest of the extended logical font: empty.
        f.Zeros(320 - 92);
        Emit(emf::ExtCreateFontIndirectW, std::move(f));
        Select(handle, this->font);
        fontKey = key;
    }

    // --- attributes ------------------------------------------------------------

    void UseBackground(BackgroundMode mode, TColor colour)
    {
        if (mode != bkMode) {
            // The stored values are 1 for transparent and 2 for opaque.
            EmitU32(emf::SetBkMode, mode == BackgroundMode::Transparent ? 1 : 2);
            bkMode = mode;
        }
        colour = ColorToRGB(colour);
        if (colour != bkColour) {
            EmitU32(emf::SetBkColor, colour);
            bkColour = colour;
        }
    }

    void UseRop(PenMode mode)
    {
        // Modes are compared after translation, so two that are recorded alike write nothing.
        const std::uint32_t r = Rop2Of(mode);
        if (r != rop2) {
            EmitU32(emf::SetRop2, r);
            rop2 = r;
        }
    }

    void UseFillMode(PolyFillMode m)
    {
        if (m != fill) {
            EmitU32(emf::SetPolyFillMode, m == PolyFillMode::Winding ? 2 : 1);
            fill = m;
        }
    }

    void UseArcDirection()
    {
        // Called from ArcRecord only, so a change of direction is recorded when an arc first
        // depends on it.
        if (c.GetArcDirection() != arc) {
            arc = c.GetArcDirection();
            EmitU32(emf::SetArcDirection, arc == ArcDirection::Clockwise ? 2 : 1);
        }
    }

    void UseText()
    {
        // The colour comes from the canvas font but is written as an attribute of its own, because
        // UseFont leaves it out.
        UseFont(c.GetFont());
        const TColor colour = ColorToRGB(c.GetFont().color);
        if (colour != textColour) {
            EmitU32(emf::SetTextColor, colour);
            textColour = colour;
        }
        if (c.TextAlignment() != align) {
            align = c.TextAlignment();
            EmitU32(emf::SetTextAlign, std::uint32_t(align));
        }
    }

    void ForLine()
    {
        // Sets up all that an outline depends on. The mapping also has to be current for the
        // MarkDrawn call that follows in the drawing method.
        CanvasSpace();
        UsePen(c.GetPen());
        UseRop(c.GetPen().mode);
        UseBackground(c.BkMode(), c.BkColor());
    }

    // A figure whose logical box is given.
    void ForFigure(const QRectF& logical)
    {
        ForLine();
        // The area matters for a texture alone, so the box is mapped to device pixels only then;
        // other brushes ignore the argument.
        UseBrush(c.GetBrush(), c.GetBrush().texture.isNull() ? Picture() : DeviceCover(logical));
        UseFillMode(c.FillMode());
    }

    void MoveToCurrent(QPoint p)
    {
        // Polylines and figures leave the position alone, so a chain of connected lines needs just
        // one move at its start.
        if (!currentKnown || current != p) {
            EmitPoint(emf::MoveToEx, p);
            current = p;
            currentKnown = true;
        }
    }

    // --- records -----------------------------------------------------------------

    void Poly(std::uint32_t type32, std::uint32_t type16, const QPolygon& p, double penWidth)
    {
        // The short form halves the points: 100 of them take 400 bytes instead of 800. One
        // coordinate outside 16 bits puts the whole record in the long form.
        const bool small = Fits16(p);
        RecordFields f;
        f.Box(MarkDrawn(PointsBox(p), penWidth));
        f.U32(std::uint32_t(p.size()));
        for (const QPoint& q : p) {
            if (small) {
                f.I16(std::int16_t(q.x()));
                f.I16(std::int16_t(q.y()));
            } else {
                f.I32(q.x());
                f.I32(q.y());
            }
        }
        Emit(small ? type16 : type32, std::move(f));
    }

    void PolyPoly(const std::vector<QPolygon>& list, double penWidth)
    {
        // One flag for the whole list, as a record has a single point size for all its polygons.
        bool small = true;
        QRectF box;
        qint64 total = 0;
        for (const QPolygon& p : list) {
            small = small && Fits16(p);
            if (!p.isEmpty())
                box = box.isNull() ? PointsBox(p) : box.united(PointsBox(p));
            total += p.size();
        }
        RecordFields f;
        f.Box(MarkDrawn(box, penWidth));
        // The order is fixed: number of polygons, total of points, the count of each, then all
        // points together. CheckMetafileRecord refuses a record whose total differs from the sum
        // of the counts.
        f.U32(std::uint32_t(list.size()));
        f.U32(std::uint32_t(total));
        for (const QPolygon& p : list)
            f.U32(std::uint32_t(p.size()));
        for (const QPolygon& p : list) {
            for (const QPoint& q : p) {
                if (small) {
                    f.I16(std::int16_t(q.x()));
                    f.I16(std::int16_t(q.y()));
                } else {
                    f.I32(q.x());
                    f.I32(q.y());
                }
            }
        }
        Emit(small ? emf::PolyPolygon16 : emf::PolyPolygon, std::move(f));
    }

    void Box(std::uint32_t type, int l, int t, int r, int b)
    {
        MarkDrawn(QRectF(QPointF(l, t), QPointF(r, b)), PenWidth());
        RecordFields f;
        f.I32(l);
        f.I32(t);
        f.I32(r);
        f.I32(b);
        Emit(type, std::move(f));
    }

    void ArcRecord(std::uint32_t type, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        // Comes before the record because the direction decides which part of the ellipse the two
        // end points cut out.
        UseArcDirection();
        MarkDrawn(QRectF(QPointF(l, t), QPointF(r, b)), PenWidth());
        RecordFields f;
        for (int v : {l, t, r, b, x1, y1, x2, y2})
            f.I32(v);
        Emit(type, std::move(f));
    }

    // A fill of a rectangle with the selected brush, or another operation on
    // the destination alone.
    void PatBlt(const QRect& r, std::uint32_t rop)
    {
        // Written as a bit block transfer without a source: the zeroed bitmap fields say there is
        // none, and the raster operation combines brush and destination only. The source transform
        // is still part of the layout, so an identity is written.
        RecordFields f;
        f.Box(MarkDrawn(RectBox(r), 0));
        f.I32(r.x());
        f.I32(r.y());
        f.I32(r.width());
        f.I32(r.height());
        f.U32(rop);
        f.I32(0);
        f.I32(0);
        for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
            f.F32(v);
        f.U32(0);  // background colour of the source
        f.U32(0);  // usage
        f.Zeros(16);  // no source bitmap
        Emit(emf::BitBlt, std::move(f));
    }

    // Path points are device pixels in sixteenths, which a far path takes
    // beyond int: they are kept to the device range like every other.
    static QPoint PathPoint(const QPointF& p) { return QPoint(RoundToDevice(p.x()), RoundToDevice(p.y())); }

    void FillPaths(const QList<QPolygonF>& polygons)
    {
        std::vector<QPolygon> list;
        for (const QPolygonF& p : polygons) {
            QPolygon q;
            q.reserve(p.size());
            for (const QPointF& point : p)
                q.append(PathPoint(point));
            // A single point encloses nothing and is dropped.
            if (q.size() >= 2)
                list.push_back(std::move(q));
        }
        // All subpaths go into one record so that the fill rule works across them; filled one by
        // one, holes would be painted over.
        if (!list.empty())
            PolyPoly(list, 0);
    }

    // One subpath of a device path as a polygon, polyline or Bezier run.
    void StrokeSubpath(const std::vector<QPointF>& pts, const std::vector<bool>& curve, double penWidth)
    {
        // Points are in record units, and curve marks those that belong to a cubic segment. A
        // subpath of fewer than two points draws nothing, which also makes flushing an empty one
        // harmless.
        if (pts.size() < 2)
            return;
        const bool hasCurves = std::find(curve.begin(), curve.end(), true) != curve.end();
        if (!hasCurves) {
            QPolygon p;
            for (const QPointF& q : pts)
                p.append(PathPoint(q));
            // Compared after rounding to record units. The five points of a closed square become a
            // polygon of four, which joins the last corner instead of capping two loose ends.
            const bool closed = p.size() > 2 && p.first() == p.last();
            if (closed) {
                p.removeLast();
                Poly(emf::Polygon, emf::Polygon16, p, penWidth);
            } else {
                Poly(emf::Polyline, emf::Polyline16, p, penWidth);
            }
            return;
        }
        // Straight segments become straight cubic segments.
        QPolygon p;
        // A Bezier record holds one start point and then three points per segment, so each pass of
        // the loop has to append exactly three.
        p.append(PathPoint(pts[0]));
        for (std::size_t i = 1; i < pts.size();) {
            if (curve[i] && i + 2 < pts.size()) {
                p.append(PathPoint(pts[i]));
                p.append(PathPoint(pts[i + 1]));
                p.append(PathPoint(pts[i + 2]));
                i += 3;
            } else {
                // Control points at one and two thirds keep the segment straight: a line from
                // (0,0) to (48,0) becomes (16,0), (32,0) and (48,0).
                const QPointF a = pts[i - 1];
                const QPointF b = pts[i];
                p.append(PathPoint(a + (b - a) / 3.0));
                p.append(PathPoint(a + (b - a) * 2.0 / 3.0));
                p.append(PathPoint(b));
                i += 1;
            }
        }
        Poly(emf::PolyBezier, emf::PolyBezier16, p, penWidth);
    }
};

// ---------------------------------------------------------------------------

MetafileCanvas::MetafileCanvas(int width, int height)
    : size_(std::max(width, 0), std::max(height, 0)), rec_(std::make_unique<Recorder>(*this))
{
}

// Defined here, where Recorder is a complete type, because destroying the pointer to it needs
// that.
MetafileCanvas::~MetafileCanvas() = default;

DeviceCaps MetafileCanvas::Caps() const
{
    DeviceCaps caps;
    caps.logPixelsX = kDpi;
    caps.logPixelsY = kDpi;
    caps.horzRes = size_.width();
    caps.vertRes = size_.height();
    return caps;
}

// The records so far, without a header or an end-of-file record, as no method here writes either.
// RecordCount leaves them out in the same way.
const QByteArray& MetafileCanvas::RecordBytes() const
{
    return rec_->body;
}

std::uint32_t MetafileCanvas::RecordCount() const
{
    return rec_->count;
}

int MetafileCanvas::HandleCount() const
{
    // Includes the reserved slot 0. The table never shrinks, so this is the most slots needed at
    // once and not the number of live objects.
    return int(rec_->used.size());
}

QRect MetafileCanvas::DrawnBounds() const
{
    return rec_->bounds;
}

void MetafileCanvas::SetBitmapBudget(qint64 limitBytes)
{
    // Replaces the budget with a new one; bitmaps already recorded stay as they are.
    rec_->budget = WrittenBitmapBudget(limitBytes);
}

qint64 MetafileCanvas::BitmapBudget() const
{
    return rec_->budget.Limit();
}

qint64 MetafileCanvas::BitmapBytesWritten() const
{
    return rec_->budget.Spent();
}

void MetafileCanvas::LineTo(int x, int y)
{
    Recorder& r = *rec_;
    r.ForLine();
    // The line starts at the canvas's position, which may have moved without a record, so the
    // player is brought there first.
    const QPoint from = CurrentPosition();
    r.MoveToCurrent(from);
    r.MarkDrawn(QRectF(QPointF(from), QPointF(x, y)), r.PenWidth());
    r.EmitPoint(emf::LineTo, QPoint(x, y));
    // Playing the line moves the player's position too. Both the mirror and the canvas state
    // follow, or the next line would start from the wrong point.
    r.current = QPoint(x, y);
    MutableState().current = QPoint(x, y);
}

void MetafileCanvas::Polyline(const QPolygon& points)
{
    // One point makes no line, and stopping here also avoids state records for nothing.
    if (points.size() < 2)
        return;
    rec_->ForLine();
    rec_->Poly(emf::Polyline, emf::Polyline16, points, rec_->PenWidth());
}

void MetafileCanvas::Polygon(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    rec_->ForFigure(PointsBox(points));
    rec_->Poly(emf::Polygon, emf::Polygon16, points, rec_->PenWidth());
}

void MetafileCanvas::PolyPolygon(const std::vector<QPolygon>& polygons)
{
    std::vector<QPolygon> list;
    for (const QPolygon& p : polygons)
        if (p.size() >= 2)
            list.push_back(p);
    if (list.empty())
        return;
    QRectF box;
    for (const QPolygon& p : list)
        box = box.isNull() ? PointsBox(p) : box.united(PointsBox(p));
    rec_->ForFigure(box);
    rec_->PolyPoly(list, rec_->PenWidth());
}

void MetafileCanvas::PolyBezier(const QPolygon& points)
{
    if (points.size() < 4)
        return;
    rec_->ForLine();
    // Cut to whole segments, one start point plus groups of three: of 9 points the first 7 are
    // recorded.
    rec_->Poly(emf::PolyBezier, emf::PolyBezier16, points.first(1 + (points.size() - 1) / 3 * 3),
               rec_->PenWidth());
}

void MetafileCanvas::Rectangle(int left, int top, int right, int bottom)
{
    rec_->ForFigure(QRectF(QPointF(left, top), QPointF(right, bottom)));
    rec_->Box(emf::Rectangle, left, top, right, bottom);
}

void MetafileCanvas::Ellipse(int left, int top, int right, int bottom)
{
    rec_->ForFigure(QRectF(QPointF(left, top), QPointF(right, bottom)));
    rec_->Box(emf::Ellipse, left, top, right, bottom);
}

void MetafileCanvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    Recorder& r = *rec_;
    r.ForFigure(QRectF(QPointF(left, top), QPointF(right, bottom)));
    // Comes after ForFigure, which makes the mapping current that the box is computed with.
    r.MarkDrawn(QRectF(QPointF(left, top), QPointF(right, bottom)), r.PenWidth());
    RecordFields f;
    for (int v : {left, top, right, bottom, cornerW, cornerH})
        f.I32(v);
    r.Emit(emf::RoundRect, std::move(f));
}

void MetafileCanvas::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    // An open arc has no interior, so unlike Chord and Pie it leaves brush and fill mode alone.
    rec_->ForLine();
    rec_->ArcRecord(emf::Arc, left, top, right, bottom, x1, y1, x2, y2);
}

void MetafileCanvas::Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    rec_->ForFigure(QRectF(QPointF(left, top), QPointF(right, bottom)));
    rec_->ArcRecord(emf::Chord, left, top, right, bottom, x1, y1, x2, y2);
}

void MetafileCanvas::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    rec_->ForFigure(QRectF(QPointF(left, top), QPointF(right, bottom)));
    rec_->ArcRecord(emf::Pie, left, top, right, bottom, x1, y1, x2, y2);
}

void MetafileCanvas::FillRect(const QRect& rect)
{
    FillRect(rect, GetBrush());
}

void MetafileCanvas::FillRect(const QRect& rect, const Brush& brush)
{
    if (!rect.isValid())
        return;
    Recorder& r = *rec_;
    r.CanvasSpace();
    // No pen and no drawing mode are set, since a block transfer uses only the brush and its own
    // raster operation. The background is needed for the gaps of a hatch brush.
    r.UseBrush(brush, brush.texture.isNull() ? r.Picture() : r.DeviceCover(RectBox(rect)));
    r.UseBackground(BkMode(), BkColor());
    r.PatBlt(rect, gdi::PatCopy);
}

void MetafileCanvas::DrawFocusRect(const QRect& rect)
{
    if (!rect.isValid())
        return;
    // The dots sit on device pixels: the border is inverted through a
    // checkerboard pattern anchored at the device origin.
    const QRectF mapped = LogicalToDevice().mapRect(RectBox(rect));
    // The edges are snapped first and then taken outwards. The right and bottom values are the
    // last pixels inside, so a mapped range of 0 to 10 gives 0 and 9.
    const int l = ClampToDevice(std::floor(Snap(mapped.left())));
    const int t = ClampToDevice(std::floor(Snap(mapped.top())));
    const int rr = ClampToDevice(std::ceil(Snap(mapped.right()))) - 1;
    const int b = ClampToDevice(std::ceil(Snap(mapped.bottom()))) - 1;
    if (rr < l || b < t)
        return;
    Recorder& r = *rec_;
    // The strips are device pixels, so the canvas's mapping must not apply to them again.
    r.DeviceSpace(1);
    r.UseBrush(Brush{kBlack, BrushStyle::Solid, FocusPattern()}, r.Picture());
    const int w = rr - l + 1;
    r.PatBlt(QRect(l, t, w, 1), gdi::PatInvert);
    if (b > t)
        r.PatBlt(QRect(l, b, w, 1), gdi::PatInvert);
    // The sides run between the top and bottom rows: in a rectangle 10 pixels high they start one
    // row down and are 8 high. A corner inverted twice would be back to its old colour.
    if (b - t > 1) {
        r.PatBlt(QRect(l, t + 1, 1, b - t - 1), gdi::PatInvert);
        if (rr > l)
            r.PatBlt(QRect(rr, t + 1, 1, b - t - 1), gdi::PatInvert);
    }
}

void MetafileCanvas::FillRegion(const QRegion& region, const Brush& brush)
{
    // The rectangles of a region do not overlap, so no pixel is filled twice.
    for (const QRect& r : region)
        FillRect(r, brush);
}

void MetafileCanvas::FrameRegion(const QRegion& region, const Brush& brush, int w, int h)
{
    if (region.isEmpty() || w <= 0 || h <= 0)
        return;
    // A pixel is inner when its neighbours w to either side and h above and below are in the
    // region too. In a 10 by 10 square with a width of 1 that leaves 8 by 8, and a frame of 36
    // pixels.
    const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) & region.translated(0, h) &
                          region.translated(0, -h);
    FillRegion(region - inner, brush);
}

void MetafileCanvas::TextOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    Recorder& r = *rec_;
    r.CanvasSpace();
    r.UseText();
    r.UseRop(GetPen().mode);
    r.UseBackground(BkMode(), BkColor());
    const bool updateCP = TextAlignment() & TextAlign::UpdateCP;
    // With UpdateCP the text starts at the current position and the coordinates passed in are
    // ignored, so the player's position must be right beforehand.
    const QPoint ref = updateCP ? CurrentPosition() : QPoint(x, y);
    if (updateCP)
        r.MoveToCurrent(ref);

    const std::vector<int> dx = r.measure.Advances(*this, text);
    qint64 total = 0;
    for (int v : dx)
        total += v;
    // The box is a square around the reference point, large enough for any rotation or alignment
    // of the text. An advance of 30 and a height of 40 give a reach of 51.
    const double reach = std::hypot(double(total), double(r.measure.GetTextMetrics(*this).height)) + 1;
    const QRect box = r.MarkDrawn(QRectF(ref.x() - reach, ref.y() - reach, 2 * reach, 2 * reach), 0);

    const qsizetype n = text.size();
    // Two bytes per character, rounded up to a multiple of four so that the advances start
    // aligned: three characters take 8 bytes, five take 12.
    const qsizetype stringBytes = (2 * n + 3) & ~qsizetype(3);
    RecordFields f;
    f.Box(box);
    f.U32(GetGraphicsMode() == GraphicsMode::Advanced ? 2 : 1);
    // Hundredths of a millimetre per pixel at the recording's resolution.
    f.F32(float(2540.0 / kDpi));
    f.F32(float(2540.0 / kDpi));
    f.I32(ref.x());
    f.I32(ref.y());
    f.U32(std::uint32_t(n));
    // 76 counts from the start of the record: 8 bytes of type and size and 68 of fixed fields. For
    // three characters the advances then start at 84.
    f.U32(76);  // the string follows the fixed part
    f.U32(0);   // options
    f.I32(0);   // no rectangle: (0, 0, -1, -1)
    f.I32(0);
    f.I32(-1);
    f.I32(-1);
    f.U32(std::uint32_t(76 + stringBytes));
    for (qsizetype i = 0; i < n; ++i)
        f.U16(text[i].unicode());
    f.Zeros(stringBytes - 2 * n);
    for (int v : dx)
        f.I32(v);
    r.Emit(emf::ExtTextOutW, std::move(f));

    if (updateCP) {
        // The player moves its position itself while drawing the text, so the mirror is dropped
        // and the next use writes a move.
        r.currentKnown = false;
        // Centred text leaves the position where it was. The whole mask is compared because Center
        // contains the bit of Right, and so it has to be ruled out before Right is tested.
        if ((TextAlignment() & TextAlign::Center) != TextAlign::Center) {
            const int advance = TextExtent(text).width();
            MutableState().current.rx() += (TextAlignment() & TextAlign::Right) ? -advance : advance;
        }
    }
}

void MetafileCanvas::StretchDraw(const QRect& dest, const QImage& image)
{
    // Only a zero extent is turned away; a negative one goes into the record as given.
    if (image.isNull() || dest.width() == 0 || dest.height() == 0)
        return;
    Recorder& r = *rec_;
    r.CanvasSpace();
    // No more pixels than the bitmap covers on the page, and no more than
    // what is left of the recording's budget.
    const QSize cover = SizeToCover(image, dest, LogicalToDevice());
    const QSize size = r.budget.Fit(cover);
    // The last argument tells whether the budget forced a smaller size than the page would show.
    const QImage kept = r.scaled.Scaled(image, size, size != cover);
    const DibParts dib = DibFromImage(kept);
    RecordFields f;
    f.Box(r.MarkDrawn(RectBox(dest), 0));
    f.I32(dest.x());
    f.I32(dest.y());
    // The source is the whole stored bitmap at its reduced size, not the size of the image passed
    // in; the player stretches it to the destination.
    f.I32(0);
    f.I32(0);
    f.I32(kept.width());
    f.I32(kept.height());
    // The bitmap header follows 80 bytes of type, size and fixed fields, and the pixels come right
    // after it.
    f.U32(80);
    f.U32(std::uint32_t(dib.info.size()));
    f.U32(std::uint32_t(80 + dib.info.size()));
    f.U32(std::uint32_t(dib.bits.size()));
    f.U32(0);  // DIB_RGB_COLORS
    f.U32(gdi::SrcCopy);
    f.I32(dest.width());
    f.I32(dest.height());
    f.Bytes(dib.info);
    f.Bytes(dib.bits);
    r.Emit(emf::StretchDIBits, std::move(f));
}

void MetafileCanvas::SetPixel(int x, int y, TColor colour)
{
    Recorder& r = *rec_;
    r.CanvasSpace();
    // The record carries its own colour, so only mapping and clip are brought up to date, not pen
    // or brush.
    r.MarkDrawn(QRectF(x, y, 1, 1), 0);
    RecordFields f;
    f.I32(x);
    f.I32(y);
    f.U32(ColorToRGB(colour));
    r.Emit(emf::SetPixelV, std::move(f));
}

TColor MetafileCanvas::GetPixel(int, int) const
{
    // Nothing is painted, so there is no pixel to read; the answer is the same for all positions.
    return kInvalidColour;
}

void MetafileCanvas::PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool)
{
    if (path.isEmpty() || (!pen && !brush))
        return;
    Recorder& r = *rec_;
    // Path coordinates are already device pixels. Recording them in sixteenths keeps the fractions
    // that whole pixels would lose.
    r.DeviceSpace(kPathScale);
    // The path painter always paints over, and its brushes carry their own
    // background.
    r.UseRop(PenMode::Copy);
    r.UseBackground(BackgroundMode::Transparent, BkColor());
    const QTransform toRecord = QTransform::fromScale(kPathScale, kPathScale);

    if (brush && brush->style() != Qt::NoBrush) {
        // The fill is recorded without an outline, as polygon records would otherwise draw their
        // edge with whichever pen was selected last.
        r.UsePen(Pen{kBlack, PenStyle::Clear, 1, PenMode::Copy, false});
        Brush b = BrushOf(*brush);
        // A standard hatch goes as a hatch brush over its opaque background,
        // which other readers draw; they draw few pattern brushes.
        if (const std::optional<StandardHatchTile> hatch = StandardHatchOf(b.texture)) {
            b = Brush{FromQColor(QColor::fromRgba(hatch->fore)), BrushStyle(hatch->style + 2), {}};
            // A hatch with a transparent background keeps the transparent mode set above, so what
            // lies beneath shows between its lines.
            if (qAlpha(hatch->back) == 255)
                r.UseBackground(BackgroundMode::Opaque, FromQColor(QColor::fromRgb(hatch->back)));
        }
        // The box is taken from the path itself, in pixels, and not from the scaled points.
        r.UseBrush(b, b.texture.isNull() ? r.Picture() : PatternFillBox(path.boundingRect()));
        r.UseFillMode(path.fillRule() == Qt::WindingFill ? PolyFillMode::Winding : PolyFillMode::Alternate);
        r.FillPaths(path.toSubpathPolygons(toRecord));
    }
    if (pen && pen->style() != Qt::NoPen) {
        const Pen p = PenOf(*pen, kPathScale);
        r.UsePen(p);
        // Closed subpaths are recorded as polygons, which would be filled, so the brush is cleared
        // before stroking.
        r.UseBrush(Brush{kWhite, BrushStyle::Clear, {}}, r.Picture());
        std::vector<QPointF> pts;
        std::vector<bool> curve;
        auto flush = [&] {
            r.StrokeSubpath(pts, curve, p.width);
            pts.clear();
            curve.clear();
        };
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            // A move starts a new subpath, so the points gathered so far are written first. The
            // last subpath has no move after it and is flushed after the loop.
            if (e.isMoveTo())
                flush();
            pts.push_back(toRecord.map(QPointF(e.x, e.y)));
            // A cubic segment is one CurveTo element followed by two data elements; marking all
            // three gives StrokeSubpath the groups it expects.
            curve.push_back(e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement);
        }
        flush();
    }
}

QSize MetafileCanvas::TextExtent(const QString& text)
{
    // Measured by the same object that supplies the advances in TextOut, so measured and recorded
    // text agree.
    return rec_->measure.TextExtent(*this, text);
}

TextMetrics MetafileCanvas::GetTextMetrics()
{
    return rec_->measure.GetTextMetrics(*this);
}

}  // namespace platform
