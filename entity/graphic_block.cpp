/*
 * Keeps a picture inside a rectangle entity and draws, edits, saves and loads it. TBlockPicture
 * holds a metafile, a decoded raster or bytes that did not decode, and kind_ selects the branch in
 * its methods; CGraphic adds the box from CRectangle and blockId. On loading, the stored bytes are
 * tried as a metafile first and then as a raster, and Save writes back what Bytes returns rather
 * than encoding the picture again. Drawing maps two box corners to device points and turns the
 * canvas for a slanted box.
 */
#include "entity/graphic_block.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/numeric_compare.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/metafile/metafile_player.h"
#include "platform/read_error.h"
#include "support/canvas_text.h"

namespace {

constexpr std::int32_t kGraphicMarker = -1;
constexpr TMarkerPolicy kMarkers{"CGraphic", kGraphicMarker};
constexpr int kEraseBorderWidth = 3;

// Built once on first use, so it is ready even for a block created by another static object during
// start-up.
const QString& GraphicCaption()
{
    static const QString caption = QStringLiteral("图块");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtGraphic, &MakeDefaultEntity<CGraphic>);

// Fixed by the class, unlike typeId, which is a plain field that Clone copies.
int CGraphic::ClassTypeCode() const
{
    return EtGraphic;
}

// --- TBlockPicture -------------------------------------------------------------

TBlockPicture::TBlockPicture(platform::Metafile metafile)
{
    // An empty metafile leaves kind_ at its default, so the Metafile kind set below always comes
    // with content.
    if (metafile.IsEmpty())
        return;
    kind_ = Kind::Metafile;
    metafile_ = std::move(metafile);
}

TBlockPicture::TBlockPicture(platform::PictureFile raster)
{
    if (raster.IsEmpty())
        return;
    kind_ = Kind::Raster;
    // Shared and const: copies of the picture use one decoded raster, and none of them can change
    // it for the others.
    raster_ = std::make_shared<const platform::PictureFile>(std::move(raster));
}

TBlockPicture TBlockPicture::FromBytes(const QByteArray& bytes, bool* decoded,
                                      const platform::DecodeBudgetPtr& budget)
{
    if (decoded)
        *decoded = false;
    if (bytes.isEmpty())
        return {};
    // The metafile reader goes first; only bytes it refuses are examined for a raster kind.
    platform::Metafile metafile;
    if (metafile.Load(bytes, budget)) {
        if (decoded)
            *decoded = true;
        return TBlockPicture(std::move(metafile));
    }
    return FromRasterBytes(bytes, platform::PictureKindFromBytes(bytes), decoded, budget);
}

TBlockPicture TBlockPicture::FromRasterBytes(const QByteArray& bytes, platform::PictureKind kind, bool* decoded,
                                            const platform::DecodeBudgetPtr& budget)
{
    if (decoded)
        *decoded = false;
    if (bytes.isEmpty())
        return {};
    // What is made depends on the bytes, the kind and the budget alone, so
    // equal bytes of one kind and budget may share it.
    auto make = [&bytes, kind](platform::DecodeBudget& paying) -> std::shared_ptr<platform::PictureFile> {
        platform::PictureFile raster = platform::PictureFile::FromBytes(bytes, kind, &paying);
        // The given kind may not match the content, so the kind found in the bytes gets a second
        // try. A picture refused as too large is not retried, and both attempts draw on the same
        // budget.
        if (raster.IsEmpty() && !raster.TooLarge()) {
            const platform::PictureKind content = platform::PictureKindFromBytes(bytes);
            if (content != kind && content != platform::PictureKind::None)
                raster = platform::PictureFile::FromBytes(bytes, content, &paying);
        }
        if (raster.IsEmpty())
            return {};
        return std::make_shared<platform::PictureFile>(std::move(raster));
    };
    std::shared_ptr<const platform::PictureFile> raster;
    if (budget) {
        // One address per stored kind: the kind read first decides what
        // the bytes give, so it is part of the key.
        static const char kRasterKinds[4] = {};
        static_assert(int(platform::PictureKind::Jpeg) < 4);
        // Only the address of the array element serves as the key; its content is never read. The
        // cast relies on whatever is stored under these addresses having come from make. A kind
        // numbered 4 or above would need a longer array.
        raster = std::static_pointer_cast<const platform::PictureFile>(
            budget->SharedDecode(&kRasterKinds[int(kind)], bytes, [&] { return make(*budget); }));
    } else {
        // Without a shared budget the decode gets one of its own, sized from the byte count; the
        // temporary lives until make returns.
        raster = make(*platform::DecodeBudget::ForFileBytes(bytes.size()));
    }
    if (!raster)
        return {};
    if (decoded)
        *decoded = true;
    TBlockPicture picture;
    picture.kind_ = Kind::Raster;
    picture.raster_ = std::move(raster);
    return picture;
}

// No kind is set, so Size gives nothing and Draw paints nothing, while Bytes still returns the
// data for saving.
TBlockPicture TBlockPicture::Undecoded(QByteArray bytes)
{
    TBlockPicture picture;
    picture.undecoded_ = std::move(bytes);
    return picture;
}

// The static empty file lets callers hold a reference even when there is no raster.
const platform::PictureFile& TBlockPicture::Raster() const
{
    static const platform::PictureFile none;
    return raster_ ? *raster_ : none;
}

// The Raster branch dereferences raster_ unchecked, so kind_ may become Raster only together with
// a non-null raster_.
const QByteArray& TBlockPicture::Bytes() const
{
    switch (kind_) {
    case Kind::Metafile:
        return metafile_.Bytes();
    case Kind::Raster:
        return raster_->Bytes();
    case Kind::Empty:
        break;
    }
    return undecoded_;
}

QSize TBlockPicture::Size() const
{
    switch (kind_) {
    case Kind::Metafile:
        // Measured at 96 dots per inch, the resolution ToImage also gives its canvas, so the two
        // agree.
        return metafile_.SizeInPixels(96);
    case Kind::Raster:
        return raster_->Size();
    case Kind::Empty:
        break;
    }
    return {};
}

QImage TBlockPicture::ToImage(qint64 maxBytes) const
{
    // A raster comes back at its own size; maxBytes limits only the rendering of a metafile.
    if (kind_ == Kind::Raster)
        return raster_->Image();
    if (kind_ != Kind::Metafile)
        return {};
    // A frame of any size may be stored: larger ones are rendered scaled
    // down, proportions kept, to the largest picture a reader would take,
    // allocation limit included.
    QSize size = Size();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const double w = size.width();
    const double h = size.height();
    double pixels = double(platform::DecodedPicturePixelsAllowed());
    // Four bytes per RGB32 pixel. If this is the tightest limit, 4,000,000 bytes allow 1,000,000
    // pixels, so a 2000 x 2000 frame gets the factor sqrt(1/4) = 0.5 and becomes 1000 x 1000.
    if (maxBytes > 0)
        pixels = std::min(pixels, double(maxBytes / 4));
    const double fit = std::min({1.0, platform::kMaxPictureSide / w, platform::kMaxPictureSide / h,
                                 std::sqrt(pixels / (w * h))});
    // Truncation could bring the short side of a very long frame to 0, which would make a null
    // image, hence the minimum of 1.
    if (fit < 1.0)
        size = QSize(std::max(1, int(w * fit)), std::max(1, int(h * fit)));
    // Played onto the picture itself, which is ours once the canvas ends.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // A new QImage has undefined pixels, and the metafile need not cover the whole frame.
    image.fill(Qt::white);
    // 96 / 0.0254 is about 3779.5, rounded to 3780.
    const int dotsPerMeter = int(std::lround(96 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        platform::PainterCanvas canvas(&image, 96, 96);
        platform::PlayMetafile(canvas, metafile_, QRectF(0, 0, size.width(), size.height()));
    }
    return image;
}

QByteArray TBlockPicture::EncodedBytes(platform::PictureKind kind) const
{
    if (kind == platform::PictureKind::None || IsEmpty())
        return {};
    // A raster already in the wanted kind is handed out as stored, which avoids a second, possibly
    // lossy, encoding.
    if (kind_ == Kind::Raster && raster_->Kind() == kind)
        return raster_->Bytes();
    const QImage image = ToImage();
    if (image.isNull())
        return {};
    return platform::PictureFile::FromImage(image, kind).Bytes();
}

void TBlockPicture::Draw(platform::Canvas& canvas, const QRect& dest) const
{
    switch (kind_) {
    case Kind::Metafile:
        platform::PlayMetafile(canvas, metafile_, QRectF(dest.x(), dest.y(), dest.width(), dest.height()));
        break;
    case Kind::Raster:
        canvas.StretchDraw(dest, raster_->Image());
        break;
    case Kind::Empty:
        break;
    }
}

// Compares encoded bytes, not pixels: the same image stored in two formats is unequal, and
// undecoded pictures are compared by their raw bytes.
bool TBlockPicture::operator==(const TBlockPicture& other) const
{
    return kind_ == other.kind_ && Bytes() == other.Bytes();
}

// --- CGraphic ------------------------------------------------------------------

CGraphic::CGraphic()
{
    CGraphic::SetDefaults();
}

CGraphic::CGraphic(const TPosition2D& corner1, const TPosition2D& corner2, const TBlockPicture& picture)
    : CRectangle(corner1, corner2)
{
    CGraphic::SetDefaults();
    this->picture = picture;
}

// The base is default-built, so the box and the other base fields arrive through CopyFrom, which
// must follow SetDefaults or its blockId would be reset to 0.
CGraphic::CGraphic(const CGraphic& other) : CRectangle()
{
    CGraphic::SetDefaults();
    CopyFrom(other);
    picture = other.picture;
}

CGraphic& CGraphic::operator=(const CGraphic& other)
{
    CopyFrom(other);
    picture = other.picture;
    return *this;
}

CGraphic::~CGraphic() = default;

// Leaves the picture alone; the copy constructor and assignment copy it themselves, and Clone
// passes it to the constructor.
void CGraphic::CopyFrom(const CGraphic& source)
{
    CRectangle::CopyFrom(source);
    blockId = source.blockId;
}

std::unique_ptr<CEntity> CGraphic::Clone() const
{
    auto copy = std::make_unique<CGraphic>(p1, p2, picture);
    copy->CopyFrom(*this);
    // The constructor has set typeId to EtGraphic, so the source's own value is put back last.
    copy->typeId = typeId;
    return copy;
}

// blockId takes no part: blocks that differ only there are equal.
bool CGraphic::IsEqual(const CEntity& other) const
{
    const auto* g = dynamic_cast<const CGraphic*>(&other);
    return g && CRectangle::IsEqual(other) && picture == g->picture;
}

void CGraphic::SetDefaults()
{
    typeId = EtGraphic;
    name = GraphicCaption();
    blockId = 0;
}

void CGraphic::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    // ApplyPenBrush sets pen width, colour and style, so it has to run before the draw kind
    // adjusts the pen.
    ApplyPenBrush(mode);
    ApplyDrawModePen(mode);
    DrawPicture(mode);
    if (mode.drawKind == DrawOutline)
        DrawGrips(mode);
}

void CGraphic::DrawPicture(const TDrawMode& mode) const
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    // Comes before the empty test, so a block without a picture is erased as well.
    if (mode.drawKind == DrawErase) {
        // Erasing paints over the picture's whole box, turned or not. The
        // stretched picture may reach a pixel past the box's outline along a
        // slanted edge, so the white border is wider than a pixel.
        const TDeviceMapping toDevice(mode);
        QPolygon outline(4);
        const std::array<TPosition2D, 4> ring = Outline();
        for (int i = 0; i < 4; ++i)
            outline[i] = toDevice(ring[static_cast<std::size_t>(i)]);
        canvas->SetPen({platform::kWhite, platform::PenStyle::Solid, kEraseBorderWidth, platform::PenMode::Copy,
                        false});
        canvas->SetBrushStyle(platform::BrushStyle::Solid);
        canvas->SetBrushColor(platform::kWhite);
        canvas->Polygon(outline);
        return;
    }
    if (picture.IsEmpty())
        return;
    const double angle = LineAngle(p1, p4);
    QPoint a = ToDevicePoint(mode, p1);
    QPoint b = ToDevicePoint(mode, p2);
    // A turned box is drawn upright in a turned low-metric space, its two
    // corners re-expressed there so they name the same pixels.
    const bool turned = angle != 0.0;
    // The saved level brings back the unturned canvas, which the grips drawn afterwards by Draw
    // depend on.
    const int level = turned ? canvas->SaveDC() : 0;
    if (turned)
        support::SetRotatedTransformKeepPoints(mode, angle, 1.0, a, b);
    // Sizes are plain differences: x from 10 to 30 gives width 20, where QRect built from two
    // points would count both ends and give 21.
    picture.Draw(*canvas, QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y()));
    if (turned)
        canvas->RestoreDC(level);
}

