/*
 * Registers the factory for the wide-arrow command and turns the vertices gathered by the
 * inherited parallel-line tool into one new entity, which the caller owns.
 */
#include "symbols/tools/create_arrow_db_line.h"

#include "symbols/entities/double_line_arrow.h"
#include "symbols/tools/symbol_tool_registry.h"

namespace {

const TSymbolToolRegistrar registrar(CmdCreateArrowdbLine,
                                     [](int) { return std::unique_ptr<CCommand>(new CCreateArrowdbLine); });

}  // namespace

CCreateArrowdbLine::CCreateArrowdbLine() = default;

CCreateArrowdbLine::~CCreateArrowdbLine() = default;

std::unique_ptr<CEntity> CCreateArrowdbLine::NewEntity()
{
    if (vertices.size() < 2)
        return nullptr;
    return std::make_unique<CArrowDBLine>(vertices);
}
