// The multi-line text: a box of text lines on the drawing. The four corners
// are the rectangle's; p1 is the top-left of the first line, p1 -> p4 the
// writing direction (its length the box width), p1 -> p3 the direction in
// which lines advance. Lines are laid out again at every draw, hit test,
// grip display and extent query (text_layout.cpp), so the text always
// follows the corners, the font, the options and the draw context's scales.
//
// Three sizes of a text for a draw context: measured (millimetres of its
// pixels on the context's canvas), view (measured / D, D = scale with
// scaleWithDrawing, scale / drawingScale without) and drawing (view x
// scale). Without scaleWithDrawing a text is a paper size, so it grows with
// the drawing scale in drawing units.
//
// textFlags: bits 0-1 alignment (0 left, 1 centre, 2 right, 3 anything else,
// laid out as left), bits 2-3 flip state (1 flipped, 3 anything else, taken
// as not flipped). The setters keep the word to a byte.
//
// Record (Save writes layout -4): int32 marker, the rectangle record, the
// text list record, the entity font record, int32 textFlags, byte
// singleLine, byte scaleWithDrawing, byte verticalMode (its low byte).
// Layout -3 lacks the verticalMode byte; -2 holds the lines as an int32
// count of narrow texts; -1 is -2 without scaleWithDrawing; a first int32
// >= 0 is the oldest record: rectangle, one narrow line, font, flags,
// singleLine. Fields a layout lacks keep their values.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "entity/extent_memo.h"
#include "entity/rectangle.h"
#include "platform/font_value.h"

// One laid-out line in drawing units: p1 the top-left of its text, p4 the
// end of its top edge (as long as the text's drawing width), p3 one line
// height along the advance direction, p2 opposite p1. A blank line keeps its
// slot in the sequence but has no box: nothing is drawn, hit, gripped or
// counted in an extent for it.
struct TTextLineBox {
    TPosition2D p1;
    TPosition2D p2;
    TPosition2D p3;
    TPosition2D p4;
    bool blank = false;
};

using TTextLineBoxes = std::vector<TTextLineBox>;

class CMText : public CRectangle {
public:
    // One entry per line; may be empty.
    QStringList lines;
    // Owned; size in points; never null.
    std::unique_ptr<platform::FontValue> font;
    std::int32_t textFlags = 0;
    // All lines joined into one for layout and drawing.
    bool singleLine = false;
    // 1: the block of lines is centred between the top and bottom edges.
    std::int32_t verticalMode = 0;
    // The font size is a size in drawing units instead of on paper.
    bool scaleWithDrawing = false;

    CMText();
    // The given lines and a copy of the font in the box's corners. A box
    // without width or height gets 10 along +x or -y, so a click makes a
    // usable text.
    CMText(const CRectangle& box, const QStringList& textLines, const platform::FontValue& textFont);
    // Everything but typeId, which is that of a new text.
    CMText(const CMText& other);
    CMText& operator=(const CMText&) = delete;
    ~CMText() override;

    // The rectangle part, then lines, font, flags and the three options.
    void CopyFrom(const CMText& other);
    CMText& AssignFrom(const CMText& other);

    QStringList GetLines() const { return lines; }
    void SetLines(const QStringList& textLines) { lines = textLines; }
    // Moves p1 alone.
    void SetOrigin(const TPosition2D& point) { p1 = point; }
    int GetAlignment() const { return textFlags & 3; }
    void SetAlignment(int alignment);
    bool IsFlipped() const { return (textFlags & 12) == 4; }
    void SetFlipped(int flipped);

