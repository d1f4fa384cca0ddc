// The slanted text: one line written from p1 along the direction p1 -> p4
// (only the direction of p4 counts; p4 on p1 runs along +x). It carries the
// multi-line text's font, options and record, but draws its own `text` and
// none of the inherited lines, alignment or flip state. p2 and p3 are kept,
// transformed and stored as rectangle corners; the drawing ignores them.
//
// The text box is measured for the draw context at hand: p1, the text's
// drawing width along the baseline to p4, its drawing height to the
// right-hand side of the baseline (below a text running along +x).
//
// Record (Save writes layout -2): int32 marker, the multi-line text record,
// the text as a text record. Marker -1 holds the text as a narrow text; a
// first int32 >= 0 is the oldest record: rectangle, narrow text, font,
// flags, singleLine.
#pragma once

#include <QString>

#include <memory>

#include "entity/multiline_text.h"

class CRText : public CMText {
public:
    // Empty only when a record stored it so; GetText then answers a blank.
    QString text;

    CRText();
    // Everything but typeId, which is that of a new slanted text.
    CRText(const CRText& other);
    CRText(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3, const TPosition2D& c4,
           const QString& value, const platform::FontValue& textFont);
    CRText(const CRectangle& box, const QString& value, const platform::FontValue& textFont);
    CRText& operator=(const CRText&) = delete;
    ~CRText() override;

    // The text, or " " when it is empty: an empty text is never measured.
    QString GetText() const;
    // An empty text is stored as " ".
    void SetText(const QString& value);
    // Sets the baseline direction.
    void SetEndCorner(const TPosition2D& point) { p4 = point; }
    // View sizes of the text; times the mode's scale they are drawing sizes.
    double TextWidth(const TDrawMode& mode) const;
    double TextHeight(const TDrawMode& mode) const;
    // The box of the given text written from p1, for this draw context.
    CRectangle TextBox(const TDrawMode& mode, const QString& value) const;
    void DrawTextAt(const TDrawMode& mode, const TPosition2D& point, double angle) const;
    // Draw with the view sizes TextWidth and TextHeight answer for this
    // mode, for a label measured once and drawn at many places.
    void DrawMeasured(const TDrawMode& mode, double viewWidth, double viewHeight) const;
    // The multi-line text part, then the text.
    void CopyFrom(const CRText& other);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    bool IsEqual(const CEntity& other) const override;
    void SetDefaults() override;
    // Kind 3 outlines the text box; every other kind draws the text.
    void Draw(TDrawMode mode) const override;
    // The entity's own corners and edge midpoints: the grips that respond.
    void DrawGrips(TDrawMode mode) const override;
    void DrawBoxFrame(const TDrawMode& mode) const override;
    // Within the aperture of an edge of the text box.
    bool HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const override;
    bool IsInsideRect(TBox2D box) const override;
    // The text box at the scale the text was last drawn at, on a screen
    // canvas.
    void GetExtent(TBox2D& box) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

private:
    // TextBox from view sizes already measured for the mode.
    CRectangle SizedBox(const TDrawMode& mode, double viewWidth, double viewHeight) const;
};
