// The library menu's commands on the main window: 打开/关闭图库, 存为图块,
// 存为填充样式 and 提取填充图形 (the two managers are registered with the
// manager dialog), and the document pop-up's 存为图块 and 存为填充样式.
#pragma once

#include "app/document_window_owner.h"

class Tmainfm;
class Tpmtfm;

namespace app {

// The handlers by command key and the dialog that saves a selection into a
// library; called once from RegisterAppCommands.
void RegisterLibraryMenu();

// 存为图块: the active window's selection into the open category of the
// symbol library; when it was saved the category is shown again. True when
// saved.
bool SaveSelectionAsBlock(Tmainfm& main, Tpmtfm& window);
// 存为填充样式: into the fill-pattern library, first category.
bool SaveSelectionAsBrush(Tpmtfm& window);
// 提取填充图形: the single selected entity's fill pattern as entities of the
// drawing, kept through the window's change check. True when extracted.
bool ExtractBrushEntities(Tmainfm& main, Tpmtfm& window);

// The symbol library's panel shows nothing without its index: said once
// when the panel comes into view (at start, just built, and as 打开/关闭图库
// opens it, with `rebuild`: an index that came back is shown, a panel whose
// index went is emptied), never on a rebuild.
void ShowSymbolLibraryState(Tmainfm& main, bool rebuild);

bool HasLibraryPopupCommand(TPopupCommand command);
bool RunLibraryPopupCommand(Tmainfm& main, TPopupCommand command, Tpmtfm& window);

}  // namespace app
