/*
 * Runs the main window's style and view commands by their keys and checks the effect on the
 * selected entities, or on the window's zoom and picture. The style tests build a selection first
 * and then either click a row in the dropped list or answer a dialog through a scoped modal
 * runner, which has to be in place before RunCommand opens the dialog. One test paints the list
 * entries straight into an image, without the main window. The view tests work on the document
 * window itself, and the last one closes it to check that the same commands then have no effect.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/style_chooser.h"
#include "app/style_commands.h"
#include "command/shell_globals.h"
#include "command_window_fixture.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "platform/colour.h"

namespace {

// Adds a mixed selection to the command window fixture, so that a style command can be checked on
// a plain entity, on a group and on the group's members.
class StyleCommandsTest : public CommandWindowTest {
protected:
    // A group of two lines and a rectangle, both selected (group first).
    void SetUpSelection()
    {
        Add(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(40, 0)));
        Add(std::make_unique<CLine>(TPosition2D(0, 10), TPosition2D(40, 10)));
        Drawing().AddToSelection(Drawing().Entities()[0].get());
        Drawing().AddToSelection(Drawing().Entities()[1].get());
        group_ = Drawing().GroupSelection();
        ASSERT_NE(group_, nullptr);
        rect_ = Add(std::make_unique<CRectangle>(TPosition2D(50, 0), TPosition2D(80, 20)));
        // Starts the selection afresh so that the order is exactly group, then rectangle, whatever
        // GroupSelection left selected.
        Drawing().ClearSelection();
        Drawing().AddToSelection(group_);
        Drawing().AddToSelection(rect_);
        Window()->AfterCommand();
    }
    // Every selected entity and every member of the group.
    std::vector<const CEntity*> Styled() const
    {
        std::vector<const CEntity*> all{group_, rect_};
        for (const auto& member : group_->members)
            all.push_back(member.get());
        return all;
    }
    // The list must already be dropped. Both visualRect and the click use viewport coordinates, so
    // a row that is scrolled out of view would put the click outside the viewport.
    void ClickEntry(QComboBox* list, int row)
    {
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible());
        // Thirteen entries show; the user scrolls to the fourteenth.
        view->scrollTo(list->model()->index(row, 0));
        const QRect r = view->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Both pointers are borrowed; the entities belong to the drawing and are valid only as long as
    // it keeps them.
    CZuhe* group_ = nullptr;
    CRectangle* rect_ = nullptr;
};

TEST_F(StyleCommandsTest, ListsDropAtTheirButtonsOnlyWithASelection)
{
    // The line is added but not selected, so the two commands below must not drop a list.
    Add(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(40, 0)));
    for (const char* key : {"penstyle", "penwidth"}) {
        main_->RunCommand(QString::fromLatin1(key));
        auto* list = main_->findChild<TStyleList*>(std::string(key) == "penstyle" ? "cbbpenstyle" : "cbbpenwidth");
        // The list may not have been created yet, so a missing one counts as not shown.
        EXPECT_TRUE(list == nullptr || !list->isVisible()) << key;
    }
    Drawing().AddToSelection(Drawing().Entities()[0].get());
    struct Case {
        const char* key;
        const char* list;
        const char* button;
        int entries;
    };
    for (const Case& c : {Case{"penstyle", "cbbpenstyle", "btnpenstyle", 8}, Case{"penwidth", "cbbpenwidth", "btnpenwidth", 14}}) {
        SCOPED_TRACE(c.key);
        main_->RunCommand(QString::fromLatin1(c.key));
        auto* list = main_->findChild<TStyleList*>(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        auto* button = main_->findChild<QToolButton*>(QString::fromLatin1(c.button));
        EXPECT_EQ(list->parentWidget(), button->parentWidget());
        // The combo box has no height of its own. Only its popup is seen, starting at the button's
        // left edge.
        EXPECT_EQ(list->geometry(), QRect(button->x(), 0, 80, 0));
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(list->view()->isVisible());
        EXPECT_EQ(list->count(), c.entries);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(list->maxVisibleItems(), 13);
        // Row 1 is measured for the entry height of 16 pixels, the same height the painting test
        // uses for its image.
        EXPECT_EQ(list->view()->visualRect(list->model()->index(1, 0)).height(), 16);
        // Closes the popup so that the next command does not start with this one still open.
        list->hidePopup();
    }
}

// Picks rows from the dropped lists. Pen style rows 0 to 5 stand for the styles of the same number
// and rows 6 and 7 change nothing, while a pen width row gives its index plus one, so row 12 means
// width 13.
TEST_F(StyleCommandsTest, ChosenEntriesRestyleTheSelectionAndGroupMembers)
{
    SetUpSelection();
    struct Case {
        const char* key;
        int row;
        int style;  // expected pen style, -1: unchanged (3)
        int width;  // expected pen width, -1: unchanged (2)
    };
    const std::vector<Case> cases = {
        {"penstyle", 0, 0, -1}, {"penstyle", 1, 1, -1}, {"penstyle", 4, 4, -1}, {"penstyle", 5, 5, -1},
        {"penstyle", 6, -1, -1}, {"penstyle", 7, -1, -1}, {"penwidth", 0, -1, 1}, {"penwidth", 12, -1, 13},
        {"penwidth", 13, -1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " row " + std::to_string(c.row));
        for (const CEntity* e : Styled()) {
            // Each case starts from style 3 and width 2. No case picks either value, so a row that
            // takes effect always shows as a difference.
            const_cast<CEntity*>(e)->penStyle = 3;
            const_cast<CEntity*>(e)->penWidth = 2;
        }
        // Called before the snapshots are counted, so whatever it records belongs to the starting
        // count and not to the list's change.
        Window()->AfterCommand();
        const int snapshots = Window()->UndoRing().Count();
        main_->RunCommand(QString::fromLatin1(c.key));
        auto* list = main_->findChild<TStyleList*>(c.key == std::string("penstyle") ? "cbbpenstyle" : "cbbpenwidth");
        ASSERT_NE(list, nullptr);
        ClickEntry(list, c.row);
        EXPECT_FALSE(list->isVisible());
        for (const CEntity* e : Styled()) {
            EXPECT_EQ(e->penStyle, c.style < 0 ? 3 : c.style);
            EXPECT_EQ(e->penWidth, c.width < 0 ? 2 : c.width);
        }
        // A change is a step of its own in the undo history.
        const bool changed = (c.style >= 0 && c.style != 3) || (c.width >= 0 && c.width != 2);
        // The history holds at most 10 snapshots. With 4 before a change 5 are expected; with 10
        // the count stays at 10.
        EXPECT_EQ(Window()->UndoRing().Count(), std::min(snapshots + (changed ? 1 : 0), 10));
    }
}

// Paints single entries with the delegate and counts pixels. A pen width entry must cover as many
// rows as its width, so row 4 covers 5 and row 13 covers 14 of the 16 available.
TEST(StyleListEntries, AreDrawnAsTheirStyleOnTheListColours)
{
    const QColor background = platform::ToQColor(TStyleListDelegate::kListColor);
    const QColor highlight = platform::ToQColor(TStyleListDelegate::kHighlightColor);
    struct Case {
        TStyleListDelegate::Kind kind;
        int row;
        bool selected;
        int blackInMiddleRow;  // -1: some but not all
        int blackRows;         // rows holding black pixels
    };
    using K = TStyleListDelegate::Kind;
    const std::vector<Case> cases = {
        {K::PenStyle, 0, true, 80, 1},  {K::PenStyle, 1, false, -1, 1}, {K::PenStyle, 2, false, -1, 1},
        {K::PenStyle, 4, false, -1, 1}, {K::PenStyle, 5, false, -1, -1}, {K::PenStyle, 6, false, 0, 0},
        {K::PenWidth, 0, false, 80, 1}, {K::PenWidth, 4, true, 80, 5},   {K::PenWidth, 12, false, 80, 13},
        {K::PenWidth, 13, false, 80, 14},
    };
    QComboBox owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " row " + std::to_string(c.row));
        TStyleListDelegate delegate(c.kind, nullptr);
        owner.clear();
        // The items have no text, so what is drawn must come from the delegate's kind and the row
        // number. Fourteen items are needed for row 13 to have a valid index.
        for (int i = 0; i < 14; ++i)
            owner.addItem(QString());
        QImage image(80, 16, QImage::Format_RGB32);
        // The delegate has to paint its own background over the green, which pixel (0, 0) checks
        // below.
        image.fill(Qt::green);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = c.selected ? QStyle::State_Selected : QStyle::State_None;
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, owner.model()->index(c.row, 0));
        }
        EXPECT_EQ(image.pixelColor(0, 0), c.selected ? highlight : background);
        int middleBlack = 0;
        for (int x = 0; x < 80; ++x)
            middleBlack += image.pixelColor(x, 8) == QColor(Qt::black);
        if (c.blackInMiddleRow >= 0) {
            EXPECT_EQ(middleBlack, c.blackInMiddleRow);
        } else if (c.row != 5) {
            EXPECT_TRUE(middleBlack > 10 && middleBlack < 70) << middleBlack;
        }
        int rows = 0;
        const QColor fill = c.selected ? highlight : background;
        for (int y = 0; y < 16; ++y) {
            bool any = false;
            for (int x = 0; x < 80; ++x)
                any = any || image.pixelColor(x, y) != fill;
            rows += any;
        }
        if (c.blackRows >= 0)
            EXPECT_EQ(rows, c.blackRows);
        else
            EXPECT_GE(rows, 6);  // the text "透明"
    }
}

TEST_F(StyleCommandsTest, ColoursGoThroughTheColourDialogAsStoredColours)
{
    SetUpSelection();
    struct Case {
        const char* key;
        // A pointer to the member lets one loop body check both the pen and the brush colour.
        platform::TColor CEntity::*field;
    };
    for (const Case& c : {Case{"pencolor", &CEntity::penColor}, Case{"brushcolor", &CEntity::brushColor}}) {
        SCOPED_TRACE(c.key);
        for (bool accept : {false, true}) {
            for (const CEntity* e : Styled())
                const_cast<CEntity*>(e)->*c.field = 0x777777;
            // Set after the common value, so that the group differs from the rest and the dialog's
            // starting colour shows which entity it was taken from.
            group_->*c.field = 0x112233;  // the first selected entity's
            QColor shown;
            app::ScopedModalRunner runner([&](QDialog& d) {
                // The cast to a reference throws if a command opens some other kind of dialog, so
                // a wrong dialog cannot pass unnoticed.
                auto& dialog = dynamic_cast<QColorDialog&>(d);
                shown = dialog.currentColor();
                dialog.setCurrentColor(QColor(0x0A, 0x14, 0x1E));
                accept ? dialog.accept() : dialog.reject();
                return dialog.result();
            });
            main_->RunCommand(QString::fromLatin1(c.key));
            EXPECT_EQ(shown, platform::ToQColor(0x112233));
            // 0x00BBGGRR in the model.
            EXPECT_EQ(rect_->*c.field, accept ? platform::TColor(0x1E140A) : platform::TColor(0x777777));
            if (accept) {
                for (const CEntity* e : Styled())
                    EXPECT_EQ(e->*c.field, platform::TColor(0x1E140A));
            }
        }
    }
}

TEST_F(StyleCommandsTest, FillStyleComesFromTheStyleChooser)
{
    SetUpSelection();
    group_->brushStyle = 3;
    // Starts at a value that no preset has, so the check below fails if the dialog never opens.
    int shownPreset = -1;
    bool fillTabShown = false;
    app::ScopedModalRunner runner([&](QDialog& d) {
        auto& chooser = dynamic_cast<Tsetstylefm&>(d);
        shownPreset = chooser.FillStyle();
        fillTabShown = chooser.PageStyleSet()->currentWidget() == chooser.tabbrushstyle();
        // Value 40 is row 5, column 0 in the grid of 8 columns, so the click lands at (17, 217).
        QTest::mouseClick(chooser.paintboxbrush(), Qt::LeftButton, {}, FillCellRect(40, 323).center());
        chooser.okbut()->click();
        return chooser.result();
    });
    main_->RunCommand(QStringLiteral("brushstyle"));
    EXPECT_EQ(shownPreset, 3);
    EXPECT_TRUE(fillTabShown);
    for (const CEntity* e : Styled()) {
        EXPECT_EQ(e->brushStyle, 40);
        EXPECT_FALSE(e->CopyCustomBrush());
    }
}

// Selects a text and a line together. The font command must change the text's size and colour,
// leave its font name alone and give the line no font.
TEST_F(StyleCommandsTest, FontAndItsColourGoToTextEntitiesOnly)
{
    platform::FontValue start;
    start.name = QStringLiteral("DejaVu Sans");
    start.SetSize(12);
    start.color = 0x123456;  // not a basic colour: offered as its own entry
    CRectangle box(TPosition2D(0, 0), TPosition2D(60, 20));
    auto* text = Add(std::make_unique<CMText>(box, QStringList{QStringLiteral("文字")}, start));
    auto* line = Add(std::make_unique<CLine>(TPosition2D(0, 30), TPosition2D(40, 30)));
    Drawing().AddToSelection(text);
    Drawing().AddToSelection(line);

    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QString shownColour;
        int shownSize = 0;
        app::ScopedModalRunner runner([&](QDialog& d) {
            auto& dialog = dynamic_cast<TFontColorDialog&>(d);
            EXPECT_EQ(dialog.objectName(), QStringLiteral("dlgFont"));
            // What the dialog shows is noted before anything is changed, because these are the
            // values it took from the selected text.
            shownColour = dialog.ColorList()->currentText();
            shownSize = dialog.FontPanel()->currentFont().pointSize();
            QFont font = dialog.FontPanel()->currentFont();
            font.setPointSize(20);
            dialog.FontPanel()->setCurrentFont(font);
            dialog.ColorList()->setCurrentIndex(dialog.ColorList()->findText(QStringLiteral("红色")));
            accept ? dialog.accept() : dialog.reject();
            return dialog.result();
        });
        main_->RunCommand(QStringLiteral("font"));
        // 0x123456 matches no named colour, so the list shows its custom entry.
        EXPECT_EQ(shownColour, QStringLiteral("自定义"));
        EXPECT_EQ(shownSize, 12);
        const platform::FontValue* font = text->GetFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Size(), accept ? 20 : 12);
        EXPECT_EQ(font->color, accept ? platform::TColor(0x0000FF) : platform::TColor(0x123456));
        EXPECT_EQ(font->name, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(line->GetFont(), nullptr);
        if (accept)
            text->SetFont(&start);
    }
}

// ---------------------------------------------------------------------------
// View commands

using ViewCommandsTest = CommandWindowTest;

// A smaller zoom value means a closer view: zooming in multiplies it by 0.9, so two steps give
// 0.81 of the fitted value, and zooming out undoes one step.
TEST_F(ViewCommandsTest, ZoomStepsKeepTheSheetCentreAndFitAndRestoreSwap)
{
    Tpmtfm& window = *Window();
    const double fit = window.Zoom();
    // A lambda, because the position must be worked out again from the current view after each
    // command.
    auto centre = [&] { return window.ViewMode(DrawNormal).DocToDevice(TPosition2D(0, 0)); };
    const TPosition2D c0 = centre();

    main_->RunCommand(QStringLiteral("zoomin"));  // 放大
    EXPECT_NEAR(window.Zoom(), fit * 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(window.PreviousZoom(), fit);
    EXPECT_NEAR(centre().x, c0.x, 1.0);
    EXPECT_NEAR(centre().y, c0.y, 1.0);
    main_->RunCommand(QStringLiteral("zoomin"));
    EXPECT_NEAR(window.Zoom(), fit * 0.81, 1e-12);
    main_->RunCommand(QStringLiteral("zoomout"));  // 缩小
    main_->RunCommand(QStringLiteral("zoomout"));
    EXPECT_NEAR(window.Zoom(), fit, 1e-12);
    // Four steps are allowed a drift of two pixels, where a single step was allowed one.
    EXPECT_NEAR(centre().x, c0.x, 2.0);
    EXPECT_NEAR(centre().y, c0.y, 2.0);

    main_->RunCommand(QStringLiteral("zoomin"));
    const double close = window.Zoom();
    main_->RunCommand(QStringLiteral("fillform"));  // 满屏显示
    EXPECT_DOUBLE_EQ(window.Zoom(), fit);
    // Fitting remembers the zoom it replaces. Going back then swaps the two values, so a second
    // call returns to the fitted view.
    EXPECT_DOUBLE_EQ(window.PreviousZoom(), close);
    main_->RunCommand(QStringLiteral("previouszoom"));  // 恢复前一显示比例
    EXPECT_DOUBLE_EQ(window.Zoom(), close);
    EXPECT_DOUBLE_EQ(window.PreviousZoom(), fit);
    main_->RunCommand(QStringLiteral("previouszoom"));
    EXPECT_DOUBLE_EQ(window.Zoom(), fit);
}

TEST_F(ViewCommandsTest, TextPickDrawsBoxFramesAndTwiceGivesTheFirstPicture)
{
    // The option is global and outlives the test, so its value is saved here and put back at the
    // end.
    const bool before = TextPickOption;
    TextPickOption = false;
    Add(std::make_unique<CRectangle>(TPosition2D(-30, -20), TPosition2D(30, 20)));
    Window()->AfterCommand();
    // A deep copy, so that later drawing into the back buffer cannot change the picture used for
    // comparison.
    const QImage first = Window()->BackBuffer().copy();
    const int renders = Window()->RenderCount();
    main_->RunCommand(QStringLiteral("picktext"));
    EXPECT_TRUE(TextPickOption);
    // The command has to redraw by itself, since the test does not ask for a new picture.
    EXPECT_GT(Window()->RenderCount(), renders);
    EXPECT_NE(Window()->BackBuffer(), first);
    main_->RunCommand(QStringLiteral("picktext"));
    EXPECT_FALSE(TextPickOption);
    EXPECT_EQ(Window()->BackBuffer(), first);
    TextPickOption = before;
}

TEST_F(ViewCommandsTest, CommandsWithoutAWindowDoNothing)
{
    main_->FileClose1Execute();
    ASSERT_EQ(main_->ActiveDocument(), nullptr);
    int dialogs = 0;
    // Counts any dialog that opens and rejects it, so that a failing command shows up in the count
    // instead of waiting for a user. The fixture's modal_ hook below adds to the same counter.
    app::ScopedModalRunner runner([&](QDialog& d) {
        ++dialogs;
        d.reject();
        return d.result();
    });
    modal_ = [&](QDialog& d) {
        ++dialogs;
        d.reject();
    };
    const bool pick = TextPickOption;
    // Counted after the window is closed, so messages from closing it are not blamed on the
    // commands.
    const size_t messages = messages_.Messages().size();
    for (const char* key : {"penstyle", "penwidth", "pencolor", "brushstyle", "brushcolor", "font", "zoomin", "zoomout",
                            "fillform", "previouszoom", "picktext", "saveemf", "copytobmp", "preview", "print"})
        main_->RunCommand(QString::fromLatin1(key));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(requests_.empty());
    EXPECT_EQ(TextPickOption, pick);
    EXPECT_EQ(messages_.Messages().size(), messages);
}

}  // namespace
