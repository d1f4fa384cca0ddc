/*
 * Turns the bytes of a metafile into header geometry and an index of records, refusing damaged
 * input with a ReadError. FromBytes picks the reader by the signature; the reader takes bounds,
 * frame, picture rectangle and scale from the header, then steps from record to record until the
 * end-of-file record. The fields of a record are checked before it enters the index, so a player
 * can rely on the counts and offsets covered by those checks. Bitmaps are not decoded while
 * reading: RecordBitmap does that on first request, into a cache that copies of a metafile share
 * together with its decode budget.
 */
#include "platform/metafile/metafile.h"

#include <QFile>
#include "platform/binary_file.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/device_independent_bitmap.h"
#include "platform/metafile/metafile_records.h"
#include "platform/read_error.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw ReadError(what);
}

// A frame edge in picture units, snapped to a whole unit when the 0.01 mm
// the frame is stored in cannot tell it from one.
double FrameEdge(int hundredthsMm, double unitsPerMm)
{
    // At 96 dpi a millimetre is 3.7795 units, so half a stored step is 0.0189 units. An edge of
    // 2646 comes to 100.0063 and snaps to 100; one of 2640 comes to 99.78 and stays fractional.
    const double v = hundredthsMm / 100.0 * unitsPerMm;
    const double r = std::round(v);
    return std::abs(v - r) <= 0.5 * unitsPerMm / 100.0 + 1e-9 ? r : v;
}

// Picture extents and edges a player can still reach with int coordinates.
constexpr double kMaxPictureCoordinate = 2147483647.0;

// The width or height of a stored rectangle, in 64 bits; a rectangle whose
// extent an int cannot hold is damage.
qint64 Extent(qint64 low, qint64 high, const char* what)
{
    // The parameters are 64 bits wide so that int edges are widened before the subtraction:
    // -2000000000 and 2000000000 give 4000000000, which is refused instead of wrapping. A negative
    // extent within range is returned as it is, and callers test its sign.
    const qint64 extent = high - low;
    if (extent > kMaxPictureCoordinate || extent < -kMaxPictureCoordinate)
        Fail(what);
    return extent;
}

// A size in 0.01 mm as an int, or damage.
int Hundredths(double v)
{
    // The comparison below is written negated so that NaN, which fails any comparison, is refused
    // too and never reaches the cast.
    const double r = std::round(v);
    if (!(std::abs(r) <= kMaxPictureCoordinate))
        Fail("EMF frame beyond the picture range");
    return int(r);
}

// Reference-device pixels per millimetre only where a device could have
// them; anything else counts as absent.
bool PlausibleResolution(double perMm)
{
    return std::isfinite(perMm) && perMm >= 1e-3 && perMm <= 1e6;
}

// An offset/size pair of a bitmap in an EMF record (offsets count from the
// record's first byte, 8 bytes before the parameters).
void CheckEmfBlock(const RecordReader& r, std::uint32_t offset, std::uint32_t size)
{
    // A size of zero means that the record has no such block, so its offset is not looked at.
    if (size == 0)
        return;
    // The subtraction is done in 64 bits: an offset of 108 becomes parameter position 100, and one
    // below 8 becomes negative instead of wrapping to a huge value.
    if (!r.Holds(qint64(offset) - 8, size))
        Fail("metafile bitmap outside its record");
}

