// The main window's editing commands, run through its actions, buttons and
// the document window's pop-up menu on an offscreen main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/move_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "document/entity_clipboard.h"
#include "entity/arc.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/spline.h"
#include "platform/user_messages.h"

namespace {

std::unique_ptr<CLine> Line(double x0, double y0, double x1, double y1)
{
    return std::make_unique<CLine>(TPosition2D(x0, y0), TPosition2D(x1, y1));
}

// Builds a zigzag: Polyline(4) gives (0, 0), (10, 5), (20, 0), (30, 5), all shifted up by y. The
// same arguments give the same vertices, so a test can call it again to get the expected shape
// after a conversion.
std::unique_ptr<CBreakLine> Polyline(int vertices, double y = 0.0)
{
    std::vector<TPosition2D> points;
    for (int i = 0; i < vertices; ++i)
        points.emplace_back(10.0 * i, y + (i % 2) * 5.0);
    return std::make_unique<CBreakLine>(points);
}

std::unique_ptr<CArc> Arc()
{
    return std::make_unique<CArc>(TPosition2D(0, 0), TPosition2D(20, 0), TPosition2D(10, 10));
}

// Type codes in list order, so one comparison covers the number, the kinds and the order of the
// entities. The codes are plain numbers and stay usable after an undo, when entity pointers might
// not.
std::vector<int> Codes(const Tpmtgra& drawing)
{
    std::vector<int> codes;
    for (const auto& e : drawing.Entities())
        codes.push_back(e->ClassTypeCode());
    return codes;
}

// These codes come in selection order, which can differ from the list order that Codes gives.
std::vector<int> SelectedCodes(const Tpmtgra& drawing)
{
    std::vector<int> codes;
    for (const CEntity* e : drawing.Selection())
        codes.push_back(e->ClassTypeCode());
    return codes;
}

// Positions of the selected entities in the list.
std::vector<int> SelectedPlaces(const Tpmtgra& drawing)
{
    std::vector<int> places;
    // The selection drives the outer loop, so the places come in selection order and are not
    // sorted. A selected pointer that is not in the list adds no place and makes the result
    // shorter.
    for (const CEntity* s : drawing.Selection())
        for (int i = 0; i < drawing.GetCount(); ++i)
            if (drawing.Entities()[std::size_t(i)].get() == s)
                places.push_back(i);
    return places;
}

// Delivers the event synchronously: the widget's handlers have run when this returns, with no real
// cursor and no event loop. The position is in the widget's own pixels.
void SendMouseMove(QWidget* box, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), box->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = std::make_unique<Tmainfm>();
        // A dialog passed to this runner is rejected at once, since nobody is there to close it
        // and the test would hang. A test that needs to fill one in installs its own runner for a
        // while.
        main_->SetModalRunner([](QDialog& dialog) { dialog.reject(); });
        main_->show();
    }
    void TearDown() override
    {
        // A test may have left the answer at Yes. It goes back to No before the main window is
        // destroyed, while the recorder is still alive to answer questions asked on the way down.
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
    }

    Tpmtfm* NewWindow()
    {
        // Relies on the new window becoming the active one. The returned pointer does not own the
        // window, so it must not be used once that window or the main window is gone.
        main_->RunCommand("filenew");
        return main_->ActiveDocument();
    }
    void Activate(Tpmtfm* window)
    {
        // The area activates sub-windows, not their contents, so the frame around the document
        // window is passed, which is its parent widget.
        main_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(main_->ActiveDocument(), window);
    }
    // Puts an entity straight into the drawing, outside any command. Tests that undo back to
    // entities added this way call AfterCommand themselves first.
    CEntity* Add(Tpmtgra& drawing, std::unique_ptr<CEntity> entity, bool select = true)
    {
        // Taken before the move, which empties the unique_ptr. From then on the drawing owns the
        // entity and the raw pointer only refers to it.
        CEntity* raw = entity.get();
        drawing.AddEntity(std::move(entity));
        if (select)
            drawing.AddToSelection(raw);
        return raw;
    }
    // The drawing point a mouse move at the pixel leaves as the window's last point.
    TPosition2D PointAt(Tpmtfm* window, QPoint pixel)
    {
        // Uses the window's own conversion, so the expected point follows whatever origin and
        // scale the view has.
        return window->ViewMode(DrawXorHighlight).DeviceToDoc(TPosition2D(pixel.x(), pixel.y()));
    }
    QToolButton* Button(const char* name) const { return main_->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Finds the item only; its enabled state is brought up to date by pmtfmpopupPopup, so call
    // that before reading it.
    QAction* PopupItem(Tpmtfm* window, const char* name) const
    {
        return window->PopupMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }

    apptest::ScopedDataFolder data_;
    // Questions are answered No unless a test sets Yes, and the messages are kept for inspection.
    // Declared before main_, so the recorder is destroyed after the main window.
    platform::MessageRecorder messages_{platform::MessageResult::No};
    std::unique_ptr<Tmainfm> main_;
};

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(EditCommandsTest, PasteCentresTheClipboardOnTheTargetWindowsLastMousePointUnselected)
{
    Tpmtfm* source = NewWindow();
    Tpmtgra& from = *source->GetDrawing();
    Add(from, Line(0, 0, 10, 0), false);
    CEntity* second = Add(from, Line(0, 4, 10, 4));
    CEntity* first = Add(from, Line(2, 0, 2, 4));
    // Left unselected far away on purpose: if it counted, the box would reach (60, 60) and its
    // centre would be (30, 30) instead of (5, 2).
    Add(from, Line(50, 50, 60, 60), false);
    main_->RunCommand("copy");
    ASSERT_EQ(main_->Clipboard().Count(), 2);
    // Clones in selection order; the drawing keeps its entities and selection.
    EXPECT_TRUE(main_->Clipboard().Content()[0]->IsEqual(*second));
    EXPECT_TRUE(main_->Clipboard().Content()[1]->IsEqual(*first));
    EXPECT_EQ(from.GetCount(), 4);
    EXPECT_EQ(from.GetSelectedCount(), 2);

    Tpmtfm* target = NewWindow();
    const QPoint pixel(150, 120);
    SendMouseMove(target->PaintBox(), pixel);
    // A later move over the source window does not count for the target.
    SendMouseMove(source->PaintBox(), QPoint(30, 30));
    const TPosition2D to = PointAt(target, pixel);
    ASSERT_EQ(target->LastMousePoint(), to);
    // The command acts on the active document, so the target is activated explicitly before the
    // snapshots are counted and the paste runs.
    Activate(target);
    const int snapshots = target->UndoRing().Count();
    main_->RunCommand("paste");

    // The box (0..10, 0..4) has its centre (5, 2) at the mouse point.
    Tpmtgra& into = *target->GetDrawing();
    ASSERT_EQ(into.GetCount(), 2);
    EXPECT_EQ(into.GetSelectedCount(), 0);
    const auto* a = dynamic_cast<const CLine*>(into.Entities()[0].get());
    const auto* b = dynamic_cast<const CLine*>(into.Entities()[1].get());
    ASSERT_TRUE(a && b);
    // The shift is the mouse point minus (5, 2). The first clone started at (0, 4) and lands at
    // the mouse point plus (-5, 2); the second started at (2, 0) and lands at plus (-3, -2).
    EXPECT_NEAR(a->start.x, to.x - 5.0, 1e-9);
    EXPECT_NEAR(a->start.y, to.y + 2.0, 1e-9);
    EXPECT_NEAR(b->start.x, to.x - 3.0, 1e-9);
    EXPECT_NEAR(b->start.y, to.y - 2.0, 1e-9);
    EXPECT_EQ(target->UndoRing().Count(), snapshots + 1);
    EXPECT_TRUE(into.modified);

    // Again: a second copy at the same place; the clipboard keeps its content.
    main_->RunCommand("paste");
    ASSERT_EQ(target->GetDrawing()->GetCount(), 4);
    EXPECT_TRUE(target->GetDrawing()->Entities()[2]->IsEqual(*target->GetDrawing()->Entities()[0]));
    EXPECT_EQ(main_->Clipboard().Count(), 2);

    // Undo takes the pastes back one by one.
    main_->RunCommand("undo");
    // One snapshot per paste: four entities go to two, then to none. The drawing is fetched from
    // the window again, so the check does not depend on undo keeping the same drawing object
    // behind the earlier reference.
    EXPECT_EQ(target->GetDrawing()->GetCount(), 2);
    main_->RunCommand("undo");
    EXPECT_EQ(target->GetDrawing()->GetCount(), 0);
}

