// The dimension line: a line (the CLine part, start -> end) with optional
// arrowheads, oblique ticks and end dots, two extension lines from the
// measured points to the line's ends, and a label that shows the line's
// length with the view's unit text or a free text.
//
// Only the defining geometry and the parameters are kept: the extension
// lines, heads, ticks, dots, the label's text, box and the gap a middle
// label cuts into the line are worked out anew at every draw, hit test and
// extent query. The label member carries the text and the font only; where
// it stands follows from the line at every draw, on a copy.
//
// placement: bits 0-3 the label position (0 above, 1 in the middle with a
// gap in the line, 2 below, anything else no label), bits 4-7 the
// orientation the line was placed with (0 aligned, 1 vertical, 2
// horizontal; anything else leaves the line where it is).
//
// Record (Save writes layout -2): int32 marker, the line record,
// arrowPosition, arrowAngle, arrowLength, arrowFilled, arrowClosed,
// showExtensionLines, extensionUp, extensionDown, showTicks, tickUp,
// tickDown, tickAngle, showDots, dotRadius, autoLabel, placement, the
// label's slanted-text record, measuredPoint1, measuredPoint2. Layout -1
// lacks measuredPoint2 (it is worked out from the line); a first int32 >= 0
// is the oldest record, without marker and without measured points (they
// are put on the line's ends). A marker below -2 is read as -2.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "entity/line.h"
#include "entity/slanted_text.h"
#include "entity/query_extent_memo.h"

// The placement word's orientation codes.
enum TDimensionOrientation : int {
    DimensionAligned = 0,
    DimensionVertical = 1,
    DimensionHorizontal = 2,
};

class CArrowLine : public CLine {
public:
    TPosition2D measuredPoint1;
    TPosition2D measuredPoint2;
    // 0 head at the start, 1 at the end, 2 both, anything else none.
    std::int32_t arrowPosition = 3;
    // Full opening of a head, degrees.
    double arrowAngle = 16.0;
    double arrowLength = 4.0;
    bool arrowFilled = true;
    bool arrowClosed = true;
    bool showExtensionLines = true;
    // Overshoot of the first / second extension line beyond the line.
    double extensionUp = 3.0;
    double extensionDown = 3.0;
    bool showTicks = false;
    double tickUp = 3.0;
    double tickDown = 3.0;
    // Degrees, clockwise from the direction start -> end.
    double tickAngle = 135.0;
    bool showDots = false;
    double dotRadius = 1.5;
    bool autoLabel = true;
    std::int32_t placement = 0;
    CRText label;

    CArrowLine();
    // Everything of the other, typeId included.
    CArrowLine(const CArrowLine& other);
    // The dimension tool's: the measured points, the orientation, and the
    // line placed through `place`.
    CArrowLine(const TPosition2D& p1, const TPosition2D& p2, const TPosition2D& place, int orientation);
    CArrowLine& operator=(const CArrowLine&) = delete;
    ~CArrowLine() override;

    // The defaults with the tower crane's radius-dimension values: head at
    // the end only, no extension lines, overshoots 2.64, ticks at 45 degrees.
    void SetCraneDefaults();
    // Puts the line through the place point from the measured points, by
    // the orientation; an unknown orientation changes nothing.
    void PlaceDimensionLine(const TPosition2D& place, int orientation);
    int GetLabelPosition() const { return placement & 0xF; }
    // The low nibble; bits above 7 are cleared.
    void SetLabelPosition(int value) { placement = (value & 0xF) | (placement & 0xF0); }
    int GetOrientation() const { return (placement >> 4) & 0xF; }
    void SetOrientation(int value) { placement = ((value << 4) & 0xF0) | (placement & 0xF); }
    // The line's ends; the measured points stay.
    void SetPoints(const TPosition2D& startPoint, const TPosition2D& endPoint);
    // Ends, measured points, the parameters, the label, the attributes
    // (typeId stays).
    void CopyFrom(const CArrowLine& other);

