/*
 * Gives tools their default event answers, snapping, and the drawing of the snap cross and guide
 * ray, and passes texts and dialogs to the host. SnapToKeyPoint gathers nearby entities and lets
 * SnapNear move the point; SnapToEntity leaves its point alone and records the foot in snapPoint
 * and snapMarkWanted. DrawSnapMarks then compares those wishes with what it last drew, so snapping
 * has to come before it for the cross to follow the pointer.
 */
#include "command/command.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"
#include "support/number_text.h"

CCommand::CCommand() = default;

CCommand::~CCommand() = default;

int CCommand::KeyDown(TDrawMode&, Tpmtgra*, std::uint16_t&, int)
{
    return 0;
}

int CCommand::Cancel(TDrawMode&)
{
    return 0;
}

void CCommand::Paint(TDrawMode) {}

void CCommand::DblClick()
{
    dblClicked = true;
}

std::unique_ptr<CEntity> CCommand::NewEntity()
{
    return nullptr;
}

bool CCommand::SnapToKeyPoint(TDrawMode& view, Tpmtgra* drawing, TPosition2D& point)
{
    if (!drawing) {
        platform::SetScreenCursor(idleCursor);
        return false;
    }
    const TEntityList near = EntitiesNearPoint(*drawing, view, point);
    // The start is passed by value, so it stays put when SnapNear moves the point. Both are equal
    // here, which gives the rubber line no length.
    return SnapNear(point, point, view, near);
}

bool CCommand::SnapToEntity(TPosition2D from, TPosition2D point, TEntitySpan entities, TDrawMode& view)
{
    TPosition2D a, b;
    if (!AnyHitSegment(entities, view, point, PickAperture, a, b)) {
        snapMarkWanted = false;
        return false;
    }
    const CLine segment(a, b);
    const TPosition2D foot = segment.PerpendicularFoot(from);
    // The foot may lie past an end of the segment. From (15, 5) to a segment (0, 0)-(10, 0) it is
    // (15, 0), 5 units beyond, and is refused unless the aperture reaches that far.
    if (!segment.HitTest(view, foot, PickAperture)) {
        snapMarkWanted = false;
        return false;
    }
    snapPoint = foot;
    snapMarkWanted = true;
    return true;
}

void CCommand::ShowHint() {}

bool CCommand::SnapNear(TPosition2D from, TPosition2D& point, TDrawMode& view, TEntitySpan entities)
{
    const CLine rubber(from, point);
    TPosition2D out;
    if (SnapToEntities(entities, view, rubber, out)) {
        point = out;
        return true;
    }
    platform::SetScreenCursor(idleCursor);
    return false;
}

void CCommand::DrawSnapMarks(bool reset, TDrawMode& view)
{
    // After a repaint the marks are gone, and drawing them to erase would paint them instead, so
    // just the flags are dropped.
    if (reset) {
        snapMarkDrawn = false;
        guideDrawn = false;
    }
    // A cross drawn at (1, 1) while snapPoint is now (4, 1) is removed at (1, 1) here and drawn at
    // (4, 1) below; an unchanged place runs neither block.
    if (snapMarkDrawn && (!snapMarkWanted || snapMarkDrawnAt_.x != snapPoint.x || snapMarkDrawnAt_.y != snapPoint.y)) {
        snapMarkDrawnAt_.DrawCrossMark(view);
        snapMarkDrawn = false;
    }
    if (snapMarkWanted && !snapMarkDrawn) {
        snapPoint.DrawCrossMark(view);
        snapMarkDrawnAt_ = snapPoint;
        snapMarkDrawn = true;
    }
    const bool guideMoved = guideDrawnAs_.start.x != guideLine.start.x || guideDrawnAs_.start.y != guideLine.start.y ||
                            guideDrawnAs_.end.x != guideLine.end.x || guideDrawnAs_.end.y != guideLine.end.y;
    if (guideDrawn && (!guideWanted || guideMoved)) {
        guideDrawnAs_.DrawGuideRay(view);
        guideDrawn = false;
    }
    if (guideWanted && !guideDrawn) {
        guideLine.DrawGuideRay(view);
        guideDrawnAs_ = guideLine;
        guideDrawn = true;
    }
}

bool CCommand::ShowEntityProperties(TEntityList& entities)
{
    TToolHost* host = ToolHost();
    return host && host->ShowEntityProperties(entities);
}

// The list holds borrowed pointers, usable while the drawing keeps the entities.
TEntityList EntitiesNearPoint(const Tpmtgra& drawing, const TDrawMode& view, const TPosition2D& point)
{
    double tolerance = 0;
    if (!view.PickTolerance(PickAperture, tolerance) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        // No usable distance: let every entity's own test decide.
        const auto& all = drawing.Entities();
        TEntityList list;
        list.reserve(all.size());
        for (const auto& e : all)
            list.push_back(e.get());
        return list;
    }
    // A little wider than the aperture: the pixel tests round through device
    // coordinates, and a wider query never changes an answer. The view's own
    // pixel size decides how far pens and frames reach.
    return drawing.EntitiesNear(view, point, PickAperture * 1.01);
}

QString FormatMeasure(double value)
{
    return support::FormatSixDigits(value);
}

void ShowHintText(const QString& text)
{
    if (TToolHost* host = ToolHost()) {
        host->SetHintVisible(true);
        host->SetHintText(text);
    }
}

void HideHintPanel()
{
    if (TToolHost* host = ToolHost())
        host->SetHintVisible(false);
}

void ShowStatusText(const QString& text)
{
    if (TToolHost* host = ToolHost())
        host->SetStatusText(text);
}
