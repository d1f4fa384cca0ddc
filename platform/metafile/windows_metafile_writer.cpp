/*
 * Writes a picture as a placeable Windows metafile by playing its EMF records onto a canvas that
 * appends 16-bit records in picture pixels to one growing body. A drawing call first brings the
 * clip, then the objects and modes it needs, in line with the canvas, comparing with a cached copy
 * of the playback state so that unchanged settings cost no record, and then emits its shape.
 * Object slots are counted as playback counts them, so create, select and delete records must keep
 * their order. The headers are built last, from the body's length, the number of slots and the
 * longest record.
 */
#include <QPainterPath>
#include <QPen>
#include <QBrush>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/device_range.h"
#include "platform/gdiplus_paint.h"
#include "platform/measuring_canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/metafile_writers.h"
#include "platform/metafile/recorded_patterns.h"
#include "platform/metafile/written_bitmaps.h"
#include "platform/path.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDpi = 96;
// The Windows character set that goes with code page 936, in which TextOut stores its strings.
constexpr std::uint8_t kGb2312CharSet = 134;

// Clamped before rounding: a far point keeps its side, and one beyond the
// long range is no undefined conversion.
std::int16_t Clamp16(double v)
{
    // std::clamp passes NaN through, and rounding that to an integer has no defined result.
    if (std::isnan(v))
        return 0;
    return std::int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// Both coordinates come back within the 16-bit range, so later sums and differences of such points
// fit an int.
QPoint Round(QPointF p)
{
    return QPoint(Clamp16(p.x()), Clamp16(p.y()));
}

QPolygon Round(const QPolygonF& p)
{
    QPolygon out;
    out.reserve(p.size());
    for (const QPointF& q : p)
        out.append(Round(q));
    return out;
}

// The middle of two ints, without their sum overflowing.
int Middle(int a, int b)
{
    return int((std::int64_t(a) + b) / 2);
}

// A bitmap's destination span on one axis, cut to what a 16-bit position
// and extent can hold, with the source pixels that still show.
struct Span {
    // Both ranges are half-open; equal ends, as in a default Span, mean that nothing is to be
    // drawn.
    int low = 0, high = 0;
    int sourceLow = 0, sourceHigh = 0;
};

// A span from 0 to 40000 over 400 pixels has 100 units a pixel. It is cut at 32767, keeps source
// pixels 0 to 327 and ends at the smaller of 32800 and 32767.
Span CutToRecordRange(double low, double high, int pixels)
{
    constexpr double kLow = -32768;
    constexpr double kHigh = 32767;
    constexpr double kLongest = 32767;
    Span out;
    // Written as !(low < high) so that a NaN edge is refused too.
    if (!(low < high) || pixels <= 0 || high <= kLow || low >= kHigh)
        return out;
    const double perPixel = (high - low) / pixels;
    const double cutHigh = std::min(high, kHigh);
    // Too long for one extent: the near end goes, as the page lies at and
    // past the origin.
    const double cutLow = std::max({low, kLow, cutHigh - kLongest});
    out.sourceLow = int(std::clamp(std::floor((cutLow - low) / perPixel), 0.0, double(pixels - 1)));
    // sourceLow is at most pixels - 1, so the lower bound can't pass the upper one and at least
    // one source pixel is kept.
    out.sourceHigh = int(std::clamp(std::ceil((cutHigh - low) / perPixel), double(out.sourceLow + 1), double(pixels)));
    // The whole source pixels kept, so the cut leaves their scale; a pixel
    // reaching past the cut is squeezed into it.
    out.low = int(std::lround(std::max(low + out.sourceLow * perPixel, cutLow)));
    out.high = int(std::lround(std::min(low + out.sourceHigh * perPixel, cutHigh)));
    // A span that rounds to nothing is widened to one unit so that a thin bitmap still shows; at
    // the top of the range it is moved back by one, since high may not pass 32767.
    if (out.high <= out.low) {
        if (out.low >= kHigh)
            out.low = int(kHigh) - 1;
        out.high = out.low + 1;
    }
    return out;
}

// A pen as the 16-bit records hold it: style, width in picture pixels (0
// for a one-pixel line), colour.
struct WmfPen {
    // Line style in the low bits, with the cap and join bits above it for wide pens.
    std::uint16_t style = 0;
    int width = 0;
    TColor colour = kBlack;
    bool operator==(const WmfPen&) const = default;
};

// A font in picture pixels.
struct WmfFont {
    Font font;
    bool operator==(const WmfFont&) const = default;
};

// What the records have set in the playback device context.
struct DcState {
    // -1 means that no object from these records is selected yet; the key beside each slot counts
    // only while the slot is 0 or more.
    int pen = -1;
    WmfPen penKey;
    int brush = -1;
    Brush brushKey;
    int font = -1;
    WmfFont fontKey;
    // From here to rop2 the defaults are those of a fresh device context. They have to match it,
    // because a setting equal to the cached one is not written.
    TColor bkColour = kWhite;
    BackgroundMode bkMode = BackgroundMode::Opaque;
    TColor textColour = kBlack;
    int align = 0;
    PolyFillMode fill = PolyFillMode::Alternate;
    int rop2 = gdi::R2CopyPen;
    // False until a LineTo record has left the playback position at a known point; the next LineTo
    // then writes its own MoveTo.
    bool currentKnown = false;
    QPoint current;
};

// A canvas that writes what is drawn on it as 16-bit metafile records in its
// device pixels, the canvas's whole mapping applied to every coordinate.
class WindowsMetafileRecorder final : public Canvas {
public:
    WindowsMetafileRecorder(QSize size, qint64 bitmapBudget) : size_(size), budget_(bitmapBudget)
    {
        RecordFields f;
        f.U16(gdi::MmAnisotropic);
        Emit(wmf::SetMapMode, f);
        EmitPoint(wmf::SetWindowOrg, QPoint(0, 0));
        // The window extent equals the picture's size, so one logical unit is one picture pixel.
        // An empty side becomes 1, as a zero extent can't be scaled.
        EmitPoint(wmf::SetWindowExt, QPoint(std::max(size.width(), 1), std::max(size.height(), 1)));
    }

    // To be called once, after all drawing, since it appends the end record to the body.
    QByteArray Finish();

    DeviceCaps Caps() const override
    {
        DeviceCaps caps;
        caps.logPixelsX = caps.logPixelsY = kDpi;
        caps.horzRes = size_.width();
        caps.vertRes = size_.height();
        return caps;
    }

    void LineTo(int x, int y) override;
    void Polyline(const QPolygon& points) override;
    void Polygon(const QPolygon& points) override;
    void PolyPolygon(const std::vector<QPolygon>& polygons) override;
    void PolyBezier(const QPolygon& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void FillRect(const QRect& rect) override { FillRect(rect, GetBrush()); }
    void FillRect(const QRect& rect, const Brush& brush) override;
    void DrawFocusRect(const QRect& rect) override;
    void FillRegion(const QRegion& region, const Brush& brush) override
    {
        for (const QRect& r : region)
            FillRect(r, brush);
    }
    void FrameRegion(const QRegion& region, const Brush& brush, int w, int h) override
    {
        // The inner part holds the points that stay inside the region when shifted by w to either
        // side and by h up and down. A row from 0 to 9 with w = 2 keeps 2 to 7, and the rest is
        // the frame.
        if (region.isEmpty() || w <= 0 || h <= 0)
            return;
        const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) &
                              region.translated(0, h) & region.translated(0, -h);
        FillRegion(region - inner, brush);
    }
    void TextOut(int x, int y, const QString& text) override;
    void StretchDraw(const QRect& dest, const QImage& image) override;
    void SetPixel(int x, int y, TColor colour) override;
    // Only records are kept and no pixels, so there is nothing to read back and the answer is the
    // same for any point.
    TColor GetPixel(int, int) const override { return 0xFFFFFFFF; }
    void PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool antialias) override;
    // Text is measured by a separate canvas at the same dpi, which gets this one for its current
    // state.
    QSize TextExtent(const QString& text) override { return measure_.TextExtent(*this, text); }
    TextMetrics GetTextMetrics() override { return measure_.GetTextMetrics(*this); }

private:
    enum class Shape { Arc, Chord, Pie };

    // Records.
    void Emit(std::uint16_t function, RecordFields f = RecordFields());
    void EmitPoint(std::uint16_t function, QPoint p);  // y first
    void EmitBox(std::uint16_t function, const QRect& r);  // bottom, right, top, left
    void EmitPoly(std::uint16_t function, const QPolygon& p);
    void EmitPolyPolygon(const std::vector<QPolygon>& list);
    void EmitPatBlt(const QRect& r, std::uint32_t rop);

    // Device context.
    int Allocate();
    // True for an object that a later record may still select or restore, so it must not be
    // deleted yet.
    bool Pinned(int slot) const;
    void Select(int slot, int& current);
    void SyncClip();
    void UsePen(const WmfPen& pen);
    // A pattern brush is written for the device pixels it fills.
    void UseBrush(const Brush& brush, QRect fill);
    void UseFont(const WmfFont& font);
    void UseBackground(BackgroundMode mode, TColor colour);
    void UseRop(PenMode mode);
    void UseFillMode(PolyFillMode mode);
    void UseTextColour(TColor colour);
    void UseAlign(int align);
    void ForLine();
    void ForFigure(const QRect& fill);
    // True while the pen is a wide geometric dashed one: a wide pen of the
    // 16-bit records draws solid whatever its style, so its dashes are
    // written as lines of a solid pen.
    bool WideDashes() const;
    // The outline (device pixels) as such dash lines.
    void EmitDashes(const QPolygon& points, bool closed);
    // A filled figure (device pixels) without outline, then its dashes.
    void DashedFigure(const std::vector<QPolygon>& outlines);

    // Mapping.
    QTransform Map() const { return LogicalToDevice(); }
    // Covers shifts, scales and mirrors. A quarter turn counts as a rotation for Qt, so it takes
    // the polygon route as well.
    bool AxisAligned() const { return Map().type() <= QTransform::TxScale; }
    QRect DeviceBox(double l, double t, double r, double b) const;
    QRect PictureBox() const { return QRect(QPoint(0, 0), size_); }
    // The device pixels a logical box covers, for a fill with a pattern.
    QRect DeviceFill(const QRectF& logical) const { return PatternFillBox(Map(), logical, PictureBox()); }
    static QRect FillOf(const std::vector<QPolygon>& devicePolygons);
    WmfPen DevicePen(const Pen& p) const;
    QPolygon MapPolygon(const QPolygon& p) const;
    QPolygon ArcPolygon(Shape shape, int l, int t, int r, int b, int x1, int y1, int x2, int y2) const;
    void ArcShape(Shape shape, int l, int t, int r, int b, int x1, int y1, int x2, int y2);

    QSize size_;
    // The records alone; both headers are put in front by Finish.
    QByteArray body_;
    std::uint32_t maxWords_ = 0;
    // One flag for each slot, by slot number. It doesn't shrink on deletion, so its size ends as
    // the largest number of slots needed at one time.
    std::vector<bool> used_;
    RecordedPatterns patterns_;
    // One budget shared by stretched bitmaps and pattern brushes, so what one uses is missing for
    // the other.
    WrittenBitmapBudget budget_;
    ScaledBitmaps scaled_;
    CoveredPatterns covered_;
    MeasuringCanvas measure_{kDpi};
    // Must change together with the records: a record that sets something without updating it here
    // makes later calls skip records that are needed.
    DcState st_;
    // The state saved under a clip, with the objects it holds.
    std::optional<DcState> saved_;
    // The clip the records have in force, not necessarily the canvas's current one; SyncClip
    // brings the two together.
    std::optional<QRegion> clip_;
};

