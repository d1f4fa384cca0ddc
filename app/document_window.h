// The document window: one per open drawing, the content of an MDI child.
//
// The scroll box `scbox` holds the paint box `paintbox` as its viewport; the
// paint box's full size (the canvas, as large as the page at the zoom and
// never smaller than the visible area) exists only as numbers, and the
// scroll bars move the visible part over it. Every device coordinate the
// window hands a tool, the crosshair or the back buffer is a pixel of the
// visible part: the paint-box pixel less the scroll position.
//
// Renders happen at the steps that change the picture (a finished tool, a
// zoom step, the end of a pan, undo, redo, a command, a scroll, a resize)
// and at a repaint when nothing rendered since the last one; a repaint
// copies the back buffer onto the front buffer the tools draw on and counts
// PaintCount. Qt's paint event only shows the front buffer.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>

#include "app/document_window_owner.h"
#include "command/create_cursor.h"
#include "document/drawing.h"
#include "document/undo_ring.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "platform/file_hold.h"

class QAbstractScrollArea;
class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;

namespace platform {
class FrontBuffer;
class ImageCanvas;
}  // namespace platform

// Panning with the middle button: each step scrolls by three quarters of
// the pointer's way since the previous step.
class TMoveScbox {
public:
    int pressCount = 0;
    TPosition2D lastPoint;
    TPosition2D currentPoint;
    int savedCursor = 0;

    int BeginPan(TDrawMode& mode, QAbstractScrollArea& scrollBox, const TPosition2D& point);
    int PanTo(TDrawMode& mode, QAbstractScrollArea& scrollBox, const TPosition2D& point);
    int EndPan(TDrawMode& mode, QAbstractScrollArea& scrollBox, const TPosition2D& point);
};