    // Measurement on the mode's canvas in the entity font (text_layout.cpp).
    // The canvas font is left as it was.
    double MeasureTextWidth(const TDrawMode& mode, const QString& text) const;
    double MeasureTextHeight(const TDrawMode& mode, const QString& text) const;
    double ViewTextWidth(const TDrawMode& mode, const QString& text) const;
    double ViewTextHeight(const TDrawMode& mode, const QString& text) const;
    // Measured millimetres summed over the stored lines (not the laid-out
    // ones, not scaled); table cells size their rows with it.
    double TotalLineHeight(const TDrawMode& mode) const;
    // Start of a line of drawing width w on the top edge, by the alignment.
    TPosition2D AlignedLineOrigin(double w) const;
    // The texts laid out: the lines, or all of them joined with singleLine.
    QStringList LaidOutTexts() const;
    // Appends one entry per laid-out text, in line order. The mode needs a
    // canvas.
    void LayoutLines(TTextLineBoxes& out, const TDrawMode& mode) const;
    // LayoutLines on a screen canvas at the scale the text was last drawn at
    // (1:1 until it is drawn).
    void LayoutOnScreen(TTextLineBoxes& out) const;
    // One line with the top-left of its text cell at the point and its
    // baseline turned counter-clockwise by the angle (radians), in the font's
    // colour.
    void DrawTextLine(const TDrawMode& mode, const QString& text, const TPosition2D& point, double angle) const;
    // The same with the text's view height (ViewTextHeight) already measured.
    void DrawTextLine(const TDrawMode& mode, const QString& text, const TPosition2D& point, double angle,
                      double viewHeight) const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    platform::FontValue* GetFont() const override { return font.get(); }
    // Null is ignored; otherwise the owned font takes the given values.
    void SetFont(const platform::FontValue* value) override;
    // Kind 3 outlines the line boxes; every other kind draws the texts.
    void Draw(TDrawMode mode) const override;
    // The entity's own corners and edge midpoints: the grips that respond.
    void DrawGrips(TDrawMode mode) const override;
    // The frame of the whole box.
    void DrawBoxFrame(const TDrawMode& mode) const override;
    // Within the aperture of an edge of a line box.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    // The extent's corners strictly inside the window; without lines the
    // point (0, 0).
    bool IsInsideRect(TBox2D box) const override;
    // The union of the line boxes; unchanged without any.
    void GetExtent(TBox2D& box) const override;
    // The corners are mirrored; a text that would then read backwards has
    // its ends exchanged (left and right alignment swap), one that would
    // stand upside down is flipped instead.
    void NoteExtentDrawingScale(double drawingScale) const override;
    // The laid-out extent grown by an eighth of its width plus height on
    // every side (what measuring on another canvas may add), with the
    // corners, whose grips and edges answer too.
    TQueryExtent GetQueryExtent() const override;
    // The rectangle's grip drag; a side or corner dragged past the opposite
    // side leaves the corners named as before (p1 -> p4 and p1 -> p3 keep
    // their directions), so the text reads as in a box drawn there.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Mirror(const TPosition2D& axis1, const TPosition2D& axis2) override;
    // Corners, and the font size by the smaller factor's magnitude, rounded,
    // at least 1 point.
    void Scale(const TPosition2D& origin, double fx, double fy) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

protected:
    // Divisor D of the view sizes for this mode.
    double ViewDivisor(const TDrawMode& mode) const;
    // Extents have no draw context: they are measured on the screen at the
    // drawing scale of the last draw (scale 1).
    TDrawMode ScreenMode() const;
    void NoteDrawingScale(const TDrawMode& mode) const;
    // False only when the text laid out for the mode cannot be within the
    // aperture of the point: the remembered extent decides before any
    // layout, when it was taken at the mode's drawing scale.
    bool TextMayReach(const TDrawMode& mode, const TPosition2D& point, double aperture) const;

private:
    // Calls visit(i, text, box) for every laid-out text; the layout of
    // LayoutLines without building a sequence.
    template <class Visit>
    void ForEachLine(const TDrawMode& mode, Visit&& visit) const;

    // Set by every draw on a canvas; GetExtent has no draw context.
    mutable double extentDrawingScale_ = 1.0;

    // Everything the layout of the extent reads.
    struct TExtentInputs {
        QStringList lines;
        platform::FontValue font;
        double corners[8] = {};
        std::int32_t textFlags = 0;
        bool singleLine = false;
        std::int32_t verticalMode = 0;
        bool scaleWithDrawing = false;
        double drawingScale = 1.0;
        bool operator==(const TExtentInputs&) const = default;
    };
    TExtentMemo<TExtentInputs> extentMemo_;
};