// ---------------------------------------------------------------------------
// Records

void WindowsMetafileRecorder::Emit(std::uint16_t function, RecordFields f)
{
    f.Pad2();
    // Sizes count 16-bit words, including two for the size itself and one for the function: a
    // LineTo with 4 parameter bytes has 3 + 2 = 5. The padding above keeps the division exact.
    const std::uint32_t words = std::uint32_t(3 + f.Size() / 2);
    RecordFields head;
    head.U32(words);
    head.U16(function);
    body_.append(head.bytes);
    body_.append(f.bytes);
    maxWords_ = std::max(maxWords_, words);
}

// The parameters of 16-bit records stand in the reverse order of the GDI call's arguments. Extents
// go through here too, with the height as y.
void WindowsMetafileRecorder::EmitPoint(std::uint16_t function, QPoint p)
{
    RecordFields f;
    f.I16(Clamp16(p.y()));
    f.I16(Clamp16(p.x()));
    Emit(function, std::move(f));
}

void WindowsMetafileRecorder::EmitBox(std::uint16_t function, const QRect& r)
{
    RecordFields f;
    // The far edges are left + width and top + height, one past the last pixel, because QRect's
    // own right() and bottom() are inclusive.
    f.I16(Clamp16(r.top() + r.height()));
    f.I16(Clamp16(r.left() + r.width()));
    f.I16(Clamp16(r.top()));
    f.I16(Clamp16(r.left()));
    Emit(function, std::move(f));
}

void WindowsMetafileRecorder::EmitPoly(std::uint16_t function, const QPolygon& p)
{
    if (p.size() < 2)
        return;
    RecordFields f;
    // The count is a signed 16-bit field. It and the loop below share the limit of 32767, so the
    // count matches the points that follow.
    f.I16(std::int16_t(std::min<qsizetype>(p.size(), 32767)));
    for (qsizetype i = 0; i < p.size() && i < 32767; ++i) {
        f.I16(Clamp16(p[i].x()));
        f.I16(Clamp16(p[i].y()));
    }
    Emit(function, std::move(f));
}

void WindowsMetafileRecorder::EmitPolyPolygon(const std::vector<QPolygon>& list)
{
    RecordFields f;
    // Outlines are picked before anything is written, because the record gives the number of
    // polygons and all their point counts ahead of the first point. An outline with fewer than two
    // points, or more than a 16-bit count can hold, is dropped.
    std::vector<const QPolygon*> kept;
    for (const QPolygon& p : list)
        if (p.size() >= 2 && p.size() <= 65535)
            kept.push_back(&p);
    if (kept.empty())
        return;
    f.U16(std::uint16_t(kept.size()));
    for (const QPolygon* p : kept)
        f.U16(std::uint16_t(p->size()));
    for (const QPolygon* p : kept) {
        for (const QPoint& q : *p) {
            f.I16(Clamp16(q.x()));
            f.I16(Clamp16(q.y()));
        }
    }
    Emit(wmf::PolyPolygon, std::move(f));
}

void WindowsMetafileRecorder::EmitPatBlt(const QRect& r, std::uint32_t rop)
{
    RecordFields f;
    f.U32(rop);
    f.I16(Clamp16(r.height()));
    f.I16(Clamp16(r.width()));
    f.I16(Clamp16(r.top()));
    f.I16(Clamp16(r.left()));
    Emit(wmf::PatBlt, std::move(f));
}

