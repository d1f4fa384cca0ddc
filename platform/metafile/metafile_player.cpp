/*
 * Plays a stored vector picture onto a canvas, record by record. PlayMetafile works out the scale
 * from the picture's rectangle to the destination and gives it to a Player, whose Run sends the
 * records through one of two decoders, one per file format. A decoder reads bytes into a Step
 * without drawing; Apply then changes state or draws from that Step. The Player keeps the mapping,
 * object table, open path and allowance for pattern fills, while pens, colours, clip and current
 * position sit in the canvas. Run saves the canvas first and restores it last.
 */
#include "platform/metafile/metafile_player.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/device_range.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_records.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Upper limit on the object table for both Slot and FreeSlot, so that one wild index in a record
// cannot make the table grow to billions of entries. A 16-bit index falls below it whatever its
// value.
constexpr std::uint32_t kMaxObjects = 65536;
// Wider pens than this come from damaged records.
constexpr int kMaxPenWidth = 1 << 20;

// A colour reference: palette flags in the top byte are dropped, so a
// metafile colour never reads as one of our system colours.
TColor Colour(std::uint32_t colorRef)
{
    // For example 0x02112233 becomes 0x00112233.
    return colorRef & 0x00FFFFFF;
}

// Turns the stored line kind into the canvas's pen style. PenOf passes the whole style word, so
// the cap, join and type bits have to be masked off before the number is compared.
PenStyle PenStyleOf(std::uint32_t style)
{
    const std::uint32_t s = style & gdi::PsStyleMask;
    // The cast relies on PenStyle's values 0 to 6 standing in the same order as the stored kinds;
    // reordering that enum would change what files draw.
    if (s <= 6)
        return PenStyle(s);
    if (s == gdi::PsUserStyle)
        return PenStyle::Dash;
    // The canvas has no exact match for these two kinds, so the nearest broken line is drawn.
    // Anything still unknown falls through to a solid line rather than to none.
    if (s == gdi::PsAlternate)
        return PenStyle::Dot;
    return PenStyle::Solid;
}

// Builds a brush without a bitmap from its stored fields. The hatch number matters for the hatched
// style alone; other styles ignore it.
Brush BrushOf(std::uint32_t style, std::uint32_t colour, std::uint32_t hatch)
{
    Brush b;
    b.color = Colour(colour);
    // Hatches 0 to 5 map to brush styles 2 to 7, so the offset of 2 ties this line to the order of
    // BrushStyle. A hatch of 6 or more, or an unknown style, ends as a solid fill in the brush's
    // colour.
    if (style == gdi::BsNull)
        b.style = BrushStyle::Clear;
    else if (style == gdi::BsHatched && hatch <= 5)
        b.style = BrushStyle(int(hatch) + 2);
    else
        b.style = BrushStyle::Solid;
    return b;
}

// A pen from a stored style (kind, end cap and join bits included).
Pen PenOf(std::uint32_t style, int width, std::uint32_t colour, bool geometric)
{
    // The mode given here is a placeholder: the raster mode belongs to the device state, and
    // Select puts in the mode of the pen in use before the canvas gets this one.
    Pen p{Colour(colour), PenStyleOf(style), width, PenMode::Copy, geometric};
    // The cap sits in the bits from 8 and the join in those from 12, so a style with 0x0200 set
    // gives cap 2. Numbers above 2 have no enum value and fall back to round, which keeps the
    // casts within the enums.
    const std::uint32_t cap = (style & gdi::PsEndcapMask) >> 8;
    const std::uint32_t join = (style & gdi::PsJoinMask) >> 12;
    p.cap = cap <= 2 ? PenCap(cap) : PenCap::Round;
    p.join = join <= 2 ? PenJoin(join) : PenJoin::Round;
    return p;
}

// Gives the brush for a stock index. The default branch serves the white brush and the DC brush,
// both of which SelectStock sends here.
Brush StockBrush(std::uint32_t index)
{
    switch (index) {
    case gdi::LtGrayBrush:
        return Brush{RGBColour(192, 192, 192), BrushStyle::Solid, {}};
    case gdi::GrayBrush:
        return Brush{RGBColour(128, 128, 128), BrushStyle::Solid, {}};
    case gdi::DkGrayBrush:
        return Brush{RGBColour(64, 64, 64), BrushStyle::Solid, {}};
    case gdi::BlackBrush:
        return Brush{kBlack, BrushStyle::Solid, {}};
    case gdi::NullBrush:
        return Brush{kWhite, BrushStyle::Clear, {}};
    default:
        return Brush{kWhite, BrushStyle::Solid, {}};
    }
}

// Size of one logical unit in the fixed metric modes. Zero means that the mode has no fixed size,
// and both callers test for a result above zero to tell the two groups apart.
double MillimetresPerUnit(int mode)
{
    switch (mode) {
    case gdi::MmLoMetric:
        return 0.1;
    case gdi::MmHiMetric:
        return 0.01;
    case gdi::MmLoEnglish:
        return 0.254;
    case gdi::MmHiEnglish:
        return 0.0254;
    case gdi::MmTwips:
        // 1440 units to the inch, so one unit is about 0.0176 mm.
        return 25.4 / 1440.0;
    default:
        return 0.0;
    }
}

