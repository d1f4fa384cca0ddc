// Colours as stored in drawings: 0x00BBGGRR values; a value with the high
// byte 0xFF names a system colour by its index in the low byte.
#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

using TColor = std::uint32_t;

constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kSystemColourFlag = 0xFF000000;

// A few named system colours (flag | index).
constexpr TColor kSysWindow = kSystemColourFlag | 5;
constexpr TColor kSysWindowText = kSystemColourFlag | 8;
constexpr TColor kSysBtnFace = kSystemColourFlag | 15;
constexpr TColor kSysHighlight = kSystemColourFlag | 13;

constexpr TColor RGBColour(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return int(c & 0xFF); }
constexpr int GreenOf(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return int((c >> 16) & 0xFF); }

// Resolves system colours to their RGB value; plain colours keep their low
// three bytes.
TColor ColorToRGB(TColor colour);

// Opaque QColor of a stored colour (system colours resolved).
QColor ToQColor(TColor colour);
TColor FromQColor(const QColor& colour);

// 0xAARRGGBB with alpha 0xFF, the form the path painter takes.
std::uint32_t ToArgb(TColor colour);

}  // namespace platform