QByteArray WindowsMetafileRecorder::Finish()
{
    // Written before the sizes are taken, so that its three words are part of the file size below.
    Emit(wmf::Eof);
    const QRect box(0, 0, size_.width(), size_.height());

    RecordFields p;
    p.U32(wmf::PlaceableKey);
    p.U16(0);
    p.I16(Clamp16(box.left()));
    p.I16(Clamp16(box.top()));
    p.I16(Clamp16(box.left() + box.width()));
    p.I16(Clamp16(box.top() + box.height()));
    p.U16(kDpi);
    p.U32(0);
    // The checksum is the XOR of the ten words before it. All 20 bytes must be final by now; the
    // sum itself is the eleventh word.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<std::uint16_t>(p.bytes.constData() + 2 * i);
    p.U16(sum);

    RecordFields h;
    h.U16(1);  // a metafile in memory, as files carry it
    h.U16(9);
    h.U16(wmf::Version3);
    // In words: the 9 of this header plus the records. The 22 bytes of the placeable header don't
    // count.
    h.U32(std::uint32_t(9 + body_.size() / 2));
    // The number of slots playback has to provide, not the number of objects created, as freed
    // slots are used again.
    h.U16(std::uint16_t(std::min<std::size_t>(used_.size(), 0xFFFF)));
    h.U32(maxWords_);
    h.U16(0);

    QByteArray out = p.bytes;
    out.append(h.bytes);
    out.append(body_);
    return out;
}

// ---------------------------------------------------------------------------
// Device context

int WindowsMetafileRecorder::Allocate()
{
    // Takes the lowest free slot, as playback does: with 0, 1 and 2 in use and 1 deleted, the next
    // object is 1 and not 3. The create record has to follow before another slot is allocated, or
    // the numbers drift apart.
    for (std::size_t i = 0; i < used_.size(); ++i) {
        if (!used_[i]) {
            used_[i] = true;
            return int(i);
        }
    }
    used_.push_back(true);
    return int(used_.size() - 1);
}

bool WindowsMetafileRecorder::Pinned(int slot) const
{
    return patterns_.Holds(slot) ||
           (saved_ && (saved_->pen == slot || saved_->brush == slot || saved_->font == slot));
}

// Selects a new object and deletes the one it replaces, unless a saved state
// still holds that one.
void WindowsMetafileRecorder::Select(int slot, int& current)
{
    RecordFields f;
    f.U16(std::uint16_t(slot));
    // Selected before the old object is deleted, since an object should not be deleted while the
    // device context uses it.
    Emit(wmf::SelectObject, std::move(f));
    const int old = current;
    current = slot;
    // A negative slot stands for the stock object selected at the start, which has no number here
    // and is not to be deleted.
    if (old >= 0 && !Pinned(old)) {
        RecordFields d;
        d.U16(std::uint16_t(old));
        Emit(wmf::DeleteObject, std::move(d));
        // Freed together with the delete record, so the next Allocate gives the slot that playback
        // will fill.
        used_[std::size_t(old)] = false;
    }
}

// A clip is set inside a saved state, so that the next clip can start from
// none again by restoring it.
void WindowsMetafileRecorder::SyncClip()
{
    // Has to run before any other setting of a drawing call, because restoring the saved state
    // also puts back the older pen, brush, font and modes.
    const std::optional<QRegion> want = ClipRegion();
    if (want == clip_)
        return;
    if (saved_) {
        RecordFields f;
        // -1 restores the most recently saved state. There is at most one, as a new clip first
        // restores the old one.
        f.I16(-1);
        Emit(wmf::RestoreDC, std::move(f));
        // Kept because its objects must still be deleted once the cache has gone back to the saved
        // state.
        const DcState before = st_;
        st_ = *saved_;
        saved_.reset();
        // Objects made under the old clip are no longer selected after the restore, so they can
        // go. With pen 3 selected now and pen 1 in the saved state, 3 is deleted and 1 stays; kept
        // patterns stay too.
        for (int slot : {before.pen, before.brush, before.font}) {
            if (slot >= 0 && slot != st_.pen && slot != st_.brush && slot != st_.font && !patterns_.Holds(slot)) {
                RecordFields d;
                d.U16(std::uint16_t(slot));
                Emit(wmf::DeleteObject, std::move(d));
                used_[std::size_t(slot)] = false;
            }
        }
    }
    if (want) {
        Emit(wmf::SaveDC);
        // Copied before the clip records, so it equals what RestoreDC will bring back. From now on
        // Pinned keeps its objects from being deleted.
        saved_ = st_;
        // These records have no region clip, so the region is built as its bounding box less the
        // rectangles missing from it: an L shape becomes the box with one corner excluded.
        const QRect box = want->boundingRect();
        EmitBox(wmf::IntersectClipRect, box);
        for (const QRect& hole : QRegion(box) - *want)
            EmitBox(wmf::ExcludeClipRect, hole);
    }
    clip_ = want;
}

void WindowsMetafileRecorder::UsePen(const WmfPen& pen)
{
    // The key alone is not enough: a default key could equal the wanted pen while no pen has been
    // selected.
    if (st_.pen >= 0 && st_.penKey == pen)
        return;
    const int slot = Allocate();
    RecordFields f;
    f.U16(pen.style);
    f.I16(Clamp16(pen.width));
    // The record holds the width as a point, of which only x counts.
    f.I16(0);
    f.U32(pen.colour);
    Emit(wmf::CreatePenIndirect, std::move(f));
    Select(slot, st_.pen);
    st_.penKey = pen;
}

void WindowsMetafileRecorder::UseBrush(const Brush& brush, QRect fill)
{
    // Reduced to what can be seen, so that brushes that draw alike share one object: a texture
    // drops its colour and style, and a clear brush drops its colour.
    Brush key = brush;
    key.color = ColorToRGB(brush.color);
    if (!key.texture.isNull())
        key = Brush{kBlack, BrushStyle::Solid, brush.texture};
    else if (key.style == BrushStyle::Clear)
        key = Brush{kWhite, BrushStyle::Clear, {}};
    if (!key.texture.isNull()) {
        // clip_ is what SyncClip wrote last, so SyncClip must have run for the current drawing
        // call. Only pixels within the clip's box count towards the fill.
        if (clip_)
            fill &= clip_->boundingRect();
        const std::int64_t kept =
            covered_.ObjectFor(key.texture, fill, PictureBox(), patterns_, budget_, [&](const QImage& pattern) {
                // The slot is taken inside the callback, when the brush is really written. Taking
                // it earlier would use up a number for a pattern that already has an object.
                const int created = Allocate();
                const DibParts dib = DibFromImage(pattern);
                RecordFields f;
                f.U16(gdi::BsDibPattern);
                f.U16(0);  // DIB_RGB_COLORS
                f.Bytes(dib.info);
                f.Bytes(dib.bits);
                Emit(wmf::DibCreatePatternBrush, std::move(f));
                return std::int64_t(created);
            });
        // A negative result means there is no pattern object, and the code below uses a plain
        // black brush in its place.
        if (kept >= 0) {
            if (st_.brush == int(kept) && st_.brushKey == key)
                return;
            Select(int(kept), st_.brush);
            st_.brushKey = key;
            return;
        }
        key = Brush{kBlack, BrushStyle::Solid, {}};
    }
    if (st_.brush >= 0 && st_.brushKey == key)
        return;
    const int slot = Allocate();
    // Of the styles without a texture, those other than solid and clear are hatches.
    const bool hatched = key.style != BrushStyle::Solid && key.style != BrushStyle::Clear;
    RecordFields f;
    f.U16(std::uint16_t(key.style == BrushStyle::Clear ? gdi::BsNull : hatched ? gdi::BsHatched : gdi::BsSolid));
    f.U32(key.color);
    // The reverse of the + 2 in PaintPath: style 2 is hatch 0, style 3 is hatch 1.
    f.U16(std::uint16_t(hatched ? int(key.style) - 2 : 0));
    Emit(wmf::CreateBrushIndirect, std::move(f));
    Select(slot, st_.brush);
    st_.brushKey = key;
}