// Box with left < right and top < bottom from two corners, kept to the
// device range (logical coordinates had 27 bits as well), so that its width
// and right - 1 fit an int.
QRect NormalRect(int l, int t, int r, int b)
{
    // Corners may come in either order. From (30, 40) and (10, 10) the edges become 10..30 and
    // 10..40, and the QRect runs from (10, 10) to (29, 39), 20 wide and 30 high. Equal corners
    // give an empty rectangle, since QRect's right and bottom are inclusive.
    const int left = ClampIntToDevice(std::min(l, r)), right = ClampIntToDevice(std::max(l, r));
    const int top = ClampIntToDevice(std::min(t, b)), bottom = ClampIntToDevice(std::max(t, b));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A text position rounded, kept within the int range.
int RoundToInt(double v)
{
    // Clamping would let a NaN through, and casting that to int is undefined, so values that are
    // not finite are taken out first.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::round(v), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Logical coordinates of bitmap and pattern records are kept within this
// range, so that a rectangle's width still fits an int.
constexpr qint64 kMaxBlitCoordinate = qint64(1) << 29;

// A stored rectangle as 64-bit edges: x, y and a signed extent each way.
struct Span {
    // The low edge is inclusive and low never exceeds high; the direction a negative extent had is
    // kept in the flag instead.
    qint64 low = 0;
    qint64 high = 0;  // exclusive
    bool mirrored = false;
};

Span SpanOf(qint64 origin, qint64 extent)
{
    // An origin of 100 with an extent of -30 gives 70..100 and mirrored. The sum is taken in 64
    // bits because two stored 32-bit values may add up beyond an int.
    return extent < 0 ? Span{origin + extent, origin, true} : Span{origin, origin + extent, false};
}

// A bitmap a record carries, decoded only when it is drawn (through the
// metafile, which keeps it for the next play).
using LazyBitmap = std::function<QImage()>;

// One entry of the picture's object table. The kind says which of the other members counts, and
// None marks a slot that FreeSlot may hand out again. Entries are copied whole from the Step that
// creates them.
struct Object {
    enum class Kind { None, Pen, Brush, Font, Other };
    Kind kind = Kind::None;
    Pen pen;
    Brush brush;
    Font font;
    // A pattern brush's bitmap, decoded when the brush is first selected.
    LazyBitmap texture;
};

// The picture's own page mapping (mapping mode, window and viewport) and
// world transform.
struct Mapping {
    // Kept as one value so that Save and Restore can copy it in one go. The starting extents of 1
    // by 1 give a scale of 1, and a default QTransform is the identity.
    int mode = gdi::MmText;
    QPointF windowOrg;
    QPointF viewportOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QTransform world;
};

// Declared ahead because Apply takes one; it is defined further down beside the decoders that fill
// it.
struct Step;

// The state of a single play. It keeps references to the canvas and the metafile, so both must
// outlive it, and Run is meant to be called once per object, since the path, saved levels and end
// mark are not reset there.
class Player {
public:
    Player(Canvas& canvas, const Metafile& metafile, const QTransform& toDest)
        : c_(canvas), m_(metafile), wmf_(metafile.Kind() == MetafileKind::Placeable), toDest_(toDest)
    {
    }

    void Run();

private:
    // Mapping.
    std::optional<QTransform> PageTransform() const;
    void ApplyMapping();
    void SetMapMode(int mode);
    void SetWindowExt(double x, double y);
    void SetViewportExt(double x, double y);
    // Scales the window or viewport extent by two fractions; a zero
    // denominator leaves it alone.
    void ScaleExt(bool window, int xNum, int xDenom, int yNum, int yDenom);

    // State.
    void Save();
    void Restore(int relative);
    void SetRop2(int rop);
    void SelectStock(std::uint32_t index);
    void Select(std::uint32_t index);
    // Returns a pointer into the object table, or null for an index that is out of range. The
    // pointer is good only until the table next grows, so use it before another Slot or FreeSlot
    // call.
    Object* Slot(std::uint32_t index, bool grow);
    int FreeSlot();

    // Clipping.
    QRegion DeviceRegion(const QRect& logical) const;
    void IntersectClip(const QRect& logical);
    void ExcludeClip(const QRect& logical);
    void SelectClip(const std::vector<QRect>& pictureRects, std::uint32_t mode);
    void CombineClip(const QRegion& region, std::uint32_t mode);

    // Paths: figures between BeginPath and EndPath are collected, not drawn.
    void AddToPath(const QPolygon& points, bool bezier, bool fromCurrent, bool close);
    void FinishPath(std::uint32_t type, std::uint32_t clipMode);

    // Drawing.
    void DrawText(QPoint ref, const QString& text, const std::vector<int>& dx, std::uint32_t options,
                  const std::optional<QRect>& rect);
    bool KeepsNaturalSpacing(const QString& text, const std::vector<int>& dx);
    void DrawTextRun(QPoint ref, const QString& text, const std::vector<int>& dx);
    void NarrowText(QPoint ref, const QByteArray& bytes, const std::vector<int>& byteDx, std::uint32_t options,
                    const std::optional<QRect>& rect);
    // Rectangles in 64 bits: x + w of stored ints may leave the int range.
    void PatternBlt(qint64 x, qint64 y, qint64 w, qint64 h, std::uint32_t rop);
    void DrawBitmap(qint64 x, qint64 y, qint64 w, qint64 h, const LazyBitmap& bitmap, qint64 xSrc, qint64 ySrc,
                    qint64 wSrc, qint64 hSrc, bool bottomUpSource, std::uint32_t rop);

    // Fills with the current brush: within the play's allowance of
    // pattern-brush pixels, else with the pattern's mean colour.
    template <class DrawFill>
    void Fill(const QRectF& box, double area, DrawFill&& draw);
    template <class DrawFill>
    void Fill(const QRectF& box, DrawFill&& draw);
    // Estimates how many device pixels a pattern fill touches; Fill compares the result with what
    // is left of the allowance.
    double TextureFillCost(const QRectF& box, double area) const;
    Brush MeanBrush(const Brush& textured);

    void Apply(const Step& step);

    Canvas& c_;
    const Metafile& m_;
    // Chooses the decoder, the starting window and viewport, and whether an index may carry the
    // stock-object flag.
    bool wmf_;
    QTransform toDest_;   // picture units -> canvas logical units
    // Applied last in ApplyMapping, so that the picture follows the transform the caller had set
    // before the play.
    QTransform world0_;   // the canvas's own world transform
    // Fixed at the start of Run and unaffected by the picture's own mapping records. SelectClip
    // needs this one, because its rectangles come in picture units and not in the current logical
    // units.
    QTransform device0_;  // picture units -> canvas device
    // The clip found at the start of the play, or no value if there was none. Clip changes made by
    // the picture must stay inside it.
    std::optional<QRegion> baseClip_;
    Mapping map_;
    // Runs in step with savedLevels_: entry i of each belongs to the same save, so the two must be
    // pushed and cut together.
    std::vector<Mapping> savedMaps_;
    std::vector<int> savedLevels_;
    // False while the current mapping cannot be used. Drawing is then skipped, yet position and
    // object records still take effect, and a later mapping record that works switches drawing on
    // again.
    bool drawable_ = true;
    std::vector<Object> objects_;
    bool ended_ = false;
    // Says whether figures are being collected. It goes false at the end of the path, while path_
    // keeps its contents until FinishPath takes them.
    bool inPath_ = false;
    QPainterPath path_;  // logical coordinates
    // Device pixels that pattern brushes may still cover in this play; set by Run and reduced by
    // Fill.
    double texturePixelsLeft_ = 0;
    // Each pattern's mean colour, worked out once a play (by cache key).
    std::vector<std::pair<qint64, Brush>> meanBrushes_;
};

// ---------------------------------------------------------------------------
// Mapping

std::optional<QTransform> Player::PageTransform() const
{
    // Text mode leaves both scales at 1, so there the origins alone have an effect.
    double sx = 1.0;
    double sy = 1.0;
    const double mm = MillimetresPerUnit(map_.mode);
    if (mm > 0) {
        // Metric modes have y growing upwards while picture units grow downwards, hence the minus
        // on the vertical scale.
        sx = m_.UnitsPerMm().width() * mm;
        sy = -m_.UnitsPerMm().height() * mm;
    } else if (map_.mode == gdi::MmIsotropic || map_.mode == gdi::MmAnisotropic) {
        // Without this test the divisions below would give infinity or NaN. No value tells
        // ApplyMapping to stop drawing.
        if (map_.windowExt.width() == 0 || map_.windowExt.height() == 0)
            return std::nullopt;
        sx = map_.viewportExt.width() / map_.windowExt.width();
        sy = map_.viewportExt.height() / map_.windowExt.height();
        // Both axes take the smaller scale but keep their own signs, so mirroring survives. A
        // viewport of 200 by 100 over a window of 100 by 100 gives scales 2 and 1, and both end as
        // 1.
        if (map_.mode == gdi::MmIsotropic) {
            if (std::abs(sx) > std::abs(sy))
                sx = std::copysign(std::abs(sy), sx);
            else
                sy = std::copysign(std::abs(sx), sy);
        }
    }
    // The offsets make the window origin land on the viewport origin. With a window origin of 100,
    // a viewport origin of 10 and a scale of 2 the offset is 10 - 200 = -190, and logical 100 goes
    // to 10.
    return QTransform(sx, 0, 0, sy, map_.viewportOrg.x() - map_.windowOrg.x() * sx,
                      map_.viewportOrg.y() - map_.windowOrg.y() * sy);
}

// Pushes the combined transform to the canvas and decides whether drawing is possible. Call it
// after any change to map_; a change without it stays unseen until the next mapping record.
void Player::ApplyMapping()
{
    const std::optional<QTransform> page = PageTransform();
    if (!page) {
        drawable_ = false;
        return;
    }
    // Qt multiplies row vectors, so the factors apply from left to right: the picture's world
    // transform, its page mapping, the placing in the destination, then the caller's world
    // transform. Swapping two of them changes the result.
    const QTransform t = map_.world * *page * toDest_ * world0_;
    // Damaged transform records must not reach the painter.
    bool finite = true;
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        finite = finite && std::isfinite(v) && std::abs(v) < 1e9;
    // Out-of-range values stop the call by short circuit, and a transform the canvas refuses
    // counts as undrawable too.
    drawable_ = finite && c_.SetWorldTransform(t);
}

// Modes outside the known range are ignored and leave the old mapping in force. Moving to
// isotropic or anisotropic mode leaves the extents as they were, because neither branch below
// touches them.
void Player::SetMapMode(int mode)
{
    if (mode < gdi::MmText || mode > gdi::MmAnisotropic)
        return;
    const double mm = MillimetresPerUnit(mode);
    if (mode == gdi::MmText) {
        map_.windowExt = map_.viewportExt = QSizeF(1, 1);
    } else if (mm > 0) {
        // The fixed modes' extents are what a later isotropic or
        // anisotropic mode starts from.
        map_.windowExt = QSizeF(1, 1);
        // The window extent is 1, so the viewport extent alone carries the scale, with the same
        // upward y as in PageTransform.
        map_.viewportExt = QSizeF(m_.UnitsPerMm().width() * mm, -m_.UnitsPerMm().height() * mm);
    }
    map_.mode = mode;
    ApplyMapping();
}

// Extents count in the two scalable modes only. Zero is refused here, which keeps a division by
// zero out of PageTransform.
void Player::SetWindowExt(double x, double y)
{
    if ((map_.mode != gdi::MmIsotropic && map_.mode != gdi::MmAnisotropic) || x == 0 || y == 0)
        return;
    map_.windowExt = QSizeF(x, y);
    ApplyMapping();
}

void Player::SetViewportExt(double x, double y)
{
    if ((map_.mode != gdi::MmIsotropic && map_.mode != gdi::MmAnisotropic) || x == 0 || y == 0)
        return;
    map_.viewportExt = QSizeF(x, y);
    ApplyMapping();
}

// Works through the two setters, so their checks hold here as well: outside the scalable modes, or
// when a numerator of zero makes an extent zero, nothing changes.
void Player::ScaleExt(bool window, int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    const QSizeF& ext = window ? map_.windowExt : map_.viewportExt;
    // The extent is a double, so the product is not an int product and cannot overflow as one. An
    // extent of 300 scaled by 2/3 gives 200.
    const double x = ext.width() * xNum / xDenom;
    const double y = ext.height() * yNum / yDenom;
    if (window)
        SetWindowExt(x, y);
    else
        SetViewportExt(x, y);
}

// ---------------------------------------------------------------------------
// State

void Player::Save()
{
    // The canvas does not know the picture's window and viewport, so they are stored beside the
    // level number it returns. The object table and the open path are not part of a save.
    savedLevels_.push_back(c_.SaveDC());
    savedMaps_.push_back(map_);
}

// Returns to an earlier save. A negative number counts back from the newest and a positive one
// names a save from the oldest; zero or a number without a matching save does nothing.
void Player::Restore(int relative)
{
    const int count = int(savedLevels_.size());
    // With three saves, -1 gives index 2, the newest, while 1 gives index 0, the oldest.
    const int index = relative < 0 ? count + relative : relative - 1;
    if (relative == 0 || index < 0 || index >= count)
        return;
    c_.RestoreDC(savedLevels_[std::size_t(index)]);
    map_ = savedMaps_[std::size_t(index)];
    // The restored save and those made after it are gone, so both lists are cut to the same
    // length.
    savedLevels_.resize(std::size_t(index));
    savedMaps_.resize(std::size_t(index));
    // Needed to bring drawable_ into line with the mapping just restored, which may differ from
    // the one in use a moment ago.
    ApplyMapping();
}

// Sets how pens mix with what is already drawn. Four modes are told apart, and any other operation
// is drawn as a plain copy.
void Player::SetRop2(int rop)
{
    PenMode mode = PenMode::Copy;
    if (rop == gdi::R2Not)
        mode = PenMode::Not;
    else if (rop == gdi::R2XorPen)
        mode = PenMode::Xor;
    else if (rop == gdi::R2NotXorPen)
        mode = PenMode::NotXor;
    c_.SetPenMode(mode);
}

// Selects one of the device's built-in objects. They have no place in objects_, so the index is
// matched against fixed numbers, and an unknown one changes nothing.
void Player::SelectStock(std::uint32_t index)
{
    switch (index) {
    case gdi::WhiteBrush:
    case gdi::LtGrayBrush:
    case gdi::GrayBrush:
    case gdi::DkGrayBrush:
    case gdi::BlackBrush:
    case gdi::NullBrush:
    case gdi::DcBrush:
        c_.SetBrush(StockBrush(index));
        break;
    case gdi::WhitePen:
    case gdi::BlackPen:
    case gdi::NullPen:
    case gdi::DcPen: {
        Pen p;
        // The canvas keeps the raster mode inside its pen, so a fresh pen would reset it; it is
        // carried over from the old one.
        p.mode = c_.GetPen().mode;
        if (index == gdi::WhitePen)
            p.color = kWhite;
        else if (index == gdi::NullPen)
            p.style = PenStyle::Clear;
        c_.SetPen(p);
        break;
    }
    default:
        if (index >= gdi::OemFixedFont && index <= gdi::DefaultGuiFont && index != 15) {
            Font f;
            // Text colour lives in the canvas's font here, although a picture sets it apart from
            // the font. Copying it keeps an earlier colour record in force when the font changes.
            f.color = c_.GetFont().color;
            c_.SetFont(f);
        }
        break;
    }
}

Object* Player::Slot(std::uint32_t index, bool grow)
{
    // Checked before the resize, so that the largest table a record can force has kMaxObjects
    // entries. This also turns down indices that carry a high flag bit.
    if (index >= kMaxObjects)
        return nullptr;
    if (index >= objects_.size()) {
        if (!grow)
            return nullptr;
        // Entries added in between have the kind None, so they count as free.
        objects_.resize(std::size_t(index) + 1);
    }
    return &objects_[index];
}

// Finds the lowest free index, as placeable pictures number their objects by that rule: after
// objects 0, 1 and 2 are made and 1 is deleted, the next one becomes 1. Returns -1 when the table
// is full.
int Player::FreeSlot()
{
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].kind == Object::Kind::None)
            return int(i);
    if (objects_.size() >= kMaxObjects)
        return -1;
    objects_.emplace_back();
    return int(objects_.size() - 1);
}

