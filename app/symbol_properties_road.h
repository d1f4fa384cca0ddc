// The property dialog's general rows of the road symbols: the road, the
// crossroad and the T-junction show their width; the railway its track
// width and strip length.
#pragma once

namespace app {

void RegisterRoadSymbolProperties();

}  // namespace app
