// The property dialog's fields of the portal frame, scissor brace, break
// symbol (general-sheet rows) and beam (its own tab "梁参数").
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

namespace app {

// Registers the rows and the tab; later calls do nothing.
void RegisterFrameSymbolProperties();

}  // namespace app

// The beam's tab on its sheet (registered for type code 30).
std::unique_ptr<TPropertyTab> MakeBeamPropertyTab(QWidget* sheet, Tshuxingfm& dialog);
