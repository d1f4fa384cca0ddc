// The polyline tool and the frame of the polyline family: clicks fix the
// constrained pointer as vertices, an XOR rubber segment follows the
// pointer, the pointer snaps to the drawing, to the polyline's own points,
// to the x or y of earlier vertices, to the perpendicular of the previous
// segment and to 45-degree directions, and the next segment's length and
// angle can be typed into the typed-input panel. A right click builds the
// polyline. Subclasses replace the right click or the five family
// operations.
#pragma once

#include <memory>
#include <vector>

#include "command/command.h"
#include "command/key_input_panel.h"

class CCreateBreakLine : public CCommand {
public:
    TPosition2D lastVertex;
    TPosition2D newestVertex;
    // The constrained pointer of the latest move: the end of the rubber
    // segment and the next vertex a click fixes.
    TPosition2D cursorPoint;
    std::vector<TPosition2D> vertices;
    TPosition2D alignMarkY;
    bool alignMarkYWanted = false;
    bool alignMarkYDrawn = false;
    TPosition2D alignMarkX;
    bool alignMarkXWanted = false;
    bool alignMarkXDrawn = false;
    // The typed-input panel; null until the first click. The shell shows it
    // through the host.
    std::unique_ptr<TKeyInputPanel> keyInput;

    CCreateBreakLine();
    ~CCreateBreakLine() override;

    std::int32_t GetId() const override { return CmdCreateBreakLine; }
    int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // Typed input: -1 when Enter or Space was refused or only advanced to
    // the angle step, else 0.
    int KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier) override;
    int Cancel(TDrawMode& view) override;
    // Hides the panel and erases the rubber segment and every mark, before
    // the tool hands over or opens a dialog.
    void Paint(TDrawMode view) override;
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;
    // A polyline of the vertices so far; null below two.
    std::unique_ptr<CEntity> NewEntity() override;
    void ShowHint() override;

    // The family's own operations.
    virtual TKeyInputPanel* ShowKeyInput();
    // NewEntity appended to the drawing and to its selection; null when
    // there is nothing to build.
    virtual CEntity* FinishToDrawing(Tpmtgra* drawing);
    // Snapping and direction constraints of the next vertex: 0 caught by a
    // snap or by alignment in both x and y, 1 bent onto a direction, -1
    // neither. `entities` are candidates near the point, `entitiesAtLast`
    // those near lastVertex (the perpendicular guide starts there).
    virtual int ConstrainVertex(TDrawMode& view, TEntitySpan entities, TEntitySpan entitiesAtLast, int modifier,
                                TPosition2D& point);
    virtual void DrawRubberSegment(TPosition2D end, TDrawMode view);
    virtual void DrawPolylineSoFar(TDrawMode view);

    // One candidate list for both uses.
    int ConstrainVertex(TDrawMode& view, TEntitySpan entities, int modifier, TPosition2D& point)
    {
        return ConstrainVertex(view, entities, entities, modifier, point);
    }

    // 0 both coordinates aligned with earlier vertices, 1 only y, 2 only x,
    // -1 none; the point takes the aligned coordinates.
    int AlignWithVertices(TDrawMode& view, TPosition2D& point, double aperture);
    bool SnapToPerpendicularGuide(TPosition2D last, TPosition2D& point, TDrawMode& view, TEntitySpan entities);
    void DrawAlignMarks(bool reset, TDrawMode& view);
    // Takes the alignment crosses, the snap cross and the guide ray off
    // the screen.
    void EraseMarks(TDrawMode& view);
    void ResetKeyInput(TKeyInputPanel* panel);
    // Digits (keypad too) and '.' append, Escape empties, Backspace removes
    // the last character; other keys change nothing.
    static void EditTypedText(std::uint16_t key, QString& text);
    bool ReadTypedLength(double& out);
    bool ReadTypedAngle(double& out);
    void AddTypedVertex(TDrawMode& view, Tpmtgra* drawing, TPosition2D v);

protected:
    // The shell shows the panel as it now stands.
    void PublishKeyInput();
    // A click with no pointer move since the tool began: the vertex is the
    // click point itself, snapped as a move would have.
    bool moveSeen_ = false;

private:
    // Where the alignment crosses on screen were drawn.
    TPosition2D alignMarkYDrawnAt_;
    TPosition2D alignMarkXDrawnAt_;
};

// The text of a typed field as a number: at least one digit and at most one
// decimal point, nothing else. False, without throwing, for anything else.
bool ParseTypedNumber(const QString& text, double& value);
