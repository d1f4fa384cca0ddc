/*
 * Lays blocks out row by row and finds the block under a point; the columns are worked out again
 * from the width each time, so positions and hits agree only for the same width.
 */
#include "document/showplace.h"

#include <cmath>
#include <limits>

int TShowplace::ColumnCount(int width) const
{
    // The last column needs no gap after it, so one spacing is added: a width of 200 gives 210 /
    // 70 = 3 columns.
    const double columns = std::trunc((width + columnSpacing) / (cellWidth + columnSpacing));
    // A width of any size gives a count an int holds.
    if (!(columns >= 1))
        return 1;
    return columns > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(columns);
}

int TShowplace::RowCount(int width, int count) const
{
    const int rows = (count < 0 ? 0 : count) / ColumnCount(width) + 1;
    return rows < 1 ? 1 : rows;
}

double TShowplace::TotalHeight(int width, int count) const
{
    const double rows = RowCount(width, count);
    return rows * cellHeight + (rows - 1) * rowSpacing + topMargin + bottomMargin;
}

bool TShowplace::CellPosition(int width, int index, double& x, double& y) const
{
    if (index < 0)
        return false;
    const int columns = ColumnCount(width);
    x = leftMargin + (index % columns) * (cellWidth + columnSpacing);
    y = topMargin + (index / columns) * (cellHeight + rowSpacing);
    return true;
}

int TShowplace::HitTest(int width, int count, double x, double y) const
{
    if (count <= 0)
        return -1;
    const int columns = ColumnCount(width);
    if (columnSpacing < 0 || rowSpacing < 0) {
        // Overlapping cells: the first one holding the point.
        for (int i = 0; i < count; ++i) {
            double cx = 0, cy = 0;
            CellPosition(width, i, cx, cy);
            if (x > cx && y > cy && x < cx + cellWidth && y < cy + cellHeight)
                return i;
        }
        return -1;
    }
    // Only the cell whose column and row hold the point can contain it.
    const double column = std::floor((x - leftMargin) / (cellWidth + columnSpacing));
    const double row = std::floor((y - topMargin) / (cellHeight + rowSpacing));
    // The negated test also turns away NaN, and the row limit keeps the casts below in range.
    if (!(column >= 0 && column < columns && row >= 0 && row <= double(count) / columns))
        return -1;
    const long long index = (long long)row * columns + (long long)column;
    // The last row may be partly filled: with 3 columns and 4 blocks, its second cell gives index
    // 4.
    if (index >= count)
        return -1;
    double cx = 0, cy = 0;
    CellPosition(width, int(index), cx, cy);
    // A point in a gap gets this far too: x = 85 falls in column 0, whose cell ends at 80.
    return (x > cx && y > cy && x < cx + cellWidth && y < cy + cellHeight) ? int(index) : -1;
}
