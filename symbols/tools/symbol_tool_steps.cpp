/*
 * Carries a new symbol from its tool into the drawing. Ownership travels as a unique_ptr through
 * the dialog step and ends with the drawing, while callers get back a plain pointer. A null symbol
 * passes through the steps without changing the drawing.
 */
#include "symbols/tools/symbol_tool_steps.h"

#include "command/command.h"
#include "document/drawing.h"
#include "entity/entity.h"

std::unique_ptr<CEntity> ConfirmNewSymbol(std::unique_ptr<CEntity> symbol)
{
    if (!symbol)
        return nullptr;
    TEntityList alone{symbol.get()};
    if (!CCommand::ShowEntityProperties(alone))
        return nullptr;
    return symbol;
}

CEntity* AppendAsOnlySelection(Tpmtgra& drawing, std::unique_ptr<CEntity> symbol)
{
    if (!symbol)
        return nullptr;
    // Taken before the move gives the ownership away; the selection and the caller need it
    // afterwards.
    CEntity* added = symbol.get();
    drawing.AddEntity(std::move(symbol));
    drawing.SetModified(true);
    drawing.ClearSelection();
    drawing.AddToSelection(added);
    return added;
}

CEntity* AppendAndDraw(TDrawMode& view, Tpmtgra& drawing, std::unique_ptr<CEntity> symbol)
{
    CEntity* added = AppendAsOnlySelection(drawing, std::move(symbol));
    if (added) {
        // Tools may hold the view in a rubber-band kind, so the kind is changed on a copy.
        TDrawMode normal = view;
        normal.drawKind = DrawNormal;
        added->Draw(normal);
    }
    return added;
}

bool AppendConfirmedSymbol(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> symbol)
{
    if (!drawing)
        return false;
    symbol = ConfirmNewSymbol(std::move(symbol));
    return AppendAndDraw(view, *drawing, std::move(symbol)) != nullptr;
}
