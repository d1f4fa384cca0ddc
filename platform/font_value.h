// The font value texts carry: copied, compared and stored as a whole. Size
// (points) and height (logical units; negative: character height, positive:
// cell height) are two views of one value at the screen's 96 pixels per
// inch; the one set last wins.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/block_arena.h"
#include "platform/canvas.h"
#include "platform/colour.h"

namespace platform {

enum FontStyle : int {
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleUnderline = 4,
    FontStyleStrikeOut = 8,
};

class FontValue {
public:
    // Texts copied in bulk take their fonts from the same arena.
    static void* operator new(std::size_t size) { return ArenaAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ArenaFree(p, size); }

    static constexpr int kPixelsPerInch = 96;

    QString name = QStringLiteral("宋体");
    TColor color = kBlack;
    std::uint8_t charset = 1;  // DEFAULT_CHARSET
    std::uint8_t pitch = 0;    // 0 default, 1 variable, 2 fixed
    std::uint8_t quality = 0;
    int orientation = 0;  // tenths of a degree
    int style = 0;        // FontStyle flags

    FontValue() = default;

    // Largest height either way, in logical units (24,576 points): stored
    // sizes and heights beyond it come from damaged records and are clamped.
    static constexpr int kMaxHeight = 1 << 15;

    int Height() const { return height_; }
    // Kept within -kMaxHeight..kMaxHeight.
    void SetHeight(int height);
    // Points: -height x 72 / 96, rounded as the size is shown to the user.
    int Size() const;
    // Any int: the height it gives is clamped as SetHeight does.
    void SetSize(int points);

    bool Bold() const { return style & FontStyleBold; }
    bool Italic() const { return style & FontStyleItalic; }
    bool Underline() const { return style & FontStyleUnderline; }
    bool StrikeOut() const { return style & FontStyleStrikeOut; }

    // Every property equal.
    bool operator==(const FontValue& other) const = default;

    // The logical font for a canvas (height as stored, escapement =
    // orientation).
    Font ToCanvasFont() const;

private:
    int height_ = -12;  // 9 points
};

}  // namespace platform
