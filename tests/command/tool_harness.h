// Plays scripted pointer and key events into a tool the way a document
// window routes them, with no window: a drawing, a back buffer rendered from
// it, a front buffer the tool draws on, a recording host and a message
// recorder. Tests of every tool use it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "command/command.h"
#include "command/create_cursor.h"
#include "command/tool_host.h"
#include "document/drawing.h"
#include "platform/canvas.h"
#include "platform/front_buffer.h"
#include "platform/user_messages.h"

namespace toolharness {

// The host of the tests: remembers what tools asked of the shell and answers
// dialogs with scripted values.
class RecordingHost : public TToolHost {
public:
    QString hintText;
    bool hintVisible = false;
    int hintShows = 0;
    QString statusText;
    QPoint cursorPos{400, 300};
    QSize screenSize{1280, 1024};
    int selectButtonPresses = 0;
    TKeyInputPanel keyInput;
    int keyInputUpdates = 0;

    // Property dialog: the answer, and what each call was given.
    bool propertiesAnswer = true;
    std::vector<TEntityList> propertiesRequests;
    // Runs while a dialog is up, to look at the screen under it.
    std::function<void()> onModal;
    // Transform dialogs: the answer and the values written on OK.
    bool transformAnswer = true;
    TPosition2D moveOffset;
    int copyCount = 0;
    double rotationAngle = 0.0;
    double xFactor = 1.0;
    double yFactor = 1.0;
    int transformRequests = 0;
    QString openFileAnswer;
    int openFileRequests = 0;
    // The mixed polyline tool's panel: modal results and chosen ids played
    // in turn (then "返回"), and where each panel stood.
    std::vector<std::pair<int, int>> transformCommandAnswers;
    std::vector<QPoint> transformCommandPositions;

    void SetHintText(const QString& text) override { hintText = text; }
    void SetHintVisible(bool visible) override
    {
        hintVisible = visible;
        hintShows += visible ? 1 : 0;
    }
    void SetStatusText(const QString& text) override { statusText = text; }
    QPoint CursorPos() const override { return cursorPos; }
    void SetCursorPos(const QPoint& pos) override { cursorPos = pos; }
    QSize ScreenSize() const override { return screenSize; }
    void PressSelectButton() override { ++selectButtonPresses; }
    bool ShowEntityProperties(TEntityList& entities) override;
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString& caption) override;
    bool AskRotation(double& angle, int& count) override;
    bool AskScale(double& xf, double& yf) override;
    void UpdateKeyInput(const TKeyInputPanel& panel) override
    {
        keyInput = panel;
        ++keyInputUpdates;
    }
    QString AskOpenFileName(const QString& caption, const QString& filter) override;
    int AskTransformCommand(const QPoint& topLeft, int& selectedCommandId) override;
};

enum class EventKind { LeftDown, RightDown, Move, LeftUp, DoubleClick, Key };

// One scripted event: a point in drawing units, the modifier the window
// would compute (2 Ctrl, 1 Shift, 0 none) and, for keys, the key code.
struct ToolEvent {
    EventKind kind = EventKind::Move;
    TPosition2D point;
    int modifier = 0;
    std::uint16_t key = 0;
};

inline ToolEvent Press(TPosition2D p, int modifier = 0)
{
    return {EventKind::LeftDown, p, modifier, 0};
}
inline ToolEvent RightPress(TPosition2D p = {}, int modifier = 0)
{
    return {EventKind::RightDown, p, modifier, 0};
}
inline ToolEvent Move(TPosition2D p, int modifier = 0)
{
    return {EventKind::Move, p, modifier, 0};
}
inline ToolEvent Release(TPosition2D p, int modifier = 0)
{
    return {EventKind::LeftUp, p, modifier, 0};
}
// The window's double-click event: it stands for the second press, so the
// tool gets its double click and then that press.
inline ToolEvent DoubleClick(TPosition2D p = {}, int modifier = 0)
{
    return {EventKind::DoubleClick, p, modifier, 0};
}
inline ToolEvent Key(std::uint16_t key, int modifier = 0)
{
    return {EventKind::Key, {}, modifier, key};
}
// A left click: press then release at the point.
std::vector<ToolEvent> Click(TPosition2D p, int modifier = 0);
// A double click as the window delivers it: press, release, the
// double-click event (the tool's double click and the second press), release.
std::vector<ToolEvent> DoubleClickAt(TPosition2D p, int modifier = 0);
// One key event per character of digits and '.' (codes 48..57 and 190).
std::vector<ToolEvent> Type(const QString& text);

