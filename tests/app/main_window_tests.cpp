/*
 * Drives the main window through its commands, buttons and menus and checks what a user would
 * notice: captions, enabled states, pressed buttons, files on disk and messages. The fixture
 * builds a fresh window on a data folder of its own and puts recorders in place of file dialogs,
 * modal dialogs and message boxes, so a test queues its answers before a command runs and reads
 * afterwards what was asked. A test that needs "the next start" calls Build() again on the same
 * folders. Tool factories, the current folder, the printer dialog runner and the environment
 * belong to the whole process, so code that changes them puts them back. Two tests near the end
 * need no window: one for escaped exceptions, one for the tool factories.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocalSocket>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUuid>
#include <deque>
#include <map>

#include "app/about_box.h"
#include "app/command_table.h"
#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/document_window.h"
#include "app/icons.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "command/command.h"
#include "document/drawing.h"
#include "symbols/tools/symbol_tool_registry.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/custom_brush.h"
#include "platform/user_messages.h"

namespace {

// A tool that counts how many of its kind are alive.
class ProbeTool : public CCommand {
public:
    // `made` only grows while `alive` falls again in the destructor. Together they tell a replaced
    // tool (made + 1, alive still 1) from one that was kept or one that was leaked.
    explicit ProbeTool(int id) : id_(id)
    {
        ++alive;
        ++made;
    }
    ~ProbeTool() override { --alive; }
    // Gives back whatever number the factory passed in, so a factory can hide further facts in it,
    // such as the shape kind it was called with.
    std::int32_t GetId() const override { return id_; }
    // The mouse handlers do nothing; the tests look at a probe's lifetime and id alone.
    int LButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int MouseMove(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int RButtonDown(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    int LButtonUp(TDrawMode&, Tpmtgra*, int, TPosition2D&) override { return 0; }
    // Shared by all probes in the process. `alive` has to be back at 0 when a test ends, while
    // `made` is to be compared with a value read shortly before, not with a fixed number.
    static inline int alive = 0;
    static inline int made = 0;

private:
    int id_;
};

// A printer wrapper that says a printer is installed, over a PDF printer.
class InstalledPrinter : public TKvPrinter {
public:
    // The base class is constructed before `device_`, so at this point the pointer is an address
    // to keep, not yet a printer to use.
    InstalledPrinter() : TKvPrinter(&device_) {}

protected:
    // One made-up name, so the result does not depend on the printers set up on the machine that
    // runs the tests.
    QStringList InstalledPrinters() const override { return {QStringLiteral("test")}; }

private:
    QPrinter device_;
};

// Owns the window under test and everything that answers for the user. Members are destroyed in
// reverse order, so `main_`, declared last, goes before the recorders and folders it works with.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    // Also serves as "the program starts again": the data folder stays, so the new window reads
    // what the previous one recorded there. Passing no printer hands the window a null pointer.
    void Build(std::unique_ptr<TKvPrinter> printer = nullptr)
    {
        // The old window goes first. Assigning the new one directly would construct it while the
        // old one was still alive, and the two would overlap.
        main_.reset();
        main_ = std::make_unique<Tmainfm>(nullptr, std::move(printer));
        // The runner belongs to one window, so it is set again after each build. A file dialog is
        // noted in `requests_` and takes the next entry of `answers_`; with none left it counts as
        // cancelled.
        apptest::AnswerFileDialogs(*main_, requests_, answers_);
        // Shows the dialog, notes its class name (such as "TAboutBox") and closes it at once, so a
        // modal dialog cannot hold up the test.
        main_->SetModalRunner([this](QDialog& dialog) {
            dialog.show();
            modals_.push_back(dialog.metaObject()->className());
            dialog.close();
        });
        main_->show();
        // What the start says once the window is up (this data folder has
        // no symbol library) is not the test's.
        QCoreApplication::processEvents();
        messages_.Clear();
    }
    void TearDown() override
    {
        // A test may have left Cancel as the answer. No is set again before the window is taken
        // down, so a question asked on the way neither refuses nor saves.
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
    }
    // Looks the button up by object name and gives null when there is none. Most callers use the
    // result directly, so the name has to match exactly.
    QToolButton* Button(const char* name) const
    {
        return main_->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Saves a drawing of `lines` horizontal lines, from (0, i) to (10, i) for i = 0 up to lines -
    // 1, so a test that opens it can expect GetCount() to equal `lines`.
    QString WriteDrawing(const QString& name, int lines, int paper = 9, int orientation = 1)
    {
        Tpmtgra drawing;
        for (int i = 0; i < lines; ++i)
            drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, i), TPosition2D(10, i)));
        KvPrintDevMode mode;
        // The paper's name follows from its number: 8 gives A3 and any other number A4. Another
        // size needs its name added here.
        mode.Set(paper, orientation, paper == 8 ? QStringLiteral("A3") : QStringLiteral("A4"));
        drawing.SetPrintDevMode(mode);
        const QString path = files_.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(drawing.SaveAs(path));
        return path;
    }
    // Puts raw bytes under a drawing's name, for files that must fail to open.
    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its buffer written out, when `file` goes out of scope at the
        // return, so the caller can open the path straight away.
        file.write(bytes);
        return path;
    }
    // In the order of Documents(), which the tests rely on when they compare whole lists.
    QStringList Captions() const
    {
        QStringList captions;
        for (Tpmtfm* window : main_->Documents())
            captions << window->windowTitle();
        return captions;
    }
    // Gives all messages since the last Clear(), not just those of the last command. A test that
    // checks several commands in turn has to clear between them.
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& m : messages_.Messages())
            texts << m.text;
        return texts;
    }

    // Every visible command of the menus and bars, forced on, runs once with
    // no document window and once on a fresh window holding a selection of
    // each kind the editing commands take and an undo history. A command
    // acts on a drawing when it does something only with the window: a
    // change to a drawing, its view, its window or the clipboards, a dialog,
    // a question or a message.
    // Leaves a freshly built main window behind. `inert` gets the commands
    // that did nothing either way.
    QStringList CommandsActingOnADrawing(QStringList& inert)
    {
        // A printer to print on: without one 打印 shows nothing either way.
        Build(std::make_unique<InstalledPrinter>());
        // Dialogs arrive by two roads: those given to the window's own runner land in `modals_`,
        // those run through app::ScopedModalRunner are counted here. The fingerprint holds both
        // numbers.
        int modals = 0;
        app::ScopedModalRunner runner([&](QDialog& dialog) {
            ++modals;
            dialog.show();
            // 新建 asks for the new drawing's settings and makes no window when that is cancelled.
            // The helpers below open their windows with it, so this one dialog is accepted while
            // the others are rejected.
            if (auto* settings = dynamic_cast<Tsetpmtgrafm*>(&dialog))
                settings->okbut()->click();
            else
                dialog.reject();
            return dialog.result();
        });
        int printerDialogs = 0;
        // SetDialogRunner hands back the runner it replaces, which is kept to be put back at the
        // end. Answering Cancelled lets a print command show that it got as far as its dialog
        // without printing.
        const TKvPrinter::DialogRunner printerRunner =
            TKvPrinter::SetDialogRunner([&](QPrinter&, TKvPrinter::Dialog, QWidget*) {
                ++printerDialogs;
                return TKvPrinter::DialogResult::Cancelled;
            });
        int systemClipboard = 0;
        // The window's own clipboard is counted by its contents; the system clipboard is watched
        // through its signal, so a second copy of the same thing is noticed too.
        const QMetaObject::Connection copied = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                                                [&] { ++systemClipboard; });
        // Writes all that a command could visibly change into one string. Two equal strings mean
        // that the command did nothing; a kind of effect left out here would make its command look
        // inert.
        auto fingerprint = [&] {
            // The current tool may be missing, which is written as -1 so that gaining or losing
            // one shows as a change.
            const CCommand* tool = main_->currentCommand();
            QStringList f = {QString::number(modals), QString::number(modals_.size()), QString::number(requests_.size()),
                             QString::number(messages_.Messages().size()), QString::number(systemClipboard),
                             QString::number(main_->Clipboard().Count()), QString::number(tool ? tool->GetId() : -1),
                             QString::number(printerDialogs), QString::number(main_->LibraryPanelWidth())};
            // A dialog or popup that a command leaves open shows up by its class name. The main
            // window is left out, being there before and after.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != main_.get() && top->isVisible())
                    f << QString::fromLatin1(top->metaObject()->className());
            for (QMdiSubWindow* sub : main_->MdiArea()->subWindowList()) {
                const QRect r = sub->geometry();
                // Title, state and place of each subwindow catch the commands that work on windows
                // and not on drawings: tiling, cascading, minimising, arranging and saving under a
                // new name.
                f << sub->windowTitle() << QString::number(sub->windowState().toInt())
                  << QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                auto* window = qobject_cast<Tpmtfm*>(sub->widget());
                // A subwindow without a drawing still counts through its frame above; there is
                // just nothing more to read from it.
                if (!window || !window->GetDrawing())
                    continue;
                const Tpmtgra& drawing = *window->GetDrawing();
                f << QString::number(window->Zoom()) << QString::number(window->HorizontalPosition())
                  << QString::number(window->VerticalPosition()) << QString::number(window->RenderCount())
                  << QString::number(drawing.modified) << QString::number(drawing.Selection().size())
                  << QString::number(window->UndoRing().Count()) << QString::number(window->UndoRing().Position());
                // Address, type and position stand for an entity. Moving one to the front changes
                // the order, and replacing one by another object changes the address, though the
                // number of entities stays the same in both cases.
                for (const auto& entity : drawing.Entities())
                    f << QString::number(quintptr(entity.get()), 16) + u':' + QString::number(entity->GetTypeId());
            }
            return f.join(u'|');
        };
        // Brings the window back to the state without documents between two runs. Popups go first,
        // then other top-level windows, then the drawings, and the messages that this raised are
        // cleared last so that they do not count for the next command.
        auto closeAll = [&] {
            // Popups can be nested, so the active one is closed again and again until none is
            // left.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != main_.get() && top->isVisible())
                    top->close();
            // Closing a drawing asks whether to save it; No lets the window go without a file
            // dialog.
            messages_.SetAnswer(platform::MessageResult::No);
            for (QMdiSubWindow* sub : main_->MdiArea()->subWindowList())
                sub->close();
            // Closed subwindows are deleted later, and with no event loop running processEvents()
            // alone does not carry out such deletions. Sending them explicitly keeps a closed
            // window from being found by the next run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            messages_.Clear();
        };
        // Runs one command and tells whether the fingerprint changed. trigger() has no effect on a
        // disabled action, so the action is enabled first and gets its former state back
        // afterwards.
        auto runForced = [&](const TCommandEntry& entry) {
            QAction* action = main_->Action(entry.key);
            const bool enabled = action->isEnabled();
            action->setEnabled(true);
            // Taken after the action was enabled and right before the trigger, so only the command
            // itself can make the difference.
            const QString before = fingerprint();
            action->trigger();
            const bool acted = fingerprint() != before;
            action->setEnabled(enabled);
            return acted;
        };
        // A window with one of each kind the editing commands take, all
        // selected, a view with a zoom to go back to, and a minimised window
        // out of its row beside it; or one selected rectangle filled with a pattern.
        auto openWindowWithAllKinds = [&] {
            main_->RunCommand("filenew");
            // With all windows in their places an arranging command would have nothing to move.
            // This one is minimised and pushed to (200, 100), so putting it back in its row
            // changes the geometry.
            QMdiSubWindow* minimised = main_->MdiArea()->activeSubWindow();
            minimised->showMinimized();
            minimised->move(200, 100);
            // The second new window becomes the active one and holds the entities; the minimised
            // one stays empty.
            main_->RunCommand("filenew");
            Tpmtfm* window = main_->ActiveDocument();
            Tpmtgra& drawing = *window->GetDrawing();
            drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(40, 0)));
            drawing.AddEntity(std::make_unique<CBreakLine>(std::vector<TPosition2D>{{0, 10}, {20, 20}, {40, 10}}));
            const CEntity* pieces[] = {new CLine(TPosition2D(0, 30), TPosition2D(20, 30)),
                                       new CLine(TPosition2D(20, 30), TPosition2D(20, 50))};
            drawing.AddEntity(std::make_unique<CAllEntity>(TEntitySpan(pieces)));
            // The pieces remain the test's and are deleted here, so the combined entity has to
            // manage without them from now on.
            for (const CEntity* piece : pieces)
                delete piece;
            drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 60), TPosition2D(40, 60)));
            drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 70), TPosition2D(40, 70)));
            // Entities are counted from 0 in the order added: line, break line, combined entity,
            // then the last two lines as 3 and 4. Only these two are selected when the group is
            // made, so the other kinds stay outside it.
            drawing.AddToSelection(drawing.Entities()[3].get());
            drawing.AddToSelection(drawing.Entities()[4].get());
            drawing.GroupSelection();
            for (const auto& entity : drawing.Entities())
                drawing.AddToSelection(entity.get());
            // The entities went straight into the drawing, without a command, so the step that
            // follows a command is taken by hand.
            window->AfterCommand();
            // Twice the current zoom, because going back to an equal zoom would change nothing and
            // the command would seem inert.
            window->SetPreviousZoom(window->Zoom() * 2);
            main_->RunCommand("copy");  // something to paste
        };
        auto openWindowWithAFilledRectangle = [&] {
            main_->RunCommand("filenew");
            Tpmtfm* window = main_->ActiveDocument();
            Tpmtgra& drawing = *window->GetDrawing();
            // The plain pointer is kept because the drawing takes ownership below, while the
            // rectangle still has to be selected afterwards.
            auto* filled = new CRectangle(TPosition2D(0, 20), TPosition2D(40, 0));
            const CEntity* pattern[] = {new CLine(TPosition2D(0, 0), TPosition2D(5, 5))};
            TKvCusBrush brush{std::span<const CEntity* const>(pattern)};
            // The pattern line is deleted as soon as the brush is built, and the brush itself ends
            // with this lambda. Neither may be needed by the rectangle later.
            delete pattern[0];
            filled->SetCustomBrush(&brush);
            drawing.AddEntity(std::unique_ptr<CEntity>(filled));
            drawing.AddToSelection(filled);
            window->AfterCommand();
        };

        closeAll();
        QStringList acting;
        for (const TCommandEntry& entry : CommandTable()) {
            // Tools are left out since choosing one acts on the palette, hidden commands since a
            // user cannot reach them, and exit since it would close the window that the loop works
            // with.
            if (entry.hidden || entry.kind != TCommandKind::Action || entry.key == QLatin1String("fileexit"))
                continue;
            const bool without = runForced(entry);
            closeAll();
            bool with = false;
            for (const auto& open : {std::function<void()>(openWindowWithAllKinds), std::function<void()>(openWindowWithAFilledRectangle)}) {
                open();
                // runForced() stands on the left so that it runs for the second window as well.
                // Written the other way round, `||` would skip it once the first window had given
                // true.
                with = runForced(entry) || with;
                closeAll();
            }
            // A command that already does something without a window lands in neither list. 新建,
            // for example, opens a window with none there, so `without` is true and both
            // conditions fail.
            if (with && !without)
                acting << entry.key;
            if (!with && !without)
                inert << entry.key;
        }
        // The lambdas behind this connection and the printer runner refer to local counters. Left
        // in place they would write to variables that no longer exist; the modal runner takes
        // itself out when it goes out of scope.
        QObject::disconnect(copied);
        TKvPrinter::SetDialogRunner(printerRunner);
        // The forced commands leave traces in the window, such as its clipboard and its current
        // tool, and it still has the test printer. A new window gets rid of all of them.
        Build();
        messages_.Clear();
        requests_.clear();
        modals_.clear();
        return acting;
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir files_;
    // Without other instructions a question is answered No, so changed drawings close unsaved.
    platform::MessageRecorder messages_{platform::MessageResult::No};
    // Answers for file dialogs, used from the front. An empty queue stands for a user who cancels.
    std::deque<QString> answers_;
    // Grows through the whole test, so the sizes that tests compare are totals and not counts for
    // the last command.
    std::vector<TFileDialogRequest> requests_;
    std::vector<QString> modals_;
    std::unique_ptr<Tmainfm> main_;
};

TEST_F(MainWindowTest, LayoutHasEveryBarPaletteAndPanel)
{
    EXPECT_EQ(main_->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(main_->font().pixelSize(), 13);
    for (const char* name : {"CoolBar1", "ToolBar2", "pnlSettool", "pnlMaingg", "pnlPmtTools", "pnltuku", "spltuku",
                             "pnlRighttop", "closetukubut", "scboxtuku", "pnltuku0", "scboxtuyuan", "pboxtuku",
                             "pnlRightbot", "pnlbottomtools", "pnlBotcmd", "pnlBotset", "pnlShowdata", "paneltishi",
                             "lbtishi", "stabar", "StatusBar", "pnlFlowChart"})
        EXPECT_NE(main_->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(main_->findChild<QWidget*>("pnlPmtTools")->width(), 52);
    EXPECT_FALSE(main_->AutoSaveGate()->IsOpen());
    EXPECT_FALSE(main_->findChild<QWidget*>("pnlRightbot")->isVisible());
    EXPECT_FALSE(main_->findChild<QWidget*>("pnlFlowChart")->isVisible());
    EXPECT_FALSE(main_->paneltishi()->isVisible());
    EXPECT_EQ(main_->lbtishi()->text(), QStringLiteral("提示信息"));
    EXPECT_EQ(main_->findChild<QWidget*>("stabar")->width(), 50);
    const int widths[] = {200, 155, 155, 150, 300};
    // Only the first five panels of the status bar are measured, from the left, against the widths
    // above.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(main_->StatusPanel(i)->width(), widths[i]);
    EXPECT_EQ(main_->findChild<QWidget*>("pnltuku")->width(), 180);

    QStringList settings;
    // findChildren() lists the buttons in the order they were created, so the comparison below
    // checks their order as well as their texts.
    for (QToolButton* b : main_->findChild<QWidget*>("pnlSettool")->findChildren<QToolButton*>()) {
        settings << b->text();
        EXPECT_EQ(b->size(), QSize(60, 38));
    }
    EXPECT_EQ(settings, QStringList({"图元属性", "文本拾取", "存为图块", "总图设置"}));

    QStringList windowItems;
    // No document is open here. Open windows get entries of their own in this menu, which would
    // make the list longer than the five commands.
    for (QAction* a : main_->WindowMenu()->actions())
        if (!a->isSeparator())
            windowItems << a->text();
    EXPECT_EQ(windowItems, QStringList({"层叠", "水平", "垂直", "全部最小化", "排列图标"}));
    QStringList tops;
    for (QAction* a : main_->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, QStringList({"文件", "编辑", "绘图", "修改", "图库", "显示", "窗口", "帮助"}));
}

TEST_F(MainWindowTest, EveryCommandHasItsIconButtonAndStateAndUnbuiltOnesAreDisabled)
{
    // Kept by hand: a command that is neither here nor a symbol tool with a registered factory is
    // expected to be disabled, with or without a window. A newly built command has to be added, or
    // this test fails.
    const QStringList built = {"move", "breakline", "line", "filenew", "fileopen", "fileclose", "filesave", "filesaveas",
                               "opensample", "openautosave", "fileexit", "undo", "redo", "cascade", "tilehorizontal",
                               "tilevertical", "minimizeall", "arrange", "help", "about",
                               // creation and editing tools
                               "rectangle", "roundrect", "ellipse", "circle", "arc", "chord", "pie", "polygon",
                               "bezierline", "allentity", "mtext", "rmtext", "picture", "rotate", "mirror",
                               "addpoint", "delpoint", "fillet", "breakpoint", "link",
                               // editing commands (粘贴 waits for something on the clipboard)
                               "copy", "cut", "delete", "selectall", "playtop", "playbottom", "copymove", "group",
                               "ungroup", "combine", "explode", "closebreakline", "transform", "properties",
                               // the drawing settings
                               "pagesetup", "drawingsettings", "pmtsettings",
                               // style bar, view and output commands
                               "penstyle", "penwidth", "pencolor", "brushstyle", "brushcolor", "font", "zoomin",
                               "zoomout", "fillform", "previouszoom", "picktext", "saveemf", "copytobmp", "preview",
                               "print",
                               // the library menu
                               "managetuku", "brushlibrary", "opentuku", "savetuku", "savebrush",
                               "getbrushentity"};

    // The first round runs without a window. The second opens one that then stays open for the
    // rest of the test.
    for (const bool document : {false, true}) {
        SCOPED_TRACE(document ? "with a document window" : "without a document window");
        if (document)
            main_->FileNew1Execute();
        for (const TCommandEntry& entry : CommandTable()) {
            EXPECT_TRUE(app::HasIcon(entry.key)) << entry.key.toStdString();
            EXPECT_EQ(app::IconPixmap(entry.key, 22).size(), QSize(22, 22));
            QAction* action = main_->Action(entry.key);
            ASSERT_NE(action, nullptr) << entry.key.toStdString();
            // A symbol tool is built once its factory is registered.
            const bool symbolTool = entry.kind == TCommandKind::Tool && SymbolToolFactories().count(entry.toolId) > 0;
            // A hidden item (直线, 存为图片) reads as disabled; 斜文本 hides only
            // its button. Which commands wait for a window is what they do
            // (WithoutADocumentWindowTheCommandsOnADrawingAreDisabledAndHarmless).
            const bool usable = (built.contains(entry.key) || symbolTool) && !entry.hidden;
            // Without a window only the unusable commands are checked. `copy` is usable, so its
            // state is left open in the first round and must be enabled in the second; the hidden
            // `line` must be disabled in both.
            if (document || !usable) {
                EXPECT_EQ(action->isEnabled(), usable) << entry.key.toStdString();
            }
            EXPECT_EQ(action->isVisible(), !entry.hidden) << entry.key.toStdString();
            // Some commands live in the menus alone and name no button.
            if (!entry.button.isEmpty()) {
                auto* button = main_->findChild<QToolButton*>(entry.button);
                ASSERT_NE(button, nullptr) << entry.button.toStdString();
                // A hidden command's button need not follow its action, but it must exist and
                // carry the right hint all the same.
                if (!entry.hidden) {
                    EXPECT_EQ(button->isEnabled(), action->isEnabled()) << entry.button.toStdString();
                }
                EXPECT_EQ(button->toolTip(), entry.hint);
            }
        }
    }
    // One exclusive group holds the whole palette with movebut down at start.
    QAbstractButton* move = Button("movebut");
    ASSERT_TRUE(move->group());
    EXPECT_TRUE(move->group()->exclusive());
    EXPECT_TRUE(move->isChecked());
    for (const char* name : {"Breaklinebut", "tadiaobut", "btnCreateRoudRectFlowChart", "linebut"})
        EXPECT_EQ(Button(name)->group(), move->group()) << name;
    EXPECT_EQ(Button("Breaklinebut")->size(), QSize(22, 22));
    EXPECT_FALSE(Button("linebut")->isVisible());
    EXPECT_FALSE(Button("RMtextbut")->isVisible());
    EXPECT_EQ(main_->Action("filenew")->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(main_->Action("undo")->shortcut(), QKeySequence("Ctrl+Z"));
}

TEST_F(MainWindowTest, ChoosingAToolReplacesTheCurrentOneAndPressesItsButtons)
{
    // Registering returns the factory that was there before. Both are kept, since the tests that
    // follow need the real tools.
    TToolFactory rotate = RegisterToolFactory(CmdRotate, [](int) { return std::unique_ptr<CCommand>(new ProbeTool(CmdRotate)); });
    // The probe reports 100 plus the shape it was asked for, so the id shows whether the button
    // passed its shape on. The diamond button below must give 102, which is shape 2.
    TToolFactory flowChart = RegisterToolFactory(CmdCreateFlowChart, [](int shape) { return std::unique_ptr<CCommand>(new ProbeTool(100 + shape)); });
    Build();  // the table's states are read when the window is built
    ASSERT_TRUE(Button("rotatebut")->isEnabled());

    // The select command needs a document window: without one nothing changes.
    QTest::mouseClick(Button("Breaklinebut"), Qt::LeftButton);
    ASSERT_TRUE(main_->currentCommand());
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdCreateBreakLine);
    EXPECT_TRUE(Button("Breaklinebut")->isChecked());
    EXPECT_FALSE(Button("movebut")->isChecked());
    main_->RunCommand("move");
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdCreateBreakLine);

    // The bottom bar's editing tools press movebut too; the previous tool is gone.
    QTest::mouseClick(Button("rotatebut"), Qt::LeftButton);
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdRotate);
    EXPECT_TRUE(Button("rotatebut")->isChecked());
    EXPECT_TRUE(Button("movebut")->isChecked());
    EXPECT_FALSE(Button("movebut1")->isChecked());
    EXPECT_EQ(ProbeTool::alive, 1);
    // A second press may keep the tool or make a new one; in both cases exactly one probe may be
    // alive.
    QTest::mouseClick(Button("rotatebut"), Qt::LeftButton);
    EXPECT_EQ(ProbeTool::alive, 1);

    // A menu item runs the same handler and presses the palette button.
    main_->Action("breakline")->trigger();
    // The break line tool is a real one and no probe, so the count falls to 0 as soon as the
    // rotate probe is let go.
    EXPECT_EQ(ProbeTool::alive, 0);
    EXPECT_TRUE(Button("Breaklinebut")->isChecked());

    // Flowchart tools get their shape kind; the hidden palette's button
    // presses the main palette's button.
    QTest::mouseClick(Button("btnDiamondFlowChart"), Qt::LeftButton);
    EXPECT_EQ(main_->currentCommand()->GetId(), 102);
    EXPECT_TRUE(Button("btnCreateDiamondFlowChart")->isChecked());

    // With a window the select command makes CMove current and presses all three.
    main_->FileNew1Execute();
    QTest::mouseClick(Button("movebut1"), Qt::LeftButton);
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdMove);
    for (const char* name : {"movebut", "movebut1", "btnFlowSel"})
        EXPECT_TRUE(Button(name)->isChecked()) << name;
    EXPECT_EQ(ProbeTool::alive, 0);

    // A renewal keeps the user's choice of tool, as a fresh object.
    main_->RunCommand("rotate");
    // Read just before the renewal, because the counter already holds the probes made earlier in
    // the test.
    const int made = ProbeTool::made;
    main_->RenewCurrentTool();
    // One more made shows that the tool is a new object; one alive, below, shows that the old one
    // was deleted.
    EXPECT_EQ(ProbeTool::made, made + 1);
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdRotate);
    EXPECT_EQ(ProbeTool::alive, 1);

    // The real tools go back, for the tests that follow in this process.
    RegisterToolFactory(CmdRotate, std::move(rotate));
    RegisterToolFactory(CmdCreateFlowChart, std::move(flowChart));
    // The window owns the current tool, here a rotate probe, so the last count can reach 0 only
    // after the window is gone. TearDown() copes with a window that is already reset.
    main_.reset();
    EXPECT_EQ(ProbeTool::alive, 0);
}

TEST_F(MainWindowTest, NewDrawingsHaveUniqueNamesAndNeverReadAFileOfThatName)
{
    // A file named like the first untitled drawing in the current folder.
    const QString previous = QDir::currentPath();
    // An untitled drawing has a bare name without a folder, so a file of that name would be looked
    // for in the current folder. The current folder belongs to the process and is set back at the
    // end.
    QDir::setCurrent(files_.path());
    WriteBytes(QStringLiteral("平面图1"), "damaged");
    QTest::mouseClick(main_->findChild<QToolBar*>("ToolBar2")->widgetForAction(main_->Action("filenew")), Qt::LeftButton);
    main_->RunCommand("filenew");
    EXPECT_EQ(Captions(), QStringList({"平面图1", "平面图2"}));
    // Reading the damaged file would have raised a message, so silence shows that it was not
    // opened.
    EXPECT_TRUE(messages_.Messages().empty());
    EXPECT_EQ(main_->Documents().front()->GetDrawing()->GetCount(), 0);
    // The select tool is current once a window is open.
    ASSERT_TRUE(main_->currentCommand());
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdMove);

    // Closing one never frees its number.
    main_->MdiArea()->subWindowList().front()->close();
    main_->RunCommand("filenew");
    EXPECT_EQ(Captions(), QStringList({"平面图2", "平面图3"}));
    // The 窗口 menu lists the open windows.
    QStringList listed;
    // The open windows are the checkable entries of this menu, which tells them from the fixed
    // commands.
    for (QAction* a : main_->WindowMenu()->actions())
        if (a->isCheckable())
            listed << a->text();
    EXPECT_EQ(listed, QStringList({"平面图2", "平面图3"}));
    QDir::setCurrent(previous);
}

TEST_F(MainWindowTest, SaveAsksForANameOnceThenWritesTheFileAndRecordsIt)
{
    main_->RunCommand("filenew");
    Tpmtfm* window = main_->ActiveDocument();
    ASSERT_TRUE(window);
    window->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));

    // Cancelled: nothing written, caption unchanged.
    main_->RunCommand("filesave");
    // The requests add up over this test: 1 after the cancelled save, 2 after the one that got a
    // name, still 2 after the silent save, 3 after 另存为.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, TFileDialogRequest::Save);
    EXPECT_EQ(requests_[0].filter, "pmt (*.pmt)");
    EXPECT_EQ(requests_[0].defaultSuffix, "pmt");
    EXPECT_TRUE(requests_[0].overwritePrompt);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("平面图1"));

    const QString path = files_.filePath("site.pmt");
    answers_.push_back(path);
    main_->RunCommand("filesave");
    EXPECT_EQ(window->windowTitle(), path);
    EXPECT_EQ(window->DocumentPath(), path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(main_->RecentFiles().Paths().front(), path);
    // The path is in the settings file right after the save, while the program is still running.
    EXPECT_TRUE(data_.Read("kvpmtIniFile.INI").contains(path.toUtf8()));

    // The second save writes without asking.
    window->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(1, 0), TPosition2D(5, 5)));
    main_->RunCommand("filesave");
    EXPECT_EQ(requests_.size(), 2u);
    // Reading the file into a separate drawing shows what is on disk and not what the window
    // holds: both lines, the one from before the first save and the one added after it.
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(path), 1);
    EXPECT_EQ(reread.GetCount(), 2);

    // 另存为 always asks.
    const QString other = files_.filePath("other.pmt");
    answers_.push_back(other);
    main_->RunCommand("filesaveas");
    EXPECT_EQ(requests_.size(), 3u);
    EXPECT_EQ(window->windowTitle(), other);
    EXPECT_EQ(main_->RecentFiles().Paths().front(), other);
    // The 窗口 menu lists the window by its new name at once.
    QStringList listed;
    for (QAction* a : main_->WindowMenu()->actions())
        if (a->isCheckable())
            listed << a->text();
    EXPECT_EQ(listed, QStringList({other}));
}

TEST_F(MainWindowTest, OpenRecordsOnlyFilesThatOpenedAndReportsTheOthers)
{
    const QString good = WriteDrawing("good.pmt", 3);
    const QString damaged = WriteBytes("damaged.pmt", QByteArray("\x01\x02\x03", 3));
    QDir().mkdir(files_.filePath("folder.pmt"));
    const QString folder = files_.filePath("folder.pmt");

    // A file with unusable contents and a folder with a drawing's name must end alike: one
    // message, no window and nothing in the list of recent files.
    for (const QString& bad : {damaged, folder}) {
        answers_.push_back(bad);
        main_->RunCommand("fileopen");
        EXPECT_EQ(MessageTexts(), QStringList({"不能打开此文件!"})) << bad.toStdString();
        EXPECT_EQ(messages_.Messages().front().caption, QStringLiteral("警告"));
        EXPECT_TRUE(main_->Documents().isEmpty());
        EXPECT_TRUE(main_->RecentFiles().Paths().empty());
        // Without this the second round would find the first round's message as well and the
        // comparison with a single text would fail.
        messages_.Clear();
    }
    answers_.push_back(good);
    main_->RunCommand("fileopen");
    EXPECT_EQ(requests_.back().filter, "pmt (*.pmt)");
    ASSERT_EQ(main_->Documents().size(), 1);
    EXPECT_EQ(Captions(), QStringList({good}));
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 3);
    EXPECT_TRUE(main_->MdiArea()->activeSubWindow()->isMaximized());
    EXPECT_EQ(std::vector<QString>(main_->RecentFiles().Paths().begin(), main_->RecentFiles().Paths().end()),
              std::vector<QString>({good}));
}

TEST_F(MainWindowTest, SampleAndAutosaveFoldersOpenThroughTheirDialogsAndDamagedFilesAreReported)
{
    const QString damaged = WriteBytes("bad.pmt", "xx");
    answers_.push_back(damaged);
    main_->RunCommand("opensample");
    // The folder is where the dialog starts. The answer may lie elsewhere, as it does here, and is
    // opened just the same.
    EXPECT_EQ(requests_.back().folder, data_.Path(QStringLiteral("平面图示例")));
    EXPECT_EQ(MessageTexts(), QStringList({"不能打开此文件!"}));
    answers_.push_back(WriteDrawing("ring.pmt", 1));
    main_->RunCommand("openautosave");
    EXPECT_EQ(requests_.back().folder, data_.Path(QStringLiteral("自动保存文件")));
    EXPECT_EQ(main_->Documents().size(), 1);
}

// Two editors of one user on one data folder (one per display): the next
// start lists the drawings both opened.
TEST_F(MainWindowTest, TwoEditorsOnOneDataFolderBothRecordTheirDrawings)
{
    const QString mine = WriteDrawing("mine.pmt", 1), theirs = WriteDrawing("theirs.pmt", 2);
    // Created before either editor opens anything, so neither has seen the other's drawing when it
    // records its own. It gets its own answers, or the two would take from one queue.
    Tmainfm other;
    std::vector<TFileDialogRequest> requests;
    std::deque<QString> answers{theirs};
    apptest::AnswerFileDialogs(other, requests, answers);
    answers_.push_back(mine);
    main_->RunCommand("fileopen");
    other.RunCommand("fileopen");
    ASSERT_EQ(other.Documents().size(), 1);
    // Only the first editor is replaced; `other` is still running while the new window reads the
    // list.
    Build();
    QStringList listed;
    for (QAction* action : main_->FileMenu()->actions())
        if (action->objectName() == QLatin1String("recentfile"))
            listed << action->text();
    // The drawing opened last comes first, and the second editor's entry has not pushed out the
    // first one's.
    EXPECT_EQ(listed, QStringList({theirs, mine}));
}

// The header of a file dialog as the next one starts with it (Qt keeps a
// dialog's view for the next).
QByteArray NextFileDialogHeader()
{
    QFileDialog next;
    auto* view = next.findChild<QTreeView*>(QStringLiteral("treeView"));
    // An empty array stands for a dialog without such a view.
    return view ? view->header()->saveState() : QByteArray();
}

// 打开自动保存文件 through Qt's own dialog: after a crash the copy written
// last is the first row, whatever its number, and every column shows its
// entries whole (dates too). The next file dialog keeps the user's view.
TEST_F(MainWindowTest, TheAutosaveDialogListsTheNewestCopyFirstWithWholeColumns)
{
    const QString ring = data_.Path(QStringLiteral("自动保存文件"));
    ASSERT_TRUE(QDir().mkpath(ring));
    // Written round the ring: neither the numbers nor their text order is
    // the order of the times.
    const QDateTime start = QDateTime::currentDateTime().addDays(-3);
    // Sorted by time, so reading it backwards gives the order the dialog should show. Equal times
    // would overwrite each other, which is why they must all differ.
    std::map<QDateTime, QString> byTime;
    for (int n = 1; n <= 12; ++n) {
        const QString name = QStringLiteral("pmtbaktmp%1.pmt").arg(n);
        ASSERT_TRUE(Tpmtgra().SaveAs(ring + u'/' + name));
        QFile file(ring + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // As 5 and 12 have no common factor, n * 5 % 12 takes each value from 0 to 11 once: 5, 10,
        // 3, 8, and so on. Number 7 gets 11 and is the newest, number 12 gets 0 and is the oldest.
        // Steps of 3671 seconds make the hours, minutes and seconds differ too, and starting three
        // days back keeps all times in the past.
        const QDateTime written = start.addSecs(((n * 5) % 12) * 3671);
        // Set after SaveAs(), because saving gives the file the present time.
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        byTime[written] = name;
    }
    QStringList newestFirst;
    for (auto it = byTime.rbegin(); it != byTime.rend(); ++it)
        newestFirst << it->second;

    const QByteArray header = NextFileDialogHeader();
    // Takes out the fixture's recorder, so the command builds Qt's own dialog and passes it to the
    // modal runner below.
    main_->SetFileDialogRunner({});
    QStringList shown, cut;
    main_->SetModalRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        auto* view = files ? files->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        // ASSERT leaves only this lambda. `shown` then stays empty, and the comparison after the
        // command fails as well.
        ASSERT_NE(view, nullptr);
        dialog.show();
        auto listed = [view] {
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            return names;
        };
        // Names the visible columns that are narrower than their widest entry asks for. The call
        // goes through the base class because QTreeView makes sizeHintForColumn() protected.
        auto narrow = [view] {
            // What the view asks of each column (QTreeView's own).
            const QAbstractItemView* items = view;
            QStringList columns;
            for (int column = 0; column < view->header()->count(); ++column)
                if (!view->header()->isSectionHidden(column) &&
                    view->header()->sectionSize(column) < items->sizeHintForColumn(column))
                    columns << view->model()->headerData(column, Qt::Horizontal).toString();
            return columns;
        };
        // Qt's file model reads the folder in the background, so rows and widths come in late. The
        // result of the wait is dropped on purpose: what is there after at most 5 seconds is
        // stored and compared below, which shows the actual lists on failure.
        static_cast<void>(QTest::qWaitFor([&] { return listed() == newestFirst && narrow().isEmpty(); }, 5000));
        shown = listed();
        cut = narrow();
        dialog.reject();
    });
    main_->RunCommand("openautosave");
    EXPECT_EQ(shown, newestFirst);
    EXPECT_EQ(cut, QStringList());
    // Sorting and widening for this command must not leak into the view that Qt keeps for later
    // dialogs.
    EXPECT_EQ(NextFileDialogHeader(), header);
}

TEST_F(MainWindowTest, TheDrawingsPaperGoesToThePrinterAfterItIsRead)
{
    Build(std::make_unique<InstalledPrinter>());
    // Paper 8 and orientation 0 both differ from the helper's defaults and must come out as A3 and
    // portrait.
    const QString a3 = WriteDrawing("a3.pmt", 1, 8, 0);
    ASSERT_TRUE(main_->OpenDrawingFile(a3));
    QPrinter* printer = main_->Printer().Printer();
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(main_->ApplyPaperToPrinter(main_->Printer(), *main_->ActiveDocument()->GetDrawing()), 1);

    // No printer installed: nothing applied.
    TKvPrinter none(printer);
    Tpmtgra drawing;
    // A plain wrapper looks at the printers of the machine, so the check is made only where none
    // is installed.
    if (!none.HasInstalledPrinter()) {
        EXPECT_EQ(main_->ApplyPaperToPrinter(none, drawing), 0);
    }
}

TEST_F(MainWindowTest, UndoAndRedoWorkOnTheActiveWindow)
{
    main_->RunCommand("filenew");
    Tpmtfm* window = main_->ActiveDocument();
    window->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
    // One push is enough. That undo then arrives at 0 entities shows that the empty drawing was in
    // the history from the start.
    window->PushUndoSnapshot();
    main_->RunCommand("undo");
    // The drawing is fetched again after each step and not held from before, so the check does not
    // depend on undo keeping the same object.
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 0);
    main_->RunCommand("redo");
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 1);
}

TEST_F(MainWindowTest, HelpOpensTheChosenFileAndAboutIsModal)
{
    QString opened;
    // Stands in for the system's opener, so no outside program is started, and reports success.
    main_->SetUrlOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    answers_.push_back(files_.filePath("guide.docx"));
    main_->RunCommand("help");
    EXPECT_EQ(requests_.back().folder, data_.Path("help"));
    EXPECT_EQ(requests_.back().filter, "help (*.chm *.doc *.docx)");
    EXPECT_EQ(opened, files_.filePath("guide.docx"));
    // The only answer was used up by the first call, so this dialog is cancelled and `opened` must
    // keep its old value.
    main_->RunCommand("help");  // cancelled: nothing opened
    EXPECT_EQ(opened, files_.filePath("guide.docx"));

    main_->RunCommand("about");
    EXPECT_EQ(modals_, std::vector<QString>({"TAboutBox"}));
}

TEST_F(MainWindowTest, BrandingFileNamesTheWindowAndHidesTheHelpMenu)
{
    EXPECT_TRUE(main_->HelpMenu()->menuAction()->isVisible());
    data_.Write("kvsoftname.ini", QStringLiteral("[softname]\r\nname=品牌\r\n").toUtf8());
    // The branding file was written after the first window was built, so a new start is needed to
    // read it.
    Build();
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("品牌"));
    EXPECT_FALSE(main_->HelpMenu()->menuAction()->isVisible());
}

TEST_F(MainWindowTest, ExitAsksEveryWindowAndOneCancelKeepsTheProgramRunning)
{
    main_->RunCommand("filenew");
    main_->RunCommand("filenew");
    // Set as the standing answer, so whichever window is asked first refuses the exit.
    messages_.SetAnswer(platform::MessageResult::Cancel);
    main_->RunCommand("fileexit");
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(main_->Documents().size(), 2);
    messages_.Clear();
    messages_.SetAnswer(platform::MessageResult::No);
    main_->RunCommand("fileexit");
    EXPECT_FALSE(main_->isVisible());
    // Both windows are asked about although nothing was drawn in them. The messages of the refused
    // exit were cleared before.
    EXPECT_EQ(messages_.Messages().size(), 2u);
    EXPECT_EQ(messages_.Messages().front().caption, QStringLiteral("退出"));
    EXPECT_EQ(main_->currentCommand(), nullptr);
}

// 退出 asks every window before it closes any: a Cancel at a later question
// keeps the windows already answered, with their changes; one answered 是
// was saved and stays open too.
TEST_F(MainWindowTest, ACancelAtALaterExitQuestionKeepsEveryWindowWithItsChanges)
{
    using platform::MessageResult;
    for (int i = 0; i < 2; ++i) {
        main_->RunCommand("filenew");
        Tpmtfm* window = main_->ActiveDocument();
        window->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, i), TPosition2D(10, i)));
        window->AfterCommand();
        ASSERT_TRUE(window->GetDrawing()->modified);
    }
    // Kept as pointers, so the later comparisons prove that the very same windows are still there
    // in the same order, not just as many.
    const QList<Tpmtfm*> windows = main_->Documents();
    const QStringList questions = {QStringLiteral("是否保存平面图1?"), QStringLiteral("是否保存平面图2?")};
    // Runs the menu item itself and then carries out pending deletions, so a window closed by
    // mistake would really be missing from Documents() when the test looks.
    auto exitThroughTheMenu = [this] {
        // Clears the record of past messages. The answers queued before the call have to survive
        // this, since the exit below uses them.
        messages_.Clear();
        QAction* exit = nullptr;
        for (QAction* a : main_->FileMenu()->actions())
            if (a->text() == QStringLiteral("退出"))
                exit = a;
        ASSERT_TRUE(exit);
        exit->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    // Answers are taken in the order of the questions: No for the first window, Cancel for the
    // second.
    messages_.QueueAnswers({MessageResult::No, MessageResult::Cancel});
    exitThroughTheMenu();
    EXPECT_EQ(MessageTexts(), questions);
    EXPECT_TRUE(main_->isVisible());
    ASSERT_EQ(main_->Documents(), windows);
    for (Tpmtfm* window : windows) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->GetDrawing()->modified);
        EXPECT_EQ(window->GetDrawing()->GetCount(), 1);
    }

    // 是 at the first saves it under the chosen name; 取消 at the second.
    const QString saved = files_.filePath(QStringLiteral("first.pmt"));
    answers_.push_back(saved);
    messages_.QueueAnswers({MessageResult::Yes, MessageResult::Cancel});
    exitThroughTheMenu();
    EXPECT_EQ(MessageTexts(), questions);
    ASSERT_EQ(main_->Documents(), windows);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(windows[0]->windowTitle(), saved);
    // The saved window has lost its changed mark, but it is still open, because the exit was
    // refused at the second question.
    EXPECT_FALSE(windows[0]->GetDrawing()->modified);
    EXPECT_TRUE(windows[1]->GetDrawing()->modified);
    EXPECT_EQ(windows[1]->GetDrawing()->GetCount(), 1);
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(saved), 1);
    EXPECT_EQ(reread.GetCount(), 1);

    // 是 at the unnamed second with its save dialog cancelled refuses too.
    messages_.QueueAnswers({MessageResult::No, MessageResult::Yes});
    exitThroughTheMenu();
    // One request came from the save in the round before and one from this round, which found no
    // answer left and so was cancelled.
    EXPECT_EQ(requests_.size(), 2u);
    ASSERT_EQ(main_->Documents(), windows);
    EXPECT_TRUE(windows[1]->GetDrawing()->modified);

    // 否 at both ends the program; each window was asked once.
    messages_.QueueAnswers({MessageResult::No, MessageResult::No});
    exitThroughTheMenu();
    // The first window is asked about by its file's path now, since the save in the second round
    // gave it that name.
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("是否保存") + saved + QStringLiteral("?"), questions[1]}));
    EXPECT_FALSE(main_->isVisible());
    EXPECT_TRUE(main_->Documents().isEmpty());
    EXPECT_EQ(main_->currentCommand(), nullptr);
}

TEST_F(MainWindowTest, RecentFileItemsOfTheLastRunOpenTheirDrawings)
{
    const QString good = WriteDrawing("recent.pmt", 2);
    main_->OpenDrawingFile(good);
    Build();  // the next start
    QAction* item = nullptr;
    QStringList file;
    for (QAction* a : main_->FileMenu()->actions()) {
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // A recent file's item has the whole path as its text, so it can be found by the path
        // alone.
        if (a->text() == good)
            item = a;
    }
    ASSERT_TRUE(item);
    // The recent files sit between two separators right above the exit item, so the last four
    // entries of the menu are enough to check.
    EXPECT_EQ(file.mid(file.size() - 4), QStringList({"-", good, "-", "退出"}));
    item->trigger();
    EXPECT_EQ(Captions(), QStringList({good}));
}

TEST_F(MainWindowTest, ToolHostShowsHintsAndStatus)
{
    // The tools reach the window through this global, so it must point to the window just built.
    ASSERT_EQ(ToolHost(), main_.get());
    ToolHost()->SetHintText(QStringLiteral("长度: 1.00"));
    ToolHost()->SetHintVisible(true);
    EXPECT_TRUE(main_->paneltishi()->isVisible());
    EXPECT_EQ(main_->lbtishi()->text(), QStringLiteral("长度: 1.00"));
    main_->HideHintPanel();
    EXPECT_FALSE(main_->paneltishi()->isVisible());
    ToolHost()->SetStatusText(QStringLiteral("x"));
    EXPECT_EQ(main_->StatusPanel(0)->text(), "x");
    main_->RunCommand("breakline");
    ToolHost()->PressSelectButton();
    EXPECT_TRUE(Button("movebut")->isChecked());
    // No answer is queued, and a cancelled dialog gives an empty name. The request is recorded all
    // the same, with the caption passed in.
    EXPECT_EQ(main_->AskOpenFileName("c", "f"), QString());
    EXPECT_EQ(requests_.back().caption, "c");
}

TEST_F(MainWindowTest, CommandLinePathsOpenWholeAndUnreadableOnesAreReported)
{
    // The first argument is the program itself. Only the one after it counts, with its blanks
    // kept, and further ones are ignored.
    EXPECT_EQ(CommandLinePath({"editor"}), QString());
    EXPECT_EQ(CommandLinePath({"editor", "/a b/c d.pmt", "extra"}), "/a b/c d.pmt");

    TKvpmtStart start;
    const QString spaced = WriteDrawing("with blank.pmt", 1);
    const QString damaged = WriteBytes("broken.pmt", "??");
    // No path is a normal start: it succeeds and opens nothing.
    EXPECT_TRUE(start.OpenCommandLineFile(*main_, QString()));
    EXPECT_TRUE(main_->Documents().isEmpty());
    // A damaged file is reported, yet the result is still true.
    EXPECT_TRUE(start.OpenCommandLineFile(*main_, damaged));
    EXPECT_EQ(MessageTexts(), QStringList({"不能打开此文件!"}));
    EXPECT_TRUE(main_->Documents().isEmpty());
    EXPECT_TRUE(start.OpenCommandLineFile(*main_, spaced));
    EXPECT_EQ(Captions(), QStringList({spaced}));
    EXPECT_EQ(main_->RecentFiles().Paths().front(), spaced);
    // A name without a file starts a new drawing of that name, not recorded.
    const QString missing = files_.filePath("new plan.pmt");
    EXPECT_TRUE(start.OpenCommandLineFile(*main_, missing));
    EXPECT_EQ(Captions().last(), missing);
    // Still the one entry for the drawing opened before; the new name would lead nowhere at the
    // next start.
    EXPECT_EQ(main_->RecentFiles().Paths().size(), 1u);
    EXPECT_FALSE(QFile::exists(missing));
}

// A later start hands its drawing over while this one still shows its
// splash (no main window yet): the drawing is kept and opens once the main
// window is up; a request after that opens at once.
TEST_F(MainWindowTest, ADrawingHandedOverDuringTheSplashOpensOnceTheMainWindowIsUp)
{
    const QByteArray previousKey = qgetenv("SPE_INSTANCE_KEY");
    // A fresh key for this run, set before the start object listens, keeps the hand-over away from
    // other editors and other test runs on the machine. The former value is put back at the end.
    qputenv("SPE_INSTANCE_KEY", QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8());
    const QString early = WriteDrawing("during splash.pmt", 1);
    const QString late = WriteDrawing("afterwards.pmt", 2);
    {
        // The inner block ends the start object before the environment is changed back.
        TKvpmtStart start;
        QStringList heard;
        start.SetRequestObserver([&](const QString& path) { heard << path; });
        ASSERT_TRUE(start.Start());
        // Plays the later start. Sender and receiver share this thread, so after writing, events
        // have to run here until the receiver has heard the request.
        auto send = [&](const QString& path) {
            QLocalSocket socket;
            socket.connectToServer(TKvpmtStart::ServerPath());
            ASSERT_TRUE(socket.waitForConnected(5000));
            socket.write(TKvpmtStart::HandOverBytes(path));
            socket.waitForBytesWritten(5000);
            // Read before events run. A request that does not come within 20 seconds is not
            // reported here but shows in the comparisons that follow the call.
            const qsizetype before = heard.size();
            QDeadlineTimer deadline(20000);
            while (heard.size() == before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // The drawing opens once the socket's signal has returned.
            QCoreApplication::processEvents();
            socket.disconnectFromServer();
        };
        send(early);
        // The request has been received, but without a main window to open it in, it waits.
        ASSERT_EQ(heard, QStringList({early}));
        EXPECT_TRUE(main_->Documents().isEmpty());
        start.Listen(*main_);
        EXPECT_EQ(Captions(), QStringList({early}));
        send(late);
        EXPECT_EQ(Captions(), QStringList({early, late}));
        // Listening again opens nothing twice.
        start.Listen(*main_);
        EXPECT_EQ(Captions().size(), 2);
    }
    if (previousKey.isEmpty())
        qunsetenv("SPE_INSTANCE_KEY");
    else
        qputenv("SPE_INSTANCE_KEY", previousKey);
}

// The road main() takes once the splash is gone, with an empty command line
// and with a drawing on it; the exit afterwards asks only about a drawing
// that is open.
TEST_F(MainWindowTest, AStartOpensOnlyTheDrawingNamedOnTheCommandLine)
{
    const QString plan = WriteDrawing("site plan.pmt", 2);
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList captions;
        QStringList exitQuestions;
    };
    const Case cases[] = {
        {"empty command line", {"editor"}, {}, {}},
        {"a drawing", {"editor", plan}, {plan}, {QStringLiteral("是否保存") + plan + QStringLiteral("?")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exit at the end of a round closes the window, so each case needs a new one.
        Build();
        messages_.Clear();
        TKvpmtStart start;
        start.ShowMainWindow(*main_, CommandLinePath(c.arguments));
        EXPECT_TRUE(main_->isVisible());
        EXPECT_TRUE(main_->isMaximized());
        EXPECT_EQ(Captions(), c.captions);
        // Counts all subwindows, so a stray one that is no document would be noticed too.
        EXPECT_EQ(main_->MdiArea()->subWindowList().size(), c.captions.size());
        if (!c.captions.isEmpty()) {
            ASSERT_TRUE(main_->MdiArea()->activeSubWindow());
            EXPECT_TRUE(main_->MdiArea()->activeSubWindow()->isMaximized());
            EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 2);
            EXPECT_EQ(main_->RecentFiles().Paths().front(), plan);
        }
        EXPECT_TRUE(MessageTexts().isEmpty());
        // The drawing was not changed, yet the exit asks about it; with no drawing open it asks
        // nothing.
        main_->RunCommand("fileexit");
        EXPECT_FALSE(main_->isVisible());
        EXPECT_EQ(MessageTexts(), c.exitQuestions);
    }
}

// After a start without a drawing: the commands on a drawing show disabled,
// and none of the commands (run even where shown disabled) opens a window,
// asks or breaks anything. 新建 then makes 平面图1 and brings them back;
// closing the last window takes them away again.
TEST_F(MainWindowTest, WithoutADocumentWindowTheCommandsOnADrawingAreDisabledAndHarmless)
{
    // What needs a drawing is what the commands do, not a copy of a list.
    QStringList inert;
    // Has to run before the dialogs are set up below: it uses a runner of its own and ends by
    // building a new window.
    const QStringList needWindow = CommandsActingOnADrawing(inert);
    int settingsShown = 0;
    bool acceptSettings = false;
    // Presses OK or Cancel in the settings dialog as `acceptSettings` says and counts how often
    // the dialog came. Other dialogs are rejected.
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        if (auto* settings = dynamic_cast<Tsetpmtgrafm*>(&dialog)) {
            ++settingsShown;
            (acceptSettings ? settings->okbut() : settings->cancelbut())->click();
        } else {
            dialog.reject();
        }
        return dialog.result();
    });
    TKvpmtStart start;
    start.ShowMainWindow(*main_, QString());
    ASSERT_TRUE(main_->Documents().isEmpty());

    // A visible button must show the same state as its action. Commands without a button, hidden
    // commands and those whose button alone is hidden are passed over.
    auto buttonsFollow = [this](const TCommandEntry& entry) {
        if (entry.button.isEmpty() || entry.hidden || entry.buttonHidden)
            return;
        auto* button = main_->findChild<QToolButton*>(entry.button);
        ASSERT_NE(button, nullptr) << entry.button.toStdString();
        EXPECT_EQ(button->isEnabled(), main_->Action(entry.key)->isEnabled()) << entry.button.toStdString();
    };
    // Remembers the states without a window, both for putting them back after a forced run and for
    // the comparison once a window is open.
    std::map<QString, bool> without;
    for (const TCommandEntry& entry : CommandTable()) {
        without[entry.key] = main_->Action(entry.key)->isEnabled();
        // Disabled exactly when it acts on a drawing or has no action.
        if (entry.kind == TCommandKind::Action && !entry.hidden) {
            // 打开, for example, already shows its dialog without a window, so it is in neither list
            // and must be enabled. 复制 needs a selection in a window and must be disabled.
            EXPECT_EQ(without[entry.key], !needWindow.contains(entry.key) && !inert.contains(entry.key))
                << entry.key.toStdString();
        }
        buttonsFollow(entry);
    }
    // Named outright as a check on the measured lists: if the measuring went wrong, these would
    // still have to be enabled.
    for (const char* key : {"filenew", "fileopen", "opensample", "openautosave", "fileexit", "help", "about",
                            "opentuku", "managetuku", "brushlibrary", "breakline", "rotate"})
        EXPECT_TRUE(main_->Action(QLatin1String(key))->isEnabled()) << key;

    // Every command, forced where it shows disabled.
    for (const TCommandEntry& entry : CommandTable()) {
        QAction* action = main_->Action(entry.key);
        // Tools are run here as well, unlike in the measuring. Only the hidden commands and the
        // exit, which would close the window, are passed over.
        if (entry.hidden || entry.key == QLatin1String("fileexit"))
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        action->setEnabled(true);
        action->trigger();
        // Back to the remembered state, so a forced command does not stay enabled for the checks
        // that follow.
        action->setEnabled(without[entry.key]);
        EXPECT_TRUE(main_->Documents().isEmpty());
        // This test's data folder has no libraries: their managers say so.
        const QStringList texts = MessageTexts();
        if (entry.key == QLatin1String("managetuku") || entry.key == QLatin1String("brushlibrary")) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.front().startsWith(QStringLiteral("没有找到图库文件"))) << texts.front().toStdString();
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        }
        messages_.Clear();
    }
    EXPECT_TRUE(main_->isVisible());
    // 新建 asked for the new drawing's settings and was cancelled.
    EXPECT_EQ(settingsShown, 1);

    acceptSettings = true;
    main_->RunCommand("filenew");
    EXPECT_EQ(settingsShown, 2);
    ASSERT_EQ(Captions(), QStringList({QStringLiteral("平面图1")}));
    for (const TCommandEntry& entry : CommandTable()) {
        const bool with = main_->Action(entry.key)->isEnabled();
        // The clipboard of this newly built window is still empty, so a window alone does not
        // enable 粘贴, although it is a command on a drawing.
        if (entry.key == QLatin1String("paste")) {
            EXPECT_FALSE(with);
        } else if (needWindow.contains(entry.key)) {
            EXPECT_TRUE(with) << entry.key.toStdString();
        } else {
            // Commands that need no window, and those that do nothing at all, keep the state they
            // had before.
            EXPECT_EQ(with, without[entry.key]) << entry.key.toStdString();
        }
        buttonsFollow(entry);
    }
    // Something on the clipboard: 粘贴 needs it and a window.
    Tpmtgra& drawing = *main_->ActiveDocument()->GetDrawing();
    drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 0)));
    drawing.AddToSelection(drawing.Entities().front().get());
    main_->RunCommand("copy");
    EXPECT_TRUE(main_->Action("paste")->isEnabled());

    main_->RunCommand("fileclose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main_->Documents().isEmpty());
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("是否保存平面图1?")}));
    // The copied line outlives its drawing. That 粘贴 is disabled again below therefore comes from
    // the missing window, not from an empty clipboard.
    EXPECT_FALSE(main_->Clipboard().IsEmpty());
    for (const TCommandEntry& entry : CommandTable()) {
        if (needWindow.contains(entry.key)) {
            EXPECT_FALSE(main_->Action(entry.key)->isEnabled()) << entry.key.toStdString();
        }
        buttonsFollow(entry);
    }
}

// Sends one mouse event straight to the widget. `button` is the one that changed and `buttons`
// those held after the event, so a left press passes the left button twice and its release passes
// NoButton as the second.
void SendMouse(QWidget* box, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos)
{
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

TEST_F(MainWindowTest, APolylineDrawnThroughThePaletteIsSavedUndoneAndReopened)
{
    main_->RunCommand("filenew");
    Tpmtfm* window = main_->ActiveDocument();
    QWidget* box = window->PaintBox();
    QTest::mouseClick(Button("Breaklinebut"), Qt::LeftButton);
    ASSERT_EQ(main_->currentCommand()->GetId(), CmdCreateBreakLine);
    const QPoint points[] = {{100, 100}, {200, 100}, {200, 180}};
    for (QPoint p : points) {
        // The pointer moves to the point before the press, as a real mouse would, so the tool sees
        // the move first.
        SendMouse(box, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p);
        SendMouse(box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p);
        SendMouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p);
    }
    // The right button ends the polyline at the last point; the result must be one entity, not one
    // for each segment.
    SendMouse(box, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, points[2]);
    SendMouse(box, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, points[2]);
    ASSERT_EQ(window->GetDrawing()->GetCount(), 1);
    // The finished tool hands over to the select tool and its button.
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdMove);
    EXPECT_TRUE(Button("movebut")->isChecked());

    const QString path = files_.filePath("drawn.pmt");
    answers_.push_back(path);
    main_->RunCommand("filesave");
    // The save must not have cut off the history: the drawing can still go back to empty and
    // forward again.
    main_->RunCommand("undo");
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 0);
    main_->RunCommand("redo");
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 1);

    // The file is opened a second time while its first window is still there, giving two
    // documents. The type codes compared below show that the polyline came back from the file as
    // the same kind of entity.
    main_->OpenDrawingFile(path);
    ASSERT_EQ(main_->Documents().size(), 2);
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->GetCount(), 1);
    EXPECT_EQ(main_->ActiveDocument()->GetDrawing()->Entities().front()->ClassTypeCode(),
              window->GetDrawing()->Entities().front()->ClassTypeCode());
}

TEST(Application, AnEscapedExceptionIsShownAndTheProgramGoesOn)
{
    platform::MessageRecorder recorder;
    // A thrown exception turns into the result false and one message with the exception's own
    // text.
    EXPECT_FALSE(TKvApplication::Guarded([]() -> bool { throw std::runtime_error("boom"); }));
    // Something thrown that is no std::exception has no text to show, so its message is empty, but
    // it is caught and reported all the same.
    EXPECT_FALSE(TKvApplication::Guarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(TKvApplication::Guarded([] { return true; }));
    // Two messages for three calls: the one that returned normally adds none and passes its own
    // result through.
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[0].text, "boom");
    EXPECT_EQ(recorder.Messages()[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(recorder.Messages()[1].text, QString());
}

}  // namespace

namespace {

TEST(CommandTableTools, EveryRegisteredToolAnswersItsOwnCommandId)
{
    for (const TCommandEntry& entry : CommandTable()) {
        // Tool commands without a registered factory cannot be made yet and are passed over.
        if (entry.kind != TCommandKind::Tool || !HasToolFactory(entry.toolId))
            continue;
        const std::unique_ptr<CCommand> tool = CreateTool(entry.toolId, entry.shapeKind);
        ASSERT_NE(tool, nullptr) << entry.key.toStdString();
        // The flowchart probes of the palette test would answer 100 plus the shape here, so in a
        // shared process this check needs the real factories to be registered again.
        EXPECT_EQ(tool->GetId(), entry.toolId) << entry.key.toStdString();
    }
}

}  // namespace