void WindowsMetafileRecorder::UseFont(const WmfFont& font)
{
    if (st_.font >= 0 && st_.fontKey == font)
        return;
    const int slot = Allocate();
    const Font& ft = font.font;
    RecordFields f;
    f.I16(Clamp16(ft.height));
    f.I16(Clamp16(ft.width));
    f.I16(Clamp16(ft.escapement));
    f.I16(Clamp16(ft.orientation));
    f.I16(Clamp16(ft.weight));
    f.U8(ft.italic);
    f.U8(ft.underline);
    f.U8(ft.strikeOut);
    f.U8(ft.charSet);
    f.U8(ft.outPrecision);
    f.U8(ft.clipPrecision);
    f.U8(ft.quality);
    f.U8(ft.pitchAndFamily);
    QByteArray face = ToCodePage936(ft.faceName);
    // The field is exactly 32 bytes: at most 31 of the name in code page 936, then zeros, of which
    // there is at least one.
    face.truncate(gdi::LfFaceSize - 1);
    face.append(gdi::LfFaceSize - face.size(), '\0');
    f.Bytes(face);
    Emit(wmf::CreateFontIndirect, std::move(f));
    Select(slot, st_.font);
    st_.fontKey = font;
}

void WindowsMetafileRecorder::UseBackground(BackgroundMode mode, TColor colour)
{
    if (mode != st_.bkMode) {
        RecordFields f;
        f.U16(mode == BackgroundMode::Transparent ? 1 : 2);
        Emit(wmf::SetBkMode, std::move(f));
        st_.bkMode = mode;
    }
    // Converted before the comparison, because the cache holds converted colours.
    colour = ColorToRGB(colour);
    if (colour != st_.bkColour) {
        RecordFields f;
        f.U32(colour);
        Emit(wmf::SetBkColor, std::move(f));
        st_.bkColour = colour;
    }
}

void WindowsMetafileRecorder::UseRop(PenMode mode)
{
    // A pen mode without a case below is written as plain copying.
    int rop = gdi::R2CopyPen;
    if (mode == PenMode::Xor)
        rop = gdi::R2XorPen;
    else if (mode == PenMode::Not)
        rop = gdi::R2Not;
    else if (mode == PenMode::NotXor)
        rop = gdi::R2NotXorPen;
    if (rop != st_.rop2) {
        RecordFields f;
        f.U16(std::uint16_t(rop));
        Emit(wmf::SetRop2, std::move(f));
        st_.rop2 = rop;
    }
}

void WindowsMetafileRecorder::UseFillMode(PolyFillMode mode)
{
    if (mode != st_.fill) {
        RecordFields f;
        // The GDI values: 1 fills alternately, 2 by winding number.
        f.U16(mode == PolyFillMode::Winding ? 2 : 1);
        Emit(wmf::SetPolyFillMode, std::move(f));
        st_.fill = mode;
    }
}

void WindowsMetafileRecorder::UseTextColour(TColor colour)
{
    colour = ColorToRGB(colour);
    if (colour != st_.textColour) {
        RecordFields f;
        f.U32(colour);
        Emit(wmf::SetTextColor, std::move(f));
        st_.textColour = colour;
    }
}

void WindowsMetafileRecorder::UseAlign(int align)
{
    if (align != st_.align) {
        RecordFields f;
        f.U16(std::uint16_t(align));
        Emit(wmf::SetTextAlign, std::move(f));
        st_.align = align;
    }
}

void WindowsMetafileRecorder::ForLine()
{
    // First, because a change of clip may replace the cached state; a pen chosen before it could
    // be undone by the restore.
    SyncClip();
    WmfPen pen = DevicePen(GetPen());
    // Wide dashes are written as lines of the solid pen.
    if (WideDashes())
        pen.style = std::uint16_t(pen.style & ~gdi::PsStyleMask);
    UsePen(pen);
    UseRop(GetPen().mode);
    UseBackground(BkMode(), BkColor());
}

// Adds brush and fill mode to what a line needs. The fill box matters only for pattern brushes.
void WindowsMetafileRecorder::ForFigure(const QRect& fill)
{
    ForLine();
    UseBrush(GetBrush(), fill);
    UseFillMode(FillMode());
}

bool WindowsMetafileRecorder::WideDashes() const
{
    const Pen& p = GetPen();
    const bool dashed = p.style == PenStyle::Dash || p.style == PenStyle::Dot || p.style == PenStyle::DashDot ||
                        p.style == PenStyle::DashDotDot;
    // Judged by the width in picture pixels, so the same pen may count as wide at one scale and
    // not at another.
    return p.geometric && dashed && DevicePen(p).width > 1;
}

void WindowsMetafileRecorder::EmitDashes(const QPolygon& points, bool closed)
{
    if (points.size() < 2)
        return;
    const Pen& pen = GetPen();
    WmfPen solid = DevicePen(pen);
    // Geometric dashes count pen widths, as the canvas draws them.
    std::vector<double> pattern;
    switch (pen.style) {
    case PenStyle::Dash:
        pattern = {3, 1};
        break;
    case PenStyle::Dot:
        pattern = {1, 1};
        break;
    case PenStyle::DashDot:
        pattern = {3, 1, 1, 1};
        break;
    default:
        pattern = {3, 1, 1, 1, 1, 1};
        break;
    }
    // Turns the pattern into pixels: a Dash pen 4 pixels wide draws 12 and leaves 4.
    for (double& v : pattern)
        v *= solid.width;
    QPolygon path = points;
    if (closed)
        path.append(path.first());
    // A damaged or huge figure would make too many records: it stays solid.
    double total = 0;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        total += std::hypot(double(path[i + 1].x() - path[i].x()), double(path[i + 1].y() - path[i].y()));
    ForLine();
    // The length counts in pen widths, since the dashes grow with the pen: a width of 2 allows
    // 400000 pixels. Callers come here only with WideDashes true, so the width is above 1 and the
    // division is sound.
    if (total / solid.width > 200000) {
        EmitPoly(wmf::Polyline, path);
        return;
    }
    // Pattern position, length left and on or off all carry over from one segment to the next, so
    // the dashes run on round corners instead of starting afresh at each point.
    std::size_t k = 0;
    double left = pattern[0];
    bool on = true;
    QPolygonF run;
    // Writes the collected dash as one polyline. Points that round to the same pixel are merged;
    // if one is left it is doubled, because EmitPoly writes nothing for fewer than two.
    auto flush = [&] {
        QPolygon q;
        for (const QPointF& r : run) {
            const QPoint t = Round(r);
            if (q.isEmpty() || q.last() != t)
                q.append(t);
        }
        if (q.size() == 1)
            q.append(q.first());
        EmitPoly(wmf::Polyline, q);
        run.clear();
    };
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        const QPointF a = path[i];
        const QPointF b = path[i + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A segment without length has no direction, and pos / length below would divide by zero.
        if (length <= 0)
            continue;
        // Starts the dash at the beginning of the path; a dash that starts after a gap gets its
        // first point in the loop below.
        if (on && run.isEmpty())
            run.append(a);
        double pos = 0;
        // With a pattern of 12 and 4, a segment of 30 is cut at 12, 16 and 28. The 2 left over
        // belong to a gap of 4, so the next segment begins with 2 more pixels of gap.
        while (length - pos > left) {
            pos += left;
            const QPointF at = a + (b - a) * (pos / length);
            if (on) {
                run.append(at);
                flush();
            } else {
                run = QPolygonF{at};
            }
            on = !on;
            // The patterns have an even number of entries, so even positions stay dashes and odd
            // ones gaps after each wrap.
            k = (k + 1) % pattern.size();
            left = pattern[k];
        }
        left -= length - pos;
        // The corner joins the running dash, which then bends there as one polyline with the pen's
        // own join.
        if (on)
            run.append(b);
    }
    // The last dash may be cut short by the end of the path; it is written as far as it got.
    if (on && run.size() >= 2)
        flush();
}

