// What a tool may ask of the application shell. Tools never touch widgets:
// the main window implements this host, tests install a recorder. Message
// boxes go through platform::ShowMessage and the screen cursor through
// platform::SetScreenCursor, the services every layer shares.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include "command/key_input_panel.h"
#include "entity/entity_list.h"
#include "geometry/position.h"

class Tpmtgra;

class TToolHost {
public:
    virtual ~TToolHost() = default;

    // The hint panel (paneltishi with its edit lbtishi).
    virtual void SetHintText(const QString& text) = 0;
    virtual void SetHintVisible(bool visible) = 0;
    // Panel 0 of the status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // The pointer on the screen, in screen pixels, and the screen's size.
    virtual QPoint CursorPos() const = 0;
    virtual void SetCursorPos(const QPoint& pos) = 0;
    virtual QSize ScreenSize() const = 0;
    // Presses the select tool's palette button (movebut).
    virtual void PressSelectButton() = 0;

    // The property dialog for the given entities (shared, not copied); true
    // when it closed with OK and wrote its values into them.
    virtual bool ShowEntityProperties(TEntityList& entities) = 0;

    // Transform dialogs: true on OK with the caller's values written.
    // Linear array: offset and copy count (0 to 100); the caption is the
    // dialog's own unless given.
    virtual bool AskMoveOffset(TPosition2D& offset, int& count, const QString& caption) = 0;
    // Polar array: angle in radians (counter-clockwise) and copy count.
    virtual bool AskRotation(double& angle, int& count) = 0;
    // Scale factors in x and y.
    virtual bool AskScale(double& xFactor, double& yFactor) = 0;

    // The typed-input panel of the polyline tools: shown, moved, refilled
    // or hidden to match the state (a panel that is not visible is hidden).
    virtual void UpdateKeyInput(const TKeyInputPanel& panel) = 0;

    // A file to open, or an empty text when the user cancels.
    virtual QString AskOpenFileName(const QString& caption, const QString& filter) = 0;

    // The "命令转换" panel of the mixed polyline tool, modal, with its
    // top-left at the screen point; freed when it closes. Answers the modal
    // result: 1 "完成", 2 "返回" (or closed), 7 "撤销", 6 a piece kind
    // chosen, its command id (10, 5 or 15) written to selectedCommandId.
    virtual int AskTransformCommand(const QPoint& topLeft, int& selectedCommandId)
    {
        (void)topLeft;
        (void)selectedCommandId;
        return 2;
    }
    // The panel's outer size in screen pixels, for placing it by the pointer.
    virtual QSize TransformCommandSize() const { return QSize(140, 171); }

    // The drawing of the active document window, for events that come
    // without one (the double click); null when no window is open.
    virtual Tpmtgra* ActiveDrawing() { return nullptr; }
};

// The one host of the running program (null until the shell installs one).
TToolHost* ToolHost();
// Installs the host and returns the previous one.
TToolHost* SetToolHost(TToolHost* host);
