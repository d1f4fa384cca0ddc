// Property dialog rows of the flowchart symbols.
#pragma once

namespace app {

// The box: its width and height on the general sheet and the text sheet;
// the connector: the wide arrow's sheet. Registering again changes nothing.
void RegisterFlowChartProperties();

}  // namespace app
