#include "entity/picture.h"

#include <cmath>
#include <utility>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"
#include "support/string_records.h"

namespace {

constexpr std::int32_t kPictureMarker = -2;
constexpr std::int32_t kNarrowExtMarker = -1;
constexpr TMarkerPolicy kMarkers{"CPicture", kPictureMarker};

const QString& PictureCaption()
{
    static const QString caption = QStringLiteral("图片");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtPicture, &MakeDefaultEntity<CPicture>);

int CPicture::ClassTypeCode() const
{
    return EtPicture;
}

CPicture::CPicture()
{
    CPicture::SetDefaults();
}

CPicture::CPicture(const TPosition2D& corner1, const TPosition2D& corner2, const TBlockPicture& picture,
                   const QString& fileExt)
    : fileExt(fileExt)
{
    CPicture::SetDefaults();
    this->picture = picture;
    double h = std::fabs(corner2.y - corner1.y);
    double w = std::fabs(corner2.x - corner1.x);
    const QSize size = picture.Size();
    const double pw = size.width();
    const double ph = size.height();
    // h / w > ph / pw without dividing: the box is relatively taller than
    // the picture, so its width decides.
    if (pw > 0 && ph > 0) {
        if (h * pw > w * ph)
            h = w * ph / pw;
        else
            w = h * pw / ph;
    }
    p1 = corner1;
    p2 = TPosition2D(corner1.x + w, corner1.y - h);
    p3 = TPosition2D(p1.x, p2.y);
    p4 = TPosition2D(p2.x, p1.y);
}

CPicture::CPicture(const CPicture& other) : CGraphic()
{
    CPicture::SetDefaults();
    CopyFrom(other);
    picture = other.picture;
}

CPicture& CPicture::operator=(const CPicture& other)
{
    CopyFrom(other);
    picture = other.picture;
    return *this;
}

CPicture::~CPicture() = default;

void CPicture::CopyFrom(const CPicture& source)
{
    CGraphic::CopyFrom(source);
    fileExt = source.fileExt;
}

platform::PictureKind CPicture::StoredKind() const
{
    // A bare extension: "x.bmp" or a path is not what the record holds.
    if (!fileExt.startsWith(u'.') || fileExt.lastIndexOf(u'.') != 0)
        return platform::PictureKind::None;
    return platform::PictureKindFromExtension(fileExt);
}

std::unique_ptr<CEntity> CPicture::Clone() const
{
    auto copy = std::make_unique<CPicture>(p1, p2, picture, fileExt);
    // Restores the exact corners the fitting constructor recomputed.
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CPicture::SetDefaults()
{
    typeId = EtPicture;
    name = PictureCaption();
    blockId = -1;
}

void CPicture::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    // Both draws set the entity's and the kind's pens themselves.
    if (mode.drawKind == DrawXorHighlight) {
        CRectangle::Draw(std::move(mode));
        return;
    }
    CGraphic::Draw(std::move(mode));
}

void CPicture::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kPictureMarker);
    CRectangle::Save(out);
    out.WriteInt32(blockId);
    support::WriteUString(out, fileExt);
    // A raster picture's bytes, and bytes kept undecoded, go back as they
    // were read, whichever kind they are: a save never re-encodes them.
    // Only a metafile given to a picture is encoded into its kind.
    const bool asRead = picture.IsEmpty() || (picture.IsRaster() && StoredKind() != platform::PictureKind::None);
    const QByteArray bytes = asRead ? picture.Bytes() : picture.EncodedBytes(StoredKind());
    out.WriteInt32(static_cast<std::int32_t>(bytes.size()));
    out.WriteBytes(bytes);
}

void CPicture::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    CRectangle::Load(in);
    blockId = in.ReadInt32();
    if (marker < kNarrowExtMarker)
        fileExt = support::ReadUString(in);
    else
        fileExt = support::NarrowToRecordText(support::ReadStdStringValue(in));
    QByteArray bytes = ReadPictureBytes(in);
    // Bytes that do not decode, or are stored under an extension no picture
    // is read for, stay with the entity to be saved unchanged; the count has
    // kept the record in step.
    const platform::PictureKind kind = StoredKind();
    bool decoded = false;
    if (kind != platform::PictureKind::None)
        picture = TBlockPicture::FromRasterBytes(bytes, kind, &decoded, in.SharedPictureBudget());
    if (!decoded)
        picture = TBlockPicture::Undecoded(std::move(bytes));
}
