#include "platform/font_value.h"

#include <algorithm>
#include <cmath>

namespace platform {

int FontValue::Size() const
{
    // Rounded to the nearest point, halves away from zero.
    return int(std::lround(-double(height_) * 72.0 / kPixelsPerInch));
}

void FontValue::SetHeight(int height)
{
    height_ = std::clamp(height, -kMaxHeight, kMaxHeight);
}

void FontValue::SetSize(int points)
{
    // In double, so that no size overflows before the clamp.
    const double height = -std::round(double(points) * kPixelsPerInch / 72.0);
    height_ = int(std::clamp(height, double(-kMaxHeight), double(kMaxHeight)));
}

Font FontValue::ToCanvasFont() const
{
    Font f;
    f.faceName = name;
    f.height = height_;
    f.escapement = orientation;
    f.orientation = orientation;
    f.weight = Bold() ? 700 : 400;
    f.italic = Italic();
    f.underline = Underline();
    f.strikeOut = StrikeOut();
    f.charSet = charset;
    f.quality = quality;
    f.pitchAndFamily = pitch;
    f.color = color;
    return f;
}

}  // namespace platform
