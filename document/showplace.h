// The thumbnail layout of a library category: square cells left to right,
// then down, in pixels of the thumbnail bitmap.
#pragma once

class TShowplace {
public:
    double cellWidth = 60;
    double cellHeight = 60;
    double leftMargin = 20;
    double rightMargin = 20;  // held only
    double topMargin = 10;
    double bottomMargin = 10;
    double columnSpacing = 10;
    double rowSpacing = 10;

    // Columns that fit in `width` pixels; at least 1.
    int ColumnCount(int width) const;
    // Rows for `count` blocks, with a spare empty row when the last row is full.
    int RowCount(int width, int count) const;
    double TotalHeight(int width, int count) const;
    // False (outputs untouched) for a negative index.
    bool CellPosition(int width, int index, double& x, double& y) const;
    // The block whose cell strictly contains the point, or -1.
    int HitTest(int width, int count, double x, double y) const;
};
