// The property dialog's fields of the double line and the wide arrow: the
// general rows of the parallel line (spacing, closed, both caps) and the
// "箭头设置" tab of the arrow.
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

namespace app {

// Registers both; more than one call changes nothing.
void RegisterDoubleLineProperties();

// The "箭头设置" tab on its sheet; any class derived from the wide arrow can
// register it for its own code.
std::unique_ptr<TPropertyTab> MakeArrowDBLineTab(QWidget* sheet, Tshuxingfm& dialog);

}  // namespace app
