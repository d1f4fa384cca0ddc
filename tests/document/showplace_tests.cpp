/*
 * Checks a grid layout of equal cells: the columns, rows and height that a width and a count give,
 * where a cell's corner lies, and which cell a point hits. The expected numbers put the first
 * corner at (20, 10) with a step of 70 both ways and cells 60 wide. HitTest is also compared with
 * ScanHit, a plain walk over CellPosition, at random points, widths and counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/showplace.h"

namespace {

// Reference answer for HitTest: tries the cells in index order, so the lowest index wins where
// cells overlap. The comparisons are strict, which leaves border points outside.
int ScanHit(const TShowplace& layout, int width, int count, double x, double y)
{
    for (int i = 0; i < count; ++i) {
        double cx = 0, cy = 0;
        layout.CellPosition(width, i, cx, cy);
        if (x > cx && y > cy && x < cx + layout.cellWidth && y < cy + layout.cellHeight)
            return i;
    }
    return -1;
}

}  // namespace

TEST(Showplace, ColumnsRowsAndHeights)
{
    const TShowplace layout;
    const struct {
        int width, count, columns, rows;
        double height;
    } cases[] = {
        {180, 4, 2, 3, 220}, {180, 0, 2, 1, 80}, {180, 3, 2, 2, 150}, {60, 1, 1, 2, 150},
        {0, 0, 1, 1, 80},    {-500, 2, 1, 3, 220}, {59, 0, 0 + 1, 1, 80}, {130, 2, 2, 2, 150},
    };
    // The expected rows are count / columns + 1 in whole numbers: 4 blocks in 2 columns give 3
    // rows, the last one empty, and a height of 10 + 3 * 70 = 220.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " count " << c.count);
        EXPECT_EQ(layout.ColumnCount(c.width), c.columns);
        EXPECT_EQ(layout.RowCount(c.width, c.count), c.rows);
        EXPECT_DOUBLE_EQ(layout.TotalHeight(c.width, c.count), c.height);
    }
}

TEST(Showplace, CellsRunLeftToRightThenDown)
{
    const TShowplace layout;
    double x = -1, y = -1;
    ASSERT_TRUE(layout.CellPosition(180, 3, x, y));
    EXPECT_DOUBLE_EQ(x, 90);
    EXPECT_DOUBLE_EQ(y, 80);
    ASSERT_TRUE(layout.CellPosition(180, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(y, 10);
    // A refused index must leave both outputs alone; no cell corner here has the value 7.
    x = y = 7;
    EXPECT_FALSE(layout.CellPosition(180, -1, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

TEST(Showplace, HitTestIsStrictInsideAndMatchesAScanOfTheCells)
{
    const TShowplace layout;
    EXPECT_EQ(layout.HitTest(180, 4, 95, 85), 3);
    EXPECT_EQ(layout.HitTest(180, 4, 90, 85), -1);   // on the left border
    EXPECT_EQ(layout.HitTest(180, 4, 150, 85), -1);  // on the right border
    EXPECT_EQ(layout.HitTest(180, 4, 85, 40), -1);   // in the gap
    EXPECT_EQ(layout.HitTest(180, 3, 95, 85), -1);   // no block there
    EXPECT_EQ(layout.HitTest(180, 0, 25, 15), -1);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-20, 700);
    std::uniform_int_distribution<int> width(-10, 600), count(0, 40);
    TShowplace overlapping;
    // Negative spacing lays neighbouring cells over each other, so a point can lie in several of
    // them and the choice of index is tested too.
    overlapping.columnSpacing = -15;
    overlapping.rowSpacing = -5;
    for (const TShowplace* l : {&layout, static_cast<const TShowplace*>(&overlapping)}) {
        for (int k = 0; k < 20000; ++k) {
            const int w = width(random), n = count(random);
            // Half the points on whole pixels, where the borders lie.
            double x = coordinate(random), y = coordinate(random);
            if (k % 2) {
                x = std::round(x);
                y = std::round(y);
            }
            ASSERT_EQ(l->HitTest(w, n, x, y), ScanHit(*l, w, n, x, y)) << w << " " << n << " " << x << " " << y;
        }
    }
}