TEST_F(EditCommandsTest, CutEntitiesOutliveTheirWindowAndPasteIntoAnother)
{
    Tpmtfm* source = NewWindow();
    Tpmtgra& from = *source->GetDrawing();
    CEntity* keep = Add(from, Line(0, 0, 1, 1), false);
    CEntity* c = Add(from, Line(30, 0, 31, 1), false);
    CEntity* a = Add(from, Polyline(3), false);
    CEntity* b = Add(from, Arc(), false);
    // Selected as arc, line, polyline while the list holds line, polyline, arc, so the clipboard
    // check below can tell selection order from list order.
    for (CEntity* e : {b, c, a})
        from.AddToSelection(e);
    // The entities were added without a command, so this puts them into the undo ring. Undo after
    // the cut then has the state with four entities to return to.
    source->AfterCommand();
    const int snapshots = source->UndoRing().Count();
    main_->RunCommand("cut");

    EXPECT_EQ(Codes(*source->GetDrawing()), std::vector<int>({EtLine}));
    // The entity that was not selected must be the very same object, not a clone of it.
    EXPECT_EQ(source->GetDrawing()->Entities()[0].get(), keep);
    EXPECT_EQ(source->GetDrawing()->GetSelectedCount(), 0);
    std::vector<int> cut;
    for (const auto& e : main_->Clipboard().Content())
        cut.push_back(e->ClassTypeCode());
    EXPECT_EQ(cut, std::vector<int>({EtArc, EtLine, EtBreakLine}));
    // The cut is kept for undo like any other change.
    EXPECT_EQ(source->UndoRing().Count(), snapshots + 1);
    main_->RunCommand("undo");
    // Undo brings back the original list order, not the order in which the entities were selected
    // and cut.
    EXPECT_EQ(Codes(*source->GetDrawing()), std::vector<int>({EtLine, EtLine, EtBreakLine, EtArc}));
    main_->RunCommand("redo");
    EXPECT_EQ(source->GetDrawing()->GetCount(), 1);

    // The source window closes; its entities on the clipboard stay usable.
    Tpmtfm* target = NewWindow();
    // A question asked on closing the changed source window gets No, and the close must still go
    // through.
    messages_.SetAnswer(platform::MessageResult::No);
    // close() returns true only when the window accepted it. The source window and the raw entity
    // pointers taken from its drawing are not touched after this line.
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(source->parentWidget())->close());
    ASSERT_EQ(main_->Documents().size(), 1);
    SendMouseMove(target->PaintBox(), QPoint(100, 100));
    Activate(target);
    main_->RunCommand("paste");
    EXPECT_EQ(Codes(*target->GetDrawing()), std::vector<int>({EtArc, EtLine, EtBreakLine}));
    EXPECT_EQ(main_->Clipboard().Count(), 3);
}

