/*
 * Keeps one host pointer without owning it; replacing a host deletes nothing.
 */
#include "command/tool_host.h"

namespace {
TToolHost* g_host = nullptr;
}

TToolHost* ToolHost()
{
    return g_host;
}

TToolHost* SetToolHost(TToolHost* host)
{
    TToolHost* previous = g_host;
    g_host = host;
    return previous;
}