    // What the label shows for the view: the length and the view's unit
    // text, or the label's own text.
    QString LabelText(const TDrawMode& view) const;
    // The label's first edge (origin, then the end along the text) for the view.
    void PlaceLabel(const TDrawMode& view, TPosition2D& origin, TPosition2D& endCorner) const;
    // The stretch of the line a middle label keeps free: the label's first
    // edge moved onto the line, centred on its midpoint.
    void LabelGap(const TDrawMode& view, TPosition2D& gap1, TPosition2D& gap2) const;
    // The pieces of the drawing, each in the entity pen for the draw kind.
    void DrawExtensionLines(const TDrawMode& view) const;
    void DrawArrowheads(const TDrawMode& view) const;
    void DrawTicks(const TDrawMode& view) const;
    void DrawDots(const TDrawMode& view) const;
    void DrawLabel(const TDrawMode& view) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    platform::FontValue* GetFont() const override;
    // The label keeps its own copy; null changes nothing.
    void SetFont(const platform::FontValue* font) override;
    void Draw(TDrawMode mode) const override;
    void DrawGrips(TDrawMode mode) const override;
    // The line, then (when shown) the extension lines, each 4 units longer
    // beyond the line; heads, ticks, dots and the label are not hit.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // Start, end, midpoint, then (when shown) the measured points.
    bool HitGrip(const TDrawMode& mode, const TPosition2D& point, TPosition2D& grip,
                 double aperture) const override;
    // The line and both extension segments, shown or not.
    bool IsInsideRect(TBox2D box) const override;
    // The line and the extension segments (measured point to line end).
    void GetExtent(TBox2D& box) const override;
    // kind >= 2 moves everything; a measured point's grip moves that point
    // and re-places the line through its midpoint; a grip on the line moves
    // it parallel through `to`.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Rotate(const TPosition2D& centre, double angle) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // Points by (fx, fy); head, overshoot, tick and dot lengths by the mean
    // factor; the label's font as the slanted text scales it.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    // The extent with everything drawn around it: overshoots, heads,
    // ticks, dots and the label at the drawing scale and unit text of the
    // last draw.
    TQueryExtent GetQueryExtent() const override;
    // The line, extension lines and heads: the label is not hit.
    TQueryExtent GetHitQueryExtent() const override;
    bool HitsNarrowerThanDrawn() const override;
    void NoteExtentDrawingScale(double drawingScale) const override;
    void NoteExtentUnitText(const QString& unitText) const;
    // Notes the drawing scale and unit text the query extent measures the
    // label with; every draw does it, an owner drawing a copy calls it.
    void NoteLabelView(const TDrawMode& view) const;
    // The device pixels the label's ink may reach beyond its box in drawing
    // units (a view too far out draws it at a font of fixed pixel size); 0
    // without a label.
    double LabelReachPixels() const;
    // Adds that reach to q for the views where the label's font is too small
    // to be realised near its size (AddLabelInkReach).
    void AddLabelReach(TQueryExtent& q) const;

private:
    // The oldest layout: the line record and the parameters, no points.
    void LoadOldRecord(platform::BinaryReader& in);
    // PlaceLabel for a label copy that already shows LabelText(view).
    void PlaceLabelCopy(const TDrawMode& view, const CRText& copy, TPosition2D& origin, TPosition2D& endCorner) const;
    void LoadParameters(platform::BinaryReader& in);
    void CopyParameters(const CArrowLine& other);

    // What the query extent measures the label with; set by every draw.
    mutable double extentDrawingScale_ = 1.0;
    mutable QString extentUnitText_ = QStringLiteral("m");

public:
    // Writes what the query extent depends on beyond the record.
    void WriteExtentContext(platform::BinaryWriter& out) const;

private:
    // The extent computed afresh; GetQueryExtent remembers it.
    TQueryExtent FreshQueryExtent() const;
    // Its part without the label (bounded only as the plain extent is).
    TQueryExtent LineQueryExtent() const;
    mutable TQueryExtentMemo extentMemo_;
};
