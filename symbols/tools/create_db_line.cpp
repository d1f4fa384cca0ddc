#include "symbols/tools/create_db_line.h"

#include "document/drawing.h"
#include "document/edit_operations.h"
#include "entity/entity_factory.h"
#include "symbols/entities/double_line.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "symbols/tools/symbol_tool_steps.h"

namespace {

const TSymbolToolRegistrar registrar(CmdCreateDBline, [](int) { return std::unique_ptr<CCommand>(new CCreateDBline); });

// 闭合 closes a parallel line in place; its derived classes have codes of
// their own and stay as they are.
[[maybe_unused]] const bool closerRegistered = [] {
    edit::RegisterEntityCloser(EtDBbreakLine, [](CEntity& entity) {
        auto* line = dynamic_cast<CDBbreakLine*>(&entity);
        if (!line || line->closed)
            return false;
        line->closed = true;
        return true;
    });
    return true;
}();

}  // namespace

CCreateDBline::CCreateDBline() = default;

CCreateDBline::~CCreateDBline() = default;

std::unique_ptr<CEntity> CCreateDBline::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CDBbreakLine>(vertices);
}

int CCreateDBline::RButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D&)
{
    // The rubber segment and the typed-input panel go before the dialog.
    Paint(view);
    clickCount = 0;
    finished = true;
    AddNewEntity(view, drawing, NewEntity());
    HideHintPanel();
    return 0;
}

void CCreateDBline::AddNewEntity(TDrawMode& view, Tpmtgra* drawing, std::unique_ptr<CEntity> entity)
{
    AppendConfirmedSymbol(view, drawing, std::move(entity));
}