// Follows the enabled state in two places: the main window's action, which must be right straight
// after a command, and the pop-up item N2, which is read after pmtfmpopupPopup has run.
TEST_F(EditCommandsTest, PasteIsEnabledOnlyWithSomethingOnTheClipboard)
{
    QAction* paste = main_->Action("paste");
    EXPECT_FALSE(paste->isEnabled());
    Tpmtfm* window = NewWindow();
    window->pmtfmpopupPopup();
    EXPECT_FALSE(PopupItem(window, "N2")->isEnabled());

    // Copy and cut without a selection keep the clipboard as it was.
    main_->RunCommand("copy");
    main_->RunCommand("cut");
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_TRUE(main_->Clipboard().IsEmpty());

    Tpmtgra& drawing = *window->GetDrawing();
    CEntity* line = Add(drawing, Line(0, 0, 5, 5));
    main_->RunCommand("copy");
    EXPECT_TRUE(paste->isEnabled());
    window->pmtfmpopupPopup();
    EXPECT_TRUE(PopupItem(window, "N2")->isEnabled());

    // A copy without a selection keeps the earlier content and the state.
    drawing.ClearSelection();
    main_->RunCommand("copy");
    EXPECT_TRUE(paste->isEnabled());
    ASSERT_EQ(main_->Clipboard().Count(), 1);
    EXPECT_TRUE(main_->Clipboard().Content()[0]->IsEqual(*line));

    // The clipboard goes with the main window; the next one starts empty.
    main_->close();
    EXPECT_TRUE(main_->Clipboard().IsEmpty());
    EXPECT_FALSE(paste->isEnabled());
    // The new main window is built before the assignment destroys the old one, so both exist for a
    // moment. The new one has no modal runner set and is not shown, which is enough for reading an
    // action's state.
    main_ = std::make_unique<Tmainfm>();
    EXPECT_FALSE(main_->Action("paste")->isEnabled());
}

