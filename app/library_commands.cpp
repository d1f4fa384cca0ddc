#include "app/library_commands.h"

#include "app/command_table.h"
#include "app/dialogs/library_manager.h"
#include "app/main_window.h"
#include "document/symbol_library.h"

void RegisterLibraryCommands()
{
    RegisterActionHandler(QStringLiteral("managetuku"),
                          [](Tmainfm& window) { app::ManageLibrary(&window, SymbolLibraryPath()); });
    RegisterActionHandler(QStringLiteral("brushlibrary"), [](Tmainfm& window) {
        app::ManageLibrary(&window, FillLibraryPath(), QStringLiteral("填充样式库管理"));
    });
}