void WindowsMetafileRecorder::DashedFigure(const std::vector<QPolygon>& outlines)
{
    SyncClip();
    UseRop(GetPen().mode);
    UseBackground(BkMode(), BkColor());
    UseBrush(GetBrush(), FillOf(outlines));
    UseFillMode(FillMode());
    // The fill is written without an outline; the dashes follow on top, each EmitDashes selecting
    // the solid pen again through ForLine.
    UsePen(WmfPen{std::uint16_t(gdi::PsNull), 0, kBlack});
    // All outlines go into one record, so the fill mode decides about holes and overlaps between
    // them.
    EmitPolyPolygon(outlines);
    for (const QPolygon& p : outlines)
        EmitDashes(p, true);
}

// ---------------------------------------------------------------------------
// Mapping

QRect WindowsMetafileRecorder::FillOf(const std::vector<QPolygon>& devicePolygons)
{
    QRect box;
    for (const QPolygon& p : devicePolygons)
        box |= p.boundingRect();
    // Grown by one pixel on each side, so that pixels along the edge are within the box.
    return box.adjusted(-1, -1, 1, 1);
}

// Maps only two opposite corners, so it fits only an axis-aligned mapping; minimum and maximum put
// a mirrored box in order. The 1 taken off suits QRect's inclusive corners: edges at 10 and 20
// give pixels 10 to 19, and EmitBox writes 20 again.
QRect WindowsMetafileRecorder::DeviceBox(double l, double t, double r, double b) const
{
    const QTransform m = Map();
    const QPoint a = Round(m.map(QPointF(l, t)));
    const QPoint c = Round(m.map(QPointF(r, b)));
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

WmfPen WindowsMetafileRecorder::DevicePen(const Pen& p) const
{
    WmfPen pen;
    pen.colour = ColorToRGB(p.color);
    pen.style = std::uint16_t(p.style == PenStyle::Clear ? gdi::PsNull : std::uint32_t(p.style));
    if (p.width > 1) {
        // One width has to serve both directions, so it is scaled by the root of the area factor:
        // a mapping of 2 by 8 widens the pen 4 times. It doesn't fall below 1, since 0 means a
        // one-pixel line.
        pen.width = std::max(1, RoundToDevice(p.width * std::sqrt(std::abs(Map().determinant()))));
        // Caps and joins are moved to the places of gdi::PsEndcapMask and gdi::PsJoinMask; thin
        // pens go without them.
        pen.style |= std::uint16_t((std::uint32_t(p.cap) << 8) | (std::uint32_t(p.join) << 12));
    }
    // An invisible pen loses its width and colour, so that all of them compare equal and share one
    // object.
    if (p.style == PenStyle::Clear)
        pen = WmfPen{std::uint16_t(gdi::PsNull), 0, kBlack};
    return pen;
}

QPolygon WindowsMetafileRecorder::MapPolygon(const QPolygon& p) const
{
    const QTransform m = Map();
    QPolygon out;
    out.reserve(p.size());
    for (const QPoint& q : p)
        out.append(Round(m.map(QPointF(q))));
    return out;
}

// The outline of an arc, chord or pie of a turned box, in device pixels.
QPolygon WindowsMetafileRecorder::ArcPolygon(Shape shape, int l, int t, int r, int b, int x1, int y1, int x2,
                                             int y2) const
{
    const QTransform m = Map();
    // In doubles: the box of a far figure spans more than an int holds.
    const double cx = (double(l) + r) / 2.0;
    const double cy = (double(t) + b) / 2.0;
    const double a = std::abs(double(r) - l) / 2.0;
    const double bb = std::abs(double(b) - t) / 2.0;
    // The angle is the ellipse's own parameter, not the direction to the point: each offset is
    // multiplied by the other half axis, which does the job of dividing by its own without a
    // division. With half axes 20 and 10, a point 20 right and 10 up gives 45 degrees.
    const double s = std::atan2(-(y1 - cy) * a, (x1 - cx) * bb);
    const double e = std::atan2(-(y2 - cy) * a, (x2 - cx) * bb);
    // The canvas draws counter-clockwise on the device unless told
    // otherwise, whatever the mapping; increasing angles run
    // counter-clockwise in logical space, clockwise on the device under a
    // mapping that flips.
    const bool flipped = m.determinant() < 0;
    const bool ccwDevice = GetArcDirection() != ArcDirection::Clockwise;
    // A flipping mapping turns the sense of rotation round, so direction and flip cancel when both
    // are reversed.
    const bool increasing = ccwDevice != flipped;
    double sweep = std::fmod(increasing ? e - s : s - e, 2 * kPi);
    // Brings the sweep above zero: from 350 to 10 degrees is -340, which becomes 20. Two equal
    // angles become a full turn, and Ellipse depends on that.
    if (sweep <= 1e-9)
        sweep += 2 * kPi;
    const double radius = std::max(a, bb) * std::sqrt(std::abs(m.determinant()));
    // Clamped before the conversion: a huge box's radius does not fit an int.
    const double wanted = std::ceil(sweep * radius / 2.0);
    const int steps = std::isfinite(wanted) ? int(std::clamp(wanted, 8.0, 2000.0)) : 2000;
    QPolygon out;
    // Runs to steps inclusive, so both end points are on the outline.
    for (int i = 0; i <= steps; ++i) {
        const double angle = s + (increasing ? 1 : -1) * sweep * i / steps;
        out.append(Round(m.map(QPointF(cx + a * std::cos(angle), cy - bb * std::sin(angle)))));
    }
    // The centre closes the wedge; a chord needs no extra point, as Polygon joins its ends.
    if (shape == Shape::Pie)
        out.append(Round(m.map(QPointF(cx, cy))));
    return out;
}

void WindowsMetafileRecorder::ArcShape(Shape shape, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    if (l == r || t == b)
        return;
    if (!AxisAligned()) {
        const QPolygon p = ArcPolygon(shape, l, t, r, b, x1, y1, x2, y2);
        // An arc is an open line without fill; the other two are closed by the Polygon record.
        EmitPoly(shape == Shape::Arc ? wmf::Polyline : wmf::Polygon, p);
        return;
    }
    const QTransform m = Map();
    const QRect box = DeviceBox(l, t, r, b);
    QPoint start = Round(m.map(QPointF(x1, y1)));
    QPoint end = Round(m.map(QPointF(x2, y2)));
    // The records draw counter-clockwise on the device.
    if (GetArcDirection() == ArcDirection::Clockwise)
        std::swap(start, end);
    RecordFields f;
    // In the reverse of the call's order: end point, start point, then the box from bottom right
    // to top left.
    f.I16(Clamp16(end.y()));
    f.I16(Clamp16(end.x()));
    f.I16(Clamp16(start.y()));
    f.I16(Clamp16(start.x()));
    f.I16(Clamp16(box.top() + box.height()));
    f.I16(Clamp16(box.left() + box.width()));
    f.I16(Clamp16(box.top()));
    f.I16(Clamp16(box.left()));
    Emit(shape == Shape::Arc ? wmf::Arc : shape == Shape::Chord ? wmf::Chord : wmf::Pie, std::move(f));
}

// ---------------------------------------------------------------------------
// Drawing

void WindowsMetafileRecorder::LineTo(int x, int y)
{
    ForLine();
    const QTransform m = Map();
    // Has to be read before the canvas's position moves to the end of this line.
    const QPoint from = Round(m.map(QPointF(CurrentPosition())));
    const QPoint to = Round(m.map(QPointF(x, y)));
    if (WideDashes()) {
        EmitDashes(QPolygon({from, to}), false);
        // The dashes were written as polylines, so the cached point is no longer taken as valid
        // and the next plain line writes a MoveTo.
        st_.currentKnown = false;
        MutableState().current = QPoint(x, y);
        return;
    }
    // A chain of lines writes one MoveTo at its start; each further line goes on from the end of
    // the one before.
    if (!st_.currentKnown || st_.current != from)
        EmitPoint(wmf::MoveTo, from);
    EmitPoint(wmf::LineTo, to);
    st_.current = to;
    st_.currentKnown = true;
    MutableState().current = QPoint(x, y);
}

void WindowsMetafileRecorder::Polyline(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    if (WideDashes()) {
        EmitDashes(MapPolygon(points), false);
        return;
    }
    ForLine();
    EmitPoly(wmf::Polyline, MapPolygon(points));
}

void WindowsMetafileRecorder::Polygon(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    if (WideDashes()) {
        DashedFigure({MapPolygon(points)});
        return;
    }
    ForFigure(DeviceFill(QPolygonF(points).boundingRect()));
    EmitPoly(wmf::Polygon, MapPolygon(points));
}

void WindowsMetafileRecorder::PolyPolygon(const std::vector<QPolygon>& polygons)
{
    // Mapped first, since the fill box and the dashes both work on device points.
    std::vector<QPolygon> list;
    for (const QPolygon& p : polygons)
        if (p.size() >= 2)
            list.push_back(MapPolygon(p));
    if (list.empty())
        return;
    if (WideDashes()) {
        DashedFigure(list);
        return;
    }
    ForFigure(FillOf(list));
    EmitPolyPolygon(list);
}

void WindowsMetafileRecorder::PolyBezier(const QPolygon& points)
{
    if (points.size() < 4)
        return;
    ForLine();
    // No curves in these records: the curve as line points.
    const QTransform m = Map();
    // Control points are mapped before flattening, so the curve's fineness follows picture pixels
    // and not logical units.
    std::vector<QPointF> flat{m.map(QPointF(points[0]))};
    // Each curve takes three further points and starts where the last one ended; one or two left
    // over at the end are ignored.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        FlattenBezier(flat.back(), m.map(QPointF(points[i])), m.map(QPointF(points[i + 1])),
                      m.map(QPointF(points[i + 2])), 0.25, flat);
    QPolygon p;
    for (const QPointF& q : flat) {
        const QPoint r = Round(q);
        if (p.isEmpty() || p.last() != r)
            p.append(r);
    }
    // A curve within one pixel still needs two points to be written.
    if (p.size() == 1)
        p.append(p.first());
    if (WideDashes()) {
        EmitDashes(p, false);
        return;
    }
    EmitPoly(wmf::Polyline, p);
}

