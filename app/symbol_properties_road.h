// The property dialog's fields of the road symbols: the road, the
// crossroad and the T-junction show their width on the general sheet; the
// railway its track width and strip length on its own sheet.
#pragma once

namespace app {

void RegisterRoadSymbolProperties();

}  // namespace app
