/*
 * Runs the editing commands from one table that pairs each command key with a step on a drawing.
 * Registered handlers look up the active window when they run, do the step under an event scope
 * and then start the window's change check, unless the step does that itself. The pop-up entry
 * points translate their enum to a key and run the same step on the window they are given, leaving
 * the check to the caller. A separate event filter on the group button keeps its hint in line with
 * the selection, and a click acts on that hint.
 */
#include "app/edit_commands.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

#include <functional>

#include "app/command_table.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "command/move.h"
#include "document/drawing.h"
#include "document/edit_operations.h"
#include "document/entity_clipboard.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"

namespace app {

namespace {

// Both texts are shown to the user and also compared by Click to choose the command, so hint and
// click have to use these same constants.
const QString kGroupHint = QStringLiteral("组合");
const QString kUngroupHint = QStringLiteral("取消组合");

using TEditStep = std::function<void(Tmainfm&, Tpmtfm&, Tpmtgra&)>;

struct TEditCommand {
    const char* key;
    TEditStep step;
    // The step ends with the window's change check itself.
    bool checksItself = false;
};

// The entities go in with the window's last mouse point as the position, not a point asked for
// here.
void Paste(Tmainfm& main, Tpmtfm& window, Tpmtgra& drawing)
{
    const TDrawMode mode = window.ViewMode(DrawXorHighlight);
    main.Clipboard().PasteInto(drawing, mode, window.LastMousePoint());
}

void TranslateCopy(Tmainfm&, Tpmtfm& window, Tpmtgra& drawing)
{
    if (drawing.GetSelectedCount() == 0)
        return;
    // A temporary select tool: never current, no snapshot of its own.
    CMove temporary;
    TDrawMode mode = window.ViewMode(DrawXorHighlight);
    temporary.TranslateCopy(&drawing, mode);
}

// Steps that need the select button down (the select tool or a bottom-bar
// editing tool current).
TEditStep WithSelectButton(bool (*operation)(Tpmtgra&))
{
    // With the select button up the step does nothing, yet the handler still runs the change check
    // after it.
    return [operation](Tmainfm& main, Tpmtfm&, Tpmtgra& drawing) {
        if (main.SelectButtonDown())
            operation(drawing);
    };
}

// The operation's bool is dropped here as well: whether the drawing changed is found by the
// window's content rule, which compares records.
TEditStep Plain(bool (*operation)(Tpmtgra&))
{
    return [operation](Tmainfm&, Tpmtfm&, Tpmtgra& drawing) { operation(drawing); };
}

const std::vector<TEditCommand>& Commands()
{
    // Static because the registered handlers keep references to these rows; the table must outlive
    // them and must not be altered once built.
    static const std::vector<TEditCommand> commands = {
        {"copy", [](Tmainfm& main, Tpmtfm&, Tpmtgra& d) { main.Clipboard().CopyFrom(d); }},
        {"cut", [](Tmainfm& main, Tpmtfm&, Tpmtgra& d) { main.Clipboard().CutFrom(d); }},
        {"paste", &Paste},
        {"delete", [](Tmainfm&, Tpmtfm&, Tpmtgra& d) { d.DeleteSelected(); }},
        {"selectall", Plain(&edit::SelectAll)},
        {"playtop", Plain(&edit::BringSelectedToFront)},
        {"playbottom", Plain(&edit::SendSelectedToBack)},
        {"copymove", &TranslateCopy},
        {"group", WithSelectButton(&edit::GroupSelected)},
        {"ungroup", WithSelectButton(&edit::UngroupSelected)},
        {"combine", WithSelectButton(&edit::CombineSelected)},
        {"explode", WithSelectButton(&edit::ExplodeSelected)},
        {"closebreakline", Plain(&edit::CloseSelected)},
        {"transform", Plain(&edit::ConvertSelected)},
        {"properties", [](Tmainfm&, Tpmtfm& window, Tpmtgra&) { window.EntityShuxingpopmClick(); }, true},
    };
    return commands;
}

const TEditCommand* FindEditCommand(const QString& key)
{
    for (const TEditCommand& command : Commands())
        if (key == QLatin1String(command.key))
            return &command;
    return nullptr;
}

const char* PopupKey(TPopupCommand command)
{
    switch (command) {
    case TPopupCommand::Copy: return "copy";
    case TPopupCommand::Cut: return "cut";
    case TPopupCommand::Paste: return "paste";
    case TPopupCommand::Delete: return "delete";
    case TPopupCommand::SelectAll: return "selectall";
    case TPopupCommand::Group: return "group";
    case TPopupCommand::Ungroup: return "ungroup";
    case TPopupCommand::Combine: return "combine";
    case TPopupCommand::Explode: return "explode";
    // Rotate, Scale, the two save-as items and EntitiesAndLayers have no row here; null makes the
    // pop-up functions below answer false for them.
    default: return nullptr;
    }
}

// The group button's hint names what a click would do with the selection
// under it; the click runs the menu item of that name.
class TGroupButtonHint : public QObject {
public:
    // The button is the parent, so Qt deletes this filter together with the button it refers to.
    TGroupButtonHint(Tmainfm& main, QToolButton& button) : QObject(&button), main_(main), button_(button) {}