void WindowsMetafileRecorder::Rectangle(int left, int top, int right, int bottom)
{
    if (left == right || top == bottom)
        return;
    if (WideDashes()) {
        DashedFigure({MapPolygon(QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom),
                                           QPoint(left, bottom)}))});
        return;
    }
    ForFigure(DeviceFill(QRectF(QPointF(left, top), QPointF(right, bottom))));
    if (AxisAligned()) {
        EmitBox(wmf::Rectangle, DeviceBox(left, top, right, bottom));
        return;
    }
    // A Rectangle record can't be turned, so the four mapped corners become a polygon.
    EmitPoly(wmf::Polygon, MapPolygon(QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom),
                                                QPoint(left, bottom)})));
}

void WindowsMetafileRecorder::Ellipse(int left, int top, int right, int bottom)
{
    if (left == right || top == bottom)
        return;
    if (WideDashes()) {
        // Both radials go through the same point in the middle of the right side, and ArcPolygon
        // makes a full turn of that.
        QPolygon outline = ArcPolygon(Shape::Chord, left, top, right, bottom, right, Middle(top, bottom), right,
                                      Middle(top, bottom));
        DashedFigure({outline});
        return;
    }
    ForFigure(DeviceFill(QRectF(QPointF(left, top), QPointF(right, bottom))));
    if (AxisAligned()) {
        EmitBox(wmf::Ellipse, DeviceBox(left, top, right, bottom));
        return;
    }
    QPolygon p = ArcPolygon(Shape::Chord, left, top, right, bottom, right, Middle(top, bottom), right,
                            Middle(top, bottom));
    EmitPoly(wmf::Polygon, p);
}

void WindowsMetafileRecorder::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    if (left == right || top == bottom)
        return;
    ForFigure(DeviceFill(QRectF(QPointF(left, top), QPointF(right, bottom))));
    const QTransform m = Map();
    if (AxisAligned()) {
        const QRect box = DeviceBox(left, top, right, bottom);
        RecordFields f;
        // Height scales with y and width with x; the sign is dropped because a mirrored box has
        // the same corners.
        f.I16(Clamp16(std::abs(cornerH * m.m22())));
        f.I16(Clamp16(std::abs(cornerW * m.m11())));
        f.I16(Clamp16(box.top() + box.height()));
        f.I16(Clamp16(box.left() + box.width()));
        f.I16(Clamp16(box.top()));
        f.I16(Clamp16(box.left()));
        Emit(wmf::RoundRect, std::move(f));
        return;
    }
    QPainterPath path;
    // Qt takes radii where GDI gives the full size of the corner ellipse, hence the halves.
    path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(),
                        std::abs(double(cornerW)) / 2.0, std::abs(double(cornerH)) / 2.0);
    EmitPoly(wmf::Polygon, Round(m.map(path).toFillPolygon()));
}

void WindowsMetafileRecorder::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    // An arc has no inside, so neither brush nor fill mode is brought up to date.
    ForLine();
    ArcShape(Shape::Arc, left, top, right, bottom, x1, y1, x2, y2);
}

void WindowsMetafileRecorder::Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    ForFigure(DeviceFill(QRectF(QPointF(left, top), QPointF(right, bottom))));
    ArcShape(Shape::Chord, left, top, right, bottom, x1, y1, x2, y2);
}

void WindowsMetafileRecorder::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    ForFigure(DeviceFill(QRectF(QPointF(left, top), QPointF(right, bottom))));
    ArcShape(Shape::Pie, left, top, right, bottom, x1, y1, x2, y2);
}

