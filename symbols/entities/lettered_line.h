// The lettered line: an open polyline on which a short text is repeated at
// a fixed interval, each copy written along its segment in a gap left open
// in the line. Every segment starts its pieces afresh at its first vertex;
// what is left at its end is drawn plain. The interval is a paper length:
// it is drawn times the view's drawing scale. Everything but drawing, the
// font and the record is the polyline's, equality included: the text and
// interval play no part in it.
//
// Record: int32 marker -1, the polyline record, labelSpacing (double), the
// label's slanted-text record. A first int32 >= 0 is the oldest layout,
// whose four bytes open the polyline record.
#pragma once

#include <optional>

#include "entity/polyline.h"
#include "entity/slanted_text.h"
#include "symbols/entities/mark_labels.h"

class CZBreakLine : public CBreakLine {
public:
    // Paper millimetres of one lettered piece.
    double labelSpacing = 15.0;
    // The text and font of every piece; its colour is the font's.
    CRText label;

    CZBreakLine();
    explicit CZBreakLine(std::vector<TPosition2D> points);
    CZBreakLine(const CZBreakLine&) = delete;
    CZBreakLine& operator=(const CZBreakLine&) = delete;
    ~CZBreakLine() override;

    // Vertices and attributes, the interval, then the label.
    void CopyFrom(const CZBreakLine& other);
    // A blank for an empty text.
    QString GetText() const { return label.GetText(); }
    void SetText(const QString& text) { label.SetText(text); }

    // The pieces of one segment in a view: whole steps from P, the rest
    // plain. Pieces per segment are bounded by kMaxPiecesPerSegment; beyond
    // it, or with pieces shorter than a device pixel, the segment is drawn
    // plain.
    void DrawLetteredSegment(const TDrawMode& view, const TPosition2D& p, const TPosition2D& q, double spacing) const;
    // The label centred on A..B, with the line drawn on either side of it.
    void DrawLetteredPiece(const TDrawMode& view, const TPosition2D& a, const TPosition2D& b) const;
    // The label's copy placed on the piece A..B for the view.
    void PlaceLabel(CRText& copy, const TDrawMode& view, const TPosition2D& a, const TPosition2D& b) const;
    // How many whole pieces of the step fit into the length; 0 for a step
    // that is not a positive finite number.
    static long long PieceCount(double length, double step);

    static constexpr long long kMaxPiecesPerSegment = 10000;
    // Lettered pieces one Draw draws at most over all segments; past it the
    // segments are drawn plain (a damaged record's thousands of segments).
    static constexpr long long kMaxLetteredPiecesPerDraw = 1 << 14;
    // A text taller than kCachedTextPixels device pixels has its glyphs
    // drawn as outlines, whose work grows with the pixels they fill: each
    // such text also takes the pixels of its device box within the clip box
    // (at most its own area, at least kCachedTextPixels squared) from an
    // allowance of kOutlinedTextClipAreas times the clip box's pixels (at
    // least kMinOutlinedTextPixels). Texts that do not pile up stay within
    // it; past it, as past the count, the segments are drawn plain.
    static constexpr double kCachedTextPixels = 64;
    static constexpr double kOutlinedTextClipAreas = 16;
    static constexpr double kMinOutlinedTextPixels = 1 << 20;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    void SetDefaults() override;
    platform::FontValue* GetFont() const override;
    void SetFont(const platform::FontValue* font) override;
    void Draw(TDrawMode mode) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
    void NoteExtentDrawingScale(double drawingScale) const override;
    // The vertex box grown by the label's size at the noted drawing scale:
    // the texts stand across the segments and may run past their ends.
    TQueryExtent GetQueryExtent() const override;
    // The texts are not hit: picks and snaps take the line alone.
    TQueryExtent GetHitQueryExtent() const override;
    bool HitsNarrowerThanDrawn() const override;

private:
    // What every piece of one draw shares: the label measured once for the
    // view, and a text and two strokes placed anew for each piece.
    struct TPieceScratch;
    void DrawPiece(const TDrawMode& view, const TPosition2D& a, const TPosition2D& b, TPieceScratch& scratch) const;
    // The visible part of the view grown by a text's reach; none when the
    // canvas cannot tell (a recording canvas has no device area).
    std::optional<TBox2D> VisibleBox(const TDrawMode& view) const;
    // What one Draw may still letter: pieces, and pixels of outlined text.
    struct TDrawBudget {
        long long pieces = kMaxLetteredPiecesPerDraw;
        double outlinedPixels = kMinOutlinedTextPixels;
    };
    // What lettering the piece A..B takes from the outlined-text allowance;
    // cosine and sine are those of the segment's angle.
    static double OutlinedCost(const TDrawMode& view, const TPieceScratch& scratch, const TPosition2D& a,
                               const TPosition2D& b, double cosine, double sine);
    // Pieces wholly outside the visible box are passed over undrawn. With
    // a budget, each lettered piece takes its cost from it; once what is
    // left does not cover a piece, the rest of the segment is drawn plain.
    void DrawSegment(const TDrawMode& view, const TPosition2D& p, const TPosition2D& q, double spacing,
                     const std::optional<TBox2D>& visible, TPieceScratch& scratch,
                     TDrawBudget* budget = nullptr) const;

    mutable TNotedDrawingScale extentScale_;
};