    // Two or more selected entities give 组合, a single one of type EtZuhe gives 取消组合. In the other
    // cases, such as nothing selected or one plain entity, the previous hint stays, and so does
    // what a click runs.
    void Refresh()
    {
        if (!main_.SelectButtonDown())
            return;
        Tpmtfm* window = main_.ActiveDocument();
        const Tpmtgra* drawing = window ? window->GetDrawing() : nullptr;
        if (!drawing)
            return;
        const int selected = drawing->GetSelectedCount();
        if (selected > 1)
            SetHint(kGroupHint);
        else if (selected == 1 && drawing->Selection().front()->ClassTypeCode() == EtZuhe)
            SetHint(kUngroupHint);
    }

    void Click()
    {
        // The tool tip is the only record of the choice; with a text other than the two hints a
        // click runs nothing.
        const QString hint = button_.toolTip();
        if (hint == kGroupHint)
            main_.RunCommand(QStringLiteral("group"));
        else if (hint == kUngroupHint)
            main_.RunCommand(QStringLiteral("ungroup"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
            Refresh();
            break;
        default:
            break;
        }
        // Refresh only observes: the event goes on to the button, which still needs it for its own
        // hover and press handling.
        return QObject::eventFilter(watched, event);
    }

private:
    void SetHint(const QString& hint)
    {
        button_.setToolTip(hint);
        button_.setStatusTip(hint);
    }

    Tmainfm& main_;
    QToolButton& button_;
};

void SetUpWindow(Tmainfm& main)
{
    // 粘贴 is there while the clipboard holds something.
    main.SetCommandCondition(QStringLiteral("paste"), [&main] { return !main.Clipboard().IsEmpty(); });
    main.Clipboard().SetChangeListener([&main] { main.UpdateCommandStates(); });

    auto* button = main.findChild<QToolButton*>(QStringLiteral("zuhebut"));
    QAction* group = main.Action(QStringLiteral("group"));
    // Paste's condition is already in place by now, so a window without this button or action
    // loses only the hint handling.
    if (!button || !group)
        return;
    auto* hint = new TGroupButtonHint(main, *button);
    button->installEventFilter(hint);
    // A click still wired to the group action would run it even while the hint offers 取消组合.
    QObject::disconnect(button, &QToolButton::clicked, group, &QAction::trigger);
    QObject::connect(button, &QToolButton::clicked, hint, [hint] { hint->Click(); });
}

}  // namespace

void RegisterEditCommands()
{
    for (const TEditCommand& command : Commands()) {
        RegisterActionHandler(QString::fromLatin1(command.key), [&command](Tmainfm& main) {
            Tpmtfm* window = main.ActiveDocument();
            Tpmtgra* drawing = window ? window->GetDrawing() : nullptr;
            if (!drawing)
                return;
            // The view mode of a step outlives the dialogs some steps open.
            const Tpmtfm::TEventScope scope(*window);
            // The scope is still open during AfterCommand, so a waiting resize is handled only
            // after the check and its render.
            command.step(main, *window, *drawing);
            if (!command.checksItself)
                window->AfterCommand();
        });
    }
    RegisterWindowSetup(&SetUpWindow);
}

// Tells whether the command is offered, not whether it would have an effect: the selection is not
// looked at.
bool HasEditPopupCommand(const Tmainfm& main, TPopupCommand command)
{
    if (command == TPopupCommand::Paste)
        return !main.Clipboard().IsEmpty();
    return PopupKey(command) != nullptr;
}

// True means the step was run, not that the drawing changed: Group with the select button up also
// returns true.
bool RunEditPopupCommand(Tmainfm& main, TPopupCommand command, Tpmtfm& window)
{
    const char* key = PopupKey(command);
    const TEditCommand* edit = key ? FindEditCommand(QString::fromLatin1(key)) : nullptr;
    if (!edit || !window.GetDrawing())
        return false;
    edit->step(main, window, *window.GetDrawing());
    return true;
}

}  // namespace app
