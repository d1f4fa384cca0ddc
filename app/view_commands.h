// The view commands of the main window on the active document window: zoom
// steps about the sheet centre, fit, the previous zoom and the text-pick
// option.
#pragma once

namespace app {

// Registers zoomin, zoomout, fillform, previouszoom and picktext.
void RegisterViewCommands();

}  // namespace app