void CGraphic::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    // Kinds below 2 are handled here as a scale about the opposite corner; the rest move as in a
    // plain rectangle.
    if (kind >= 2) {
        CRectangle::MoveGrip(mode, from, to, kind);
        return;
    }
    const double tol = mode.ApertureToDrawing(PickAperture);
    const auto near = [&](const TPosition2D& p) { return p.DistanceTo(from) < tol; };
    TPosition2D origin;
    if (near(p2))
        origin = p1;
    else if (near(p1))
        origin = p2;
    else
        return;
    // Only an upright box keeps its proportions under an axis scale.
    if (!geometry::FixedDecimalEqual(p2.y, p3.y, 10))
        return;
    const auto factor = [](double toV, double fromV, double originV) {
        // A grab point level with the origin would divide by zero, so that axis counts as
        // unscaled.
        if (geometry::FixedDecimalEqual(fromV, originV, 10))
            return 1.0;
        return (toV - originV) / (fromV - originV);
    };
    const double fx = factor(to.x, from.x, origin.x);
    const double fy = factor(to.y, from.y, origin.y);
    // The smaller factor serves both axes, keeping the proportions. With the origin at (0,0), a
    // drag from (10,20) to (20,30) gives 2 and 1.5, so the box grows by 1.5.
    const double f = fy < fx ? fy : fx;
    Scale(origin, f, f);
}