void WindowsMetafileRecorder::FillRect(const QRect& rect, const Brush& brush)
{
    if (!rect.isValid())
        return;
    SyncClip();
    // A brush without a texture doesn't use the fill box, so any box will do for it.
    UseBrush(brush, brush.texture.isNull() ? PictureBox()
                                           : DeviceFill(QRectF(QPointF(rect.left(), rect.top()),
                                                               QPointF(double(rect.right()) + 1, double(rect.bottom()) + 1))));
    UseBackground(BkMode(), BkColor());
    // The far edges in doubles: a rectangle as wide as the int range has
    // no int width.
    const double r = double(rect.right()) + 1;
    const double b = double(rect.bottom()) + 1;
    if (AxisAligned()) {
        // PatBlt carries its own raster operation and draws no outline, so pen and drawing mode
        // need no setting on this path.
        EmitPatBlt(DeviceBox(rect.left(), rect.top(), r, b), gdi::PatCopy);
        return;
    }
    UsePen(WmfPen{std::uint16_t(gdi::PsNull), 0, kBlack});
    // A Polygon record does follow the drawing mode, so it is set to copy to match what PatCopy
    // does for an upright rectangle.
    UseRop(PenMode::Copy);
    EmitPoly(wmf::Polygon, Round(Map().map(QPolygonF({QPointF(rect.topLeft()), QPointF(r, rect.top()), QPointF(r, b),
                                                       QPointF(rect.left(), b)}))));
}

void WindowsMetafileRecorder::DrawFocusRect(const QRect& rect)
{
    if (!rect.isValid())
        return;
    const QRectF mapped = Map().mapRect(QRectF(rect));
    // The small tolerance absorbs rounding noise of the mapping: an edge at 9.9999999 counts as 10
    // instead of taking in pixel 9. The far edges below are treated alike and then made inclusive.
    const int l = ClampToDevice(std::floor(mapped.left() + 1e-6));
    const int t = ClampToDevice(std::floor(mapped.top() + 1e-6));
    const int rr = ClampToDevice(std::ceil(mapped.right() - 1e-6)) - 1;
    const int b = ClampToDevice(std::ceil(mapped.bottom() - 1e-6)) - 1;
    if (rr < l || b < t)
        return;
    SyncClip();
    // Every other border pixel inverted: a checkerboard pattern XORed on.
    static const QImage checker = [] {
        // Built once and kept, so its cache key stays the same and the pattern is recognised at
        // each further focus rectangle.
        QImage i(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                i.setPixel(x, y, ((x + y) & 1) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return i;
    }();
    UseBrush(Brush{kBlack, BrushStyle::Solid, checker}, PictureBox());
    const int w = rr - l + 1;
    // The four strips must not overlap, since a second XOR would undo the first: the rows take the
    // corners, the columns run between them, and a box one pixel high or wide leaves out the
    // repeated side.
    EmitPatBlt(QRect(l, t, w, 1), gdi::PatInvert);
    if (b > t)
        EmitPatBlt(QRect(l, b, w, 1), gdi::PatInvert);
    if (b - t > 1) {
        EmitPatBlt(QRect(l, t + 1, 1, b - t - 1), gdi::PatInvert);
        if (rr > l)
            EmitPatBlt(QRect(rr, t + 1, 1, b - t - 1), gdi::PatInvert);
    }
}

void WindowsMetafileRecorder::TextOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    SyncClip();
    const QTransform m = Map();
    const Font& font = GetFont();
    const bool flipped = m.determinant() < 0;

    // The baseline direction on the device, as the canvas turns text.
    const double angle = font.escapement / 10.0 * kPi / 180.0;
    // Unit vector of the baseline in logical units. With y running down, an escapement of 900
    // gives (0, -1), straight up; a flipping mapping changes the sign of y.
    const QPointF along(std::cos(angle), flipped ? std::sin(angle) : -std::sin(angle));
    // The mapping's shift is left out because this is a direction and not a point.
    const QPointF deviceAlong = QTransform(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0).map(along);
    const double alongScale = std::hypot(deviceAlong.x(), deviceAlong.y());
    // The length a vertical unit has on the device scales the font height, and that of a
    // horizontal unit the width, so a turned mapping keeps the size.
    const double sy = std::hypot(m.m21(), m.m22());
    const double sx = std::hypot(m.m11(), m.m12());

    WmfFont device;
    device.font = font;
    // Colour has a record of its own; left in the key, it would create a new font for each change
    // of colour.
    device.font.color = 0;
    device.font.height = RoundToDevice(font.height * sy);
    device.font.width = RoundToDevice(font.width * sx);
    const int escapement = int(std::lround(std::atan2(-deviceAlong.y(), deviceAlong.x()) * 1800.0 / kPi));
    // The angle lies between -1800 and 1800 tenths of a degree and is brought to 0 to 3599: -900
    // becomes 2700.
    device.font.escapement = device.font.orientation = (escapement + 3600) % 3600;
    // The narrow text is code page 936 whatever the font says; readers take
    // the encoding from the character set.
    if (device.font.charSet == 0 || device.font.charSet == 1)
        device.font.charSet = kGb2312CharSet;
    UseFont(device);
    UseTextColour(font.color);
    // The flag is taken out because the record holds the mapped position itself; the canvas's
    // current position is moved at the end instead.
    UseAlign(TextAlignment() & ~TextAlign::UpdateCP);
    UseRop(GetPen().mode);
    UseBackground(BkMode(), BkColor());

    const bool updateCP = TextAlignment() & TextAlign::UpdateCP;
    const QPoint ref = updateCP ? CurrentPosition() : QPoint(x, y);
    const QPoint deviceRef = Round(m.map(QPointF(ref)));

    // One spacing value per byte: a character's whole advance on its first.
    const std::vector<int> advances = measure_.Advances(*this, text);
    QByteArray bytes;
    std::vector<std::int16_t> dx;
    double logical = 0;
    int placed = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = 1;
        // A surrogate pair is converted as one piece, since neither half is a character alone.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        for (qsizetype k = i; k < i + n; ++k)
            logical += advances[std::size_t(k)];
        const QByteArray piece = ToCodePage936(text.mid(i, n));
        // The running total is rounded and not each advance, so errors don't add up: three
        // advances of 3.4 pixels end at 3, 7 and 10, giving spacings of 3, 4 and 3.
        const int reach = RoundToDevice(logical * alongScale);
        // A character of two bytes carries its advance on the first and 0 on the second, which
        // keeps one spacing value for each byte.
        for (qsizetype k = 0; k < piece.size(); ++k)
            dx.push_back(Clamp16(k == 0 ? reach - placed : 0));
        placed = reach;
        bytes += piece;
        i += n;
    }
    // The length field is a signed 16-bit number; a longer text writes no record and leaves the
    // current position alone.
    if (bytes.size() > 32767)
        return;
    RecordFields f;
    f.I16(Clamp16(deviceRef.y()));
    f.I16(Clamp16(deviceRef.x()));
    f.I16(std::int16_t(bytes.size()));
    f.U16(0);
    f.Bytes(bytes);
    // The spacing values must begin on a word boundary, so an odd string gets one zero byte that
    // its length doesn't count.
    f.Pad2();
    for (std::int16_t v : dx)
        f.I16(v);
    Emit(wmf::ExtTextOut, std::move(f));

    // Centred text leaves the position where it was. The bits of Center include that of Right, so
    // Center is compared whole and ruled out before Right is tested.
    if (updateCP && (TextAlignment() & TextAlign::Center) != TextAlign::Center) {
        // Held in 64 bits so that adding or subtracting it can't overflow before the clamp.
        const std::int64_t advance = TextExtent(text).width();
        QPoint& current = MutableState().current;
        current.setX(ClampIntToDevice(current.x() + ((TextAlignment() & TextAlign::Right) ? -advance : advance)));
    }
}

