/*
 * Drives a tool with scripted events and records what it asked of the shell and what it drew.
 * RecordingHost is installed as the tool host and answers dialogs from preset fields, while small
 * builders turn clicks and typed text into event lists. Play hands an event to the current tool
 * with a newly built view; a tool that reports finished goes through hint hiding, index refresh,
 * redraw and optional replacement. Tools draw on the front buffer; Render refills only the back
 * buffer from the drawing, so Repaint must follow to show the result.
 */
#include "tool_harness.h"

#include <cstring>

#include "command/shell_globals.h"
#include "entity/line.h"
#include "platform/screen_cursor.h"

namespace toolharness {

bool RecordingHost::ShowEntityProperties(TEntityList& entities)
{
    // Recorded before onModal runs, so the callback already finds this request in the list.
    propertiesRequests.push_back(entities);
    if (onModal)
        onModal();
    return propertiesAnswer;
}

bool RecordingHost::AskMoveOffset(TPosition2D& offset, int& count, const QString&)
{
    ++transformRequests;
    // On a refused dialog the caller's offset and count stay as they were. The request is counted
    // either way, in a counter shared with the rotation and scale dialogs.
    if (transformAnswer) {
        offset = moveOffset;
        count = copyCount;
    }
    return transformAnswer;
}

bool RecordingHost::AskRotation(double& angle, int& count)
{
    ++transformRequests;
    if (transformAnswer) {
        angle = rotationAngle;
        count = copyCount;
    }
    return transformAnswer;
}

bool RecordingHost::AskScale(double& xf, double& yf)
{
    ++transformRequests;
    if (transformAnswer) {
        xf = xFactor;
        yf = yFactor;
    }
    return transformAnswer;
}

QString RecordingHost::AskOpenFileName(const QString&, const QString&)
{
    ++openFileRequests;
    return openFileAnswer;
}

int RecordingHost::AskTransformCommand(const QPoint& topLeft, int& selectedCommandId)
{
    // The index is taken before the push, so the first call reads answer 0. With two scripted
    // answers the third call has index 2, returns 2 and leaves selectedCommandId alone.
    const std::size_t index = transformCommandPositions.size();
    transformCommandPositions.push_back(topLeft);
    if (onModal)
        onModal();
    if (index >= transformCommandAnswers.size())
        return 2;
    selectedCommandId = transformCommandAnswers[index].second;
    return transformCommandAnswers[index].first;
}

std::vector<ToolEvent> Click(TPosition2D p, int modifier)
{
    return {Press(p, modifier), Release(p, modifier)};
}

std::vector<ToolEvent> DoubleClickAt(TPosition2D p, int modifier)
{
    // No second Press here: Play turns the DoubleClick event into DblClick plus a press, so the
    // tool still gets two presses and two releases.
    return {Press(p, modifier), Release(p, modifier), DoubleClick(p, modifier), Release(p, modifier)};
}

std::vector<ToolEvent> Type(const QString& text)
{
    std::vector<ToolEvent> events;
    // Other characters are skipped: "-1.5" gives the keys 49, 190, 53.
    for (QChar ch : text) {
        if (ch.isDigit())
            events.push_back(Key(std::uint16_t(ch.unicode())));
        else if (ch == QLatin1Char('.'))
            events.push_back(Key(190));
    }
    return events;
}

ToolHarness::ToolHarness(int width, int height, double zoom)
    : width_(width), height_(height), zoom_(zoom), back_(width, height), front_(width, height)
{
    // The host is global, so the earlier one is kept for the destructor to put back; harnesses
    // that overlap must be destroyed in reverse order.
    previousHost_ = SetToolHost(&host_);
    platform::SetScreenCursor(platform::CursorArrow);
    Render();
    Repaint();
}

ToolHarness::~ToolHarness()
{
    // The tool goes first, while its host is still installed.
    tool_.reset();
    SetToolHost(previousHost_);
}

void ToolHarness::SetTool(std::unique_ptr<CCommand> tool)
{
    tool_ = std::move(tool);
    // Only the flag is reset; the finished and dropped counts run on across tools.
    finishedSeen_ = false;
}

TDrawMode ToolHarness::View(int drawKind)
{
    TDrawMode mode;
    const double drawingScale = drawing_.settings.ScaleInUse();
    mode.Init(&front_.GetCanvas(), drawKind, zoom_ * drawingScale, drawingScale, width_ / 2, height_ / 2, 0.0, 0.0);
    mode.SetUnitText(drawing_.GetUnitText());
    return mode;
}

TPosition2D ToolHarness::PointAt(double px, double py)
{
    return View().DeviceToDoc(TPosition2D(px, py));
}

TPosition2D ToolHarness::DeviceOf(const TPosition2D& point)
{
    return View().DocToDevice(point);
}

void ToolHarness::Render()
{
    platform::Canvas& canvas = back_;
    canvas.FillRect(QRect(0, 0, width_, height_), platform::Brush{});
    TDrawMode mode;
    const double drawingScale = drawing_.settings.ScaleInUse();
    mode.Init(&back_, DrawNormal, zoom_ * drawingScale, drawingScale, width_ / 2, height_ / 2, 0.0, 0.0);
    drawing_.Draw(mode, false);
}

void ToolHarness::Repaint()
{
    RepaintFrontBuffer(front_, back_.Image());
    crosshair_.Wiped();
}

QImage ToolHarness::BackWithXorSegments(const std::vector<TPosition2D>& points)
{
    platform::FrontBuffer copy(width_, height_);
    copy.CopyFrom(back_.Image());
    TDrawMode view = View(DrawXorHighlight);
    // Redirects the view from the front buffer to the copy, so the picture on screen is unchanged.
    // Three points give two segments; none or one give the plain back buffer.
    view.canvas = &copy.GetCanvas();
    for (std::size_t i = 1; i < points.size(); ++i)
        CLine(points[i - 1], points[i]).Draw(view);
    return copy.Image().copy();
}

void ToolHarness::Play(const std::vector<ToolEvent>& events)
{
    for (const ToolEvent& e : events)
        Play(e);
}

void ToolHarness::Play(const ToolEvent& event)
{
    // Also covers a harness that was never given a tool.
    if (!tool_ || tool_->finished) {
        ++dropped_;
        return;
    }
    TPosition2D point = event.point;
    const auto leftPress = [&] {
        TDrawMode view = View();
        if (pressMarksModified)
            drawing_.SetModified(true);
        if (withCrosshair)
            crosshair_.LButtonDown(view, &drawing_, 0, point);
        tool_->LButtonDown(view, &drawing_, event.modifier, point);
    };
    switch (event.kind) {
    case EventKind::LeftDown:
        leftPress();
        break;
    case EventKind::RightDown: {
        TDrawMode view = View();
        if (pressMarksModified)
            drawing_.SetModified(true);
        if (withCrosshair)
            crosshair_.LButtonDown(view, &drawing_, 0, point);
        tool_->RButtonDown(view, &drawing_, 0, point);
        break;
    }
    case EventKind::Move: {
        TDrawMode view = View();
        tool_->MouseMove(view, &drawing_, event.modifier, point);
        if (withCrosshair && BigCursorOption) {
            // Uses the event's own point, not the local one handed to MouseMove.
            const TPosition2D pixel = view.DocToDevice(event.point);
            crosshair_.Track(view, TVisibleRect{0.0, 0.0, double(width_), double(height_)}, pixel.x, pixel.y);
        }
        break;
    }
    case EventKind::LeftUp: {
        TDrawMode view = View();
        if (withCrosshair)
            crosshair_.LButtonUp(view, &drawing_, 1, point);
        tool_->LButtonUp(view, &drawing_, event.modifier, point);
        if (tool_->finished) {
            ++finishedCount_;
            finishedSeen_ = true;
            host_.SetHintVisible(false);
            drawing_.RefreshIndex();
            Render();
            Repaint();
            if (replacement_) {
                tool_ = replacement_();
                host_.PressSelectButton();
            }
        }
        // Skips FinishedSteps, which would count a finished tool a second time if no replacement
        // took its place.
        return;
    }
    case EventKind::DoubleClick: {
        // As the window: the double click, a fresh screen, then the press.
        tool_->DblClick();
        Render();
        Repaint();
        // The press goes to the same tool even if DblClick finished it, since replacement waits
        // for FinishedSteps.
        leftPress();
        break;
    }
    case EventKind::Key: {
        TDrawMode view = View(DrawNormal);
        std::uint16_t key = event.key;
        tool_->KeyDown(view, &drawing_, key, event.modifier);
        break;
    }
    }
    FinishedSteps();
}

void ToolHarness::FinishedSteps()
{
    if (!tool_->finished)
        return;
    ++finishedCount_;
    finishedSeen_ = true;
    // Unlike on a button release, the replacement comes before the hint is hidden, so a hint shown
    // while the new tool is made does not survive.
    if (replacement_) {
        tool_ = replacement_();
        host_.PressSelectButton();
    }
    host_.SetHintVisible(false);
    drawing_.RefreshIndex();
    Render();
    Repaint();
}

int ToolHarness::Cursor() const
{
    return platform::CurrentScreenCursor();
}

std::vector<QString> ToolHarness::MessageTexts() const
{
    std::vector<QString> texts;
    for (const auto& m : messages_.Messages())
        texts.push_back(m.text);
    return texts;
}

bool SameImage(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Compares pixel bytes only, as scan lines may end in padding: 3 pixels of 24 bits fill 9
    // bytes of a 12-byte line.
    const qsizetype bytes = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

}  // namespace toolharness
