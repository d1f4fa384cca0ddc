// Every command of the main window as data: what the menus, palettes and
// bars show and what a click runs. Tools are made by factories registered
// by command id, so later parts of the program add theirs to the same table;
// a command without a factory or a handler shows disabled.
#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CCommand;
class Tmainfm;

// Where a command's button sits.
enum class TCommandBar {
    None,
    Palette,      // left palette pnlPmtTools (row, column)
    BottomBar,    // edit-tool bar pnlBotcmd, left to right
    FlowPalette,  // hidden flowchart palette pnlFlowChart
    ToolBar,      // ToolBar2, in order; a group starts after a separator
    SettingsPanel, // pnlSettool, 60 x 38 buttons
    StyleBar       // pnlBotset
};

enum class TCommandKind {
    Tool,     // makes a tool current (the choice template)
    Action,   // runs a handler of the main window
};

struct TCommandEntry {
    QString key;        // icon name and action object name
    TCommandKind kind = TCommandKind::Action;
    QString caption;    // menu caption (empty: no menu item)
    QString hint;       // palette hint / status tip
    QString menu;       // menu path: "绘图/线"
    QString menuItem;   // the menu item's object name
    QString button;     // the button's object name (empty: no button)
    TCommandBar bar = TCommandBar::None;
    int row = -1;       // palette row / bar position
    int column = 0;
    QKeySequence shortcut;
    int toolId = 0;     // command id of the tool
    int shapeKind = -1; // flowchart shape, set right after creation
    bool pressesSelect = false; // the bottom bar's editing tools press movebut too
    bool hidden = false;        // no menu item shown (nor button)
    bool buttonHidden = false;  // the button alone is hidden; its menu item works
    bool separatorBefore = false; // tool bar groups
    bool needsDocument = false;   // acts on the active document window: disabled without one
};

// The whole table in menu order.
const std::vector<TCommandEntry>& CommandTable();
const TCommandEntry* FindCommand(const QString& key);

// Tool factories by command id. A later part of the program registers its
// tool here before the main window is built. The shape kind is the entry's
// (flowchart boxes), -1 for the others.
using TToolFactory = std::function<std::unique_ptr<CCommand>(int shapeKind)>;
// Answers the factory it replaces, so a caller can put it back.
TToolFactory RegisterToolFactory(int toolId, TToolFactory factory);
bool HasToolFactory(int toolId);
// A fresh tool, or null when no factory is registered.
std::unique_ptr<CCommand> CreateTool(int toolId, int shapeKind = -1);

// Handlers of action commands that live in their own files (editing, view
// and output commands, the library menu, ...), by table key. The main window
// asks for them when it builds its actions; an action without a handler
// shows disabled. Each group of commands registers itself in
// RegisterAppCommands (action_handlers.cpp).
using TActionHandler = std::function<void(Tmainfm&)>;
void RegisterActionHandler(const QString& key, TActionHandler handler);
TActionHandler FindActionHandler(const QString& key);
// Registers every built-in group once; the main window calls it first.
void RegisterAppCommands();

// What a group of commands adds to the main window's widgets (a button's
// own behaviour, states that follow the model), run in registration order
// at the end of every main window's construction.
using TWindowSetup = std::function<void(Tmainfm&)>;
void RegisterWindowSetup(TWindowSetup setup);
void RunWindowSetups(Tmainfm& window);
