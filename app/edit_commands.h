// The main window's editing commands: the entity clipboard (copy, cut,
// paste), delete, select all, drawing order, translate-copy, group and
// ungroup, compose and decompose, close, convert and the property dialog.
// Each works on the active document window's drawing (the pop-up menu runs
// the same on its own window) and ends with that window's change check, so
// a change is kept for undo. Also here: 粘贴 follows the clipboard's
// content, and the bottom bar's group button offers 组合 or 取消组合 for the
// selection under it.
#pragma once

#include "app/document_window_owner.h"

class Tmainfm;
class Tpmtfm;

namespace app {

// The handlers by command key and the window setup; called once from
// RegisterAppCommands.
void RegisterEditCommands();

// The pop-up menu's share: whether the owner runs the command now (粘贴
// only with something on the clipboard), and running it on that window
// without the change check, which the pop-up applies itself.
bool HasEditPopupCommand(const Tmainfm& main, TPopupCommand command);
bool RunEditPopupCommand(Tmainfm& main, TPopupCommand command, Tpmtfm& window);

}  // namespace app
