// The base of every interactive tool. The document window hands each event
// the view, the drawing, the modifier (2 Ctrl, else 1 Shift, else 0; always
// 0 for the right button) and the point in drawing units, then reads
// `finished`. A tool keeps no drawing or view between events, so one tool
// object can serve every window in turn. Tools reach the shell only through
// ToolHost(), message boxes and the screen cursor.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "entity/entity_list.h"
#include "entity/line.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"

class CEntity;
class Tpmtgra;

// What each tool class answers from GetId; a numbering of its own, not the
// entity type codes. 16, 20, 48 and 51 are unused.
enum TCommandId : std::int32_t {
    CmdCreateLine = 1,
    CmdCreateRect = 2,
    CmdCreateCircle = 3,
    CmdCreateEllipse = 4,
    CmdCreateArc = 5,
    CmdCreateChord = 6,
    CmdCreatePie = 7,
    CmdCreateRoundRect = 8,
    CmdCreateDBline = 9,
    CmdCreateBreakLine = 10,
    CmdCreatePolygon = 11,
    CmdCreateZBreakLine = 12,
    CmdCreateArrowLine = 13,
    CmdCreateArrowdbLine = 14,
    CmdCreateBezierLine = 15,
    CmdCreateBYBreakLine = 17,
    CmdCreateMText = 18,
    CmdCreateRMText = 19,
    CmdCreateFlowChart = 21,
    CmdCreateFlowLine = 22,
    CmdCreateAllEntity = 23,
    CmdCreatetuli = 24,
    CmdCreatetuku = 25,
    CmdCreatepic = 26,
    CmdCreateGangjin = 27,
    CmdCreateLGangjin = 28,
    CmdCreateRectangleGangjin = 29,
    CmdCreateCircleGangjin = 30,
    CmdCreateJianDaoCheng = 31,
    CmdCreateZhouXian = 32,
    CmdCreateLiang = 33,
    CmdCreateMenjia = 34,
    CmdCreateZheDuanLine = 35,
    CmdCreateBiaoGaoLine = 36,
    CmdCreateTielu = 37,
    CmdCreateDBLineArc = 38,
    CmdCreateDBCross = 39,
    CmdCreateDBThreefork = 40,
    CmdCreateTadiao = 41,
    CmdCreatecursor = 42,
    CmdMove = 43,
    CmdRotate = 44,  // the scale tool answers 44 too
    CmdMirror = 45,
    CmdAddpoint = 46,
    CmdDelpoint = 47,
    CmdBreakpoint = 49,
    CmdFilletCmd = 50,
    CmdLinkbreakline = 52,
};

// Virtual-key codes the tools look at.
enum TVirtualKey : std::uint16_t {
    VkBack = 8,
    VkReturn = 13,
    VkEscape = 27,
    VkSpace = 32,
    VkDelete = 46,
};

class CCommand {
public:
    std::int32_t clickCount = 0;
    bool finished = false;
    std::int32_t started = 0;
    bool dblClicked = false;
    // Temporary XOR graphics are on screen.
    bool cursorDrawn = false;
    TPosition2D point1;
    TPosition2D point2;
    TPosition2D pressPoint;
    TPosition2D currentPoint;
    // Screen cursor shown when snapping finds nothing.
    std::int16_t idleCursor = 0;
    bool snapMarkWanted = false;
    bool snapMarkDrawn = false;
    TPosition2D snapPoint;
    bool guideWanted = false;
    bool guideDrawn = false;
    CLine guideLine;

    CCommand();
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // The fourteen operations, in this order; families append theirs after.
    virtual ~CCommand();
    virtual std::int32_t GetId() const = 0;
    virtual int LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) = 0;
    virtual int MouseMove(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) = 0;
    virtual int RButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) = 0;
    virtual int KeyDown(TDrawMode& view, Tpmtgra* drawing, std::uint16_t& key, int modifier);
    virtual int Cancel(TDrawMode& view);
    // Draws the tool's temporary graphics once more (so XOR erases them).
    virtual void Paint(TDrawMode view);
    virtual int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) = 0;
    virtual void DblClick();
    // The entity of the input so far, owned by the caller; null while the
    // input is incomplete. Touches no drawing.
    virtual std::unique_ptr<CEntity> NewEntity();
    // Moves the point onto a key point of the drawing near it; the screen
    // cursor shows what was caught (the idle cursor when nothing).
    virtual bool SnapToKeyPoint(TDrawMode& view, Tpmtgra* drawing, TPosition2D& point);
    // The foot of the perpendicular from `from` on the segment under the
    // point, into snapPoint and snapMarkWanted; the point is not changed.
    virtual bool SnapToEntity(TPosition2D from, TPosition2D point, TEntitySpan entities, TDrawMode& view);
    virtual void ShowHint();

    // SnapToKeyPoint over the given entities with a rubber line from `from`,
    // so that a perpendicular foot from it can be caught.
    bool SnapNear(TPosition2D from, TPosition2D& point, TDrawMode& view, TEntitySpan entities);
    // Keeps the snap cross and the guide ray on screen exactly while wanted,
    // at their current places; reset says a repaint has wiped both.
    void DrawSnapMarks(bool reset, TDrawMode& view);
    // The property dialog for the entities through the host; false with no
    // host or on Cancel.
    static bool ShowEntityProperties(TEntityList& entities);

private:
    // Where the marks on screen were drawn: snapPoint and guideLine may
    // change while a mark stays wanted, and the erase must hit the old place.
    TPosition2D snapMarkDrawnAt_;
    CLine guideDrawnAs_;
};

// The entities of the drawing that can answer a snap or hit test within the
// pick aperture of the point, in list order: the same answers as the whole
// list, found through the drawing's spatial query.
TEntityList EntitiesNearPoint(const Tpmtgra& drawing, const TDrawMode& view, const TPosition2D& point);

// Measurement numbers of hints: fixed point with two decimals, rounded to
// six significant digits; scientific beyond six integer digits.
QString FormatMeasure(double value);

// Hint panel, status bar and the typed-input panel, through the host when
// one is installed.
void ShowHintText(const QString& text);
void HideHintPanel();
void ShowStatusText(const QString& text);
