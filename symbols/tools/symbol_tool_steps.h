// Steps the symbol tools share at their last click: the new symbol alone in
// the property dialog, then appended to the drawing as the only selection.
#pragma once

#include <memory>

class CEntity;
class Tpmtgra;
class TDrawMode;

// Shows the new symbol alone in the property dialog: the symbol back on OK,
// null (the symbol deleted) on any other answer, without a dialog or
// without a symbol.
std::unique_ptr<CEntity> ConfirmNewSymbol(std::unique_ptr<CEntity> symbol);

// Appends the symbol, marks the drawing modified and makes the symbol the
// only selection. Returns it (null for no symbol).
CEntity* AppendAsOnlySelection(Tpmtgra& drawing, std::unique_ptr<CEntity> symbol);

// AppendAsOnlySelection, and the symbol drawn normally on the view.
CEntity* AppendAndDraw(TDrawMode& view, Tpmtgra& drawing, std::unique_ptr<CEntity> symbol);

// ConfirmNewSymbol, then AppendAndDraw on OK. Nothing is asked without a
// drawing. True when the symbol was added.
bool AppendConfirmedSymbol(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> symbol);
