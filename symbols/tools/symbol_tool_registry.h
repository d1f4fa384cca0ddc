// The creation tools of the symbols, by command id. Each tool's file
// registers its factory with one static TSymbolToolRegistrar; the main
// window's command table takes them all in.
#pragma once

#include <functional>
#include <map>
#include <memory>

class CCommand;

using TSymbolToolFactory = std::function<std::unique_ptr<CCommand>(int shapeKind)>;

std::map<int, TSymbolToolFactory>& SymbolToolFactories();

struct TSymbolToolRegistrar {
    TSymbolToolRegistrar(int toolId, TSymbolToolFactory factory);
};
