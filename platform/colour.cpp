#include "platform/colour.h"

namespace platform {

namespace {

// Classic default values of the 31 system colour indexes.
constexpr TColor kSystemColours[] = {
    RGBColour(200, 200, 200),  // 0 scroll bar
    RGBColour(58, 110, 165),   // 1 background
    RGBColour(10, 36, 106),    // 2 active caption
    RGBColour(128, 128, 128),  // 3 inactive caption
    RGBColour(212, 208, 200),  // 4 menu
    RGBColour(255, 255, 255),  // 5 window
    RGBColour(0, 0, 0),        // 6 window frame
    RGBColour(0, 0, 0),        // 7 menu text
    RGBColour(0, 0, 0),        // 8 window text
    RGBColour(255, 255, 255),  // 9 caption text
    RGBColour(212, 208, 200),  // 10 active border
    RGBColour(212, 208, 200),  // 11 inactive border
    RGBColour(128, 128, 128),  // 12 app workspace
    RGBColour(10, 36, 106),    // 13 highlight
    RGBColour(255, 255, 255),  // 14 highlight text
    RGBColour(212, 208, 200),  // 15 button face
    RGBColour(128, 128, 128),  // 16 button shadow
    RGBColour(128, 128, 128),  // 17 grey text
    RGBColour(0, 0, 0),        // 18 button text
    RGBColour(212, 208, 200),  // 19 inactive caption text
    RGBColour(255, 255, 255),  // 20 button highlight
    RGBColour(64, 64, 64),     // 21 3-D dark shadow
    RGBColour(212, 208, 200),  // 22 3-D light
    RGBColour(0, 0, 0),        // 23 info text
    RGBColour(255, 255, 225),  // 24 info background
    RGBColour(181, 181, 181),  // 25 (unused)
    RGBColour(0, 0, 128),      // 26 hot light
    RGBColour(166, 202, 240),  // 27 gradient active caption
    RGBColour(192, 192, 192),  // 28 gradient inactive caption
    RGBColour(49, 106, 197),   // 29 menu highlight
    RGBColour(236, 233, 216),  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor colour)
{
    if ((colour & 0xFF000000) == kSystemColourFlag) {
        const unsigned index = colour & 0xFF;
        if (index < sizeof(kSystemColours) / sizeof(kSystemColours[0]))
            return kSystemColours[index];
        return kBlack;
    }
    return colour & 0x00FFFFFF;
}

QColor ToQColor(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor& colour)
{
    return RGBColour(colour.red(), colour.green(), colour.blue());
}

std::uint32_t ToArgb(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return 0xFF000000u | (std::uint32_t(RedOf(rgb)) << 16) | (std::uint32_t(GreenOf(rgb)) << 8) |
           std::uint32_t(BlueOf(rgb));
}

}  // namespace platform
