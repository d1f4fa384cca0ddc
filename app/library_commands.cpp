#include "app/library_commands.h"

#include "app/command_table.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/style_chooser.h"
#include "app/library_panel.h"
#include "app/main_window.h"
#include "document/symbol_library.h"

void RegisterLibraryCommands()
{
    // The manager on the symbol library; the panels follow what it did.
    RegisterActionHandler(QStringLiteral("managetuku"), [](Tmainfm& window) {
        app::RunLibraryManager(&window, SymbolLibraryPath(), 0, nullptr);
    });
    // The fill-pattern library is managed from the style chooser's custom
    // tab, with its rename, delete and 备份与导入 buttons.
    RegisterActionHandler(QStringLiteral("brushlibrary"), [](Tmainfm& window) {
        // As 图库管理: a library without its index is reported on opening.
        CListTuku(FillLibraryPath()).CheckIndex();
        Tsetstylefm chooser(&window);
        chooser.PrepareFor(TStyleChooserUse::FillLibrary);
        app::RunModal(chooser);
    });
}
