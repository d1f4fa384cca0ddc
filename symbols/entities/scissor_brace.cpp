/*
 * Draws two crossing bars along the diagonals p1-p2 and p3-p4 of a rectangle. Bar builds a
 * temporary double line for one diagonal; Draw turns both into remembered parts, and the extent
 * calculation uses the same bars. Picking goes by other widths than drawing, so the extent has to
 * cover both. Save and Load keep one field order, starting with a marker.
 */
#include "symbols/entities/scissor_brace.h"

#include <cmath>
#include <string>

#include "entity/entity_factory.h"
#include "geometry/numeric_compare.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "symbols/entities/double_line.h"

namespace {

constexpr std::int32_t kScissorBraceMarker = 0;

const QString& ScissorBraceCaption()
{
    static const QString caption = QStringLiteral("剪刀撑");
    return caption;
}

}  // namespace

static const EntityRegistrar registrar(EtJianDaoCheng, &MakeDefaultEntity<CJianDaoCheng>);

int CJianDaoCheng::ClassTypeCode() const
{
    return EtJianDaoCheng;
}

CJianDaoCheng::CJianDaoCheng()
{
    CJianDaoCheng::SetDefaults();
}

CJianDaoCheng::CJianDaoCheng(const CRectangle& box)
{
    CJianDaoCheng::SetDefaults();
    SetCorners(box.p1, box.p2, box.p3, box.p4);
}

CJianDaoCheng::CJianDaoCheng(const CJianDaoCheng& other) : CRectangle(other), braceHalfWidth(other.braceHalfWidth)
{
    typeId = EtJianDaoCheng;
}

// The two memos are not passed on; they are checked against the new record at their next use.
CJianDaoCheng& CJianDaoCheng::operator=(const CJianDaoCheng& other)
{
    CopyFrom(other);
    return *this;
}

CJianDaoCheng::~CJianDaoCheng() = default;

void CJianDaoCheng::CopyFrom(const CJianDaoCheng& other)
{
    CRectangle::CopyFrom(other);
    braceHalfWidth = other.braceHalfWidth;
}

void CJianDaoCheng::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtJianDaoCheng;
    name = ScissorBraceCaption();
    braceHalfWidth = 0.5;
}

// Any value of which other than 0 selects p3-p4. The default half-width of 0.5 gives a bar 1 wide.
CDBbreakLine CJianDaoCheng::Bar(int which) const
{
    CDBbreakLine bar(which == 0 ? std::vector<TPosition2D>{p1, p2} : std::vector<TPosition2D>{p3, p4});
    bar.CopyAttributes(*this);
    bar.width = 2 * braceHalfWidth;
    return bar;
}

std::unique_ptr<CEntity> CJianDaoCheng::Clone() const
{
    auto copy = std::make_unique<CJianDaoCheng>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

bool CJianDaoCheng::IsEqual(const CEntity& other) const
{
    const auto* b = dynamic_cast<const CJianDaoCheng*>(&other);
    return b && CRectangle::IsEqual(other) && geometry::AlmostEqual(braceHalfWidth, b->braceHalfWidth, 8);
}

void CJianDaoCheng::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    // The builder runs only when the memo holds nothing for the current record, so repeated draws
    // reuse both bars.
    const std::array<TDoubleLineParts, 2>& bars = barsMemo_.Get(*this, [this](std::array<TDoubleLineParts, 2>& out) {
        for (int which = 0; which < 2; ++which) {
            const CDBbreakLine bar = Bar(which);
            out[std::size_t(which)].Build(bar, bar.vertices, bar.width, bar.closed, bar.startCap, bar.endCap);
        }
    });
    bars[0].Draw(mode);
    bars[1].Draw(mode);
}

bool CJianDaoCheng::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (CRectangle::HitTest(mode, point, aperture))
        return true;
    // The default width, not the drawn one.
    if (CDBbreakLine({p1, p2}).HitTest(mode, point, aperture))
        return true;
    return CDBbreakLine({p3, p4}).HitTest(mode, point, aperture);
}

void CJianDaoCheng::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    CRectangle::MoveGrip(mode, from, to, kind);
}

void CJianDaoCheng::Scale(const TPosition2D& origin, double fx, double fy)
{
    CRectangle::Scale(origin, fx, fy);
    // Factors 2 and 4 have the mean 3, which takes a half-width of 0.5 to 1.5.
    braceHalfWidth *= (fx + fy) * 0.5;
}

void CJianDaoCheng::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kScissorBraceMarker);
    CRectangle::Save(out);
    out.WriteDouble(braceHalfWidth);
}

void CJianDaoCheng::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = in.ReadInt32();
    // Checked before anything else is read, so a record with another marker throws while the brace
    // is still unchanged.
    if (marker != kScissorBraceMarker)
        throw platform::ReadError("CJianDaoCheng: unknown record marker " + std::to_string(marker));
    CRectangle::Load(in);
    braceHalfWidth = in.ReadDouble();
}

TQueryExtent CJianDaoCheng::GetQueryExtent() const
{
    // No extra context is written, since the extent follows from the brace's own fields.
    return extentMemo_.Get(*this, [](platform::BinaryWriter&) {}, [this] { return FreshQueryExtent(); });
}

TQueryExtent CJianDaoCheng::FreshQueryExtent() const
{
    TQueryExtent q = CRectangle::GetQueryExtent();
    if (!q.bounded)
        return q;
    // Each diagonal counts twice, at its drawn width and at the default width HitTest uses. A bar
    // thinner than the default is picked beyond its drawn sides, and a thicker one is drawn beyond
    // its pick range, so neither alone is enough.
    for (int which = 0; which < 2; ++which) {
        q.Unite(QueryExtentOfExtent(Bar(which)));
        CDBbreakLine picked = Bar(which);
        picked.width = CDBbreakLine().width;
        q.Unite(QueryExtentOfExtent(picked));
    }
    // Set after the last Unite, so the brace's own pen width replaces whatever the bars brought
    // in.
    q.pixels = std::abs(double(penWidth));
    return q;
}
