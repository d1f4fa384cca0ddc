// Grip drags that take a box through itself: each side midpoint and each
// corner dragged past the opposite side to as far again, with the box the
// rectangle tools would draw where it lands.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

#include "entity/entity.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "platform/canvas.h"
#include "tool_harness.h"

namespace throughdrags {

struct TThroughDrag {
    const char* grip;
    TPosition2D from;
    TPosition2D to;
    // The box drawn there: top-left and bottom-right corners.
    TPosition2D topLeft;
    TPosition2D bottomRight;
    // Left and right (top and bottom) changed places.
    bool acrossX;
    bool acrossY;
};

inline std::vector<TThroughDrag> ThroughDrags(const TPosition2D& topLeft, const TPosition2D& bottomRight)
{
    const double l = topLeft.x, t = topLeft.y, r = bottomRight.x, b = bottomRight.y;
    const double w = r - l, h = t - b, cx = (l + r) / 2, cy = (t + b) / 2;
    return {
        {"right side leftwards", {r, cy}, {l - w, cy}, {l - w, t}, {l, b}, true, false},
        {"left side rightwards", {l, cy}, {r + w, cy}, {r, t}, {r + w, b}, true, false},
        {"top side downwards", {cx, t}, {cx, b - h}, {l, b}, {r, b - h}, false, true},
        {"bottom side upwards", {cx, b}, {cx, t + h}, {l, t + h}, {r, t}, false, true},
        {"top-left corner", {l, t}, {r + w, b - h}, {r, b}, {r + w, b - h}, true, true},
        {"top-right corner", {r, t}, {l - w, b - h}, {l - w, b}, {l, b - h}, true, true},
        {"bottom-left corner", {l, b}, {r + w, t + h}, {r, t + h}, {r + w, t}, true, true},
        {"bottom-right corner", {r, b}, {l - w, t + h}, {l - w, t + h}, {l, t}, true, true},
    };
}

// The select tool drags the grip of the one selected entity to the point.
inline void PlayThroughDrag(toolharness::ToolHarness& h, CEntity* entity, const TThroughDrag& d)
{
    using namespace toolharness;
    h.Drawing().ClearSelection();
    h.Drawing().AddToSelection(entity);
    const TPosition2D between = d.from + (d.to - d.from) * 0.3;
    h.Play({Move(d.from), Press(d.from), Move(between), Move(d.to), Release(d.to)});
}

// The entity drawn on a white image of the size in the mode's mapping.
inline QImage DrawnIn(const CEntity& entity, TDrawMode mode, int width, int height)
{
    platform::ImageCanvas canvas(width, height);
    mode.canvas = &canvas;
    entity.Draw(mode);
    return canvas.Image().copy();
}

// The device pixels of a box from its top-left and bottom-right corners.
inline QRect DeviceRect(TDrawMode mode, const TPosition2D& topLeft, const TPosition2D& bottomRight)
{
    platform::ImageCanvas canvas(1, 1);
    mode.canvas = &canvas;
    const TPosition2D a = mode.DocToDevice(topLeft);
    const TPosition2D b = mode.DocToDevice(bottomRight);
    return QRect(QPoint(TruncateToDevice(a.x), TruncateToDevice(a.y)),
                 QPoint(TruncateToDevice(b.x), TruncateToDevice(b.y)));
}

}  // namespace throughdrags
