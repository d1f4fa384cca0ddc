#include "command/command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/snapping.h"
#include "platform/screen_cursor.h"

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
    if (reset) {
        snapMarkDrawn = false;
        guideDrawn = false;
    }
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
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    constexpr int precision = 6;
    constexpr int digits = 2;
    char buffer[64];
    const auto s = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const char* e = std::find(buffer, s.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), s.ptr, exponent);
    if (exponent + 1 > precision) {
        std::string text(buffer, s.ptr);
        std::replace(text.begin(), text.end(), 'e', 'E');
        return QString::fromStdString(text);
    }
    const int decimals = std::clamp(precision - exponent - 1, 0, digits);
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    if (decimals < digits) {
        if (decimals == 0)
            text += '.';
        text.append(size_t(digits - decimals), '0');
    }
    if (text == "-0.00")
        text = "0.00";
    return QString::fromStdString(text);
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
