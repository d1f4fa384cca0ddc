/*
 * Specialises the crossroad to three arms: p0, p1 and p3 around a centre. ArmEnds drives the
 * grips, the axis hits and the end drags alike, so they agree on which vertices are arms. Kerb
 * building and the handling of distance grips are inherited.
 */
#include "symbols/entities/t_junction.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/line.h"
#include "geometry/draw_mode.h"
#include "geometry/plane_routines.h"

static const EntityRegistrar registrar(EtDBThreefork, &MakeDefaultEntity<CDBThreefork>);

CDBThreefork::CDBThreefork()
{
    CDBThreefork::SetDefaults();
}

CDBThreefork::CDBThreefork(const std::vector<TPosition2D>& points)
{
    CDBThreefork::SetDefaults();
    if (points.size() == 4)
        vertices = points;
}

CDBThreefork::CDBThreefork(const CDBThreefork& other) : CDBCross(other)
{
    typeId = EtDBThreefork;
}

CDBThreefork::~CDBThreefork() = default;

std::vector<TPosition2D> CDBThreefork::CornerGripPoints() const
{
    if (!HasJunctionPoints())
        return {};
    std::vector<TPosition2D> grips;
    // The magnitude is used, so a negative corner distance still puts the grip on the arm's side.
    // With the centre at (0,0), distance 8 and an arm end at (20,0), the grip is at (8,0).
    for (const int i : ArmEnds())
        grips.push_back(PolarPoint(Centre(), std::abs(cornerDistance), LineAngle(Centre(), vertices[std::size_t(i)])));
    return grips;
}

std::unique_ptr<CEntity> CDBThreefork::Clone() const
{
    auto copy = std::make_unique<CDBThreefork>();
    copy->CopyFrom(*this);
    copy->typeId = typeId;
    return copy;
}

int CDBThreefork::ClassTypeCode() const
{
    return EtDBThreefork;
}

void CDBThreefork::SetDefaults()
{
    // Runs first, because the type, caption and distance below replace the crossroad's.
    CDBCross::SetDefaults();
    typeId = EtDBThreefork;
    name = EntityCaption(EtDBThreefork);
    cornerDistance = 8.0;
}

bool CDBThreefork::HitAxes(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    for (const int i : ArmEnds()) {
        if (CLine(Centre(), vertices[std::size_t(i)]).HitTest(mode, point, aperture))
            return true;
    }
    return false;
}

void CDBThreefork::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    if (kind >= 2) {
        // Calls the polyline's translate directly, past the crossroad's own drag.
        CBreakLine::MoveGrip(mode, from, to, kind);
        return;
    }
    if (!HasJunctionPoints())
        return;
    const double t = mode.ApertureToDrawing(PickAperture);
    // Arm ends are tried before the distance grips, so an end wins where both lie within the
    // aperture.
    for (const int i : ArmEnds()) {
        TPosition2D& end = vertices[std::size_t(i)];
        if (end.DistanceTo(from) < t) {
            end = to;
            return;
        }
    }
    DragCornerGrip(t, from, to);
}