// Checks a record by walking the reader over its fields in stored order; the values are used only
// to find how much must follow. Bytes after the last field the player needs are not examined, so
// longer records pass.
void CheckEnhanced(std::uint32_t type, RecordReader& r)
{
    auto fixed = [&](qint64 n) { r.Skip(n); };
    switch (type) {
    case emf::PolyBezier:
    case emf::Polygon:
    case emf::Polyline:
    case emf::PolyBezierTo:
    case emf::PolylineTo:
        // The 16 bytes are the bounding rectangle. A point then takes 8 bytes here and 4 in the
        // 16-bit forms below, so three points need 24 or 12 bytes.
        r.Skip(16);
        r.Skip(r.Count(r.U32(), 8) * 8);
        break;
    case emf::PolyBezier16:
    case emf::Polygon16:
    case emf::Polyline16:
    case emf::PolyBezierTo16:
    case emf::PolylineTo16:
        r.Skip(16);
        r.Skip(r.Count(r.U32(), 4) * 4);
        break;
    case emf::PolyPolyline:
    case emf::PolyPolygon:
    case emf::PolyPolyline16:
    case emf::PolyPolygon16: {
        // Only the points differ in width between the two forms; the polygon counts are 32 bits
        // wide in both.
        const qint64 pointBytes = (type == emf::PolyPolyline || type == emf::PolyPolygon) ? 8 : 4;
        r.Skip(16);
        const qint64 polys = r.U32();
        const qint64 points = r.U32();
        // Checked before the loop, so that a damaged polygon count cannot drive it past the
        // record.
        r.Count(polys, 4);
        qint64 sum = 0;
        for (qint64 i = 0; i < polys; ++i)
            sum += r.U32();
        // The total is stored apart from the single counts. Polygons of 3 and 4 points need a
        // total of 7, otherwise a player going by the single counts would leave the points that
        // the total vouches for.
        if (sum != points)
            Fail("metafile polygon counts do not add up");
        r.Skip(r.Count(points, pointBytes) * pointBytes);
        break;
    }
    case emf::SetWindowExtEx:
    case emf::SetWindowOrgEx:
    case emf::SetViewportExtEx:
    case emf::SetViewportOrgEx:
    case emf::MoveToEx:
    case emf::LineTo:
        fixed(8);
        break;
    case emf::SetPixelV:
        fixed(12);
        break;
    case emf::SetMapMode:
    case emf::SetBkMode:
    case emf::SetPolyFillMode:
    case emf::SetRop2:
    case emf::SetStretchBltMode:
    case emf::SetTextAlign:
    case emf::SetTextColor:
    case emf::SetBkColor:
    case emf::RestoreDC:
    case emf::SelectObject:
    case emf::DeleteObject:
    case emf::SetArcDirection:
    case emf::SelectClipPath:
        fixed(4);
        break;
    case emf::IntersectClipRect:
    case emf::ScaleViewportExtEx:
    case emf::ScaleWindowExtEx:
    case emf::Ellipse:
    case emf::Rectangle:
        fixed(16);
        break;
    case emf::SetWorldTransform:
        fixed(24);
        break;
    case emf::ModifyWorldTransform:
        fixed(28);
        break;
    case emf::CreatePen:
        fixed(20);
        break;
    case emf::CreateBrushIndirect:
        fixed(16);
        break;
    case emf::RoundRect:
        fixed(24);
        break;
    case emf::Arc:
    case emf::Chord:
    case emf::Pie:
        fixed(32);
        break;
    case emf::ExtSelectClipRgn: {
        // Zero bytes of region data is valid and means that the record carries no region.
        const qint64 bytes = r.U32();
        r.U32();  // mode
        r.Count(bytes, 1);
        if (bytes > 0) {
            if (bytes < 32)
                Fail("metafile region header too short");
            // The region header is 32 bytes: 8 skipped here, the 4-byte rectangle count, then 20
            // more. Each rectangle takes 16, so 64 bytes of data can hold at most two.
            r.Skip(8);
            const qint64 rects = r.U32();
            r.Skip(20);
            if (rects > (bytes - 32) / 16)
                Fail("metafile region count beyond its data");
        }
        break;
    }
    case emf::BitBlt:
    case emf::StretchBlt: {
        // Bounds, destination, raster operation, source origin, source transform, background
        // colour and usage come before the bitmap offsets. StretchBlt adds the source size after
        // them, which must be present as well.
        r.Skip(16 + 16 + 4 + 8 + 24 + 4 + 4);
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        if (type == emf::StretchBlt)
            r.Skip(8);
        CheckEmfBlock(r, offBmi, cbBmi);
        CheckEmfBlock(r, offBits, cbBits);
        break;
    }
    case emf::StretchDIBits: {
        r.Skip(16 + 24);
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        r.Skip(16);
        CheckEmfBlock(r, offBmi, cbBmi);
        CheckEmfBlock(r, offBits, cbBits);
        break;
    }
    case emf::CreateDIBPatternBrushPt: {
        r.Skip(8);
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        CheckEmfBlock(r, offBmi, cbBmi);
        CheckEmfBlock(r, offBits, cbBits);
        break;
    }
    case emf::ExtCreatePen: {
        // The brush handle's counterpart here is the pen handle; after the bitmap offsets come
        // five 4-byte style fields and then the count of dash entries, 4 bytes each.
        r.Skip(4);
        const std::uint32_t offBmi = r.U32();
        const std::uint32_t cbBmi = r.U32();
        const std::uint32_t offBits = r.U32();
        const std::uint32_t cbBits = r.U32();
        r.Skip(20);
        r.Skip(r.Count(r.U32(), 4) * 4);
        CheckEmfBlock(r, offBmi, cbBmi);
        CheckEmfBlock(r, offBits, cbBits);
        break;
    }
    case emf::ExtCreateFontIndirectW:
        // Handle and basic logical font only; the longer extended font data may be absent.
        fixed(4 + 92);
        break;
    case emf::ExtTextOutA:
    case emf::ExtTextOutW: {
        r.Skip(16 + 12 + 8);
        const qint64 chars = r.U32();
        const std::uint32_t offString = r.U32();
        const std::uint32_t options = r.U32();
        // The rectangle is left out altogether when this option is set, which moves the spacing
        // offset that follows it by 16 bytes.
        if (!(options & gdi::EtoNoRect))
            r.Skip(16);
        const std::uint32_t offDx = r.U32();
        const qint64 unit = type == emf::ExtTextOutW ? 2 : 1;
        // The string is found by offset, so it is checked by position and not by walking on. Wide
        // characters take two bytes each, the others one.
        if (chars > (qint64(1) << 24) || !r.Holds(qint64(offString) - 8, chars * unit))
            Fail("metafile text outside its record");
        // Offset zero means no spacing was stored. Otherwise a character has one 4-byte advance,
        // or an x and y pair with the Pdy option: ten characters need 40 or 80 bytes.
        if (offDx != 0 && !r.Holds(qint64(offDx) - 8, chars * 4 * ((options & gdi::EtoPdy) ? 2 : 1)))
            Fail("metafile text spacing outside its record");
        break;
    }
    default:
        break;  // not played: kept and skipped
    }
}

