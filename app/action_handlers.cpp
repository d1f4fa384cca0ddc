#include <QHash>

#include "app/command_table.h"
#include "app/library_commands.h"

namespace {

QHash<QString, TActionHandler>& Handlers()
{
    static QHash<QString, TActionHandler> handlers;
    return handlers;
}

}  // namespace

void RegisterActionHandler(const QString& key, TActionHandler handler)
{
    if (handler)
        Handlers().insert(key, std::move(handler));
    else
        Handlers().remove(key);
}

TActionHandler FindActionHandler(const QString& key)
{
    return Handlers().value(key);
}

void RegisterAppCommands()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // One line per group of commands.
    RegisterLibraryCommands();
}
