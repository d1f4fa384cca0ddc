#include "platform/font_value.h"

#include <cmath>

namespace platform {

int FontValue::Size() const
{
    // Rounded to the nearest point, halves away from zero.
    return int(std::lround(-double(height_) * 72.0 / kPixelsPerInch));
}

void FontValue::SetSize(int points)
{
    height_ = -int(std::lround(double(points) * kPixelsPerInch / 72.0));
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