// ---------------------------------------------------------------------------
// Commands that change the list or the selection

struct CommandCase {
    const char* what;
    const char* key;
    // Fills the empty drawing of a new window and sets the selection; it runs before the starting
    // snapshot is taken.
    std::function<void(Tpmtgra&)> setup;
    // Runs right after the command and before any undo, so it can look at positions and selection.
    std::function<void(const Tpmtgra&)> check;
    // True when the command must add exactly one undo snapshot. It is false for refused commands
    // and also for those that touch only the selection or the clipboard, such as select all and
    // copy.
    bool changes;
};

TEST_F(EditCommandsTest, EachCommandChangesDrawingAndSelectionAndUndoTakesItBack)
{
    // Each line's y is its starting place, so start.y still identifies it after a reorder. The
    // places are selected in the order given: {2, 0} selects the last line first.
    auto lines = [](Tpmtgra& d, std::initializer_list<int> selected) {
        for (int i = 0; i < 3; ++i)
            d.AddEntity(Line(0, i, 10, i));
        for (int i : selected)
            d.AddToSelection(d.Entities()[std::size_t(i)].get());
    };
    // Gives null when the entity at that place is not a line, so it is used only in cases whose
    // drawing holds nothing but lines.
    auto lineAt = [](const Tpmtgra& d, int i) { return dynamic_cast<const CLine*>(d.Entities()[std::size_t(i)].get()); };
    const CommandCase cases[] = {
        {"top", "playtop", [&](Tpmtgra& d) { lines(d, {0}); },
         [&](const Tpmtgra& d) {
             EXPECT_EQ(lineAt(d, 2)->start.y, 0);
             EXPECT_EQ(lineAt(d, 0)->start.y, 1);
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({2}));
         },
         true},
        {"top with two selected", "playtop", [&](Tpmtgra& d) { lines(d, {0, 1}); },
         [&](const Tpmtgra& d) { EXPECT_EQ(lineAt(d, 0)->start.y, 0); }, false},
        {"bottom", "playbottom", [&](Tpmtgra& d) { lines(d, {2}); },
         [&](const Tpmtgra& d) {
             EXPECT_EQ(lineAt(d, 0)->start.y, 2);
             EXPECT_EQ(lineAt(d, 1)->start.y, 0);
         },
         true},
        {"group", "group", [&](Tpmtgra& d) { lines(d, {2, 0}); },
         [&](const Tpmtgra& d) {
             EXPECT_EQ(Codes(d), std::vector<int>({EtLine, EtZuhe}));
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({1}));
             EXPECT_EQ(dynamic_cast<const CZuhe*>(d.Entities()[1].get())->members.size(), 2u);
         },
         true},
        {"ungroup", "ungroup",
         [&](Tpmtgra& d) {
             lines(d, {0, 1});
             d.GroupSelection();
         },
         [&](const Tpmtgra& d) {
             EXPECT_EQ(Codes(d), std::vector<int>({EtLine, EtLine, EtLine}));
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({1, 2}));
         },
         true},
        {"ungroup of a line", "ungroup", [&](Tpmtgra& d) { lines(d, {0}); },
         [&](const Tpmtgra& d) { EXPECT_EQ(SelectedPlaces(d), std::vector<int>({0})); }, false},
        {"combine", "combine",
         [&](Tpmtgra& d) {
             d.AddEntity(Line(0, 0, 1, 1));
             d.AddEntity(Polyline(3));
             d.AddEntity(Arc());
             // The arc is selected before the polyline although it comes later in the list; the
             // members of the combined entity must follow the selection.
             d.AddToSelection(d.Entities()[2].get());
             d.AddToSelection(d.Entities()[1].get());
         },
         [&](const Tpmtgra& d) {
             EXPECT_EQ(Codes(d), std::vector<int>({EtLine, EtAllEntity}));
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({1}));
             const auto* mixed = dynamic_cast<const CAllEntity*>(d.Entities()[1].get());
             ASSERT_TRUE(mixed);
             ASSERT_EQ(mixed->members.size(), 2u);
             EXPECT_EQ(mixed->members[0]->ClassTypeCode(), EtArc);
             EXPECT_EQ(mixed->members[1]->ClassTypeCode(), EtBreakLine);
         },
         true},
        {"combine with a line", "combine",
         [&](Tpmtgra& d) {
             d.AddEntity(Arc());
             d.AddEntity(Line(0, 0, 1, 1));
             d.AddToSelection(d.Entities()[0].get());
             d.AddToSelection(d.Entities()[1].get());
         },
         [&](const Tpmtgra& d) { EXPECT_EQ(Codes(d), std::vector<int>({EtArc, EtLine})); }, false},
        {"explode", "explode",
         [&](Tpmtgra& d) {
             // These raw pieces belong to this lambda. They go into two combined entities and are
             // deleted below, which works only because each CAllEntity holds copies of its own.
             const CEntity* pieces[] = {Arc().release(), Polyline(3).release()};
             d.AddEntity(std::make_unique<CAllEntity>(TEntitySpan(pieces)));
             d.AddEntity(Line(0, 0, 1, 1));
             // The length of 1 takes only the arc, so this one explodes into a single piece.
             d.AddEntity(std::make_unique<CAllEntity>(TEntitySpan(pieces, 1)));
             for (const CEntity* p : pieces)
                 delete p;
             for (const auto& e : d.Entities())
                 d.AddToSelection(e.get());
         },
         [&](const Tpmtgra& d) {
             // The plain line is left alone and moves to the front as the combined entities
             // disappear. Their pieces are appended in order, arc and polyline from the first and
             // arc from the second, and join the line in the selection.
             EXPECT_EQ(Codes(d), std::vector<int>({EtLine, EtArc, EtBreakLine, EtArc}));
             EXPECT_EQ(SelectedCodes(d), std::vector<int>({EtLine, EtArc, EtBreakLine, EtArc}));
         },
         true},
        {"close", "closebreakline",
         [&](Tpmtgra& d) {
             d.AddEntity(Polyline(2));
             d.AddEntity(Polyline(4));
             d.AddEntity(std::make_unique<CCurveline>(std::vector<TPosition2D>{{0, 0}, {5, 5}, {10, 0}}));
             for (const auto& e : d.Entities())
                 d.AddToSelection(e.get());
         },
         [&](const Tpmtgra& d) {
             // Two vertices are too few to close, so the first polyline stays. The curve is closed
             // in place, while the polyline with four vertices is replaced by a polygon at the end
             // of the list, which is not selected.
             EXPECT_EQ(Codes(d), std::vector<int>({EtBreakLine, EtCurveline, EtPolygon}));
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({0, 1}));
             EXPECT_TRUE(dynamic_cast<const CCurveline*>(d.Entities()[1].get())->closed);
             // The polygon has the same four vertices; the first is not repeated at the end.
             EXPECT_EQ(dynamic_cast<const CPolygon*>(d.Entities()[2].get())->vertices, Polyline(4)->vertices);
         },
         true},
        {"convert", "transform",
         [&](Tpmtgra& d) {
             d.AddEntity(Polyline(3));
             d.AddEntity(Line(0, 0, 1, 1));
             for (const auto& e : d.Entities())
                 d.AddToSelection(e.get());
         },
         [&](const Tpmtgra& d) {
             // Only the polyline is converted: its curve is appended unselected, and the line
             // moves up to place 0 and keeps its selection.
             EXPECT_EQ(Codes(d), std::vector<int>({EtLine, EtCurveline}));
             EXPECT_EQ(SelectedPlaces(d), std::vector<int>({0}));
             EXPECT_EQ(dynamic_cast<const CCurveline*>(d.Entities()[1].get())->vertices, Polyline(3)->vertices);
         },
         true},
        {"delete", "delete", [&](Tpmtgra& d) { lines(d, {0, 2}); },
         [&](const Tpmtgra& d) {
             ASSERT_EQ(d.GetCount(), 1);
             EXPECT_EQ(lineAt(d, 0)->start.y, 1);
             EXPECT_EQ(d.GetSelectedCount(), 0);
         },
         true},
        {"select all", "selectall",
         [&](Tpmtgra& d) {
             lines(d, {1});
             // Whatever its layer.
             d.layers.push_back(Tgralayer{QStringLiteral("隐藏"), 7});
             d.Entities()[0]->SetLayer(7);
         },
         [&](const Tpmtgra& d) { EXPECT_EQ(SelectedPlaces(d), std::vector<int>({0, 1, 2})); }, false},
        {"copy", "copy", [&](Tpmtgra& d) { lines(d, {1}); },
         [&](const Tpmtgra& d) { EXPECT_EQ(d.GetCount(), 3); }, false},
    };
    // Lets a command that asks for confirmation go ahead.
    messages_.SetAnswer(platform::MessageResult::Yes);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A window per case, so neither entities nor undo snapshots carry over from one case to
        // the next.
        Tpmtfm* window = NewWindow();
        c.setup(*window->GetDrawing());
        // Stores the prepared drawing in the undo ring, so the undo below returns to it and not to
        // the empty drawing.
        window->AfterCommand();
        const std::vector<int> before = Codes(*window->GetDrawing());
        const int snapshots = window->UndoRing().Count();
        main_->RunCommand(c.key);
        c.check(*window->GetDrawing());
        EXPECT_EQ(window->UndoRing().Count(), snapshots + (c.changes ? 1 : 0));
        if (c.changes) {
            const std::vector<int> after = Codes(*window->GetDrawing());
            main_->RunCommand("undo");
            // Compares kinds in list order. For the group case that is three lines, then a line
            // and a group after the command, three lines again after undo, and the group back
            // after redo.
            EXPECT_EQ(Codes(*window->GetDrawing()), before);
            main_->RunCommand("redo");
            EXPECT_EQ(Codes(*window->GetDrawing()), after);
        }
    }
}

