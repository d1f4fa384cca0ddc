// The grid axis: a dash-dotted line from its start to the edge of a circle
// centred on its end, with the axis number centred in the circle and cut
// off at its outline. The circle's radius is a paper size: it is drawn
// times the view's drawing scale, so the circle prints the same size at
// any scale. Only the segment start..end is hit; grips and transforms are
// the line's.
//
// Record: int32 marker 0, the line record, circleRadius (double), the
// label's slanted-text record. Any other marker is refused.
#pragma once

#include "entity/circle.h"
#include "entity/line.h"
#include "entity/slanted_text.h"
#include "symbols/entities/mark_labels.h"

class CZhouXian : public CLine {
public:
    // The axis number and its font; placed on a copy at every draw.
    CRText label;
    // Paper millimetres.
    double circleRadius = 4.0;

    CZhouXian();
    CZhouXian(const TPosition2D& p1, const TPosition2D& p2);
    CZhouXian(const CZhouXian&) = delete;
    CZhouXian& operator=(const CZhouXian&) = delete;
    ~CZhouXian() override;

    // Ends and attributes, the radius, then the label.
    void CopyFrom(const CZhouXian& other);
    // The label's text: a blank for an empty one, which is stored so.
    QString GetText() const { return label.GetText(); }
    void SetText(const QString& text) { label.SetText(text); }

    // The circle for a view of the drawing scale, in the default attributes.
    CCircle MakeCircle(double drawingScale) const;
    // The drawn segment: from the circle's edge to the start, with the
    // entity's attributes.
    CLine MakeSegment(double drawingScale) const;
    // The copy's origin and end corner: horizontal, centred in the circle.
    void PlaceLabel(CRText& copy, const TDrawMode& view) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void SetFont(const platform::FontValue* font) override;
    void Draw(TDrawMode mode) const override;
    // The whole segment start..end; circle and number are not hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The line and a circle of circleRadius (not scaled: no view) about the end.
    void GetExtent(TBox2D& box) const override;
    // The line, and the radius by the mean factor; the number is left alone.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    void NoteExtentDrawingScale(double drawingScale) const override;
    // The circle as drawn at the noted drawing scale, which holds the number.
    TQueryExtent GetQueryExtent() const override;

private:
    mutable TNotedDrawingScale extentScale_;
};
