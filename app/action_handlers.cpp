/*
 * Keeps two process-wide registries: action handlers by table key, and the setup functions run on
 * a main window. RegisterAppCommands fills them group by group. Registration has to come before
 * the lookup or RunWindowSetups call that should see it, as nothing is applied afterwards.
 */
#include <QHash>
#include <vector>

#include "app/command_table.h"
#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/rebar_property_tabs.h"
#include "app/edit_commands.h"
#include "app/library_commands.h"
#include "app/library_menu.h"
#include "app/output_commands.h"
#include "app/style_commands.h"
#include "app/symbol_properties_dbl.h"
#include "app/symbol_properties_dim.h"
#include "app/symbol_properties_flow.h"
#include "app/symbol_properties_frame.h"
#include "app/symbol_properties_legend.h"
#include "app/symbol_properties_marks.h"
#include "app/symbol_properties_road.h"
#include "app/view_commands.h"

namespace {

// A static inside a function is built at first use, so registrations made during static
// initialisation also find a constructed table.
QHash<QString, TActionHandler>& Handlers()
{
    static QHash<QString, TActionHandler> handlers;
    return handlers;
}

std::vector<TWindowSetup>& Setups()
{
    static std::vector<TWindowSetup> setups;
    return setups;
}

}  // namespace

void RegisterActionHandler(const QString& key, TActionHandler handler)
{
    // A new handler replaces the one under the same key; an empty one removes the key.
    if (handler)
        Handlers().insert(key, std::move(handler));
    else
        Handlers().remove(key);
}

TActionHandler FindActionHandler(const QString& key)
{
    // An unknown key yields an empty handler, which throws if called untested.
    return Handlers().value(key);
}

void RegisterAppCommands()
{
    static bool done = false;
    if (done)
        return;
    // Set before the groups run, so a nested call returns at once. Setups() keeps duplicates, so a
    // setup registered twice would run twice.
    done = true;
    // One line per group of commands.
    app::RegisterEditCommands();
    app::RegisterDrawingSettingsCommands();
    app::RegisterStyleCommands();
    app::RegisterViewCommands();
    app::RegisterOutputCommands();
    RegisterLibraryCommands();
    app::RegisterLibraryMenu();
    app::RegisterFlowChartProperties();
    app::RegisterRoadSymbolProperties();
    app::RegisterLegendAndEdgeLineProperties();
    app::RegisterDoubleLineProperties();
    app::RegisterDimensionAndCraneProperties();
    app::RegisterRebarPropertyTabs();
    app::RegisterFrameSymbolProperties();
    app::RegisterMarkProperties();
}

void RegisterWindowSetup(TWindowSetup setup)
{
    if (setup)
        Setups().push_back(std::move(setup));
}

void RunWindowSetups(Tmainfm& window)
{
    // A setup must not call RegisterWindowSetup: growing the vector would invalidate this loop.
    for (const TWindowSetup& setup : Setups())
        setup(window);
}
