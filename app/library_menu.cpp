#include "app/library_menu.h"

#include <QApplication>
#include <QFileInfo>

#include "app/command_table.h"
#include "app/document_window.h"
#include "app/library_panel.h"
#include "app/main_window.h"
#include "document/drawing.h"
#include "document/library_save.h"
#include "document/symbol_library.h"
#include "entity/entity.h"

namespace app {

namespace {

Tpmtfm* ActiveWindowWithDrawing(Tmainfm& main)
{
    Tpmtfm* window = main.ActiveDocument();
    return window && window->GetDrawing() ? window : nullptr;
}

}  // namespace

bool SaveSelectionAsBlock(Tmainfm& main, Tpmtfm& window)
{
    Tpmtgra* drawing = window.GetDrawing();
    TMadeTukuPnl* panel = main.LibraryPanel();
    if (!drawing || !main.SelectButtonDown())
        return false;
    const int category = panel ? panel->CurrentCategoryIndex() : 0;
    const bool saved = drawing->SaveSelectionToLibrary(SymbolLibraryPath(), category);
    // The manager rebuilds the panel on its first category as it closes,
    // whatever was done in it (also 退出): the user's category comes back.
    if (panel && category >= 0 && category < panel->CategoryPanels().size() &&
        (saved || panel->CurrentCategoryIndex() != category))
        panel->OpenCategory(category);
    return saved;
}

bool SaveSelectionAsBrush(Tpmtfm& window)
{
    Tpmtgra* drawing = window.GetDrawing();
    return drawing && drawing->SaveSelectionToLibrary(FillLibraryPath(), 0);
}

bool ExtractBrushEntities(Tmainfm& main, Tpmtfm& window)
{
    Tpmtgra* drawing = window.GetDrawing();
    if (!drawing || !main.SelectButtonDown() || drawing->GetSelectedCount() != 1)
        return false;
    const TKvCusBrush* pattern = drawing->Selection().front()->GetCustomBrush();
    if (drawing->ExtractBrushPattern(pattern) != 1)
        return false;
    // New entities: kept for undo and marked like every other change.
    window.AfterCommand();
    return true;
}

void ShowSymbolLibraryState(Tmainfm& main, bool rebuild)
{
    TMadeTukuPnl* panel = main.LibraryPanel();
    if (!panel)
        return;
    const QString index = panel->DatabasePath();
    if (!QFileInfo(index).isFile()) {
        // Says "没有找到图库文件！" with the path.
        CListTuku(index).CheckIndex();
        // The categories it listed went with it (a rebuild without the
        // file says nothing).
        if (!panel->CategoryPanels().isEmpty())
            panel->BuildCategoryPanels();
        return;
    }
    // An index that came back is shown; one that cannot be read says so
    // while the panel is built. A panel with categories keeps the open one.
    if (rebuild && panel->CategoryPanels().isEmpty())
        panel->BuildCategoryPanels();
}

bool HasLibraryPopupCommand(TPopupCommand command)
{
    return command == TPopupCommand::SaveAsBlock || command == TPopupCommand::SaveAsBrush;
}

bool RunLibraryPopupCommand(Tmainfm& main, TPopupCommand command, Tpmtfm& window)
{
    if (command == TPopupCommand::SaveAsBlock)
        return SaveSelectionAsBlock(main, window);
    if (command == TPopupCommand::SaveAsBrush)
        return SaveSelectionAsBrush(window);
    return false;
}

void RegisterLibraryMenu()
{
    SetLibrarySaveRunner([](const QString& indexPath, int category, CZuhe& block) {
        return RunLibraryManager(QApplication::activeWindow(), indexPath, category, &block);
    });
    RegisterActionHandler(QStringLiteral("opentuku"), [](Tmainfm& main) {
        const bool opening = main.LibraryPanelWidth() <= 1;
        main.SetLibraryPanelWidth(opening ? 180 : 1);
        if (opening)
            ShowSymbolLibraryState(main, true);
    });
    RegisterActionHandler(QStringLiteral("savetuku"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindowWithDrawing(main))
            SaveSelectionAsBlock(main, *window);
    });
    RegisterActionHandler(QStringLiteral("savebrush"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindowWithDrawing(main))
            SaveSelectionAsBrush(*window);
    });
    RegisterActionHandler(QStringLiteral("getbrushentity"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindowWithDrawing(main))
            ExtractBrushEntities(main, *window);
    });
}

}  // namespace app