// Load reads in this same order; the byte count ahead of the picture is what lets it find blockId.
void CGraphic::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kGraphicMarker);
    CRectangle::Save(out);
    const QByteArray& bytes = picture.Bytes();
    out.WriteInt32(static_cast<std::int32_t>(bytes.size()));
    out.WriteBytes(bytes);
    out.WriteInt32(blockId);
}

void CGraphic::Load(platform::BinaryReader& in)
{
    ReadRecordMarker(in, kMarkers);
    CRectangle::Load(in);
    // Bytes that do not decode stay with the block, to be saved unchanged;
    // the count has kept the record in step. The file's pictures share
    // one decode budget.
    QByteArray bytes = ReadPictureBytes(in);
    bool decoded = false;
    // The bytes are lent here and moved only afterwards, when decoding has failed and they are
    // still needed.
    picture = TBlockPicture::FromBytes(bytes, &decoded, in.SharedPictureBudget());
    if (!decoded)
        picture = TBlockPicture::Undecoded(std::move(bytes));
    blockId = in.ReadInt32();
}

QByteArray CGraphic::ReadPictureBytes(platform::BinaryReader& in)
{
    const std::int32_t n = in.ReadInt32();
    // The count is checked before ReadBytes is asked for that much; the upper limit is the int32
    // maximum, so it adds no restriction of its own.
    const qint64 count = in.CheckCount(n, 1, std::numeric_limits<std::int32_t>::max(), "picture bytes");
    return in.ReadBytes(count);
}