class ToolHarness {
public:
    // A view of width x height pixels at 96 dpi with the drawing's (0, 0) in
    // the middle; zoom divides document pixels per device pixel.
    explicit ToolHarness(int width = 400, int height = 300, double zoom = 1.0);
    ~ToolHarness();
    ToolHarness(const ToolHarness&) = delete;
    ToolHarness& operator=(const ToolHarness&) = delete;

    Tpmtgra& Drawing() { return drawing_; }
    RecordingHost& Host() { return host_; }
    platform::MessageRecorder& Messages() { return messages_; }

    // The tool events go to; the harness owns it.
    void SetTool(std::unique_ptr<CCommand> tool);
    CCommand* Tool() const { return tool_.get(); }
    template <class T>
    T* ToolAs() const
    {
        return dynamic_cast<T*>(tool_.get());
    }
    // What becomes current after a tool finishes (the window's select tool).
    // Without it the finished tool stays, and events after it are dropped.
    void SetReplacement(std::function<std::unique_ptr<CCommand>()> make) { replacement_ = std::move(make); }
    // A press marks the drawing modified before the tool sees it, as the
    // window does; tests of the tools' own marking turn it off.
    bool pressMarksModified = true;
    // The window's crosshair: off here unless asked, so that pictures hold
    // only what the tool drew; when on it follows BigCursorOption.
    bool withCrosshair = false;
    CCreatecursor& Crosshair() { return crosshair_; }

    void Play(const ToolEvent& event);
    void Play(const std::vector<ToolEvent>& events);

    // A tool has reported finished since SetTool (the finished steps ran).
    bool Finished() const { return finishedSeen_; }
    int FinishedCount() const { return finishedCount_; }
    // Events that reached no tool because the finished one stayed.
    int DroppedEvents() const { return dropped_; }

    // The view handed to tools: draw kind 3 on the front buffer for the
    // pointer, 0 for keys.
    TDrawMode View(int drawKind = DrawXorHighlight);
    // Drawing point under the device pixel and back.
    TPosition2D PointAt(double px, double py);
    TPosition2D DeviceOf(const TPosition2D& point);

    // The window's steps: re-render the back buffer from the drawing, copy
    // it to the front buffer (PaintCount + 1; the crosshair is wiped).
    void Render();
    void Repaint();
    const QImage& BackBuffer() const { return back_.Image(); }
    // The back buffer with the segment between each two consecutive points
    // XOR-drawn on its own, as the polyline tools leave their fixed segments.
    QImage BackWithXorSegments(const std::vector<TPosition2D>& points);
    const QImage& FrontImage() const { return front_.Image(); }
    platform::FrontBuffer& Front() { return front_; }

    QString HintText() const { return host_.hintText; }
    bool HintVisible() const { return host_.hintVisible; }
    QString StatusText() const { return host_.statusText; }
    int Cursor() const;
    const TKeyInputPanel& KeyInput() const { return host_.keyInput; }
    // Texts of the message boxes asked so far.
    std::vector<QString> MessageTexts() const;
    TEntityList Selection() const { return drawing_.GetSelection(); }

private:
    void FinishedSteps();

    int width_;
    int height_;
    double zoom_;
    Tpmtgra drawing_;
    RecordingHost host_;
    TToolHost* previousHost_ = nullptr;
    platform::MessageRecorder messages_;
    platform::ImageCanvas back_;
    platform::FrontBuffer front_;
    std::unique_ptr<CCommand> tool_;
    CCreatecursor crosshair_;
    std::function<std::unique_ptr<CCommand>()> replacement_;
    bool finishedSeen_ = false;
    int finishedCount_ = 0;
    int dropped_ = 0;
};

// Byte-for-byte equality of two images of the same size and format.
bool SameImage(const QImage& a, const QImage& b);

}  // namespace toolharness
