// The dimension tool: two clicks for the measured points (a rubber line
// with the line tool's hint and 45-degree constraint), then a preview of
// the dimension that follows the pointer, whose orientation (aligned,
// vertical, horizontal) changes as the pointer leaves the measured points'
// box or stands square to them; the third click places the dimension.
#pragma once

#include "command/create_line.h"

class CCreateArrowLine : public CCreateLine {
public:
    // The second measured point; startPoint is the first and endPoint the
    // moving point.
    TPosition2D measuredEnd;
    // The orientation of the preview on screen, and the one for the next
    // preview and the dimension.
    int shownOrientation = 1;
    int orientation = 1;

    CCreateArrowLine();
    ~CCreateArrowLine() override;

    std::int32_t GetId() const override { return CmdCreateArrowLine; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // The orientation for a place point moving from `previous` to `current`:
    // aligned when the previous point stands 60 to 120 degrees from the
    // measured segment (seen from its midpoint) and the current one is
    // outside the measured points' box; horizontal or vertical when it
    // leaves the box through its top or bottom, left or right side.
    void UpdateOrientation(int& value, const TPosition2D& previous, const TPosition2D& current) const;
    // The two boundary directions of the aligned zone and the measured
    // points' box, dotted red, with the view as given.
    void DrawOrientationGuides(const TDrawMode& view) const;

private:
    // The dimension for a place point drawn in XOR.
    void DrawPreview(const TDrawMode& view, const TPosition2D& place, int value) const;

    // The guides go on screen at the second click and come off at the next
    // move; a repaint wipes them too.
    bool guidesShown_ = false;
};
