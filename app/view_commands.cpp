/*
 * Registers five named handlers that act on the active document window. Each one looks the window
 * up anew when it runs and does nothing if there is no window or no drawing in it.
 */
#include "app/view_commands.h"

#include "app/command_table.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "command/shell_globals.h"
#include "geometry/position.h"

namespace app {

namespace {

// The sheet centre keeps its place on the screen.
const TPosition2D kSheetCentre(0.0, 0.0);

Tpmtfm* ActiveWindow(Tmainfm& main)
{
    Tpmtfm* window = main.ActiveDocument();
    return window && window->GetDrawing() ? window : nullptr;
}

}  // namespace

void RegisterViewCommands()
{
    RegisterActionHandler(QStringLiteral("zoomin"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindow(main))
            window->EnlargeViewAt(kSheetCentre);
    });
    RegisterActionHandler(QStringLiteral("zoomout"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindow(main))
            window->ShrinkViewAt(kSheetCentre);
    });
    RegisterActionHandler(QStringLiteral("fillform"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindow(main)) {
            // The current zoom is saved before fitting; afterwards it would already be the fitted
            // one, and previouszoom could not return to the old view.
            window->SetPreviousZoom(window->Zoom());
            window->FitToWindow();
        }
    });
    RegisterActionHandler(QStringLiteral("previouszoom"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindow(main))
            window->RestorePreviousZoom();
    });
    RegisterActionHandler(QStringLiteral("picktext"), [](Tmainfm& main) {
        Tpmtfm* window = ActiveWindow(main);
        if (!window)
            return;
        // The option is global, but it is toggled only when an active drawing exists.
        TextPickOption = !TextPickOption;
        // Other windows show the change at their next render.
        window->RenderBackBuffer();
        // The back buffer is rendered anew first, so the repaint has the changed picture to show.
        window->Repaint();
    });
}

}  // namespace app
