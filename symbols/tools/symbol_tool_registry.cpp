/*
 * Keeps the map from command id to tool factory.
 */
#include "symbols/tools/symbol_tool_registry.h"

#include "command/command.h"

std::map<int, TSymbolToolFactory>& SymbolToolFactories()
{
    // Built on first use, so it exists whichever file's static registrar runs first.
    static std::map<int, TSymbolToolFactory> factories;
    return factories;
}

TSymbolToolRegistrar::TSymbolToolRegistrar(int toolId, TSymbolToolFactory factory)
{
    // A later registration under the same id replaces the earlier one.
    SymbolToolFactories()[toolId] = std::move(factory);
}
