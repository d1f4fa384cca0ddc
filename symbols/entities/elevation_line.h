// The elevation mark: a line with a small open triangle hanging from its
// start and a text label written along the line beside the triangle. The
// sign of triangleHeight picks the triangle's side (positive: below a line
// read left to right); the label always stands on the other side. Triangle
// and label place are worked out from the ends at every draw, so hit
// tests, grips and transforms see only the line.
//
// Record: int32 marker 0, the line record, triangleHeight (double), the
// label's slanted-text record. Any other marker is refused.
#pragma once

#include "entity/line.h"
#include "entity/polyline.h"
#include "entity/query_extent_memo.h"
#include "entity/slanted_text.h"
#include "symbols/entities/mark_labels.h"

class CBiaoGaoLine : public CLine {
public:
    // The text and its font; its corners are a copy's business at draw time.
    CRText label;
    double triangleHeight = 3.0;

    CBiaoGaoLine();
    CBiaoGaoLine(const TPosition2D& p1, const TPosition2D& p2);
    CBiaoGaoLine(const CBiaoGaoLine&) = delete;
    CBiaoGaoLine& operator=(const CBiaoGaoLine&) = delete;
    ~CBiaoGaoLine() override;

    // Ends and attributes, the height, then the label.
    void CopyFrom(const CBiaoGaoLine& other);
    // The label's text: a blank for an empty one, which is stored so.
    QString GetText() const { return label.GetText(); }
    void SetText(const QString& text) { label.SetText(text); }

    // The triangle's apex: |h|/2 along the line from the start and |h| off
    // it, below a left-to-right line for a positive height, whichever way
    // the line runs.
    TPosition2D TriangleApex() const;
    // start, apex, the point on the line as far from the start as the apex;
    // open, since its third side lies on the line. Carries the attributes.
    CBreakLine MakeTriangle() const;
    // Puts the copy's origin and end corner where the label stands in the
    // view: beside the line on the side away from the triangle, beginning
    // |h| from the start, upright.
    void PlaceLabel(CRText& copy, const TDrawMode& view) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    void SetFont(const platform::FontValue* font) override;
    void Draw(TDrawMode mode) const override;
    // The line and the triangle; the label is not part of it.
    void GetExtent(TBox2D& box) const override;
    // The line, the label's corners and font, and the height by fy alone.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    void NoteExtentDrawingScale(double drawingScale) const override;
    // The extent with the label where a view of the noted scale puts it.
    TQueryExtent GetQueryExtent() const override;
    // The line alone: the label is not hit.
    TQueryExtent GetHitQueryExtent() const override;
    bool HitsNarrowerThanDrawn() const override;

private:
    // PlaceLabel with the copy's view sizes already measured.
    void PlaceMeasuredLabel(CRText& copy, const TDrawMode& view, double w, double ht) const;

    mutable TNotedDrawingScale extentScale_;
    // The extent computed afresh; GetQueryExtent remembers it with the
    // noted scale.
    TQueryExtent FreshQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
