// The 53 hatch patterns as 8 x 8 one-bit cells. Each is drawn here as text
// ('#' = foreground) so that it can be checked by eye; the rows are packed
// once on first use.
#include "platform/gdiplus_paint.h"

#include <array>

namespace platform {

namespace {

using Art = std::array<const char*, 8>;

// Ordered-dither thresholds: the first n cells of this order are spread
// evenly over the tile for every n, which is what the percent styles need.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Set cells of the percent styles 05, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90.
constexpr int kPercentCells[12] = {3, 6, 13, 16, 19, 26, 32, 38, 45, 48, 51, 58};

// Styles drawn by hand; null for the styles made by a rule below.
const Art* HandDrawn(int style)
{
    // Each drawing must be eight strings of eight characters: BuildTable indexes them without
    // checking. Any character but '#' counts as background.
    static const Art kSmallConfetti = {"#.......", "....#...", ".#......", "......#.",
                                       "...#....", ".......#", "..#.....", ".....#.."};
    static const Art kLargeConfetti = {"##......", "##..##..", "....##..", "........",
                                       "..##....", "..##..##", "......##", "........"};
    static const Art kZigZag = {"#......#", ".#....#.", "..#..#..", "...##...",
                                "#......#", ".#....#.", "..#..#..", "...##..."};
    static const Art kWave = {"........", ".##.....", "#..#....", "....#..#",
                              ".....##.", "........", "........", "........"};
    static const Art kDiagonalBrick = {".......#", "......#.", ".....#..", "....#...",
                                       "...#....", "..#.#...", ".#...#..", "#.....#."};
    static const Art kHorizontalBrick = {"########", "#.......", "#.......", "#.......",
                                         "########", "....#...", "....#...", "....#..."};
    static const Art kWeave = {"####.#.#", ".....#.#", "####.#.#", ".....#.#",
                               "#.#.####", "#.#.....", "#.#.####", "#.#....."};
    static const Art kPlaid = {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
                               "####....", "####....", "####....", "####...."};
    static const Art kDivot = {"........", "...#....", "....#...", "...#....",
                               "........", "#.......", ".......#", "#......."};
    static const Art kDottedGrid = {"#.#.#.#.", "........", "#.......", "........",
                                    "#.......", "........", "#.......", "........"};
    static const Art kDottedDiamond = {"#.......", "........", "..#...#.", "........",
                                       "....#...", "........", "..#...#.", "........"};
    static const Art kShingle = {"#......#", ".#....#.", "..####..", "........",
                                 "...##...", "..#..#..", "##....##", "........"};
    static const Art kTrellis = {"########", "#..##..#", "########", ".##..##.",
                                 "########", "#..##..#", "########", ".##..##."};
    static const Art kSphere = {"..####..", ".######.", "##..####", "##..####",
                                "########", "########", ".######.", "..####.."};
    static const Art kOutlinedDiamond = {"....#...", "...#.#..", "..#...#.", ".#.....#",
                                         "#.......", ".#.....#", "..#...#.", "...#.#.."};
    static const Art kSolidDiamond = {"........", "....#...", "...###..", "..#####.",
                                      ".#######", "..#####.", "...###..", "....#..."};
    // The numbers are HatchStyle values counted from Horizontal = 0, so inserting an enumerator
    // would shift them here, in RuleCell and in the percent range.
    switch (style) {
    case 34: return &kSmallConfetti;
    case 35: return &kLargeConfetti;
    case 36: return &kZigZag;
    case 37: return &kWave;
    case 38: return &kDiagonalBrick;
    case 39: return &kHorizontalBrick;
    case 40: return &kWeave;
    case 41: return &kPlaid;
    case 42: return &kDivot;
    case 43: return &kDottedGrid;
    case 44: return &kDottedDiamond;
    case 45: return &kShingle;
    case 46: return &kTrellis;
    case 47: return &kSphere;
    case 51: return &kOutlinedDiamond;
    case 52: return &kSolidDiamond;
    // Null sends BuildTable to RuleCell for this style.
    default: return nullptr;
    }
}

// x grows to the right, y downwards; "downward" diagonals fall to the right.
bool RuleCell(int style, int x, int y)
{
    // Adding 8 keeps the remainder from going negative: x = 0, y = 7 gives 1, where -7 % 8 would
    // be -7 and match no rule.
    const int down = (x - y + 8) % 8;  // constant along a falling diagonal
    const int up = (x + y) % 8;         // constant along a rising diagonal
    switch (style) {
    case 0: return y == 0;
    case 1: return x == 0;
    case 2: return down == 0;
    // Sum 7 is the diagonal from the bottom left corner to the top right one, the mirror of down
    // == 0.
    case 3: return up == 7;
    case 4: return x == 0 || y == 0;
    case 5: return down == 0 || up == 7;
    // Periods of 2, 4 and 8 all divide the cell's side, so lines run on unbroken from tile to
    // tile.
    case 18: return down % 4 == 0;
    case 19: return up % 4 == 3;
    case 20: return down % 4 < 2;
    case 21: return up % 4 >= 2;
    // Three neighbouring diagonals out of eight make the wide stripe.
    case 22: return down < 3;
    case 23: return up >= 5;
    case 24: return x % 4 == 0;
    case 25: return y % 4 == 0;
    case 26: return x % 2 == 0;
    case 27: return y % 2 == 0;
    case 28: return x % 4 < 2;
    case 29: return y % 4 < 2;
    // Two falling dashes four pixels long, starting at x = 0 and x = 4, then four empty rows.
    case 30: return y < 4 && down % 4 == 0;
    case 31: return y < 4 && up % 4 == 3;
    // The second dash is offset by half a cell, which staggers the rows.
    case 32: return (y == 0 && x < 4) || (y == 4 && x >= 4);
    case 33: return (x == 0 && y < 4) || (x == 4 && y >= 4);
    case 48: return x % 4 == 0 || y % 4 == 0;
    // Integer division groups pixels into 2 x 2 squares: x = 0 and 1 share a square, x = 2 starts
    // the next with the other colour.
    case 49: return (x / 2 + y / 2) % 2 == 0;
    case 50: return (x / 4 + y / 4) % 2 == 0;
    default:
        // The matrix holds 0 to 63 once each, so a limit of n sets exactly n cells. Style 6 has
        // limit 3 and sets (0, 0), (4, 4) and (4, 0), 3 of 64. The range check keeps the index
        // within the twelve limits.
        if (style >= 6 && style <= 17)
            return kBayer[y][x] < kPercentCells[style - 6];
        return false;
    }
}

// A drawing takes precedence over a rule; together they cover all the styles, and one covered by
// neither would come out blank.
std::array<std::array<std::uint8_t, 8>, kHatchStyleCount> BuildTable()
{
    std::array<std::array<std::uint8_t, 8>, kHatchStyleCount> table{};
    for (int style = 0; style < kHatchStyleCount; ++style) {
        const Art* art = HandDrawn(style);
        for (int y = 0; y < 8; ++y) {
            std::uint8_t row = 0;
            for (int x = 0; x < 8; ++x) {
                const bool on = art ? (*art)[y][x] == '#' : RuleCell(style, x, y);
                if (on)
                    row |= static_cast<std::uint8_t>(0x80 >> x);
            }
            // Column x lands in bit 7 - x: the row "#..#...." packs to 0x80 | 0x10 = 0x90.
            table[style][y] = row;
        }
    }
    return table;
}

}  // namespace

std::array<std::uint8_t, 8> HatchPattern(int style)
{
    // C++ runs this initialisation once even when threads race for it, and the table is constant
    // afterwards.
    static const auto table = BuildTable();
    // Callers pass plain integers, so both ends are checked before indexing.
    if (style < 0 || style >= kHatchStyleCount)
        return {};
    return table[style];
}

// The reverse of MakeHatchTile for styles 0 to 5. The colours are not known beforehand: the first
// pixel in each role sets that role's colour, and later ones must equal it.
std::optional<StandardHatchTile> StandardHatchOf(const QImage& tile)
{
    if (tile.width() != 8 || tile.height() != 8)
        return std::nullopt;
    for (int style = 0; style < 6; ++style) {
        const auto rows = HatchPattern(style);
        std::optional<QRgb> fore, back;
        bool match = true;
        for (int y = 0; y < 8 && match; ++y) {
            for (int x = 0; x < 8 && match; ++x) {
                const QRgb p = tile.pixel(x, y);
                // A reference, so that the assignment below fills in fore or back itself.
                std::optional<QRgb>& want = (rows[y] & (0x80 >> x)) ? fore : back;
                if (!want)
                    want = p;
                // A mismatch ends both loops and the next style is tried with fresh colours.
                match = *want == p;
            }
        }
        // A tile of one colour would fit every style, so equal colours are refused; a hatch made
        // with fore equal to back is therefore not recognised.
        if (match && fore && back && *fore != *back)
            return StandardHatchTile{style, *fore, *back};
    }
    return std::nullopt;
}

QImage MakeHatchTile(int style, QRgb fore, QRgb back)
{
    const auto rows = HatchPattern(style);
    // ARGB32 is not premultiplied, so translucent colours are stored unchanged and StandardHatchOf
    // can read back the same values. The new image's memory is uninitialised, but the loops write
    // all 64 pixels.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x)
            line[x] = (rows[y] & (0x80 >> x)) ? fore : back;
    }
    return tile;
}

}  // namespace platform