TEST_F(EditCommandsTest, GroupingCommandsWaitForTheSelectButton)
{
    Tpmtfm* window = NewWindow();
    Tpmtgra& d = *window->GetDrawing();
    const CEntity* pieces[] = {Arc().release()};
    Add(d, std::make_unique<CAllEntity>(TEntitySpan(pieces)));
    delete pieces[0];
    Add(d, Arc());
    // A creation tool lifts the select button.
    main_->RunCommand("breakline");
    ASSERT_FALSE(main_->SelectButtonDown());
    for (const char* key : {"group", "combine", "explode"}) {
        main_->RunCommand(key);
        // Both entities are selected, so any of the three commands would show if it ran: group
        // would leave one group, combine one combined entity, and explode two arcs.
        EXPECT_EQ(Codes(*window->GetDrawing()), std::vector<int>({EtAllEntity, EtArc})) << key;
    }
    // A bottom-bar editing tool keeps it down.
    main_->RunCommand("rotate");
    ASSERT_TRUE(main_->SelectButtonDown());
    main_->RunCommand("combine");
    EXPECT_EQ(Codes(*window->GetDrawing()), std::vector<int>({EtAllEntity}));
}

TEST_F(EditCommandsTest, CommandsWithoutAWindowDoNothing)
{
    // No document has been created at this point, so every command has to cope with having no
    // active window. Properties stays silent here too, although with a window and an empty
    // selection it shows a message.
    for (const char* key : {"copy", "cut", "delete", "selectall", "playtop", "playbottom", "copymove", "group",
                            "ungroup", "combine", "explode", "closebreakline", "transform", "properties"})
        main_->RunCommand(key);
    main_->Action("paste")->trigger();
    EXPECT_TRUE(main_->Documents().isEmpty());
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(EditCommandsTest, TranslateCopyAddsMovedCopiesThroughTheDialog)
{
    Tpmtfm* window = NewWindow();
    // Without a selection no dialog opens.
    bool shown = false;
    // Fires inside the dialog's event loop if one opens, and rejects it so the test cannot hang.
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    main_->RunCommand("copymove");
    // With no dialog there was no event loop to run the timer, so it runs here. Left pending, it
    // would reject the dialog that the second half of the test opens.
    QApplication::processEvents();
    EXPECT_FALSE(shown);

    Add(*window->GetDrawing(), Line(0, 0, 10, 0));
    window->AfterCommand();
    const int snapshots = window->UndoRing().Count();
    QString caption;
    // Set up before the command, because RunCommand does not return until the dialog is closed;
    // the timer fires while the dialog is open.
    QTimer::singleShot(0, [&caption] {
        auto* dialog = qobject_cast<Tmovefm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        dialogtest::TypeInto(dialog->edtX(), QStringLiteral("5"));
        dialogtest::TypeInto(dialog->edtY(), QStringLiteral("-2"));
        dialogtest::TypeInto(dialog->edtCopynumber(), QStringLiteral("2"));
        dialog->okbut()->click();
        // If OK did not close the dialog, it is rejected here so that RunCommand returns and the
        // test fails instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
    main_->RunCommand("copymove");
    EXPECT_EQ(caption, QStringLiteral("平移复制"));
    const Tpmtgra& d = *window->GetDrawing();
    ASSERT_EQ(d.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* line = dynamic_cast<const CLine*>(d.Entities()[std::size_t(i)].get());
        // The original stays first at (0, 0), and the two copies step on from it by (5, -2) each:
        // (5, -2) and (10, -4).
        EXPECT_EQ(line->start, TPosition2D(5.0 * i, -2.0 * i)) << i;
    }
    // Both copies belong to one snapshot, so a single undo removes them together.
    EXPECT_EQ(window->UndoRing().Count(), snapshots + 1);
    main_->RunCommand("undo");
    EXPECT_EQ(window->GetDrawing()->GetCount(), 1);
}

TEST_F(EditCommandsTest, GroupButtonOffersWhatTheSelectionAllowsAndRunsIt)
{
    QToolButton* button = Button("zuhebut");
    ASSERT_TRUE(button);
    // The button works out its hint when the pointer enters it, so a hover is simulated before the
    // hint is read.
    auto hover = [button] {
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(button, &enter);
        return button->toolTip();
    };
    EXPECT_EQ(button->toolTip(), QStringLiteral("组合"));
    Tpmtfm* window = NewWindow();
    Tpmtgra& d = *window->GetDrawing();
    Add(d, Line(0, 0, 1, 1));
    Add(d, Line(0, 1, 1, 2));
    EXPECT_EQ(hover(), QStringLiteral("组合"));
    button->click();
    EXPECT_EQ(Codes(*window->GetDrawing()), std::vector<int>({EtZuhe}));
    EXPECT_EQ(hover(), QStringLiteral("取消组合"));
    EXPECT_EQ(button->statusTip(), QStringLiteral("取消组合"));
    button->click();
    EXPECT_EQ(Codes(*window->GetDrawing()), std::vector<int>({EtLine, EtLine}));
    // The released members stay selected, so the next click can group them again.
    EXPECT_EQ(window->GetDrawing()->GetSelectedCount(), 2);
    EXPECT_EQ(hover(), QStringLiteral("组合"));
    button->click();
    EXPECT_EQ(hover(), QStringLiteral("取消组合"));

    // With the select button up the hint stays, and ungrouping waits for it.
    CEntity* line = Add(*window->GetDrawing(), Line(5, 5, 6, 6));
    main_->RunCommand("breakline");
    EXPECT_EQ(hover(), QStringLiteral("取消组合"));
    button->click();
    // Had the click ungrouped, the group would have been replaced by its two lines.
    EXPECT_EQ(Codes(*window->GetDrawing()), std::vector<int>({EtZuhe, EtLine}));

    // One entity that is no group keeps the hint as it was.
    main_->RunCommand("move");
    ASSERT_TRUE(main_->SelectButtonDown());
    // With the select button down again, the hover updates the hint that had stayed the same
    // above.
    EXPECT_EQ(hover(), QStringLiteral("组合"));
    window->GetDrawing()->ClearSelection();
    window->GetDrawing()->AddToSelection(line);
    EXPECT_EQ(hover(), QStringLiteral("组合"));
}

TEST_F(EditCommandsTest, PopupCommandsRunOnTheirOwnWindow)
{
    Tpmtfm* first = NewWindow();
    Add(*first->GetDrawing(), Line(0, 0, 10, 0), false);
    Add(*first->GetDrawing(), Line(0, 6, 10, 6), false);
    Tpmtfm* second = NewWindow();
    Add(*second->GetDrawing(), Line(0, 0, 1, 1), false);
    // The second window has to be the active one, otherwise the test could not tell a command on
    // its own window from one on the active window.
    ASSERT_EQ(main_->ActiveDocument(), second);

    // Refreshes the item states first, as opening the menu would, and insists that the item is
    // enabled before triggering it.
    auto run = [this, first](const char* item) {
        first->pmtfmpopupPopup();
        QAction* action = PopupItem(first, item);
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    };
    run("N4");
    EXPECT_EQ(first->GetDrawing()->GetSelectedCount(), 2);
    EXPECT_EQ(second->GetDrawing()->GetSelectedCount(), 0);
    run("Copy1");
    ASSERT_EQ(main_->Clipboard().Count(), 2);

    const QPoint pixel(200, 150);
    SendMouseMove(first->PaintBox(), pixel);
    const TPosition2D to = PointAt(first, pixel);
    const int snapshots = first->UndoRing().Count();
    run("N2");
    const Tpmtgra& d = *first->GetDrawing();
    ASSERT_EQ(d.GetCount(), 4);
    EXPECT_EQ(second->GetDrawing()->GetCount(), 1);
    EXPECT_EQ(first->UndoRing().Count(), snapshots + 1);
    const auto* pasted = dynamic_cast<const CLine*>(d.Entities()[2].get());
    EXPECT_NEAR(pasted->start.x, to.x - 5.0, 1e-9);
    // The copied box is (0..10, 0..6) with its centre at (5, 3), so the first line, from (0, 0),
    // lands at the mouse point minus (5, 3).
    EXPECT_NEAR(pasted->start.y, to.y - 3.0, 1e-9);

    run("popmzuhe");
    // Pasting left the two original lines selected, so these are grouped. The pasted lines move to
    // the front and the group is appended.
    EXPECT_EQ(Codes(*first->GetDrawing()), std::vector<int>({EtLine, EtLine, EtZuhe}));
    run("popmcancelzuhe");
    EXPECT_EQ(Codes(*first->GetDrawing()), std::vector<int>({EtLine, EtLine, EtLine, EtLine}));
    // The deletion run by N3 needs a Yes. It removes the two lines just released from the group,
    // which are still selected, and leaves the pasted pair.
    messages_.SetAnswer(platform::MessageResult::Yes);
    run("N3");
    EXPECT_EQ(first->GetDrawing()->GetCount(), 2);
    run("N1");
    EXPECT_EQ(first->GetDrawing()->GetCount(), 2);  // nothing selected after the delete
    EXPECT_EQ(second->GetDrawing()->GetCount(), 1);
}

TEST_F(EditCommandsTest, PropertiesOpenTheDialogForTheSelectionAndTheChangeIsKept)
{
    Tpmtfm* window = NewWindow();
    main_->RunCommand("properties");
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, QStringLiteral("至少选择一个图元!"));

    CEntity* line = Add(*window->GetDrawing(), Line(0, 0, 4, 4));
    window->AfterCommand();
    // Copied as text, because the entity itself is renamed by the dialog and may be replaced by
    // undo.
    const QString before = line->name;
    const int snapshots = window->UndoRing().Count();
    {
        // Takes the place of the dialog's event loop for this block: it gets the finished dialog,
        // fills it in, presses OK and returns the result. The reference cast throws if some other
        // dialog turns up.
        app::ScopedModalRunner runner([](QDialog& dialog) {
            auto& form = dynamic_cast<Tshuxingfm&>(dialog);
            dialogtest::TypeInto(form.editname(), QStringLiteral("edge 7"));
            form.okbut()->click();
            return dialog.result();
        });
        main_->RunCommand("properties");
    }
    EXPECT_EQ(window->GetDrawing()->Entities()[0]->name, QStringLiteral("edge 7"));
    EXPECT_EQ(window->UndoRing().Count(), snapshots + 1);
    main_->RunCommand("undo");
    EXPECT_EQ(window->GetDrawing()->Entities()[0]->name, before);
}

}  // namespace
