// The property dialog's tabs of the legend ("图例属性") and the edge line
// ("边缘线属性"): what they show and how edits are written, without widgets,
// and the registration of both tabs.
#pragma once

#include <QStringList>

#include <optional>

#include "platform/font_value.h"

class CEntity;

namespace app {

// Registers both tabs with the property dialog; repeated calls do nothing
// more.
void RegisterLegendAndEdgeLineProperties();

struct TLegendValues {
    double symbolWidth = 0.0;
    double symbolHeight = 0.0;
    double rowSpacing = 0.0;
    double nameGap = 0.0;
    int columnCount = 0;
    platform::FontValue font;
    // Names of the candidates, in the order of the legend's items: those
    // with a negative legend index, and the others.
    QStringList hidden;
    QStringList shown;
};

// Null for anything but a legend.
std::optional<TLegendValues> ReadLegendValues(const CEntity& entity);

// What the user changed; the lists are taken together.
struct TLegendEdits {
    std::optional<double> symbolWidth;
    std::optional<double> symbolHeight;
    std::optional<double> rowSpacing;
    std::optional<double> nameGap;
    std::optional<int> columnCount;
    std::optional<platform::FontValue> font;
    std::optional<QStringList> hidden;
    std::optional<QStringList> shown;
};

// With the lists: every group and picture block of the legend's items whose
// name stands in `hidden` gets legend index -1, one whose name is line j of
// `shown` (the first equal line) index j; other items keep theirs. The
// indexes live on the drawing's own groups and blocks.
void ApplyLegendEdits(CEntity& entity, const TLegendEdits& edits);

struct TEdgeLineValues {
    bool showEnds = false;
    double spacing = 0.0;
    double angleDegrees = 0.0;
    double length1 = 0.0;
    double length2 = 0.0;
    // The start rectangle's; applying writes both ends.
    double endWidth = 0.0;
    double endHeight = 0.0;
};

std::optional<TEdgeLineValues> ReadEdgeLineValues(const CEntity& entity);

struct TEdgeLineEdits {
    // Rectangles at both ends (mode 0) or none (mode 3).
    std::optional<bool> showEnds;
    std::optional<double> spacing;
    std::optional<double> angleDegrees;
    std::optional<double> length1;
    std::optional<double> length2;
    std::optional<double> endWidth;
    std::optional<double> endHeight;
};

void ApplyEdgeLineEdits(CEntity& entity, const TEdgeLineEdits& edits);

}  // namespace app