void Player::Select(std::uint32_t index)
{
    // The flag has a meaning in the enhanced format only; a placeable picture's index is taken as
    // it stands.
    if (!wmf_ && (index & emf::StockFlag)) {
        SelectStock(index & ~emf::StockFlag);
        return;
    }
    Object* o = Slot(index, false);
    if (!o)
        return;
    switch (o->kind) {
    case Object::Kind::Pen: {
        Pen p = o->pen;
        // The mode set by an earlier raster record must outlive a change of pen.
        p.mode = c_.GetPen().mode;
        c_.SetPen(p);
        break;
    }
    case Object::Kind::Brush:
        // The bitmap is decoded on first use and kept in the table, after which the decoder is
        // dropped so that later selections skip it. If decoding gives a null image the brush stays
        // solid, in the colour it was created with.
        if (o->texture) {
            o->brush.texture = o->texture();
            o->texture = nullptr;
        }
        c_.SetBrush(o->brush);
        break;
    case Object::Kind::Font: {
        Font f = o->font;
        f.color = c_.GetFont().color;
        c_.SetFont(f);
        break;
    }
    // Free slots and objects that are not played land here, and the earlier selection stays.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Clipping

// Clip regions are kept to the device: a rectangle from the file may reach
// far beyond it, and under a turned mapping it becomes a polygon that Qt's
// own region code cannot take beyond 10^5 scanlines.
QRegion Player::DeviceRegion(const QRect& logical) const
{
    // QRect's right and bottom name the last unit inside, so 1 is added to get back the outer
    // edges. The sum is made in double, where it cannot overflow an int.
    return TransformedRectRegion(c_.LogicalToDevice(), logical.left(), logical.top(), double(logical.right()) + 1,
                                 double(logical.bottom()) + 1, DeviceBox(&c_));
}

// Narrows the clip by a logical box. An undrawable mapping gives no usable device box, so the clip
// is then left alone.
void Player::IntersectClip(const QRect& logical)
{
    if (!drawable_)
        return;
    const QRegion r = DeviceRegion(logical);
    const std::optional<QRegion> clip = c_.ClipRegion();
    // Where no clip is set the whole device is open, so the intersection is the box itself.
    c_.SetClipRegion(clip ? *clip & r : r);
}

void Player::ExcludeClip(const QRect& logical)
{
    if (!drawable_)
        return;
    const QRegion r = DeviceRegion(logical);
    std::optional<QRegion> clip = c_.ClipRegion();
    if (!clip) {
        const DeviceCaps caps = c_.Caps();
        // A region cannot be cut out of an unset clip, so the whole device area stands in for it.
        clip = QRegion(0, 0, caps.horzRes, caps.vertRes);
    }
    c_.SetClipRegion(*clip - r);
}

// Clips to a list of rectangles in picture units, joined into one region. They go through
// device0_, so the window, viewport and world transform in force do not move them.
void Player::SelectClip(const std::vector<QRect>& pictureRects, std::uint32_t mode)
{
    // A copy without rectangles takes the picture back to the clip it started with.
    if (mode == emf::RgnCopy && pictureRects.empty()) {
        if (baseClip_)
            c_.SetClipRegion(*baseClip_);
        else
            c_.ClearClip();
        return;
    }
    QRegion region;
    const QRect device = DeviceBox(&c_);
    for (const QRect& r : pictureRects)
        region |= TransformedRectRegion(device0_, r.left(), r.top(), double(r.right()) + 1, double(r.bottom()) + 1,
                                        device);
    CombineClip(region, mode);
}

// Combines a device region with the current clip. Used for region records and for paths, so the
// rule about the starting clip is kept in one place for both.
void Player::CombineClip(const QRegion& region, std::uint32_t mode)
{
    std::optional<QRegion> current = c_.ClipRegion();
    if (!current) {
        const DeviceCaps caps = c_.Caps();
        current = QRegion(0, 0, caps.horzRes, caps.vertRes);
    }
    QRegion result;
    switch (mode) {
    case emf::RgnAnd:
        result = *current & region;
        break;
    case 2:  // RGN_OR
        result = *current | region;
        break;
    case 3:  // RGN_XOR
        result = *current ^ region;
        break;
    case 4:  // RGN_DIFF
        result = *current - region;
        break;
    // The copy mode takes this branch, as does an unknown number: the new region replaces the old
    // clip.
    default:
        result = region;
        break;
    }
    // Copying, joining or XOR could open areas the caller had closed, so the result is cut to the
    // starting clip again. IntersectClip and ExcludeClip can only shrink the clip and do without
    // this.
    if (baseClip_)
        result &= *baseClip_;
    c_.SetClipRegion(result);
}

// ---------------------------------------------------------------------------
// Fills

// The area a polygon can cover: its fan of triangles from the first vertex
// counted without sign, so that no self-crossing outline cancels a part.
double CoverArea(const QPolygon& points)
{
    // Fewer than three points give zero, as the loop does not run. For the square (0,0), (10,0),
    // (10,10), (0,10) the two triangles add 100 each, and half of 200 is the area 100.
    double area = 0;
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        // Converted to double before subtracting, because the difference of two far ints may leave
        // the int range.
        const double ax = double(points[i].x()) - points[0].x();
        const double ay = double(points[i].y()) - points[0].y();
        const double bx = double(points[i + 1].x()) - points[0].x();
        const double by = double(points[i + 1].y()) - points[0].y();
        area += std::abs(ax * by - ay * bx);
    }
    return area / 2;
}

// The absolute value lets boxes with swapped corners count as well.
double BoxArea(const QRectF& box)
{
    return std::abs(box.width() * box.height());
}

// Device pixels the fill may cover: its box as mapped, within the clip,
// and no more than its own area as mapped.
double Player::TextureFillCost(const QRectF& box, double area) const
{
    const QTransform m = c_.LogicalToDevice();
    QRectF clip(DeviceBox(&c_));
    if (const std::optional<QRegion> region = c_.ClipRegion())
        clip &= QRectF(region->boundingRect());
    // One pixel is added on each side for the outline and for rounding.
    const QRectF within = m.mapRect(box.normalized()).adjusted(-1, -1, 1, 1) & clip;
    // The determinant is the factor by which the mapping scales areas. A 100 by 50 box at scale 2
    // inside the clip gives 202 * 102 = 20604 by its box and 5000 * 4 = 20000 by its area, so it
    // costs 20000. For a thin slanted shape the area is by far the smaller.
    const double cost = std::min(BoxArea(within), area * std::abs(m.determinant()));
    // A box beyond any number costs all there is.
    return std::isfinite(cost) ? cost : BoxArea(clip);
}

// Averages a pattern into one plain colour, used once its fills have become too costly. The result
// is stored under the image's cache key, so the pixels are summed once for each pattern in a play.
Brush Player::MeanBrush(const Brush& textured)
{
    const qint64 key = textured.texture.cacheKey();
    for (const auto& [known, brush] : meanBrushes_)
        if (known == key)
            return brush;
    // The loop reads 32-bit pixels and needs colours already multiplied by alpha; these two
    // formats meet that directly and others are converted.
    const QImage image = textured.texture.format() == QImage::Format_RGB32 ||
                                 textured.texture.format() == QImage::Format_ARGB32_Premultiplied
                             ? textured.texture
                             : textured.texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The top byte of an RGB32 pixel carries no alpha, so 255 is counted for it instead.
    const bool opaque = image.format() == QImage::Format_RGB32;
    std::uint64_t r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
            a += opaque ? 255 : qAlpha(line[x]);
        }
    }
    // Stays in force when the alpha sum is zero: a fully transparent or empty pattern becomes a
    // clear brush, which also avoids a division by zero below.
    Brush mean{kWhite, BrushStyle::Clear, {}};
    if (a > 0) {
        // Premultiplied sums over the alpha sum: the colour the pattern
        // shows where it is not transparent.
        auto channel = [a](std::uint64_t sum) { return int(std::min<std::uint64_t>(255, (sum * 255 + a / 2) / a)); };
        // One opaque red pixel and one transparent pixel give sums of 255 for both red and alpha.
        // The channel is (255 * 255 + 127) / 255 = 255, so the mean is full red, not half red.
        mean = Brush{RGBColour(channel(r), channel(g), channel(b)), BrushStyle::Solid, {}};
    }
    meanBrushes_.emplace_back(key, mean);
    return mean;
}

// Runs a drawing callback with the current brush or, for a pattern beyond the allowance, with its
// mean colour. The area is in logical units and may be smaller than the box. The callback must
// leave the brush as it found it.
template <class DrawFill>
void Player::Fill(const QRectF& box, double area, DrawFill&& draw)
{
    const Brush brush = c_.GetBrush();
    // Plain and clear brushes cost nothing and leave the allowance untouched.
    if (brush.texture.isNull() || brush.style == BrushStyle::Clear) {
        draw();
        return;
    }
    const double cost = TextureFillCost(box, area);
    // A fill that does not fit takes nothing from the allowance, so a smaller one after it may
    // still show the pattern.
    if (cost <= texturePixelsLeft_) {
        texturePixelsLeft_ -= cost;
        draw();
        return;
    }
    c_.SetBrush(MeanBrush(brush));
    draw();
    // The swap holds for this one figure; later records must find the brush they selected.
    c_.SetBrush(brush);
}

template <class DrawFill>
void Player::Fill(const QRectF& box, DrawFill&& draw)
{
    Fill(box, BoxArea(box), std::forward<DrawFill>(draw));
}

// The box of a box figure's step.
QRectF StepBox(const Step& s);

// The logical area of a pie or chord of the ellipse in `box` from the
// radial point `from` to `to`, swept as the canvas sweeps it: a slice of a
// pie chart covers its share of the ellipse, not the ellipse's box.
double ClosedArcArea(const QRectF& box, const QPointF& from, const QPointF& to, bool pie, bool counterClockwise)
{
    // Scaling the offsets by the other half-axis turns the radial points into angles on a circle,
    // as an ellipse's area grows evenly with that angle. The y difference is negated so that
    // angles grow counterclockwise while y runs down.
    const QPointF c = box.center();
    const double a = std::abs(box.width()) / 2;
    const double b = std::abs(box.height()) / 2;
    const double s = std::atan2(-(from.y() - c.y()) * a, (from.x() - c.x()) * b);
    const double e = std::atan2(-(to.y() - c.y()) * a, (to.x() - c.x()) * b);
    constexpr double kTurn = 2 * 3.14159265358979323846;
    // fmod may give a negative angle or nearly zero, and a full turn is then added: -90 degrees
    // becomes 270, and equal start and end points mean the whole ellipse.
    double sweep = std::fmod(counterClockwise ? e - s : s - e, kTurn);
    if (!(sweep > 1e-9))
        sweep += kTurn;
    // A pie is a sector, and a chord is that sector less its triangle. With half-axes 100 and 50
    // and a quarter turn the pie covers about 3927 and the chord about 1427, against 20000 for the
    // box.
    const double area = a * b * (pie ? sweep : sweep - std::sin(sweep)) / 2;
    // Anything not a number costs the whole box.
    return std::isfinite(area) ? area : BoxArea(box);
}

// ---------------------------------------------------------------------------
// Paths

void Player::AddToPath(const QPolygon& points, bool bezier, bool fromCurrent, bool close)
{
    if (points.isEmpty())
        return;
    qsizetype i = 0;
    if (fromCurrent) {
        // A figure goes on from the current position.
        if (path_.elementCount() == 0)
            path_.moveTo(c_.CurrentPosition());
    } else {
        // The first point is the start here, so drawing begins with the second. When a figure goes
        // on from the current position, the first point is already an end or control point.
        path_.moveTo(points[0]);
        i = 1;
    }
    if (bezier) {
        // A curve takes two control points and an end point. With a start point of its own, a list
        // of 7 points gives two curves; points left over at the end are dropped.
        for (; i + 2 < points.size(); i += 3)
            path_.cubicTo(points[i], points[i + 1], points[i + 2]);
    } else {
        for (; i < points.size(); ++i)
            path_.lineTo(points[i]);
    }
    if (close)
        path_.closeSubpath();
}

// Draws or clips with the collected path, which is used up either way.
void Player::FinishPath(std::uint32_t type, std::uint32_t clipMode)
{
    // Taken out before the drawable test, so that a path that cannot be drawn does not leak into
    // the next one.
    const QPainterPath path = std::exchange(path_, QPainterPath());
    inPath_ = false;
    if (!drawable_)
        return;
    if (type == emf::SelectClipPath) {
        // A mode outside the known range, such as the 0 a short record gets, leaves the clip as it
        // is. This comes before the test for an empty path, so an empty path can still change the
        // clip.
        if (clipMode >= emf::RgnAnd && clipMode <= emf::RgnCopy)
            CombineClip(c_.PathRegion(path), clipMode);
        return;
    }
    if (path.isEmpty())
        return;
    if (type == emf::StrokePath) {
        c_.DrawPath(path, PathDraw::Stroke);
        return;
    }
    Fill(path.boundingRect(),
         [&] { c_.DrawPath(path, type == emf::FillPath ? PathDraw::Fill : PathDraw::StrokeAndFill); });
}

// ---------------------------------------------------------------------------
// Text