void WindowsMetafileRecorder::StretchDraw(const QRect& dest, const QImage& image)
{
    // The corners in doubles: a destination as wide as the int range has
    // no int width, and a turned one's bounding box none either.
    const QPointF from(dest.left(), dest.top());
    const QPointF to(double(dest.right()) + 1, double(dest.bottom()) + 1);
    if (image.isNull() || from.x() == to.x() || from.y() == to.y())
        return;
    SyncClip();
    const QTransform m = Map();
    QPointF a = m.map(from);
    QPointF c = m.map(to);
    // No more pixels than the bitmap covers on the page, and no more than
    // what is left of the recording's budget.
    const QSize cover = SizeToCover(image, dest, m);
    const QSize size = budget_.Fit(cover);
    const QImage shown = scaled_.Scaled(image, size, size != cover);
    QImage picture = shown;
    if (!AxisAligned()) {
        // A turned bitmap fills its bounding box.
        const QRectF bounds = m.mapRect(QRectF(from, to).normalized());
        a = QPointF(std::floor(bounds.left()), std::floor(bounds.top()));
        c = QPointF(std::ceil(bounds.right()), std::ceil(bounds.bottom()));
    } else {
        a = QPointF(std::round(a.x()), std::round(a.y()));
        c = QPointF(std::round(c.x()), std::round(c.y()));
        // The record is given a positive extent and a picture that is already mirrored, instead of
        // a negative extent.
        if (c.x() < a.x() || c.y() < a.y())
            picture = shown.mirrored(c.x() < a.x(), c.y() < a.y());
    }
    const Span x = CutToRecordRange(std::min(a.x(), c.x()), std::max(a.x(), c.x()), picture.width());
    const Span y = CutToRecordRange(std::min(a.y(), c.y()), std::max(a.y(), c.y()), picture.height());
    if (x.low >= x.high || y.low >= y.high)
        return;
    // Crops the picture to the part that still shows, so the record below can use all of it with
    // source origin 0, 0.
    const QRect source(x.sourceLow, y.sourceLow, x.sourceHigh - x.sourceLow, y.sourceHigh - y.sourceLow);
    if (source != picture.rect())
        picture = picture.copy(source);
    const DibParts dib = DibFromImage(picture);
    RecordFields f;
    f.U32(gdi::SrcCopy);
    f.U16(0);  // DIB_RGB_COLORS
    f.I16(Clamp16(picture.height()));
    f.I16(Clamp16(picture.width()));
    f.I16(0);
    f.I16(0);
    // CutToRecordRange limits a span to 32767, so the extents fit without a clamp.
    f.I16(std::int16_t(y.high - y.low));
    f.I16(std::int16_t(x.high - x.low));
    f.I16(std::int16_t(y.low));
    f.I16(std::int16_t(x.low));
    f.Bytes(dib.info);
    f.Bytes(dib.bits);
    Emit(wmf::StretchDib, std::move(f));
}

void WindowsMetafileRecorder::SetPixel(int x, int y, TColor colour)
{
    SyncClip();
    // One pixel is set whatever the scale: the point is mapped, but not its size. Neither pen nor
    // brush is needed.
    const QPoint p = Round(Map().map(QPointF(x, y)));
    RecordFields f;
    f.U32(ColorToRGB(colour));
    f.I16(Clamp16(p.y()));
    f.I16(Clamp16(p.x()));
    Emit(wmf::SetPixel, std::move(f));
}

void WindowsMetafileRecorder::PaintPath(const QPainterPath& path, const QPen* pen, const QBrush* brush, bool)
{
    if (path.isEmpty() || (!pen && !brush))
        return;
    SyncClip();
    // Paths are drawn with copying and a transparent background whatever the canvas has set; the
    // cache notes it, so the next ordinary figure sets its own values again. The points are taken
    // as device pixels, without Map.
    UseRop(PenMode::Copy);
    UseBackground(BackgroundMode::Transparent, BkColor());
    const QList<QPolygonF> subpaths = path.toSubpathPolygons();
    if (brush && brush->style() != Qt::NoBrush) {
        Brush b{FromQColor(brush->color()), BrushStyle::Solid, {}};
        if (brush->style() == Qt::TexturePattern)
            b.texture = brush->textureImage();
        // A texture that is one of the standard hatch tiles is written as a real hatch brush,
        // which needs no bitmap.
        if (const std::optional<StandardHatchTile> hatch = StandardHatchOf(b.texture)) {
            b = Brush{FromQColor(QColor::fromRgba(hatch->fore)), BrushStyle(hatch->style + 2), {}};
            // The gaps of a hatch brush are painted by the background, so an opaque back colour
            // needs opaque mode and that colour.
            if (qAlpha(hatch->back) == 255)
                UseBackground(BackgroundMode::Opaque, FromQColor(QColor::fromRgb(hatch->back)));
        }
        else if (brush->gradient() && !brush->gradient()->stops().isEmpty())
            b.color = FromQColor(brush->gradient()->stops().first().second);
        UsePen(WmfPen{std::uint16_t(gdi::PsNull), 0, kBlack});
        UseBrush(b, PatternFillBox(path.boundingRect()));
        UseFillMode(path.fillRule() == Qt::WindingFill ? PolyFillMode::Winding : PolyFillMode::Alternate);
        std::vector<QPolygon> list;
        for (const QPolygonF& p : subpaths)
            list.push_back(Round(p));
        EmitPolyPolygon(list);
    }
    if (pen && pen->style() != Qt::NoPen) {
        WmfPen p;
        p.colour = FromQColor(pen->color());
        // A width of 0 is the one-pixel line of the records, used for cosmetic pens and for those
        // up to one pixel.
        p.width = pen->isCosmetic() || pen->widthF() <= 1.0 ? 0 : RoundToDevice(pen->widthF());
        // Solid is 0 and dotted 2; the other Qt styles are all written as dashes, 1.
        p.style = pen->style() == Qt::SolidLine ? 0 : pen->style() == Qt::DotLine ? 2 : 1;
        UsePen(p);
        // A clear brush, because closed subpaths are written as polygons and would otherwise be
        // filled again.
        UseBrush(Brush{kWhite, BrushStyle::Clear, {}}, PictureBox());
        for (const QPolygonF& sub : subpaths) {
            QPolygon q = Round(sub);
            // A subpath that ends on its first pixel becomes a polygon, so that its ends are
            // joined like the other corners; the repeated point goes, as the record closes itself.
            if (q.size() > 2 && q.first() == q.last()) {
                q.removeLast();
                EmitPoly(wmf::Polygon, q);
            } else {
                EmitPoly(wmf::Polyline, q);
            }
        }
    }
}

}  // namespace

namespace {

QByteArray PlaceableOf(const Metafile& metafile, qint64 bitmapBudget)
{
    if (metafile.IsEmpty())
        return QByteArray();
    const QSize size = metafile.SizeInPixels(kDpi);
    WindowsMetafileRecorder recorder(size, bitmapBudget);
    // The target has the size the recorder was made with, so the picture fills the canvas with one
    // unit to a pixel.
    PlayMetafile(recorder, metafile, QRectF(0, 0, size.width(), size.height()));
    return recorder.Finish();
}

}  // namespace

QByteArray WritePlaceableMetafile(const Metafile& metafile)
{
    return PlaceableOf(metafile, WrittenBitmapBudget::LimitForSourceBytes(metafile.Bytes().size()));
}

QByteArray WritePlaceableMetafile(const MetafileCanvas& recording)
{
    // A recording takes the way through its EMF bytes, so both overloads share one route and
    // differ only in where the budget comes from.
    return PlaceableOf(Metafile::FromBytes(WriteEnhancedMetafile(recording)), recording.BitmapBudget());
}

}  // namespace platform