// The modifier tools get: 2 with Ctrl, else 1 with Shift, else 0.
int ToolModifier(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a key event (digits, letters, the keypad, '.',
// the editing and arrow keys); 0 for keys without one.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);

class Tpmtfm : public QWidget {
    Q_OBJECT

public:
    // The zoom (the view divisor) stays within these, and never so small
    // that the canvas would pass kMaxCanvasSide: zoom steps stop there.
    static constexpr double kMinZoom = 1.0 / 1024.0;
    static constexpr double kMaxZoom = 1024.0;
    // Sides of the canvas (the paint box's full size), within the scroll
    // bars' range and the device range.
    static constexpr int kMaxCanvasSide = 1 << 24;

    // Held while an event of the paint box or a command runs: the view mode
    // handed to a tool points at the front buffer's canvas, so a resize met
    // on the way (a layout reflowing around a hint the tool shows, the
    // window resized while a dialog of the tool or command was up) waits
    // until the scope ends instead of replacing that canvas under the tool.
    class TEventScope {
    public:
        explicit TEventScope(Tpmtfm& window);
        ~TEventScope();
        TEventScope(const TEventScope&) = delete;
        TEventScope& operator=(const TEventScope&) = delete;

    private:
        Tpmtfm& window_;
    };

    // A window without a drawing and without a snapshot.
    explicit Tpmtfm(TDocumentWindowOwner* owner, QWidget* parent = nullptr);
    // Takes the drawing and its first undo snapshot (autosaved when due).
    Tpmtfm(TDocumentWindowOwner* owner, std::unique_ptr<Tpmtgra> drawing, QWidget* parent = nullptr);
    ~Tpmtfm() override;

    Tpmtgra* GetDrawing() const { return drawing_.get(); }
    // The name the window saves under; also its caption.
    QString DocumentPath() const { return documentPath_; }
    void SetDocumentPath(const QString& path);

    // View.
    void InitView();
    void SetZoom(double z);
    double Zoom() const { return zoom_; }
    double PreviousZoom() const { return previousZoom_; }
    // The fit command keeps the zoom it leaves for the restore command.
    void SetPreviousZoom(double z) { previousZoom_ = z; }
    double EffectiveScale() const;
    void SizeCanvasToPage();
    // A render after a change takes in entities changed in place; a view
    // step (zoom, scroll, pan, repaint) culls by what the index holds.
    void RenderBackBuffer(TViewRefresh refresh = TViewRefresh::TakeInChanges);
    TVisibleRect VisibleRect() const;
    void FitToWindow();
    void ShrinkViewAt(const TPosition2D& point);
    void EnlargeViewAt(const TPosition2D& point);
    void RestorePreviousZoom();
    void TrackMousePoint(int x, int y);
    TPosition2D LastMousePoint() const { return lastMousePoint_; }
    // The paint box's repaint: renders when nothing rendered since the last
    // one, copies the back buffer to the screen, PaintCount + 1.
    void Repaint();
    // The mode of the window's events on the front buffer: kind 3 for the
    // pointer, 0 for keys and zoom steps.
    TDrawMode ViewMode(int drawKind);

    // Undo. The content rule: a snapshot is pushed, and the drawing marked
    // modified, only when its records differ from the snapshot it was made
    // from or pushed as; a push autosaves when the gate is open.
    bool PushUndoSnapshot();
    // Both take in changes not yet snapshotted first, replace the drawing,
    // give the current tool a fresh object, re-render and repaint (also
    // when nothing moved). False when the position could not move.
    bool UndoStep();
    bool RedoStep();
    const TUndoRing& UndoRing() const { return undoRing_; }
    // The owner saved the drawing: the state now on screen is the saved one.
    void MarkDrawingSaved();
    // 保存's write to the window's own file (Tpmtgra::Save): 1 written, 0
    // nothing written (no file yet: a name is to be asked), -1 failed. A
    // file in the autosave folder is never written to: the ring removes its
    // files in turn, so such a drawing goes under a new name.
    int SaveUnderItsPath();
    // After a command of the owner changed (or may have changed) the
    // drawing: index, content rule, a fresh current tool when it changed,
    // render, repaint.
    void AfterCommand();

    // Deletes the drawing, the snapshots, the owner's current tool and the
    // back buffer.
    void ReleaseDocument();
    // The owner deleted its current tool: the window that tool last drew on
    // shows its back buffer again, so no rubber band of an abandoned step
    // stays on screen.
    static void CurrentToolGone();
    // The close question; canClose is left false when the window must stay
    // (Cancel, a cancelled save dialog, a failed write).
    void FormCloseQuery(bool& canClose);
    // The owner asked the question itself (closing the program): the next
    // close goes without asking again.
    void CloseWithoutAsking() { closeAgreed_ = true; }

    // Pop-up menu.
    QMenu* PopupMenu() const { return popup_; }
    void pmtfmpopupPopup();
    void EntityShuxingpopmClick();
    bool PopupShowsAutomatically() const { return popupAutomatic_; }

    // Parts, for the owner and tests.
    QAbstractScrollArea* ScrollBox() const;
    QWidget* PaintBox() const;
    int CanvasWidth() const { return canvasWidth_; }
    int CanvasHeight() const { return canvasHeight_; }
    int HorizontalPosition() const;
    int VerticalPosition() const;
    const QImage& BackBuffer() const;
    const QImage& FrontImage() const;
    bool BackBufferFresh() const { return backBufferFresh_; }
    int RenderCount() const { return renderCount_; }
    CCreatecursor& Crosshair() { return crosshair_; }
    // The crosshair shows only while the pointer is over the drawing area:
    // leaving erases it, the first move after coming back draws it again.
    void PointerLeft();
    void PointerEntered();
    // Erases the crosshair if it is on screen (the area is covered).
    void HideCrosshair();
    const TMoveScbox& Panner() const { return panner_; }

    // Routing of the paint box's events.
    void paintboxMouseDown(QMouseEvent& event);
    void paintboxMouseMove(QMouseEvent& event);
    void paintboxMouseUp(QMouseEvent& event);
    void paintboxDblClick(QMouseEvent& event);
    void FormKeyDown(QKeyEvent& event);
    void scboxMouseWheel(QWheelEvent& event);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One step back (undo) or forward (redo) in the history.
    bool HistoryStep(bool back);
    class TScrollBox;
    friend class TScrollBox;

    void Build();
    void BuildPopupMenu();
    void AdoptDrawing(std::unique_ptr<Tpmtgra> drawing);
    CCommand* Tool() const;
    // The current tool, renewed first when it last took events from
    // another window.
    CCommand* ToolForEvent();
    void FinishedSteps(CCommand* tool);
    // The double click held back from its press: the tool's double click
    // and that press, run when the button goes up.
    void DblClickSteps();
    bool InEvent() const { return eventDepth_ > 0; }
    // The drawing point under the pointer at a paint-box event.
    void PointerSeen(const QMouseEvent& event);
    // A press the paint box took, held until its release reaches the box.
    void PressTaken(const QMouseEvent& event);
    // A modal dialog blocked the window while a press on the paint box was
    // held: Qt forgets the pressed widget when a window is blocked, so that
    // release, if it ever comes, is not delivered to the box. Once the
    // dialog closes (and outside any event), the box ends such presses
    // itself with the release steps at the drawing point it last saw.
    void EndCutOffPressesLater();
    void EndCutOffPresses();
    // A pointer event reaching the box ends those presses first: a press
    // taken after the dialog closed is the user's next one.
    void EndCutOffPressesFirst();
    void RenderAndRepaint(TViewRefresh refresh = TViewRefresh::TakeInChanges);
    // The content rule after a finished tool, a double click or a command.
    bool CheckContent();
    void Autosave();
    void ZoomAbout(const TPosition2D& point, double numerator, double denominator);
    // The zoom no smaller than the page allows within kMaxCanvasSide.
    double LowestZoom() const;
    void SetScrollPositions(int h, int v);
    void ScrolledBy();
    void ViewportResized();
    void ShowFrontBuffer();
    // The crosshair's mode on the front buffer.
    TDrawMode CrosshairMode();
    // Tool graphics on screen are gone: the back buffer again, no render.
    void WipeToolGraphics();
    bool MiddleButtonHeld() const { return middleHeld_; }
    void ReportSaveFailure(const QString& path);

    TDocumentWindowOwner* owner_;
    std::unique_ptr<Tpmtgra> drawing_;
    TPosition2D lastMousePoint_;
    double zoom_ = 1.0;
    double previousZoom_ = 0.0;
    double docOffsetX_ = 0.0;
    double docOffsetY_ = 0.0;
    TMoveScbox panner_;
    QString documentPath_;
    // A file of the autosave ring, while the window shows it.
    std::unique_ptr<platform::TFileHold> ringHold_;
    CCreatecursor crosshair_;
    std::unique_ptr<platform::ImageCanvas> backBuffer_;
    std::unique_ptr<platform::FrontBuffer> front_;
    bool backBufferFresh_ = false;
    TUndoRing undoRing_;
    // The drawing's modified mark as of the last content check: an event
    // that changed nothing leaves it so, whatever a tool set.
    bool modifiedAtCheck_ = false;
    bool closeAgreed_ = false;

    TScrollBox* scbox_ = nullptr;
    QMenu* popup_ = nullptr;
    bool popupAutomatic_ = false;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    int renderCount_ = 0;
    bool middleHeld_ = false;
    bool pendingDblClick_ = false;
    QPointF pendingDblClickAt_;
    QPointF pendingDblClickGlobal_;
    Qt::KeyboardModifiers pendingDblClickModifiers_;
    bool pointerInside_ = false;
    Qt::MouseButtons pressesHeld_;
    // Held when a modal dialog blocked the window.
    Qt::MouseButtons pressesCutOff_;
    TPosition2D lastPointerPoint_;
    bool cutOffPending_ = false;
    // Scroll positions set by the window's own steps render there.
    int quietScroll_ = 0;
    // Paint-box events under way, and a resize that waits for them.
    int eventDepth_ = 0;
    bool resizePending_ = false;
};