void Player::DrawText(QPoint ref, const QString& text, const std::vector<int>& dx, std::uint32_t options,
                      const std::optional<QRect>& rect)
{
    if (!drawable_)
        return;
    // A damaged font size would ask for glyphs larger than any device.
    const QTransform m = c_.LogicalToDevice();
    const Font& font = c_.GetFont();
    // The hypotenuse is the device length of one logical unit along y. A height of 100 at a scale
    // of 200 comes to 20000 and is refused, and the background box is skipped with it.
    if (std::max(std::abs(double(font.height)), std::abs(double(font.width))) * std::hypot(m.m21(), m.m22()) > 16384)
        return;
    // Done before the test for empty text, because a record with an empty string may serve just to
    // paint its box.
    if (rect && (options & gdi::EtoOpaque))
        c_.FillRect(*rect, Brush{c_.BkColor(), BrushStyle::Solid, {}});
    if (text.isEmpty())
        return;
    const bool clipped = rect && (options & gdi::EtoClipped);
    int level = 0;
    if (clipped) {
        // The extra save keeps the narrowed clip to this one string.
        level = c_.SaveDC();
        IntersectClip(*rect);
    }
    if (dx.empty() || KeepsNaturalSpacing(text, dx))
        c_.TextOut(ref.x(), ref.y(), text);
    else
        DrawTextRun(ref, text, dx);
    if (clipped) {
        // Drawing may have moved the current position, and the restore would take it back, so it
        // is read before and set again after.
        const QPoint current = c_.CurrentPosition();
        c_.RestoreDC(level);
        c_.MoveTo(current.x(), current.y());
    }
}

// True when the canvas's own layout of the text keeps every character
// within about a unit of its stored place, so the text can go as one run.
bool Player::KeepsNaturalSpacing(const QString& text, const std::vector<int>& dx)
{
    // The loop below measures a longer and longer start of the text, which grows with the square
    // of its length, so long texts go straight to placing by character.
    if (text.size() > 256)
        return false;
    qint64 stored = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = 1;
        // A surrogate pair is one character and must not be split for measuring; its two advances
        // are added together.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        for (qsizetype k = i; k < i + n; ++k)
            stored += k < qsizetype(dx.size()) ? dx[std::size_t(k)] : 0;
        i += n;
        const qint64 natural = c_.TextExtent(text.left(i)).width();
        // Compares running totals rather than single advances, so small errors that pile up are
        // caught. The tolerance is one unit plus a fiftieth: at a stored place of 200 the text may
        // be off by 5.
        if (std::abs(natural - stored) > 1 + std::abs(stored) / 50)
            return false;
    }
    return true;
}

// Characters placed one by one at the stored advances, along the baseline
// the canvas turns the font to.
void Player::DrawTextRun(QPoint ref, const QString& text, const std::vector<int>& dx)
{
    const int align = c_.TextAlignment();
    const QPointF origin = (align & TextAlign::UpdateCP) ? QPointF(c_.CurrentPosition()) : QPointF(ref);
    // The escapement is stored in tenths of a degree, so 900 means 90 degrees.
    const double angle = c_.GetFont().escapement / 10.0 * kPi / 180.0;
    const bool flipped = c_.LogicalToDevice().determinant() < 0;
    // A unit step along the baseline. On a device with y down, text turned upwards moves towards
    // smaller y, hence the minus; a mirrored mapping reverses that.
    const QPointF along(std::cos(angle), flipped ? std::sin(angle) : -std::sin(angle));

    qint64 total = 0;
    for (int v : dx)
        total += v;
    double offset = 0;
    // The centre value is compared in full before the right flag is tested, since a plain bit test
    // for right could also match centred text. With advances 10, 20 and 30, right-aligned text
    // starts at -60 and centred text at -30.
    if ((align & TextAlign::Center) == TextAlign::Center)
        offset = -total / 2.0;
    else if (align & TextAlign::Right)
        offset = double(-total);

    // The offset already holds the alignment, and each character comes with its own point. Leaving
    // either flag on would shift every piece a second time or ignore its point.
    c_.SetTextAlign(align & ~(TextAlign::Center | TextAlign::UpdateCP));
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        qint64 advance = 0;
        for (qsizetype k = i; k < i + n; ++k)
            advance += k < qsizetype(dx.size()) ? dx[std::size_t(k)] : 0;
        const QPointF p = origin + along * offset;
        c_.TextOut(RoundToInt(p.x()), RoundToInt(p.y()), text.mid(i, n));
        offset += advance;
        i += n;
    }
    // The picture's alignment is put back for the next text record.
    c_.SetTextAlign(align);
    if ((align & TextAlign::UpdateCP) && (align & TextAlign::Center) != TextAlign::Center) {
        // Right-aligned text ends its move at its left edge, so the position goes back by the
        // total. Centred text leaves the position alone.
        const QPointF end = origin + along * double((align & TextAlign::Right) ? -total : total);
        c_.MoveTo(RoundToInt(end.x()), RoundToInt(end.y()));
    }
}