// The same walk for WMF records, whose parameters are mostly 16-bit words, so a point takes 4
// bytes and a rectangle 8.
void CheckPlaceable(std::uint32_t function, RecordReader& r)
{
    switch (function) {
    case wmf::SetBkMode:
    case wmf::SetMapMode:
    case wmf::SetRop2:
    case wmf::SetPolyFillMode:
    case wmf::SetStretchBltMode:
    case wmf::SetTextAlign:
    case wmf::RestoreDC:
    case wmf::SelectObject:
    case wmf::DeleteObject:
        r.Skip(2);
        break;
    case wmf::SetBkColor:
    case wmf::SetTextColor:
    case wmf::SetWindowOrg:
    case wmf::SetWindowExt:
    case wmf::SetViewportOrg:
    case wmf::SetViewportExt:
    case wmf::OffsetWindowOrg:
    case wmf::OffsetViewportOrg:
    case wmf::LineTo:
    case wmf::MoveTo:
        r.Skip(4);
        break;
    case wmf::ScaleWindowExt:
    case wmf::ScaleViewportExt:
    case wmf::ExcludeClipRect:
    case wmf::IntersectClipRect:
    case wmf::Ellipse:
    case wmf::Rectangle:
    case wmf::SetPixel:
    case wmf::CreateBrushIndirect:
        r.Skip(8);
        break;
    case wmf::CreatePenIndirect:
        r.Skip(10);
        break;
    case wmf::RoundRect:
    case wmf::PatBlt:
        r.Skip(12);
        break;
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
        r.Skip(16);
        break;
    case wmf::CreateFontIndirect:
        r.Skip(18);
        break;
    case wmf::Polygon:
    case wmf::Polyline: {
        const qint64 n = r.I16();
        r.Skip(r.Count(n, 4) * 4);
        break;
    }
    case wmf::PolyPolygon: {
        const qint64 polys = r.U16();
        // The table of counts must fit before the loop reads it. The sum is kept in 64 bits, since
        // many counts of up to 65535 can add up past an int.
        r.Count(polys, 2);
        qint64 sum = 0;
        for (qint64 i = 0; i < polys; ++i)
            sum += r.U16();
        r.Skip(r.Count(sum, 4) * 4);
        break;
    }
    case wmf::TextOut: {
        const qint64 n = r.I16();
        r.Skip(r.Count(n, 1));
        // The string is padded to a whole word before the position: five characters take 5 bytes,
        // 1 of padding and 4 for the point.
        r.Skip(n & 1);
        r.Skip(4);
        break;
    }
    case wmf::ExtTextOut: {
        r.Skip(4);
        const qint64 n = r.I16();
        const std::uint16_t options = r.U16();
        // The rectangle is stored only when one of these options uses it.
        if (options & (gdi::EtoOpaque | gdi::EtoClipped))
            r.Skip(8);
        r.Skip(r.Count(n, 1));
        break;
    }
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt:
    case wmf::StretchDib:
    case wmf::DibCreatePatternBrush: {
        // Bytes ahead of the packed bitmap, whose place in the record follows from the function
        // alone since WMF stores no offset to it.
        const qint64 fixed = function == wmf::DibBitBlt       ? 16
                             : function == wmf::DibStretchBlt ? 20
                             : function == wmf::StretchDib    ? 22
                                                              : 4;
        r.Skip(fixed);
        // The forms without a bitmap carry one reserved word instead.
        if ((function == wmf::DibBitBlt || function == wmf::DibStretchBlt) && r.Remaining() <= 2)
            break;
        if (PackedDibInfoSize(r.Data() + r.Position(), r.Remaining()) < 0)
            Fail("metafile bitmap header damaged");
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Picks the check by kind; with an Empty kind nothing is checked. The parameters start after the
// type and size fields, so the size passed must leave those out.
void CheckMetafileRecord(MetafileKind kind, std::uint32_t type, const uchar* params, qint64 size)
{
    RecordReader r(params, size);
    if (kind == MetafileKind::Enhanced)
        CheckEnhanced(type, r);
    else if (kind == MetafileKind::Placeable)
        CheckPlaceable(type, r);
}

// What copies of a metafile hold in common: the budget and the bitmaps decoded so far, keyed by
// record offset.
struct Metafile::Decoded {
    DecodeBudgetPtr budget;
    std::unordered_map<qint64, QImage> bitmaps;
};

// The method is const but fills the shared cache, so a decode made through one copy serves the
// others.
QImage Metafile::RecordBitmap(qint64 key, const std::function<QImage(DecodeBudget&)>& decode) const
{
    if (!decoded_)
        return QImage();
    const auto found = decoded_->bitmaps.find(key);
    if (found != decoded_->bitmaps.end())
        return found->second;
    // The result is stored even when it is null, so a refused bitmap is not tried again. If decode
    // throws, nothing is stored and the next call runs it anew.
    QImage image = decode(*decoded_->budget);
    decoded_->bitmaps.emplace(key, image);
    return image;
}

const DecodeBudgetPtr& Metafile::Budget() const
{
    // The method returns a reference, so the null pointer it gives for an empty metafile has to
    // outlive the call.
    static const DecodeBudgetPtr none;
    return decoded_ ? decoded_->budget : none;
}

Metafile Metafile::FromBytes(const QByteArray& bytes, DecodeBudgetPtr budget)
{
    Metafile m;
    m.bytes_ = bytes;
    const qint64 n = bytes.size();
    if (n == 0)
        Fail("empty metafile");
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    // The length test comes first because the signature occupies bytes 40 to 43. Whatever does not
    // match goes to the placeable reader, which refuses it unless its own key is there.
    if (n >= 44 && qFromLittleEndian<std::uint32_t>(d) == emf::Header &&
        qFromLittleEndian<std::uint32_t>(d + 40) == emf::Signature)
        m.ReadEnhanced();
    else
        m.ReadPlaceable();
    // Equal bytes of one file decode their bitmaps once, as copies of one
    // metafile do: what a bitmap decodes to depends on the bytes alone.
    static const char kDecodedKind = 0;
    // The budget is captured by reference, so make uses the value it has when it runs. In the
    // branch without a given budget the new one must therefore be assigned before make is called.
    auto make = [&budget] {
        auto decoded = std::make_shared<Decoded>();
        decoded->budget = budget;
        return decoded;
    };
    if (budget) {
        // The address of the static marks the kind of decode held, and being static it is the same
        // in every call. The cast relies on make being what creates the entries under that key.
        m.decoded_ = std::static_pointer_cast<Decoded>(budget->SharedDecode(&kDecodedKind, bytes, make));
    } else {
        budget = DecodeBudget::ForFileBytes(n);
        m.decoded_ = make();
    }
    return m;
}

Metafile Metafile::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("metafile cannot be opened");
    const QByteArray bytes = file.readAll();
    // readAll returns what it got and reports no failure itself, so a read error shows only here;
    // without this test a part of the file would be parsed as the whole.
    if (file.error() != QFileDevice::NoError)
        Fail("metafile cannot be read");
    return FromBytes(bytes);
}

bool Metafile::Load(const QByteArray& bytes, DecodeBudgetPtr budget)
{
    // The new metafile is complete before the assignment, which is why a failure leaves this one
    // untouched. Only ReadError becomes false; other exceptions pass through.
    try {
        *this = FromBytes(bytes, std::move(budget));
        return true;
    } catch (const ReadError&) {
        return false;
    }
}

bool Metafile::SaveToFile(const QString& path) const
{
    return WriteFileAtomically(path, bytes_);
}

namespace {

// A size rounded to an int, kept within the int range.
int SizeToInt(double v)
{
    // Casting a double outside the int range is undefined, hence zero for non-finite values and
    // the clamp before the cast.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::round(v), -kMaxPictureCoordinate, kMaxPictureCoordinate));
}

}  // namespace

QSize Metafile::LogicalSize() const
{
    return QSize(SizeToInt(pictureRect_.width()), SizeToInt(pictureRect_.height()));
}

QSize Metafile::SizeInPixels(int dpi) const
{
    // An invalid size, not a zero one, tells callers that there is no picture to measure.
    if (IsEmpty() || unitsPerMm_.width() <= 0 || unitsPerMm_.height() <= 0)
        return QSize();
    // Units to millimetres, then to pixels: 2880 units of a WMF at 1440 per inch are 50.8 mm, or
    // 192 pixels at 96 dpi.
    return QSize(SizeToInt(pictureRect_.width() / unitsPerMm_.width() * dpi / 25.4),
                 SizeToInt(pictureRect_.height() / unitsPerMm_.height() * dpi / 25.4));
}

void Metafile::ReadEnhanced()
{
    const auto* d = reinterpret_cast<const uchar*>(bytes_.constData());
    const qint64 n = bytes_.size();
    RecordReader h(d, n);
    h.U32();
    const qint64 headerSize = h.U32();
    if (headerSize < emf::HeaderSizeBase || headerSize > n || headerSize % 4 != 0)
        Fail("EMF header size");
    // The four reads are separate statements because the order in which function arguments are
    // evaluated is not fixed. The edges are stored as read, so right and bottom are the header's
    // own values.
    auto rect = [&] {
        const int l = h.I32();
        const int t = h.I32();
        const int r = h.I32();
        const int b = h.I32();
        return QRect(QPoint(l, t), QPoint(r, b));
    };
    bounds_ = rect();
    frame_ = rect();
    h.Skip(8);  // signature, version
    const qint64 declaredBytes = h.U32();
    h.U32();  // record count
    objectCount_ = h.U16();
    h.Skip(2);
    const qint64 descriptionChars = h.U32();
    const qint64 descriptionOffset = h.U32();
    h.Skip(4);
    const int deviceX = h.I32();
    const int deviceY = h.I32();
    const int mmX = h.I32();
    const int mmY = h.I32();
    // The extension fields are there only when the header reaches them
    // before the description or pixel format it points to: a writer may put
    // its description right after the base fields and still count a longer
    // header.
    qint64 fieldsEnd = headerSize;
    // The base fields end at byte 88. With a header size of 108 but a description at 88, fieldsEnd
    // drops to 88 and the description's text is not read as pixel format or micrometres.
    auto cutAt = [&](qint64 count, qint64 offset) {
        if (count != 0 && offset >= emf::HeaderSizeBase && offset < fieldsEnd)
            fieldsEnd = offset;
    };
    cutAt(descriptionChars, descriptionOffset);
    int umX = 0;
    int umY = 0;
    if (fieldsEnd >= emf::HeaderSizeWithPixelFormat) {
        const qint64 pixelFormatSize = h.U32();
        const qint64 pixelFormatOffset = h.U32();
        h.Skip(4);  // OpenGL flag
        // Cut again before the micrometres are read, since a pixel format placed right after its
        // own fields occupies their place.
        cutAt(pixelFormatSize, pixelFormatOffset);
        if (fieldsEnd >= emf::HeaderSizeWithMicrometres) {
            umX = h.I32();
            umY = h.I32();
        }
    }
    // Declared bytes beyond the real ones mean a truncated file; extra bytes after the picture are
    // accepted.
    if (declaredBytes > n)
        Fail("EMF shorter than its header says");

    // Reference-device pixels per millimetre; micrometres are the precise form.
    double perMmX = 96 / 25.4;
    double perMmY = 96 / 25.4;
    // Both axes must be plausible for a source to be used, so the two never come from different
    // fields. 1920 pixels over 508000 micrometres give 3.7795 per millimetre, which is 96 dpi; the
    // whole millimetres come next and the 96 dpi preset last.
    if (deviceX > 0 && deviceY > 0 && umX > 0 && umY > 0 && PlausibleResolution(deviceX * 1000.0 / umX) &&
        PlausibleResolution(deviceY * 1000.0 / umY)) {
        perMmX = deviceX * 1000.0 / umX;
        perMmY = deviceY * 1000.0 / umY;
    } else if (deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0 && PlausibleResolution(double(deviceX) / mmX) &&
               PlausibleResolution(double(deviceY) / mmY)) {
        perMmX = double(deviceX) / mmX;
        perMmY = double(deviceY) / mmY;
    }
    unitsPerMm_ = QSizeF(perMmX, perMmY);
    // Widths and heights in 64 bits: the edges may lie anywhere in int.
    Extent(bounds_.left(), bounds_.right(), "EMF bounds beyond the picture range");
    Extent(bounds_.top(), bounds_.bottom(), "EMF bounds beyond the picture range");
    const qint64 frameW = Extent(frame_.left(), frame_.right(), "EMF frame beyond the picture range");
    const qint64 frameH = Extent(frame_.top(), frame_.bottom(), "EMF frame beyond the picture range");
    if (frameW > 0 && frameH > 0) {
        const double l = FrameEdge(frame_.left(), perMmX);
        const double t = FrameEdge(frame_.top(), perMmY);
        // The size is taken between snapped edges, so a frame from 0 to 2646 at 96 dpi is exactly
        // 100 units wide.
        pictureRect_ = QRectF(l, t, FrameEdge(frame_.right(), perMmX) - l, FrameEdge(frame_.bottom(), perMmY) - t);
    } else {
        // No frame: the bounds (inclusive) stand for it.
        pictureRect_ = QRectF(bounds_.left(), bounds_.top(), double(bounds_.right()) - bounds_.left() + 1.0,
                              double(bounds_.bottom()) - bounds_.top() + 1.0);
        // The frame is derived back from the picture so that both agree: bounds 0 to 99 make a
        // width of 100 units, and at 96 dpi a right edge of 2646.
        frame_ = QRect(QPoint(Hundredths(pictureRect_.left() / perMmX * 100),
                              Hundredths(pictureRect_.top() / perMmY * 100)),
                       QPoint(Hundredths(pictureRect_.right() / perMmX * 100),
                              Hundredths(pictureRect_.bottom() / perMmY * 100)));
    }
    for (double edge : {pictureRect_.left(), pictureRect_.top(), pictureRect_.right(), pictureRect_.bottom()})
        if (!(std::abs(edge) <= kMaxPictureCoordinate))
            Fail("EMF picture beyond the picture range");

    qint64 pos = 0;
    bool ended = false;
    // Only the end-of-file record ends the walk; running out of bytes first is damage. A size of
    // at least 8 guarantees progress, and bytes after the last record are not indexed.
    while (!ended) {
        if (n - pos < 8)
            Fail("EMF ends without its end-of-file record");
        const std::uint32_t type = qFromLittleEndian<std::uint32_t>(d + pos);
        const qint64 size = qFromLittleEndian<std::uint32_t>(d + pos + 4);
        if (size < 8 || size % 4 != 0 || size > n - pos)
            Fail("EMF record size beyond the bytes left");
        MetafileRecord record{type, pos, size, pos + 8, size - 8};
        // The header is the record at position 0. Its fields were read above, so it is indexed
        // without this check and becomes the first entry.
        if (pos > 0)
            CheckMetafileRecord(MetafileKind::Enhanced, type, d + record.paramOffset, record.paramSize);
        records_.push_back(record);
        ended = type == emf::Eof;
        pos += size;
    }
    kind_ = MetafileKind::Enhanced;
}

void Metafile::ReadPlaceable()
{
    const auto* d = reinterpret_cast<const uchar*>(bytes_.constData());
    const qint64 n = bytes_.size();
    if (n < wmf::PlaceableHeaderSize + wmf::HeaderSize)
        Fail("not a metafile");
    RecordReader h(d, n);
    if (h.U32() != wmf::PlaceableKey)
        Fail("not a metafile");
    // The checksum is the exclusive or of the first ten 16-bit words, that is the 20 bytes ahead
    // of the stored value.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<std::uint16_t>(d + 2 * i);
    h.Skip(2);
    const int l = h.I16();
    const int t = h.I16();
    const int r = h.I16();
    const int b = h.I16();
    int inch = h.U16();
    h.Skip(4);
    if (h.U16() != sum)
        Fail("placeable metafile checksum");
    // Zero would be divided by below, so it is replaced before any use.
    if (inch == 0)
        inch = 96;

    const std::uint16_t fileType = h.U16();
    const std::uint16_t headerWords = h.U16();
    h.U16();  // version
    const qint64 declaredWords = h.U32();
    objectCount_ = h.U16();
    h.Skip(6);
    // The header length counts 16-bit words, so 9 stands for the 18 bytes of the standard header.
    if ((fileType != 1 && fileType != 2) || headerWords != 9)
        Fail("WMF header");
    // Some writers count the placeable header in the size as well; the key
    // and checksum are what identify the file.
    if (declaredWords * 2 > n)
        Fail("WMF shorter than its header says");

    // Built from a width and height, which may be negative when the box runs upwards. A box with
    // top 100 and bottom 0 keeps a height of -100 here, while pictureRect_ becomes 0 to 100.
    bounds_ = QRect(l, t, r - l, b - t);
    pictureRect_ = QRectF(bounds_).normalized();
    unitsPerMm_ = QSizeF(inch / 25.4, inch / 25.4);
    // An inch is 2540 hundredths of a millimetre, so at 1440 units per inch the coordinate 1440
    // gives 2540.
    auto hundredths = [&](int v) { return int(std::lround(v * 2540.0 / inch)); };
    frame_ = QRect(QPoint(hundredths(l), hundredths(t)), QPoint(hundredths(r), hundredths(b)));

    // Records start after both headers, so unlike with an EMF the first entry of the index is an
    // ordinary record.
    qint64 pos = wmf::PlaceableHeaderSize + wmf::HeaderSize;
    bool ended = false;
    while (!ended) {
        if (n - pos < 6)
            Fail("WMF ends without its end-of-file record");
        // Sizes count 16-bit words and are widened before doubling, so a large damaged value
        // cannot wrap to a small one. The smallest record is 6 bytes: 4 of size and 2 of function.
        const qint64 size = qint64(qFromLittleEndian<std::uint32_t>(d + pos)) * 2;
        const std::uint16_t function = qFromLittleEndian<std::uint16_t>(d + pos + 4);
        if (size < 6 || size > n - pos)
            Fail("WMF record size beyond the bytes left");
        MetafileRecord record{function, pos, size, pos + 6, size - 6};
        CheckMetafileRecord(MetafileKind::Placeable, function, d + record.paramOffset, record.paramSize);
        records_.push_back(record);
        ended = function == wmf::Eof;
        pos += size;
    }
    kind_ = MetafileKind::Placeable;
}

}  // namespace platform
