// The property dialog's general-sheet rows and tabs of the dimension line
// and the tower crane.
#pragma once

namespace app {

void RegisterDimensionAndCraneProperties();

}  // namespace app