// Narrow text: a two-byte character advances by the sum of its
// bytes' spacing values.
void Player::NarrowText(QPoint ref, const QByteArray& bytes, const std::vector<int>& byteDx, std::uint32_t options,
                        const std::optional<QRect>& rect)
{
    // The selected font's character set tells how its bytes read.
    const int codePage = CodePageOfCharSet(c_.GetFont().charSet);
    // Without stored spacing the bytes can be decoded in one piece.
    if (byteDx.empty()) {
        DrawText(ref, FromCodePage(bytes, codePage), {}, options, rect);
        return;
    }
    QString text;
    std::vector<int> dx;
    for (qsizetype i = 0; i < bytes.size();) {
        // A lead byte that is the last byte has no partner and is read alone.
        qsizetype n = IsLeadByte(codePage, uchar(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        // Two int32 spacing values may not add up within an int.
        qint64 advance = 0;
        for (qsizetype k = i; k < i + n; ++k)
            advance += k < qsizetype(byteDx.size()) ? byteDx[std::size_t(k)] : 0;
        advance = std::clamp<qint64>(advance, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        const QString piece = FromCodePage(bytes.mid(i, n), codePage);
        // DrawText expects one advance per UTF-16 unit, so the first unit of a character gets the
        // whole advance and any others get 0. A two-byte character with spacing 8 and 8 that
        // decodes to one unit gets a single 16.
        for (qsizetype k = 0; k < piece.size(); ++k)
            dx.push_back(k == 0 ? int(advance) : 0);
        text += piece;
        i += n;
    }
    DrawText(ref, text, dx, options, rect);
}

// ---------------------------------------------------------------------------
// Bitmaps

void Player::PatternBlt(qint64 x, qint64 y, qint64 w, qint64 h, std::uint32_t rop)
{
    if (!drawable_ || w == 0 || h == 0)
        return;
    // In 64 bits, then kept within the range where a width fits an int.
    auto bound = [](qint64 v) { return int(std::clamp(v, -kMaxBlitCoordinate, kMaxBlitCoordinate)); };
    const int l = bound(std::min(x, x + w));
    const int t = bound(std::min(y, y + h));
    const int r = bound(std::max(x, x + w));
    const int b = bound(std::max(y, y + h));
    // A box lying wholly beyond the coordinate range has both edges clamped to the same value and
    // is dropped here.
    if (l == r || t == b)
        return;
    const QRect box(l, t, r - l, b - t);
    switch (rop) {
    case gdi::PatCopy:
        Fill(box, [&] { c_.FillRect(box); });
        break;
    case gdi::Blackness:
    case gdi::Whiteness:
        c_.FillRect(box, Brush{rop == gdi::Blackness ? kBlack : kWhite, BrushStyle::Solid, {}});
        break;
    case gdi::PatInvert:
    case gdi::DstInvert:
        Fill(box, [&] {
            // XOR with the brush (white for an inversion): a rectangle with
            // no outline in the XOR pen mode.
            const Pen pen = c_.GetPen();
            // Both pen and brush are put back inside the callback, so Fill's own restore of the
            // brush still finds what it expects.
            const Brush brush = c_.GetBrush();
            // The pen is clear and draws no outline; it is needed because the canvas takes the XOR
            // mode from its pen.
            c_.SetPen(Pen{kBlack, PenStyle::Clear, 1, PenMode::Xor, false});
            if (rop == gdi::DstInvert)
                c_.SetBrush(Brush{kWhite, BrushStyle::Solid, {}});
            c_.Rectangle(l, t, r, b);
            c_.SetPen(pen);
            c_.SetBrush(brush);
        });
        break;
    default:
        break;  // operations on the destination alone that leave it as it is
    }
}

bool UsesSource(std::uint32_t rop)
{
    // A ternary operation uses the source when its result differs between
    // the source bits 0 and 1 (bits 2, 3, 6, 7 against 0, 1, 4, 5).
    const std::uint32_t code = (rop >> 16) & 0xFF;
    // Code 0xCC gives 0x33 against 0, so the source matters; code 0xF0 gives 0x30 on both sides,
    // so it does not.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Draws part of a bitmap into a logical box. The work goes in order: choose the source rectangle,
// cut it to the image, cut the destination to the coordinate range, then stretch. Operations that
// ignore the source go to PatternBlt before anything is decoded.
void Player::DrawBitmap(qint64 x, qint64 y, qint64 w, qint64 h, const LazyBitmap& bitmap, qint64 xSrc,
                        qint64 ySrc, qint64 wSrc, qint64 hSrc, bool bottomUpSource, std::uint32_t rop)
{
    if (!drawable_ || w == 0 || h == 0)
        return;
    if (!UsesSource(rop)) {
        PatternBlt(x, y, w, h, rop);
        return;
    }
    // An unset decoder stands for a bitmap whose colours cannot be read here, and it ends like one
    // that failed to decode: nothing is drawn.
    const QImage image = bitmap ? bitmap() : QImage();
    if (image.isNull())
        return;
    // The source rectangle in 64 bits, inside the image.
    if (bottomUpSource)
        ySrc = image.height() - ySrc - hSrc;
    // When the record counts source rows from the bottom, they have just been turned into rows
    // from the top: in an image 100 high, row 10 with a height of 20 becomes row 70.
    Span sx = SpanOf(xSrc, wSrc);
    Span sy = SpanOf(ySrc, hSrc);
    sx = Span{std::max<qint64>(sx.low, 0), std::min<qint64>(sx.high, image.width()), false};
    sy = Span{std::max<qint64>(sy.low, 0), std::min<qint64>(sy.high, image.height()), false};
    if (sx.low >= sx.high || sy.low >= sy.high)
        return;
    const QRect source(int(sx.low), int(sy.low), int(sx.high - sx.low), int(sy.high - sy.low));

    // A destination beyond the coordinate range is cut there, and the
    // source with it in proportion.
    QImage picture = source == image.rect() ? image : image.copy(source);
    Span dx = SpanOf(x, w);
    Span dy = SpanOf(y, h);
    // Cuts one axis of the destination and reports which pixels remain. Returns false when nothing
    // of it lies inside the range.
    auto cut = [](Span& d, qint64 pixels, qint64& keepLow, qint64& keepHigh) {
        keepLow = 0;
        keepHigh = pixels;
        const qint64 low = std::max(d.low, -kMaxBlitCoordinate);
        const qint64 high = std::min(d.high, kMaxBlitCoordinate);
        if (low >= high)
            return false;
        if (low != d.low || high != d.high) {
            // For 100 pixels over -2^30..2^30 the cut to 2^29 on either side removes a quarter at
            // each end, so pixels 25 to 75 are kept.
            const double perUnit = double(pixels) / double(d.high - d.low);
            // Pixels of the picture as it is drawn (after any mirroring).
            keepLow = std::clamp<qint64>(qint64(std::floor((low - d.low) * perUnit)), 0, pixels - 1);
            // Rounding outwards and keeping at least one pixel makes sure the copy below is never
            // empty.
            keepHigh = std::clamp<qint64>(qint64(std::ceil((high - d.low) * perUnit)), keepLow + 1, pixels);
            // In a mirrored picture the low end shows the last pixels. If the first 50 of 100 as
            // drawn are kept, they are pixels 50 to 100 of the image.
            if (d.mirrored) {
                const qint64 l = pixels - keepHigh;
                keepHigh = pixels - keepLow;
                keepLow = l;
            }
            d.low = low;
            d.high = high;
        }
        return true;
    };
    qint64 keepX0, keepX1, keepY0, keepY1;
    if (!cut(dx, picture.width(), keepX0, keepX1) || !cut(dy, picture.height(), keepY0, keepY1))
        return;
    if (keepX0 != 0 || keepY0 != 0 || keepX1 != picture.width() || keepY1 != picture.height())
        picture = picture.copy(int(keepX0), int(keepY0), int(keepX1 - keepX0), int(keepY1 - keepY0));
    // A negative extent mirrors the picture, as the canvas takes it.
    const int left = int(dx.mirrored ? dx.high : dx.low);
    const int top = int(dy.mirrored ? dy.high : dy.low);
    const int width = int(dx.mirrored ? dx.low - dx.high : dx.high - dx.low);
    const int height = int(dy.mirrored ? dy.low - dy.high : dy.high - dy.low);
    // Other source operations are drawn as copies.
    BitmapOp op = BitmapOp::Copy;
    if (rop == gdi::SrcPaint)
        op = BitmapOp::Or;
    else if (rop == gdi::SrcAnd)
        op = BitmapOp::And;
    else if (rop == gdi::SrcInvert)
        op = BitmapOp::Xor;
    c_.StretchBlt(QRect(left, top, width, height), picture, op);
}

// ---------------------------------------------------------------------------
// Records: each format's decoder turns a record into a Step, and one step
// draws it, whichever format it came from.

// What a record asks of the device, in logical coordinates.
struct Step {
    // One list for both formats, so a drawing rule has to be written just once, in Apply. None is
    // the default, and a decoder that does not handle a record simply leaves it.
    enum class Op {
        None, End, Save, Restore, BkMode, MapMode, Rop2, FillMode, TextAlign, BkColour, TextColour, ArcDirection,
        WindowOrg, ViewportOrg, OffsetWindowOrg, OffsetViewportOrg, WindowExt, ViewportExt, ScaleWindowExt,
        ScaleViewportExt, WorldTransform,
        MoveTo, LineTo, Pixel, Poly, PolyPoly, Rectangle, Ellipse, RoundRect, Arc, Chord, Pie,
        IntersectClip, ExcludeClip, SelectClip,
        BeginPath, EndPath, AbortPath, CloseFigure, FinishPath,
        WideText, NarrowText, PatBlt, Bitmap,
        Select, Delete, Create
    };
    // The figure kinds of Poly and PolyPoly.
    enum class Figure { Polygon, Polyline, PolyBezier, PolylineTo, PolyBezierTo };

    Op op = Op::None;
    Figure figure = Figure::Polyline;
    // Wide enough for unsigned 32-bit colours and raster operations as well as for negative
    // restore levels, so no decoder loses a sign or a high bit.
    std::int64_t value = 0;   // a mode, colour, level, object index or raster operation
    std::uint32_t mode = 0;   // a clip mode, world-transform mode or path record type
    QPoint a, b, c, d;        // points; a box's corners a and b, radial points c and d
    std::array<int, 4> scale{};  // xNum, xDenom, yNum, yDenom
    QPolygon points;
    std::vector<QPolygon> polygons;
    std::vector<QRect> rects;
    QTransform transform;
    // Objects: the table index a record names; none for the first free slot.
    std::optional<std::uint32_t> slot;
    // Filled for Create steps alone; Apply copies it into the table.
    Object object;
    // Text.
    QString text;
    QByteArray bytes;
    // One advance per character for wide text but one per byte for narrow text; NarrowText
    // converts the latter.
    std::vector<int> dx;
    std::uint32_t options = 0;
    std::optional<QRect> rect;
    // Bitmaps, in 64 bits.
    LazyBitmap bitmap;
    qint64 x = 0, y = 0, w = 0, h = 0, xSrc = 0, ySrc = 0, wSrc = 0, hSrc = 0;
    // True when ySrc counts from the bottom row; DrawBitmap then turns it round.
    bool bottomUp = false;
};

QRectF StepBox(const Step& s)
{
    return QRectF(QPointF(s.a), QPointF(s.b));
}

// The DIB of an EMF record (offsets count from the record's first byte),
// decoded once per metafile within its budget.
LazyBitmap EnhancedDib(const Metafile& m, const MetafileRecord& record, std::uint32_t offBmi, std::uint32_t cbBmi,
                       std::uint32_t offBits, std::uint32_t cbBits)
{
    // The metafile and the record are captured by reference, so the closure may be called only
    // while both exist. That holds during a play, and the object table that may keep the closure
    // ends with the Player.
    return [&m, &record, offBmi, cbBmi, offBits, cbBits] {
        return m.RecordBitmap(record.offset, [&](DecodeBudget& budget) {
            RecordReader r(m.Parameters(record), record.paramSize);
            auto block = [&](std::uint32_t offset, std::uint32_t size) {
                // The parameters begin 8 bytes into the record, after its type and size, so offset
                // 8 means the first parameter byte. A block that does not fit comes back empty
                // instead of being read.
                if (size == 0 || !r.Holds(qint64(offset) - 8, size))
                    return QByteArray();
                return QByteArray(reinterpret_cast<const char*>(r.Data()) + offset - 8, size);
            };
            return DrawableImageFromDib(block(offBmi, cbBmi), block(offBits, cbBits), &budget);
        });
    };
}

// The packed DIB of a WMF record, from `at` in its parameters to their end.
LazyBitmap PlaceableDib(const Metafile& m, const MetafileRecord& record, qint64 at)
{
    return [&m, &record, at] {
        return m.RecordBitmap(record.offset, [&](DecodeBudget& budget) {
            if (at < 0 || at > record.paramSize)
                return QImage();
            return DrawableImageFromPackedDib(m.Parameters(record) + at, record.paramSize - at, &budget);
        });
    };
}

// Decodes one record of the enhanced format. Reads move a cursor through the parameters, so their
// order is the file's field order and cannot be changed, and fields that are not used must still
// be read or skipped. An unknown type returns a Step that does nothing.
Step EnhancedStep(const Metafile& m, const MetafileRecord& record)
{
    using Op = Step::Op;
    RecordReader r(m.Parameters(record), record.paramSize);
    // Offsets inside a record count from its first byte.
    auto block = [&](std::uint32_t offset, std::uint32_t size) {
        if (size == 0 || !r.Holds(qint64(offset) - 8, size))
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(r.Data()) + offset - 8, size);
    };
    auto point = [&] {
        // Read into named values first, because C++ does not fix the order in which function
        // arguments are evaluated, and the two reads could swap.
        const int x = r.I32();
        const int y = r.I32();
        return QPoint(x, y);
    };
    auto points = [&](bool small, qint64 count) {
        QPolygon p;
        p.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            if (small) {
                const int x = r.I16();
                const int y = r.I16();
                p.append(QPoint(x, y));
            } else {
                p.append(point());
            }
        }
        return p;
    };

    Step s;
    const std::uint32_t type = record.type;
    switch (type) {
    case emf::Eof:
        s.op = Op::End;
        break;
    case emf::PolyBezier:
    case emf::Polygon:
    case emf::Polyline:
    case emf::PolyBezierTo:
    case emf::PolylineTo:
    case emf::PolyBezier16:
    case emf::Polygon16:
    case emf::Polyline16:
    case emf::PolyBezierTo16:
    case emf::PolylineTo16: {
        const bool small = type >= emf::PolyBezier16;
        // The 16-bit types run in the same order as the 32-bit ones, so a shift between the first
        // of each is enough: Polygon16, one after PolyBezier16, becomes Polygon, one after
        // PolyBezier.
        const std::uint32_t base = small ? type - emf::PolyBezier16 + emf::PolyBezier : type;
        // Passes over the bounding rectangle, four 32-bit values that are not used for drawing.
        r.Skip(16);
        // The count goes through Count with the bytes one point takes, 4 or 8, before room is
        // reserved for that many points.
        const qint64 count = r.Count(r.U32(), small ? 4 : 8);
        s.op = Op::Poly;
        s.points = points(small, count);
        s.figure = base == emf::Polygon        ? Step::Figure::Polygon
                   : base == emf::Polyline     ? Step::Figure::Polyline
                   : base == emf::PolyBezier   ? Step::Figure::PolyBezier
                   : base == emf::PolylineTo   ? Step::Figure::PolylineTo
                                               : Step::Figure::PolyBezierTo;
        break;
    }
    case emf::PolyPolyline:
    case emf::PolyPolygon:
    case emf::PolyPolyline16:
    case emf::PolyPolygon16: {
        const bool small = type == emf::PolyPolyline16 || type == emf::PolyPolygon16;
        r.Skip(16);
        const qint64 polys = r.U32();
        // The total number of points is read and dropped; the counts per figure below are what is
        // used.
        r.U32();
        // Called for its check alone, ahead of sizing a vector by a number from the file.
        r.Count(polys, 4);
        std::vector<qint64> counts(static_cast<std::size_t>(polys));
        for (qint64& n : counts)
            n = r.U32();
        s.polygons.reserve(counts.size());
        for (qint64 n : counts)
            s.polygons.push_back(points(small, r.Count(n, small ? 4 : 8)));
        s.op = Op::PolyPoly;
        s.figure = type == emf::PolyPolygon || type == emf::PolyPolygon16 ? Step::Figure::Polygon
                                                                          : Step::Figure::Polyline;
        break;
    }
    case emf::SetWindowExtEx:
    case emf::SetViewportExtEx:
        s.op = type == emf::SetWindowExtEx ? Op::WindowExt : Op::ViewportExt;
        s.a = point();
        break;
    case emf::SetWindowOrgEx:
    case emf::SetViewportOrgEx:
        s.op = type == emf::SetWindowOrgEx ? Op::WindowOrg : Op::ViewportOrg;
        s.a = point();
        break;
    case emf::ScaleWindowExtEx:
    case emf::ScaleViewportExtEx:
        s.op = type == emf::ScaleWindowExtEx ? Op::ScaleWindowExt : Op::ScaleViewportExt;
        for (int& v : s.scale)
            v = r.I32();
        break;
    case emf::SetPixelV:
        s.op = Op::Pixel;
        s.a = point();
        s.value = r.U32();
        break;
    case emf::SetMapMode:
        s.op = Op::MapMode;
        s.value = int(r.U32());
        break;
    case emf::SetBkMode:
        s.op = Op::BkMode;
        s.value = r.U32();
        break;
    case emf::SetPolyFillMode:
        s.op = Op::FillMode;
        s.value = r.U32();
        break;
    case emf::SetRop2:
        s.op = Op::Rop2;
        s.value = int(r.U32());
        break;
    case emf::SetTextAlign:
        s.op = Op::TextAlign;
        s.value = r.U32();
        break;
    case emf::SetTextColor:
        s.op = Op::TextColour;
        s.value = r.U32();
        break;
    case emf::SetBkColor:
        s.op = Op::BkColour;
        s.value = r.U32();
        break;
    case emf::SetArcDirection:
        s.op = Op::ArcDirection;
        s.value = r.U32();
        break;
    case emf::MoveToEx:
    case emf::LineTo:
        s.op = type == emf::MoveToEx ? Op::MoveTo : Op::LineTo;
        s.a = point();
        break;
    case emf::IntersectClipRect:
    case emf::ExcludeClipRect:
        s.op = type == emf::IntersectClipRect ? Op::IntersectClip : Op::ExcludeClip;
        s.a = point();
        s.b = point();
        break;
    case emf::ExtSelectClipRgn: {
        const qint64 bytes = r.U32();
        s.op = Op::SelectClip;
        s.mode = r.U32();
        // 32 bytes is the size of the region header: 8 skipped, 4 for the number of rectangles,
        // and 20 skipped. A smaller size means that no region follows, and the rectangle list
        // stays empty.
        if (bytes >= 32) {
            r.Skip(8);
            const qint64 n = r.U32();
            r.Skip(20);
            r.Count(n, 16);
            for (qint64 i = 0; i < n; ++i) {
                const QPoint tl = point();
                const QPoint br = point();
                s.rects.push_back(NormalRect(tl.x(), tl.y(), br.x(), br.y()));
            }
        }
        break;
    }
    case emf::BeginPath:
        s.op = Op::BeginPath;
        break;
    case emf::EndPath:
        s.op = Op::EndPath;
        break;
    case emf::AbortPath:
        s.op = Op::AbortPath;
        break;
    case emf::CloseFigure:
        s.op = Op::CloseFigure;
        break;
    case emf::FillPath:
    case emf::StrokeAndFillPath:
    case emf::StrokePath:
        s.op = Op::FinishPath;
        s.mode = type;
        break;
    case emf::SelectClipPath:
        // A short record still uses the path up; it then clips nothing.
        s.op = Op::FinishPath;
        s.mode = type;
        s.value = r.Remaining() >= 4 ? r.U32() : 0;
        break;
    case emf::SaveDC:
        s.op = Op::Save;
        break;
    case emf::RestoreDC:
        s.op = Op::Restore;
        s.value = r.I32();
        break;
    case emf::SetWorldTransform:
    case emf::ModifyWorldTransform: {
        const float m11 = r.F32();
        const float m12 = r.F32();
        const float m21 = r.F32();
        const float m22 = r.F32();
        const float dx = r.F32();
        const float dy = r.F32();
        s.op = Op::WorldTransform;
        s.transform = QTransform(m11, m12, m21, m22, dx, dy);
        // The setting record stores no mode, so none is read for it and the matching one is filled
        // in.
        s.mode = type == emf::SetWorldTransform ? emf::MwtSet : r.U32();
        break;
    }
    case emf::SelectObject:
    case emf::DeleteObject:
        s.op = type == emf::SelectObject ? Op::Select : Op::Delete;
        s.value = r.U32();
        break;
    case emf::CreatePen: {
        s.slot = r.U32();
        const std::uint32_t style = r.U32();
        const int width = r.I32();
        // The pen width is stored as a point, and its y part has no use.
        r.I32();
        const std::uint32_t colour = r.U32();
        s.op = Op::Create;
        s.object.kind = Object::Kind::Pen;
        s.object.pen = PenOf(style, std::clamp(width, 0, kMaxPenWidth), colour, false);
        break;
    }
    case emf::ExtCreatePen: {
        s.slot = r.U32();
        r.Skip(16);
        const std::uint32_t style = r.U32();
        const int width = int(r.U32());
        const std::uint32_t brushStyle = r.U32();
        const std::uint32_t colour = r.U32();
        s.op = Op::Create;
        s.object.kind = Object::Kind::Pen;
        const bool geometric = (style & gdi::PsTypeMask) == gdi::PsGeometric;
        // A geometric pen is at least one unit wide, while a width of 0 is kept for the other
        // kind.
        s.object.pen = PenOf(style, std::clamp(width, geometric ? 1 : 0, kMaxPenWidth), colour, geometric);
        if (brushStyle == gdi::BsNull)
            s.object.pen.style = PenStyle::Clear;
        break;
    }
    case emf::CreateBrushIndirect: {
        s.slot = r.U32();
        const std::uint32_t style = r.U32();
        const std::uint32_t colour = r.U32();
        const std::uint32_t hatch = r.U32();
        s.op = Op::Create;
        s.object.kind = Object::Kind::Brush;
        s.object.brush = BrushOf(style, colour, hatch);
        break;
    }
    case emf::CreateDIBPatternBrushPt: {
        s.slot = r.U32();
        const std::uint32_t usage = r.U32();
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        s.op = Op::Create;
        s.object.kind = Object::Kind::Brush;
        s.object.brush = Brush{kBlack, BrushStyle::Solid, {}};
        // Other usage values mean that the colour table holds palette indices rather than colours.
        // Such a brush gets no bitmap and stays solid black.
        if (usage == 0)
            s.object.texture = EnhancedDib(m, record, offBmi, cbBmi, offBits, cbBits);
        break;
    }
    case emf::ExtCreateFontIndirectW: {
        s.slot = r.U32();
        Font& f = s.object.font;
        f.height = r.I32();
        f.width = r.I32();
        f.escapement = r.I32();
        f.orientation = r.I32();
        f.weight = r.I32();
        f.italic = r.U8() != 0;
        f.underline = r.U8() != 0;
        f.strikeOut = r.U8() != 0;
        f.charSet = r.U8();
        f.outPrecision = r.U8();
        f.clipPrecision = r.U8();
        f.quality = r.U8();
        f.pitchAndFamily = r.U8();
        QString face;
        // The name ends at the first zero or when the field is full, so it need not be terminated.
        for (int i = 0; i < gdi::LfFaceSize; ++i) {
            const char16_t ch = r.U16();
            if (ch == 0)
                break;
            face += QChar(ch);
        }
        f.faceName = face;
        s.op = Op::Create;
        s.object.kind = Object::Kind::Font;
        break;
    }
    case emf::Rectangle:
    case emf::Ellipse:
        s.op = type == emf::Rectangle ? Op::Rectangle : Op::Ellipse;
        s.a = point();
        s.b = point();
        break;
    case emf::RoundRect:
        s.op = Op::RoundRect;
        s.a = point();
        s.b = point();
        s.c = point();
        break;
    case emf::Arc:
    case emf::Chord:
    case emf::Pie:
        s.op = type == emf::Arc ? Op::Arc : type == emf::Chord ? Op::Chord : Op::Pie;
        s.a = point();
        s.b = point();
        s.c = point();
        s.d = point();
        break;
    case emf::ExtTextOutA:
    case emf::ExtTextOutW: {
        // Passes over the bounds (16 bytes), then the graphics mode and two scales (12 bytes).
        r.Skip(16 + 12);
        s.a = point();
        const qint64 chars = r.U32();
        const std::uint32_t offString = r.U32();
        s.options = r.U32();
        if (!(s.options & gdi::EtoNoRect)) {
            const QPoint tl = point();
            const QPoint br = point();
            // An empty or reversed box counts as no box, so it neither paints a background nor
            // clips.
            if (br.x() > tl.x() && br.y() > tl.y())
                s.rect = NormalRect(tl.x(), tl.y(), br.x(), br.y());
        }
        const std::uint32_t offDx = r.U32();
        if (s.options & gdi::EtoGlyphIndex)
            break;  // glyph numbers of a font we do not have
        const bool wide = type == emf::ExtTextOutW;
        const QByteArray text = block(offString, std::uint32_t(chars * (wide ? 2 : 1)));
        if (offDx != 0) {
            // With this option the advances come in pairs, and the vertical one is read past and
            // dropped.
            const int stride = (s.options & gdi::EtoPdy) ? 2 : 1;
            // If the advances do not fit in the record, dx stays empty and the canvas's own
            // spacing is used.
            if (r.Holds(qint64(offDx) - 8, chars * 4 * stride)) {
                RecordReader d(r.Data() + offDx - 8, chars * 4 * stride);
                for (qint64 i = 0; i < chars; ++i) {
                    s.dx.push_back(d.I32());
                    if (stride == 2)
                        d.I32();
                }
            }
        }
        if (wide) {
            s.op = Op::WideText;
            s.text = QString(qsizetype(chars), Qt::Uninitialized);
            for (qint64 i = 0; i < chars; ++i)
                s.text[qsizetype(i)] = QChar(qFromLittleEndian<char16_t>(text.constData() + 2 * i));
        } else {
            s.op = Op::NarrowText;
            s.bytes = text;
        }
        break;
    }
    case emf::BitBlt:
    case emf::StretchBlt: {
        r.Skip(16);
        s.x = r.I32();
        s.y = r.I32();
        s.w = r.I32();
        s.h = r.I32();
        s.value = r.U32();
        s.xSrc = r.I32();
        s.ySrc = r.I32();
        // Passes over the source's transform, six 4-byte numbers, and its background colour.
        r.Skip(24 + 4);
        const std::uint32_t usage = r.U32();
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        // A plain block transfer stores no source size, as it copies at the same size; the
        // stretching form then overwrites these.
        s.wSrc = s.w;
        s.hSrc = s.h;
        if (type == emf::StretchBlt) {
            s.wSrc = r.I32();
            s.hSrc = r.I32();
        }
        // Without a bitmap header the record is a pattern fill.
        if (cbBmi == 0) {
            s.op = Op::PatBlt;
            break;
        }
        s.op = Op::Bitmap;
        if (usage == 0)
            s.bitmap = EnhancedDib(m, record, offBmi, cbBmi, offBits, cbBits);
        break;
    }
    case emf::StretchDIBits: {
        r.Skip(16);
        s.x = r.I32();
        s.y = r.I32();
        s.xSrc = r.I32();
        s.ySrc = r.I32();
        s.wSrc = r.I32();
        s.hSrc = r.I32();
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        const std::uint32_t usage = r.U32();
        s.value = r.U32();
        s.w = r.I32();
        s.h = r.I32();
        s.op = Op::Bitmap;
        if (usage == 0)
            s.bitmap = EnhancedDib(m, record, offBmi, cbBmi, offBits, cbBits);
        // A positive stored height means rows run from the bottom up, and this record then counts
        // its source rows the same way.
        s.bottomUp = DibStoredHeight(block(offBmi, cbBmi)) > 0;
        break;
    }
    default:
        break;  // not a drawing record we play
    }
    return s;
}

// Decodes one record of the placeable format into the same kind of Step. Values are mostly 16 bits
// wide and parameters tend to be stored last to first, so the order of reads here differs from
// that in EnhancedStep.
Step PlaceableStep(const Metafile& m, const MetafileRecord& record)
{
    using Op = Step::Op;
    RecordReader r(m.Parameters(record), record.paramSize);
    // Points are stored y first.
    auto point = [&] {
        // The two reads need separate statements, as the stored order is the reverse of the
        // constructor's.
        const int y = r.I16();
        const int x = r.I16();
        return QPoint(x, y);
    };
    auto xyPoints = [&](qint64 count) {
        QPolygon p;
        p.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            const int x = r.I16();
            const int y = r.I16();
            p.append(QPoint(x, y));
        }
        return p;
    };
    Step s;
    // Rectangles are stored bottom, right, top, left.
    auto box = [&] {
        const int b = r.I16();
        const int rt = r.I16();
        const int t = r.I16();
        const int l = r.I16();
        s.a = QPoint(l, t);
        s.b = QPoint(rt, b);
    };
    auto create = [&](Object::Kind kind) {
        // No slot is set, which makes Apply use the first free one.
        s.op = Op::Create;
        s.object.kind = kind;
    };

    const std::uint32_t function = record.type;
    switch (function) {
    case wmf::Eof:
        s.op = Op::End;
        break;
    case wmf::SaveDC:
        s.op = Op::Save;
        break;
    case wmf::RestoreDC:
        s.op = Op::Restore;
        s.value = r.I16();
        break;
    case wmf::SetBkMode:
        s.op = Op::BkMode;
        s.value = r.U16();
        break;
    case wmf::SetMapMode:
        s.op = Op::MapMode;
        s.value = r.U16();
        break;
    case wmf::SetRop2:
        s.op = Op::Rop2;
        s.value = r.U16();
        break;
    case wmf::SetPolyFillMode:
        s.op = Op::FillMode;
        s.value = r.U16();
        break;
    case wmf::SetTextAlign:
        s.op = Op::TextAlign;
        s.value = r.U16();
        break;
    case wmf::SetBkColor:
        s.op = Op::BkColour;
        s.value = r.U32();
        break;
    case wmf::SetTextColor:
        s.op = Op::TextColour;
        s.value = r.U32();
        break;
    case wmf::SetWindowOrg:
        s.op = Op::WindowOrg;
        s.a = point();
        break;
    case wmf::SetViewportOrg:
        s.op = Op::ViewportOrg;
        s.a = point();
        break;
    case wmf::OffsetWindowOrg:
        s.op = Op::OffsetWindowOrg;
        s.a = point();
        break;
    case wmf::OffsetViewportOrg:
        s.op = Op::OffsetViewportOrg;
        s.a = point();
        break;
    case wmf::SetWindowExt:
        s.op = Op::WindowExt;
        s.a = point();
        break;
    case wmf::SetViewportExt:
        s.op = Op::ViewportExt;
        s.a = point();
        break;
    case wmf::ScaleWindowExt:
    case wmf::ScaleViewportExt:
        s.op = function == wmf::ScaleWindowExt ? Op::ScaleWindowExt : Op::ScaleViewportExt;
        // The array's order is xNum, xDenom, yNum, yDenom, so it is filled from the back.
        s.scale[3] = r.I16();  // y denominator first
        s.scale[2] = r.I16();
        s.scale[1] = r.I16();
        s.scale[0] = r.I16();
        break;
    case wmf::MoveTo:
    case wmf::LineTo:
        s.op = function == wmf::MoveTo ? Op::MoveTo : Op::LineTo;
        s.a = point();
        break;
    case wmf::SetPixel:
        s.value = r.U32();
        s.op = Op::Pixel;
        s.a = point();
        break;
    case wmf::Polygon:
    case wmf::Polyline: {
        const qint64 n = r.Count(r.I16(), 4);
        s.op = Op::Poly;
        s.points = xyPoints(n);
        s.figure = function == wmf::Polygon ? Step::Figure::Polygon : Step::Figure::Polyline;
        break;
    }
    case wmf::PolyPolygon: {
        const qint64 polys = r.Count(r.U16(), 2);
        std::vector<qint64> counts(static_cast<std::size_t>(polys));
        // The counts stand together ahead of the points, so they have to be read before the first
        // polygon.
        for (qint64& n : counts)
            n = r.U16();
        for (qint64 n : counts)
            s.polygons.push_back(xyPoints(r.Count(n, 4)));
        s.op = Op::PolyPoly;
        s.figure = Step::Figure::Polygon;
        break;
    }
    case wmf::IntersectClipRect:
    case wmf::ExcludeClipRect:
        s.op = function == wmf::IntersectClipRect ? Op::IntersectClip : Op::ExcludeClip;
        box();
        break;
    case wmf::Rectangle:
    case wmf::Ellipse:
        s.op = function == wmf::Rectangle ? Op::Rectangle : Op::Ellipse;
        box();
        break;
    case wmf::RoundRect: {
        // The corner's height and width come before the box, height first.
        const int h = r.I16();
        const int w = r.I16();
        s.op = Op::RoundRect;
        box();
        s.c = QPoint(w, h);
        break;
    }
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
        s.op = function == wmf::Arc ? Op::Arc : function == wmf::Chord ? Op::Chord : Op::Pie;
        s.d = point();  // the end point comes first
        s.c = point();
        box();
        break;
    case wmf::TextOut: {
        const qint64 n = r.Count(r.I16(), 1);
        s.bytes = QByteArray(reinterpret_cast<const char*>(r.Data() + r.Position()), n);
        // Strings are padded to a whole word: 5 bytes take up 6. The reference point follows the
        // padding.
        r.Skip(n + (n & 1));
        s.a = point();
        s.op = Op::NarrowText;
        break;
    }
    case wmf::ExtTextOut: {
        s.a = point();
        const qint64 n = r.I16();
        s.options = r.U16();
        if (s.options & (gdi::EtoOpaque | gdi::EtoClipped)) {
            // Unlike the other boxes of this format, this one is stored left, top, right, bottom.
            const int l = r.I16();
            const int t = r.I16();
            const int rt = r.I16();
            const int b = r.I16();
            if (rt > l && b > t)
                s.rect = NormalRect(l, t, rt, b);
        }
        // Checks the byte count before the string is copied straight from the record.
        r.Count(n, 1);
        s.bytes = QByteArray(reinterpret_cast<const char*>(r.Data() + r.Position()), n);
        r.Skip(n);
        if (n & 1 && r.Remaining() > 0)
            r.Skip(1);
        // The spacing values are optional. When fewer than n of them are left, none is read and
        // the text takes its natural spacing.
        if (r.Remaining() >= n * 2)
            for (qint64 i = 0; i < n; ++i)
                s.dx.push_back(r.I16());
        s.op = Op::NarrowText;
        break;
    }
    case wmf::PatBlt: {
        s.value = r.U32();
        s.h = r.I16();
        s.w = r.I16();
        const QPoint p = point();
        s.x = p.x();
        s.y = p.y();
        s.op = Op::PatBlt;
        break;
    }
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt: {
        const bool stretch = function == wmf::DibStretchBlt;
        // The form without a bitmap is one word longer than its fixed part.
        const bool withBitmap = record.size / 2 != (function >> 8) + 3;
        s.value = r.U32();
        if (stretch) {
            s.hSrc = r.I16();
            s.wSrc = r.I16();
        }
        const QPoint src = point();
        // Steps over the unused word, which stands between the source point and the destination in
        // the short form.
        if (!withBitmap)
            r.Skip(2);
        s.h = r.I16();
        s.w = r.I16();
        const QPoint dest = point();
        s.x = dest.x();
        s.y = dest.y();
        s.xSrc = src.x();
        s.ySrc = src.y();
        if (!stretch) {
            s.hSrc = s.h;
            s.wSrc = s.w;
        }
        if (!withBitmap) {
            s.op = Op::PatBlt;
            break;
        }
        s.op = Op::Bitmap;
        // The reader now stands at the first byte after the fixed part, which is where the packed
        // bitmap begins.
        s.bitmap = PlaceableDib(m, record, r.Position());
        break;
    }
    case wmf::StretchDib: {
        s.value = r.U32();
        const std::uint16_t usage = r.U16();
        s.hSrc = r.I16();
        s.wSrc = r.I16();
        const QPoint src = point();
        s.h = r.I16();
        s.w = r.I16();
        const QPoint dest = point();
        s.x = dest.x();
        s.y = dest.y();
        s.xSrc = src.x();
        s.ySrc = src.y();
        const uchar* dib = r.Data() + r.Position();
        const qint64 size = r.Remaining();
        const qsizetype infoSize = PackedDibInfoSize(dib, size);
        if (usage == 0)
            s.bitmap = PlaceableDib(m, record, r.Position());
        // The stored height sits in the header, so a bitmap whose header size cannot be found
        // counts as not bottom-up.
        s.bottomUp = infoSize > 0 && DibStoredHeight(QByteArray(reinterpret_cast<const char*>(dib), infoSize)) > 0;
        s.op = Op::Bitmap;
        break;
    }
    case wmf::SelectObject:
    case wmf::DeleteObject:
        s.op = function == wmf::SelectObject ? Op::Select : Op::Delete;
        s.value = r.U16();
        break;
    case wmf::CreatePenIndirect: {
        const std::uint16_t style = r.U16();
        const int width = r.I16();
        r.I16();
        const std::uint32_t colour = r.U32();
        create(Object::Kind::Pen);
        // The width comes from 16 bits and is at most 32767, far below kMaxPenWidth, so the lower
        // bound alone is needed.
        s.object.pen = PenOf(style, std::max(width, 0), colour, false);
        break;
    }
    case wmf::CreateBrushIndirect: {
        const std::uint16_t style = r.U16();
        const std::uint32_t colour = r.U32();
        const std::uint16_t hatch = r.U16();
        create(Object::Kind::Brush);
        s.object.brush = BrushOf(style, colour, hatch);
        break;
    }
    case wmf::DibCreatePatternBrush: {
        const std::uint16_t style = r.U16();
        const std::uint16_t usage = r.U16();
        create(Object::Kind::Brush);
        s.object.brush = Brush{kBlack, BrushStyle::Solid, {}};
        if (style != gdi::BsPattern && usage == 0)
            s.object.texture = PlaceableDib(m, record, r.Position());
        break;
    }
    case wmf::CreateFontIndirect: {
        Font& f = s.object.font;
        f.height = r.I16();
        f.width = r.I16();
        f.escapement = r.I16();
        f.orientation = r.I16();
        f.weight = r.I16();
        f.italic = r.U8() != 0;
        f.underline = r.U8() != 0;
        f.strikeOut = r.U8() != 0;
        f.charSet = r.U8();
        f.outPrecision = r.U8();
        f.clipPrecision = r.U8();
        f.quality = r.U8();
        f.pitchAndFamily = r.U8();
        QByteArray face;
        // Stops at a zero byte, at the full length, or at the end of the record, since the name
        // may be stored cut short.
        while (r.Remaining() > 0 && face.size() < gdi::LfFaceSize) {
            const char ch = char(r.U8());
            if (ch == 0)
                break;
            face += ch;
        }
        f.faceName = FromCodePage936(face);
        create(Object::Kind::Font);
        break;
    }
    case wmf::CreatePalette:
    case wmf::CreatePatternBrush:
    case wmf::CreateRegion:
        // Not played, but they take their place in the object table.
        create(Object::Kind::Other);
        break;
    default:
        break;
    }
    return s;
}

// Carries out one Step. Steps that draw check drawable_ here or in the method they call, while
// steps that change state run regardless, so that the records after an unusable mapping still find
// the right state.
void Player::Apply(const Step& s)
{
    using Op = Step::Op;
    using Figure = Step::Figure;
    switch (s.op) {
    case Op::None:
        break;
    case Op::End:
        ended_ = true;
        break;
    case Op::Save:
        Save();
        break;
    case Op::Restore:
        Restore(int(s.value));
        break;
    case Op::BkMode:
        c_.SetBkMode(s.value == 1 ? BackgroundMode::Transparent : BackgroundMode::Opaque);
        break;
    case Op::MapMode:
        SetMapMode(int(s.value));
        break;
    case Op::Rop2:
        SetRop2(int(s.value));
        break;
    case Op::FillMode:
        c_.SetPolyFillMode(s.value == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate);
        break;
    case Op::TextAlign:
        // Only the low five bits are passed on.
        c_.SetTextAlign(int(s.value & 0x1F));
        break;
    case Op::BkColour:
        c_.SetBkColor(Colour(std::uint32_t(s.value)));
        break;
    case Op::TextColour:
        c_.SetFontColor(Colour(std::uint32_t(s.value)));
        break;
    case Op::ArcDirection:
        c_.SetArcDirection(s.value == 2 ? ArcDirection::Clockwise : ArcDirection::CounterClockwise);
        break;
    case Op::WindowOrg:
        map_.windowOrg = s.a;
        ApplyMapping();
        break;
    case Op::ViewportOrg:
        map_.viewportOrg = s.a;
        ApplyMapping();
        break;
    case Op::OffsetWindowOrg:
        // The shift is in logical units for the window and in page units for the viewport, and it
        // adds to the origin in force.
        map_.windowOrg += s.a;
        ApplyMapping();
        break;
    case Op::OffsetViewportOrg:
        map_.viewportOrg += s.a;
        ApplyMapping();
        break;
    case Op::WindowExt:
        SetWindowExt(s.a.x(), s.a.y());
        break;
    case Op::ViewportExt:
        SetViewportExt(s.a.x(), s.a.y());
        break;
    case Op::ScaleWindowExt:
    case Op::ScaleViewportExt:
        ScaleExt(s.op == Op::ScaleWindowExt, s.scale[0], s.scale[1], s.scale[2], s.scale[3]);
        break;
    case Op::WorldTransform:
        // A left multiplication applies the new transform before the old one, a right one after
        // it. An unknown mode leaves the transform as it is.
        if (s.mode == emf::MwtIdentity)
            map_.world = QTransform();
        else if (s.mode == emf::MwtLeftMultiply)
            map_.world = s.transform * map_.world;
        else if (s.mode == emf::MwtRightMultiply)
            map_.world = map_.world * s.transform;
        else if (s.mode == emf::MwtSet)
            map_.world = s.transform;
        ApplyMapping();
        break;
    case Op::MoveTo:
        c_.MoveTo(s.a.x(), s.a.y());
        // The canvas position moves as well, so figures that go on from the current position start
        // correctly once the path is over.
        if (inPath_)
            path_.moveTo(s.a);
        break;
    case Op::LineTo:
        if (inPath_) {
            // The path must be extended first: on an empty path AddToPath starts from the current
            // position, which the next line overwrites.
            AddToPath(QPolygon{s.a}, false, true, false);
            c_.MoveTo(s.a.x(), s.a.y());
        } else if (drawable_) {
            c_.LineTo(s.a.x(), s.a.y());
        } else {
            // The line cannot be drawn, but the next one must still start from its end.
            c_.MoveTo(s.a.x(), s.a.y());
        }
        break;
    case Op::Pixel:
        if (drawable_)
            c_.SetPixel(s.a.x(), s.a.y(), Colour(std::uint32_t(s.value)));
        break;
    case Op::Poly: {
        const bool to = s.figure == Figure::PolylineTo || s.figure == Figure::PolyBezierTo;
        const bool bezier = s.figure == Figure::PolyBezier || s.figure == Figure::PolyBezierTo;
        if (inPath_) {
            AddToPath(s.points, bezier, to, s.figure == Figure::Polygon);
            if (to && !s.points.isEmpty())
                c_.MoveTo(s.points.last().x(), s.points.last().y());
            break;
        }
        if (to) {
            if (s.points.isEmpty())
                break;
            QPolygon p = s.points;
            // The canvas calls take a full point list, while the record leaves out its start,
            // which is the current position.
            p.prepend(c_.CurrentPosition());
            if (drawable_) {
                if (bezier)
                    c_.PolyBezier(p);
                else
                    c_.Polyline(p);
            }
            c_.MoveTo(p.last().x(), p.last().y());
            break;
        }
        if (!drawable_)
            break;
        if (s.figure == Figure::Polygon)
            Fill(s.points.boundingRect(), CoverArea(s.points), [&] { c_.Polygon(s.points); });
        else if (s.figure == Figure::Polyline)
            c_.Polyline(s.points);
        else
            c_.PolyBezier(s.points);
        break;
    }
    case Op::PolyPoly:
        if (inPath_) {
            for (const QPolygon& p : s.polygons)
                AddToPath(p, false, false, s.figure == Figure::Polygon);
            break;
        }
        if (!drawable_)
            break;
        if (s.figure == Figure::Polygon) {
            QRectF box;
            double area = 0;
            // The outlines are drawn as one figure, so their boxes are joined and their areas
            // added; parts that overlap are counted twice, which errs on the high side.
            for (const QPolygon& p : s.polygons) {
                box |= QRectF(p.boundingRect());
                area += CoverArea(p);
            }
            Fill(box, area, [&] { c_.PolyPolygon(s.polygons); });
        } else {
            for (const QPolygon& p : s.polygons)
                c_.Polyline(p);
        }
        break;
    case Op::Rectangle:
    case Op::Ellipse:
        if (inPath_) {
            // Normalised because the corners may come in either order.
            const QRectF box = QRectF(QPointF(s.a), QPointF(s.b)).normalized();
            if (s.op == Op::Rectangle)
                path_.addRect(box);
            else
                path_.addEllipse(box);
            break;
        }
        if (!drawable_)
            break;
        Fill(StepBox(s), [&] {
            if (s.op == Op::Rectangle)
                c_.Rectangle(s.a.x(), s.a.y(), s.b.x(), s.b.y());
            else
                c_.Ellipse(s.a.x(), s.a.y(), s.b.x(), s.b.y());
        });
        break;
    case Op::RoundRect:
        if (drawable_)
            Fill(StepBox(s), [&] { c_.RoundRect(s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.c.x(), s.c.y()); });
        break;
    case Op::Arc:
    case Op::Chord:
    case Op::Pie:
        if (!drawable_)
            break;
        if (s.op == Op::Arc) {
            c_.Arc(s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.c.x(), s.c.y(), s.d.x(), s.d.y());
            break;
        }
        // The canvas sweeps the other way on a y-up device.
        Fill(StepBox(s),
             ClosedArcArea(StepBox(s), QPointF(s.c), QPointF(s.d), s.op == Op::Pie,
                           (c_.GetArcDirection() != ArcDirection::Clockwise) !=
                               (c_.LogicalToDevice().determinant() < 0)),
             [&] {
            if (s.op == Op::Chord)
                c_.Chord(s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.c.x(), s.c.y(), s.d.x(), s.d.y());
            else
                c_.Pie(s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.c.x(), s.c.y(), s.d.x(), s.d.y());
        });
        break;
    case Op::IntersectClip:
    case Op::ExcludeClip: {
        const QRect rect = NormalRect(s.a.x(), s.a.y(), s.b.x(), s.b.y());
        if (s.op == Op::IntersectClip)
            IntersectClip(rect);
        else
            ExcludeClip(rect);
        break;
    }
    case Op::SelectClip:
        SelectClip(s.rects, s.mode);
        break;
    case Op::BeginPath:
        path_ = QPainterPath();
        inPath_ = true;
        break;
    case Op::EndPath:
        // The collected path stays in path_ for the fill, stroke or clip record that follows.
        inPath_ = false;
        break;
    case Op::AbortPath:
        path_ = QPainterPath();
        inPath_ = false;
        break;
    case Op::CloseFigure:
        if (inPath_)
            path_.closeSubpath();
        break;
    case Op::FinishPath:
        FinishPath(s.mode, std::uint32_t(s.value));
        break;
    case Op::WideText:
        DrawText(s.a, s.text, s.dx, s.options, s.rect);
        break;
    case Op::NarrowText:
        NarrowText(s.a, s.bytes, s.dx, s.options, s.rect);
        break;
    case Op::PatBlt:
        PatternBlt(s.x, s.y, s.w, s.h, std::uint32_t(s.value));
        break;
    case Op::Bitmap:
        DrawBitmap(s.x, s.y, s.w, s.h, s.bitmap, s.xSrc, s.ySrc, s.wSrc, s.hSrc, s.bottomUp, std::uint32_t(s.value));
        break;
    case Op::Select:
        Select(std::uint32_t(s.value));
        break;
    case Op::Delete:
        // An index without a slot is ignored. Resetting the entry makes its kind None, so FreeSlot
        // can give the index out again.
        if (Object* o = Slot(std::uint32_t(s.value), false))
            *o = Object();
        break;
    case Op::Create: {
        // A record names its slot, or takes the first free one.
        Object* o = nullptr;
        if (s.slot) {
            o = Slot(*s.slot, true);
        } else {
            const int free = FreeSlot();
            o = free < 0 ? nullptr : &objects_[std::size_t(free)];
        }
        // Whatever the slot held before is overwritten, so an index used again takes on the new
        // object. With a full table or an index out of range the object is dropped.
        if (o)
            *o = s.object;
        break;
    }
    }
}

void Player::Run()
{
    // Taken before anything else is touched, so that the restore at the end gives the caller back
    // the state from before the play.
    const int baseLevel = c_.SaveDC();
    // These three must be read before the mode and transform change below; afterwards the canvas
    // would report the picture's values instead of the caller's.
    world0_ = c_.GetGraphicsMode() == GraphicsMode::Advanced ? c_.WorldTransform() : QTransform();
    device0_ = toDest_ * c_.LogicalToDevice();
    baseClip_ = c_.ClipRegion();

    // A fresh device context for the picture.
    c_.SetGraphicsMode(GraphicsMode::Advanced);
    c_.SetPen(Pen{});
    c_.SetBrush(Brush{});
    c_.SetFont(Font{});
    c_.SetBkColor(kWhite);
    c_.SetBkMode(BackgroundMode::Opaque);
    c_.SetTextAlign(TextAlign::Left | TextAlign::Top);
    c_.SetPolyFillMode(PolyFillMode::Alternate);
    c_.SetArcDirection(ArcDirection::CounterClockwise);
    c_.MoveTo(0, 0);

    // With window and viewport equal the page mapping starts as the identity. If the picture then
    // sets a window 500 wide over a box 1000 wide, its scale becomes 2, so it fills its box
    // without setting a viewport.
    if (wmf_) {
        // Placeable pictures start with their bounding box as the window
        // and the viewport.
        const QRectF picture = m_.PictureRect();
        map_.mode = gdi::MmAnisotropic;
        map_.windowOrg = map_.viewportOrg = picture.topLeft();
        map_.windowExt = map_.viewportExt = picture.size();
    }
    // Sized ahead from the metafile's own count, kept between 1 and the limit; Slot and FreeSlot
    // add more if records ask for it.
    objects_.resize(std::size_t(std::clamp(m_.ObjectCount(), 1, int(kMaxObjects))));
    ApplyMapping();

    QRectF clip(DeviceBox(&c_));
    if (baseClip_)
        clip &= QRectF(baseClip_->boundingRect());
    // No ceiling: a fill costs at most the clip box, so any ceiling would
    // turn the few fills of a printer page at full resolution solid.
    texturePixelsLeft_ = std::max(double(kTextureFillClipAreas) * BoxArea(clip), double(kMinTextureFillPixels));

    for (const MetafileRecord& record : m_.Records()) {
        if (ended_)
            break;
        // A record is decoded in full before Apply runs, so a read error in a decoder leaves both
        // the canvas and the player as they were.
        try {
            if (wmf_)
                Apply(PlaceableStep(m_, record));
            else if (record.type != emf::Header)
                Apply(EnhancedStep(m_, record));
        } catch (const ReadError&) {
            // A damaged record is skipped; the rest still draws.
        }
    }
    // Goes back by level number, which also passes over saves that the picture made and did not
    // restore.
    c_.RestoreDC(baseLevel);
}

}  // namespace

// Draws the picture scaled to fill dest, in the canvas's logical units. An empty metafile, a
// picture without area or a dest without width or height draws nothing.
void PlayMetafile(Canvas& canvas, const Metafile& metafile, const QRectF& dest)
{
    if (metafile.IsEmpty())
        return;
    const QRectF picture = metafile.PictureRect();
    // The picture's size must be positive as it is a divisor below. The destination's may be
    // negative, which gives a negative scale and so a mirrored picture.
    if (picture.width() <= 0 || picture.height() <= 0 || dest.width() == 0 || dest.height() == 0)
        return;
    const double sx = dest.width() / picture.width();
    const double sy = dest.height() / picture.height();
    // Puts the picture's top left on that of dest. A picture from 100 to 300 shown at 50 to 150
    // has scale 0.5 and offset 50 - 100 * 0.5 = 0, so 100 goes to 50 and 300 to 150.
    const QTransform toDest(sx, 0, 0, sy, dest.left() - picture.left() * sx, dest.top() - picture.top() * sy);
    Player(canvas, metafile, toDest).Run();
}

}  // namespace platform
