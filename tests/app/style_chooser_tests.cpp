/*
 * Drives the style chooser dialog with simulated clicks and checks what it shows and answers.
 * FillCellRect turns a fill value into its cell and FillCellAt turns a point back into a value;
 * the tests check both directly and also use the cells to aim clicks at the grid. PrepareFor sets
 * up the tabs, the mode and the starting value for a given caller, and SelectedStyle then answers
 * from the line samples or from the grid, depending on styleMode. The last test goes through
 * app::ChooseFillStyle, with a scoped modal runner acting as the user.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/shape_swatch.h"
#include "app/dialogs/style_chooser.h"
#include "entity/custom_brush.h"
#include "platform/gdiplus_paint.h"

namespace {

TEST(StyleChooser, FormTabsAndSamples)
{
    Tsetstylefm chooser;
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("定义样式"));
    EXPECT_EQ(chooser.size(), QSize(335, 343));
    QTabWidget* pages = chooser.PageStyleSet();
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("线条样式"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("填充样式"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("自定义填充样式"));
    EXPECT_EQ(chooser.okbut()->text(), QStringLiteral("确定"));
    EXPECT_EQ(chooser.btncancel()->text(), QStringLiteral("取消"));
    EXPECT_EQ(chooser.paintboxbrush()->width(), 323);
    // The position in this list is the pen style number, so reordering the names breaks the match:
    // "Shapeclear" at index 5 must belong to the sample that answers 5.
    const char* names[] = {"Shapesolid", "Shapedash", "Shapedot", "Shapedashdot", "Shapedashdotdot", "Shapeclear"};
    for (int style = 0; style < 6; ++style) {
        TShape* sample = chooser.Sample(style);
        EXPECT_EQ(sample->objectName(), QLatin1String(names[style]));
        EXPECT_EQ(sample->PenStyle(), style);
        EXPECT_EQ(sample->size(), QSize(65, 25));
    }
}

TEST(StyleChooser, CellLayoutAndPicking)
{
    // Cells are 35 pixels wide and repeat every 40, so a width of 323 holds 8 columns. Value 54 is
    // 6 * 8 + 6, which is row 6, column 6, with its corner at (240, 240).
    EXPECT_EQ(FillCellColumns(323), 8);
    EXPECT_EQ(FillCellRect(0, 323), QRect(0, 0, 35, 35));
    EXPECT_EQ(FillCellRect(9, 323), QRect(40, 40, 35, 35));
    EXPECT_EQ(FillCellRect(54, 323), QRect(240, 240, 35, 35));
    EXPECT_EQ(FillCellAt(QPoint(0, 0), 323), 0);
    EXPECT_EQ(FillCellAt(QPoint(34, 34), 323), 0);
    EXPECT_EQ(FillCellAt(QPoint(37, 10), 323), -1);  // in the gap
    EXPECT_EQ(FillCellAt(QPoint(250, 250), 323), 54);
    // x = 290 falls inside column 7 of row 6, which would be value 55. The grid ends at 54, so the
    // point counts as a miss although it is not in a gap.
    EXPECT_EQ(FillCellAt(QPoint(290, 250), 323), -1);  // past the last value

    Tsetstylefm chooser;
    chooser.PrepareFor(TStyleChooserUse::PropertyFill, 12);
    THatchGrid* grid = chooser.paintboxbrush();
    EXPECT_EQ(grid->Selected(), 12);
    // A click in the gap between cells must leave the earlier choice of 12 alone instead of
    // clearing it.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(37, 10));
    EXPECT_EQ(chooser.SelectedStyle(), 12);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(250, 250));
    EXPECT_EQ(chooser.SelectedStyle(), 54);
    EXPECT_EQ(grid->Selected(), 54);
}

TEST(StyleChooser, HatchCellsPaintThePlatformPatternsAndMarkTheChoice)
{
    Tsetstylefm chooser;
    chooser.PrepareFor(TStyleChooserUse::MainFill, 7);
    THatchGrid* grid = chooser.paintboxbrush();
    // RGB32 gives each pixel full alpha, which lets pixel() be compared directly with qRgb values.
    const QImage image = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Value 0 is white inside, value 1 shows the paint box behind it.
    EXPECT_EQ(image.pixel(17, 17), qRgb(255, 255, 255));
    // A hatch cell holds the style's 8 x 8 pattern (hatches align to the
    // device origin).
    for (int value : {2, 8, 30}) {
        // Values 0 and 1 are not hatches, so value 2 uses pattern 0 and value 30 uses pattern 28.
        // The loops stay 3 pixels or more inside the cell to keep its frame out of the comparison.
        const QRect cell = FillCellRect(value, grid->width());
        const auto pattern = platform::HatchPattern(value - 2);
        int mismatches = 0;
        for (int y = cell.top() + 3; y < cell.bottom() - 3; ++y)
            for (int x = cell.left() + 3; x < cell.right() - 3; ++x) {
                // Each pattern byte is one row, with its highest bit as the leftmost pixel. At x =
                // 83, x % 8 is 3 and the mask is 0x10. A set bit must be black and a clear one
                // must not.
                const bool set = pattern[y % 8] & (0x80 >> (x % 8));
                mismatches += (image.pixel(x, y) == qRgb(0, 0, 0)) != set;
            }
        EXPECT_EQ(mismatches, 0) << value;
    }
    // The chosen cell: red frame, grey background.
    const QRect chosen = FillCellRect(7, grid->width());
    EXPECT_EQ(image.pixel(chosen.left(), chosen.center().y()), qRgb(255, 0, 0));
    // One grey pixel is enough, because the hatch lines also cross this row and cover part of the
    // background.
    bool grey = false;
    for (int x = chosen.left() + 3; x < chosen.right() - 3; ++x)
        grey |= image.pixel(x, chosen.center().y()) == qRgb(128, 128, 128);
    EXPECT_TRUE(grey);
    const QRect other = FillCellRect(8, grid->width());
    EXPECT_EQ(image.pixel(other.left(), other.center().y()), qRgb(0, 0, 0));
}

TEST(StyleChooser, LineSamplesMarkInRedAndAnswerTheirStyle)
{
    Tsetstylefm chooser;
    chooser.PrepareFor(TStyleChooserUse::SettingsGridPen);
    // 0 is also the number of the solid style, so this answer alone does not tell whether a sample
    // is marked; IsMarked does.
    EXPECT_EQ(chooser.SelectedStyle(), 0);  // none marked
    QTest::mouseClick(chooser.Sample(4), Qt::LeftButton);
    EXPECT_TRUE(chooser.IsMarked(4));
    // Colours are stored as 0x00BBGGRR, so 0x0000FF is red.
    EXPECT_EQ(chooser.Sample(4)->PenColor(), 0x0000FFu);
    EXPECT_EQ(chooser.SelectedStyle(), 4);
    QTest::mouseClick(chooser.Sample(1), Qt::LeftButton);
    EXPECT_FALSE(chooser.IsMarked(4));
    EXPECT_EQ(chooser.Sample(4)->PenColor(), platform::kBlack);
    EXPECT_EQ(chooser.Sample(4)->BrushColor(), platform::kWhite);
    EXPECT_EQ(chooser.SelectedStyle(), 1);
    // Any mode other than pen and fill answers 0.
    chooser.styleMode = 'x';
    EXPECT_EQ(chooser.SelectedStyle(), 0);
    chooser.styleMode = 'b';
    chooser.SetFillStyle(33);
    EXPECT_EQ(chooser.SelectedStyle(), 33);
}

TEST(StyleChooser, EachCallerGetsItsTabs)
{
    struct Case {
        TStyleChooserUse use;
        char mode;
        bool lineTab, fillTab, customWanted, libraryButtons;
        int active;
    };
    const Case cases[] = {
        {TStyleChooserUse::PropertyPen, 'p', true, false, false, false, 0},
        {TStyleChooserUse::PropertyFill, 'b', false, true, true, false, 1},
        {TStyleChooserUse::MainFill, 'b', false, true, true, false, 1},
        {TStyleChooserUse::FillLibrary, 'b', false, false, true, true, 2},
        {TStyleChooserUse::SettingsGridPen, 'p', true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.use));
        Tsetstylefm chooser;
        chooser.PrepareFor(c.use, 5);
        EXPECT_EQ(chooser.styleMode, c.mode);
        EXPECT_EQ(chooser.PageStyleSet()->isTabVisible(0), c.lineTab);
        EXPECT_EQ(chooser.PageStyleSet()->isTabVisible(1), c.fillTab);
        EXPECT_EQ(chooser.PageStyleSet()->isTabVisible(2), c.customWanted);
        EXPECT_EQ(chooser.CustomTabWanted(), c.customWanted);
        // The dialog is not shown here, so isVisible() would be false for its children in any
        // case. isHidden() reports whether the panel itself was hidden.
        EXPECT_EQ(chooser.pnlCusStyletop()->isHidden(), !c.libraryButtons);
        EXPECT_EQ(chooser.PageStyleSet()->currentIndex(), c.active);
    }
}

// The style and the custom brush are passed in as the current values and are replaced only when
// the dialog is accepted.
TEST(StyleChooser, ChooseCallsWriteOnlyOnOk)
{
    int style = 3;
    std::unique_ptr<TKvCusBrush> pattern = std::make_unique<TKvCusBrush>();
    {
        // The runner is called with the dialog in place of a modal loop, and what it returns is
        // taken as the dialog result. The block ends its lifetime before the second runner is set
        // up.
        app::ScopedModalRunner runner([](QDialog& d) {
            auto& chooser = static_cast<Tsetstylefm&>(d);
            QTest::mouseClick(chooser.paintboxbrush(), Qt::LeftButton, {}, FillCellRect(40, 323).center());
            chooser.btncancel()->click();
            return chooser.result();
        });
        EXPECT_FALSE(app::ChooseFillStyle(style, pattern, nullptr));
        EXPECT_EQ(style, 3);
        EXPECT_TRUE(pattern);
    }
    app::ScopedModalRunner runner([](QDialog& d) {
        auto& chooser = static_cast<Tsetstylefm&>(d);
        // The chooser opens with 3 again, so the 40 picked before Cancel has not leaked into this
        // run.
        EXPECT_EQ(chooser.FillStyle(), 3);
        QTest::mouseClick(chooser.paintboxbrush(), Qt::LeftButton, {}, FillCellRect(40, 323).center());
        chooser.okbut()->click();
        return chooser.result();
    });
    EXPECT_TRUE(app::ChooseFillStyle(style, pattern, nullptr));
    EXPECT_EQ(style, 40);
    // Picking a preset drops the custom brush, so the two kinds of fill do not stay set together.
    EXPECT_FALSE(pattern);
}

}  // namespace
