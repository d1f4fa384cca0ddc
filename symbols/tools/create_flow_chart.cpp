/*
 * Registers one tool for all flowchart shapes and builds the box entity the text-box tool asks
 * for.
 */
#include "symbols/tools/create_flow_chart.h"

#include <QStringList>

#include "symbols/entities/flow_chart.h"
#include "symbols/tools/symbol_tool_registry.h"

static const TSymbolToolRegistrar registrar(CmdCreateFlowChart, [](int shapeKind) {
    auto tool = std::make_unique<CCreateFlowChart>();
    // The registrar's int argument selects the shape; it is stored before the tool is handed out,
    // since MakeText reads it later.
    tool->shapeKind = shapeKind;
    return std::unique_ptr<CCommand>(std::move(tool));
});

CCreateFlowChart::CCreateFlowChart() = default;

CCreateFlowChart::~CCreateFlowChart() = default;

std::unique_ptr<CEntity> CCreateFlowChart::MakeText(const CRectangle& box, const platform::FontValue& font) const
{
    return std::make_unique<CFlowChart>(box, shapeKind, QStringList{QStringLiteral("文本")}, font);
}
