#include "entity/chord.h"

#include <QPointF>

#include <algorithm>

#include "entity/entity_factory.h"
#include "platform/path.h"

namespace {

const QString& ChordCaption()
{
    static const QString caption = QStringLiteral("弧型");
    return caption;
}

// A point has no direction, so it spans no line to cross.
bool HasDirection(const CLine& line)
{
    return line.Length() >= Epsilon;
}

}  // namespace

static const EntityRegistrar registrar(EtChord, &MakeDefaultEntity<CChord>);

int CChord::ClassTypeCode() const
{
    return EtChord;
}

CChord::CChord()
{
    CChord::SetDefaults();
}

CChord::CChord(const TPosition2D& startPoint, const TPosition2D& endPoint, const TPosition2D& pointOnArc)
{
    CChord::SetDefaults();
    SetPoints(startPoint, endPoint, pointOnArc);
}

// Not the arc's copy, which would leave the arc's type code behind.
CChord::CChord(const CChord& other) : CArc()
{
    CChord::SetDefaults();
    CopyFrom(other);
}

CChord::~CChord() = default;

std::unique_ptr<CEntity> CChord::Clone() const
{
    auto copy = std::make_unique<CChord>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

void CChord::SetDefaults()
{
    CArc::SetDefaults();
    typeId = EtChord;
    name = ChordCaption();
}

void CChord::AddToPath(const TDrawMode& mode, platform::Path& path) const
{
    // Ends on each other: no arc, and no chord to close it.
    if (::IsEqual(start, end))
        return;
    // Added straight to the caller's path: the line continues the arc's
    // figure just as an appended, connected path would, without a
    // temporary path per paint.
    CArc::AddToPath(mode, path);
    // Traced back over the segments, the line would cancel them in the XOR
    // kinds.
    if (!HasClosingLine())
        return;
    const QPointF line[2] = {QPointF(ToDevicePoint(mode, end)), QPointF(ToDevicePoint(mode, start))};
    path.AddLines(line);
}

bool CChord::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    if (!MayReach(mode, point, aperture))
        return false;
    if (HasClosingLine() && ChordLine().HitTest(mode, point, aperture))
        return true;
    return CArc::HitTest(mode, point, aperture);
}

bool CChord::SnapNearest(const TDrawMode& mode, const TPosition2D& point, TPosition2D& snapped) const
{
    if (!MayReach(mode, point, PickAperture))
        return false;
    if (CArc::SnapNearest(mode, point, snapped))
        return true;
    return HasClosingLine() && ChordLine().SnapNearest(mode, point, snapped);
}

void CChord::IntersectWithLine(const CLine& line, std::vector<TPosition2D>& points) const
{
    CArc::IntersectWithLine(line, points);
    if (!HasClosingLine())
        return;
    const CLine chord = ChordLine();
    if (!HasDirection(chord) || !HasDirection(line))
        return;
    TPosition2D at;
    if (chord.IntersectWith(line, at))
        points.push_back(at);
}

bool CChord::IsInsideRect(TBox2D box) const
{
    return CArc::IsInsideRect(box) && (!HasClosingLine() || ChordLine().IsInsideRect(box));
}

void CChord::GetExtent(TBox2D& box) const
{
    // The arc's box already holds both ends; the line is added all the same
    // so that the chord never depends on that.
    CArc::GetExtent(box);
    if (!HasClosingLine())
        return;
    box.minX = std::min({box.minX, start.x, end.x});
    box.minY = std::min({box.minY, start.y, end.y});
    box.maxX = std::max({box.maxX, start.x, end.x});
    box.maxY = std::max({box.maxY, start.y, end.y});
}
