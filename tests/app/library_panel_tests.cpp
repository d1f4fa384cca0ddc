// The library panels: the accordion of category headers, thumbnails laid
// out and hit at the paint box's width (also after a resize), the pop-up's
// delete and rename on the file the category came from, rebuilding when
// the manager closes, the block tool made on a press, the library menu, and
// a fill pattern from the library filling a rectangle.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "app/dialogs/block_name_dialog.h"
#include "app/dialogs/library_manager.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/style_chooser.h"
#include "app/document_window.h"
#include "app/library_menu.h"
#include "app/library_panel.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "command/create_tuku.h"
#include "document/drawing.h"
#include "document/library_test_support.h"
#include "document/showplace.h"
#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"

using namespace librarytest;
using platform::MessageResult;

namespace {

// The data folder of the test holds the two libraries; their indexes are
// in-memory tables, their category files real files.
class LibraryPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv(platform::kDataFolderVariable, library_.Outside().toUtf8());
        platform::ForgetDataFolder();
        ASSERT_EQ(SymbolLibraryPath(), library_.Index());
        QDir().mkpath(library_.Outside() + QStringLiteral("填充图库"));
    }
    void TearDown() override
    {
        qunsetenv(platform::kDataFolderVariable);
        platform::ForgetDataFolder();
    }

    // Three categories; files hold 4, 2 and 1 blocks.
    void ThreeCategories()
    {
        library_.WriteIndex({{QStringLiteral("道路"), QStringLiteral("Tuku0.htk")},
                             {QStringLiteral("机械"), QStringLiteral("Tuku1.htk")},
                             {QStringLiteral("临时设施"), QStringLiteral("Tuku2.htk")}});
        WriteBytes(library_.Folder() + QStringLiteral("Tuku0.htk"), CategoryBytes({1, 2, 3, 2}));
        WriteBytes(library_.Folder() + QStringLiteral("Tuku1.htk"), CategoryBytes({2, 1}));
        WriteBytes(library_.Folder() + QStringLiteral("Tuku2.htk"), CategoryBytes({3}));
    }
    // An in-memory index at any path (the fill library's).
    void WriteIndexAt(const QString& path, const TRows& rows)
    {
        std::vector<std::vector<std::pair<QString, QString>>> stored;
        for (const auto& [name, file] : rows)
            stored.push_back({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}});
        library_.Store().files[path] = stored;
        QFile placeholder(path);
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    }
    QString File(const QString& name) const { return library_.Folder() + name; }
    // 平面图1 opened in the shown main window with a 40 x 20 box in it,
    // selected; null when no window opened.
    static Tpmtfm* OpenWithSelectedBox(Tmainfm& main)
    {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            return nullptr;
        Tpmtfm* window = main.OpenDrawingWindow(QStringLiteral("平面图1"));
        if (!window)
            return nullptr;
        auto* box = new CRectangle(TPosition2D(0, 20), TPosition2D(40, 0));
        window->GetDrawing()->AddEntity(std::unique_ptr<CEntity>(box));
        window->GetDrawing()->AddToSelection(box);
        return window;
    }
    static QStringList Names(const QString& path)
    {
        Ctuku category;
        category.Load(path);
        QStringList names;
        for (int i = 0; i < category.Count(); ++i)
            names << category.GetSymbol(i)->name;
        return names;
    }

    TLibraryFolder library_{TIndexKind::Memory};
    platform::MessageRecorder messages_{MessageResult::No};
};

// A stand-alone host of a fill-pattern panel, as the style chooser's tab.
struct PanelHost {
    QWidget window;
    QWidget* parent = new QWidget(&window);
    QScrollArea* scroll = new QScrollArea(parent);
    QWidget* paintBox = new QWidget;
    std::unique_ptr<TMadeTukuPnl> panel;

    explicit PanelHost(const QString& index)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(parent);
        panel = std::make_unique<TMadeTukuPnl>(&window, parent, scroll, paintBox, index);
    }
};

// The cell centre of block i at a width.
QPoint CellCentre(int width, int i)
{
    double x = 0, y = 0;
    TShowplace().CellPosition(width, i, x, y);
    return QPoint(int(x) + 30, int(y) + 30);
}

int InkIn(const QImage& image, const QRect& rect, QRgb back)
{
    int ink = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
    return ink;
}

}  // namespace

TEST_F(LibraryPanelTest, HeadersStackAroundTheOpenCategory)
{
    ThreeCategories();
    PanelHost host(library_.Index());
    host.window.resize(200, 400);
    host.window.show();
    host.panel->BuildCategoryPanels();
    ASSERT_EQ(host.panel->CategoryPanels().size(), 3);
    EXPECT_EQ(qobject_cast<QLabel*>(host.panel->CategoryPanels()[2])->text(), QStringLiteral("临时设施"));
    EXPECT_EQ(host.panel->CurrentCategoryIndex(), 0);
    EXPECT_EQ(host.panel->Library().Count(), 4);

    // The third header: the first three on top, in order, above the box.
    QTest::mouseClick(host.panel->CategoryPanels()[2], Qt::LeftButton);
    EXPECT_EQ(host.panel->CurrentCategoryIndex(), 2);
    EXPECT_EQ(host.panel->Library().Count(), 1);
    EXPECT_EQ(host.panel->LoadedPath(), File(QStringLiteral("Tuku2.htk")));
    QApplication::processEvents();
    const int boxTop = host.scroll->geometry().top();
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(host.panel->CategoryPanels()[i]->geometry().top(), boxTop) << i;

    // The second: the third header goes below the box.
    QTest::mouseClick(host.panel->CategoryPanels()[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(host.panel->CurrentCategoryIndex(), 1);
    EXPECT_GT(host.panel->CategoryPanels()[2]->geometry().top(), host.scroll->geometry().bottom());
    EXPECT_FALSE(host.panel->HeaderOnTop(2));

    // A missing index: no headers, no message, an empty box.
    PanelHost none(library_.Outside() + QStringLiteral("nowhere/TukuList.mdb"));
    none.panel->BuildCategoryPanels();
    EXPECT_TRUE(none.panel->CategoryPanels().isEmpty());
    EXPECT_EQ(none.panel->Library().Count(), 0);
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(LibraryPanelTest, ThumbnailsAreLaidOutAndHitAtThePaintBoxWidthAlsoAfterAResize)
{
    ThreeCategories();
    PanelHost host(library_.Index());
    host.window.resize(230, 400);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.panel->BuildCategoryPanels();
    QApplication::processEvents();

    for (int width : {230, 120, 300}) {
        SCOPED_TRACE(width);
        host.window.resize(width, 400);
        QApplication::processEvents();
        const int boxWidth = host.paintBox->width();
        EXPECT_EQ(boxWidth, host.scroll->viewport()->width());
        // Rendered for this width, at once.
        EXPECT_EQ(host.panel->RenderedWidth(), boxWidth);
        // The paint box is as tall as the rows need, at least the view.
        const int rows = TShowplace().RowCount(boxWidth, 4);
        EXPECT_EQ(host.paintBox->height(),
                  std::max(int(TShowplace().TotalHeight(boxWidth, 4)), host.scroll->viewport()->height()));
        EXPECT_GE(rows, 2);
        // Block 3 is drawn where a press finds it.
        const QPoint centre = CellCentre(boxWidth, 3);
        const QRgb back = host.panel->ThumbnailBitmap().pixel(1, 1);
        EXPECT_GT(InkIn(host.panel->ThumbnailBitmap(), QRect(centre - QPoint(20, 25), QSize(40, 20)), back), 10);
        QTest::mouseClick(host.paintBox, Qt::LeftButton, {}, centre);
        EXPECT_EQ(host.panel->Library().GetSelectedIndex(), 3);
        EXPECT_EQ(host.panel->GetSelectedSymbol(), host.panel->Library().GetSymbol(3));
    }
    // Paints copy the bitmap: no rendering.
    const int renders = host.panel->RenderCount();
    host.paintBox->repaint();
    host.paintBox->repaint();
    EXPECT_EQ(host.panel->RenderCount(), renders);
    // A press between cells clears the selection.
    QTest::mouseClick(host.paintBox, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.panel->Library().GetSelectedIndex(), -1);
}

TEST_F(LibraryPanelTest, APanelGrownTallerIsPaintedDownToItsBottom)
{
    // A taller window, or fewer headers after a category was deleted: the
    // same width, a taller thumbnail box.
    ThreeCategories();
    PanelHost host(library_.Index());
    host.window.resize(200, 300);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.panel->BuildCategoryPanels();
    QApplication::processEvents();
    for (int height : {500, 800}) {
        SCOPED_TRACE(height);
        host.window.resize(200, height);
        QApplication::processEvents();
        ASSERT_GT(host.paintBox->height(), 400);
        const QImage shown = host.paintBox->grab().toImage();
        const QRgb back = host.scroll->viewport()->palette().color(QPalette::Window).rgb();
        // Below the last row of cells only the background shows.
        const int rowsEnd = int(TShowplace().TotalHeight(host.paintBox->width(), 4));
        EXPECT_EQ(InkIn(shown, QRect(0, rowsEnd, shown.width(), shown.height() - rowsEnd), back), 0);
    }
}

TEST_F(LibraryPanelTest, ManyCategoriesScrollInsteadOfGrowingTheWindowOrHidingTheThumbnails)
{
    // As many headers as fit nowhere: the main window and the style
    // chooser keep their size and a row of thumbnails stays in view.
    auto rows = [](int count) {
        TRows rows;
        for (int i = 0; i < count; ++i)
            rows.emplace_back(QStringLiteral("类别%1").arg(i), QStringLiteral("Tuku%1.htk").arg(i));
        return rows;
    };
    WriteBytes(File(QStringLiteral("Tuku0.htk")), CategoryBytes({1, 2, 3}));
    const QString fill = FillLibraryPath();
    WriteBytes(QFileInfo(fill).absolutePath() + QStringLiteral("/Tuku0.htk"), CategoryBytes({1, 2}));
    auto minimumHeight = [](Tmainfm& main) {
        main.resize(1000, 600);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        QApplication::processEvents();
        return main.minimumSizeHint().height();
    };
    int fewHeight = 0;
    {
        library_.WriteIndex(rows(3));
        Tmainfm main;
        fewHeight = minimumHeight(main);
    }
    library_.WriteIndex(rows(60));
    WriteIndexAt(fill, rows(60));
    Tmainfm main;
    EXPECT_LE(minimumHeight(main), fewHeight);
    TMadeTukuPnl* panel = main.LibraryPanel();
    ASSERT_EQ(panel->CategoryPanels().size(), 60);
    EXPECT_GE(panel->ThumbnailScrollBox()->height(), int(TShowplace().TotalHeight(0, 0)));
    EXPECT_EQ(panel->Library().Count(), 3);

    app::ScopedModalRunner runner([](QDialog& dialog) {
        auto& chooser = dynamic_cast<Tsetstylefm&>(dialog);
        dialog.show();
        QApplication::processEvents();
        TMadeTukuPnl* patterns = chooser.patternPanel();
        EXPECT_NE(patterns, nullptr);
        if (patterns) {
            EXPECT_EQ(patterns->CategoryPanels().size(), 60);
            EXPECT_EQ(patterns->Library().Count(), 2);
            EXPECT_GE(patterns->ThumbnailScrollBox()->height(), int(TShowplace().TotalHeight(0, 0)));
            // The thumbnails lie inside the page, where they can be seen.
            const QRect page = chooser.PageStyleSet()->currentWidget()->rect();
            const QRect box(patterns->ThumbnailScrollBox()->mapTo(chooser.PageStyleSet()->currentWidget(), QPoint(0, 0)),
                            patterns->ThumbnailScrollBox()->size());
            EXPECT_TRUE(page.contains(box)) << page.height() << " " << box.top() << " " << box.height();
        }
        return int(QDialog::Rejected);
    });
    main.RunCommand(QStringLiteral("brushlibrary"));
}

TEST_F(LibraryPanelTest, MainPanelPressMakesTheBlockToolAndThePopUpDeletesAfterAskingAndRenames)
{
    ThreeCategories();
    Tmainfm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.FileNew1Execute();
    TMadeTukuPnl* panel = main.LibraryPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->CategoryPanels().size(), 3);
    EXPECT_EQ(panel->CategoryPanels()[0]->objectName(), QStringLiteral("pnltuku0"));
    EXPECT_EQ(main.LibraryPanelWidth(), 180);
    QWidget* box = panel->PaintBox();
    EXPECT_EQ(box->objectName(), QStringLiteral("pboxtuku"));

    // A right press selects without choosing the tool; a left press on a
    // block makes the block tool current on the panel's category.
    QTest::mouseClick(box, Qt::RightButton, {}, CellCentre(box->width(), 1));
    panel->poptuku()->close();
    EXPECT_EQ(panel->Library().GetSelectedIndex(), 1);
    EXPECT_EQ(main.currentCommand()->GetId(), CmdMove);
    QTest::mouseClick(box, Qt::LeftButton, {}, CellCentre(box->width(), 2));
    auto* tool = dynamic_cast<CCreatetuku*>(main.currentCommand());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Library(), &panel->Library());
    // A left press between blocks keeps the tool.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(main.currentCommand(), tool);
    EXPECT_EQ(panel->Library().GetSelectedIndex(), -1);
    // Undo's renewal keeps the block tool on the same category.
    main.RenewCurrentTool();
    auto* renewed = dynamic_cast<CCreatetuku*>(main.currentCommand());
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->Library(), &panel->Library());
    // Opening a category makes the select tool current.
    QTest::mouseClick(panel->CategoryPanels()[0], Qt::LeftButton);
    EXPECT_EQ(main.currentCommand()->GetId(), CmdMove);

    // 删除 asks first: No keeps the block.
    const QString file = File(QStringLiteral("Tuku0.htk"));
    const QStringList before = Names(file);
    panel->Library().SetSelectedIndex(1);
    messages_.SetAnswer(MessageResult::No);
    panel->delpopClick();
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, QStringLiteral("真的要删除吗?"));
    EXPECT_EQ(messages_.Messages()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages_.Messages()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(Names(file), before);
    // Yes removes it from the category file and makes the select tool current.
    messages_.SetAnswer(MessageResult::Yes);
    panel->delpopClick();
    QStringList expected = before;
    expected.removeAt(1);
    EXPECT_EQ(Names(file), expected);
    EXPECT_EQ(panel->Library().Count(), 3);
    EXPECT_EQ(main.currentCommand()->GetId(), CmdMove);

    // 重命名 through the name dialog.
    panel->Library().SetSelectedIndex(2);
    {
        app::ScopedModalRunner runner([](QDialog& dialog) {
            auto& names = dynamic_cast<Tfmedittuku&>(dialog);
            names.edtzuhename()->setText(QStringLiteral("新名称"));
            names.btnok()->click();
            return dialog.result();
        });
        panel->renamepopClick();
    }
    expected[2] = QStringLiteral("新名称");
    EXPECT_EQ(Names(file), expected);
    EXPECT_EQ(panel->Library().GetSymbol(2)->name, QStringLiteral("新名称"));

    // 打开/关闭图库 toggles 180 and 1 pixels; the close button closes.
    main.RunCommand(QStringLiteral("opentuku"));
    QApplication::processEvents();
    EXPECT_EQ(main.LibraryPanelWidth(), 1);
    main.RunCommand(QStringLiteral("opentuku"));
    QApplication::processEvents();
    EXPECT_EQ(main.LibraryPanelWidth(), 180);
    main.findChild<QAbstractButton*>(QStringLiteral("closetukubut"))->click();
    QApplication::processEvents();
    EXPECT_EQ(main.LibraryPanelWidth(), 1);
    messages_.SetAnswer(MessageResult::No);
}

TEST_F(LibraryPanelTest, ACategorySavesToTheFileItWasReadFromWhenTheIndexChangedUnderThePanel)
{
    ThreeCategories();
    PanelHost host(library_.Index());
    host.panel->BuildCategoryPanels();
    host.panel->CategoryPanelClick(host.panel->CategoryPanels()[1]);
    ASSERT_EQ(host.panel->Library().Count(), 2);
    // Another dialog deletes the first category: index 1 now names Tuku2.htk.
    {
        messages_.SetAnswer(MessageResult::Yes);
        ASSERT_TRUE(CListTuku(library_.Index()).DeleteCategory(QStringLiteral("道路")));
    }
    const QByteArray third = ReadBytes(File(QStringLiteral("Tuku2.htk")));
    host.panel->Library().SetSelectedIndex(0);
    host.panel->DeleteSelectedSymbol();
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).size(), 1);
    EXPECT_EQ(ReadBytes(File(QStringLiteral("Tuku2.htk"))), third);
    messages_.SetAnswer(MessageResult::No);

    // Without a selection: the hint, nothing written.
    messages_.Clear();
    host.panel->DeleteSelectedSymbol();
    host.panel->RenameSelectedSymbol();
    ASSERT_EQ(messages_.Messages().size(), 2u);
    EXPECT_EQ(messages_.Messages()[0].text, QStringLiteral("请先选中一个图形!"));
    EXPECT_EQ(messages_.Messages()[1].caption, QStringLiteral("提示"));
}

TEST_F(LibraryPanelTest, EveryPanelOfALibraryIsRebuiltWhenItsManagerClosesWhateverItsOutcome)
{
    ThreeCategories();
    Tmainfm main;
    main.show();
    PanelHost other(library_.Index());
    other.panel->BuildCategoryPanels();
    const QString fill = FillLibraryPath();
    WriteIndexAt(fill, {{QStringLiteral("填充"), QStringLiteral("Tuku0.htk")}});
    PanelHost fillPanel(fill);
    fillPanel.panel->BuildCategoryPanels();
    ASSERT_EQ(main.LibraryPanel()->CategoryPanels().size(), 3);

    // The manager adds a category and is left with 退出.
    app::ScopedModalRunner runner([](QDialog& dialog) {
        auto& manager = dynamic_cast<Tfmsavetuku&>(dialog);
        manager.butNewClick();
        manager.btnCancelClick();
        return dialog.result();
    });
    EXPECT_FALSE(app::RunLibraryManager(&main, SymbolLibraryPath(), 0, nullptr));
    EXPECT_EQ(main.LibraryPanel()->CategoryPanels().size(), 4);
    EXPECT_EQ(other.panel->CategoryPanels().size(), 4);
    // Another library's panel is left alone.
    EXPECT_EQ(fillPanel.panel->CategoryPanels().size(), 1);

    // 图库管理 of the main window: a category deleted there is gone from
    // the panel when the manager closes.
    {
        messages_.SetAnswer(MessageResult::Yes);
        app::ScopedModalRunner deleting([](QDialog& dialog) {
            auto& manager = dynamic_cast<Tfmsavetuku&>(dialog);
            manager.tvtuku()->setCurrentItem(manager.tvtuku()->topLevelItem(0));
            manager.butDelClick();
            manager.btnCancelClick();
            return dialog.result();
        });
        main.RunCommand(QStringLiteral("managetuku"));
        messages_.SetAnswer(MessageResult::No);
    }
    ASSERT_EQ(main.LibraryPanel()->CategoryPanels().size(), 3);
    EXPECT_EQ(qobject_cast<QLabel*>(main.LibraryPanel()->CategoryPanels()[0])->text(), QStringLiteral("机械"));
    EXPECT_EQ(other.panel->CategoryPanels().size(), 3);
}

TEST_F(LibraryPanelTest, SaveAsBlockPutsTheSelectionIntoTheOpenCategoryAndTheToolPlacesItBack)
{
    ThreeCategories();
    Tmainfm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Tpmtfm* window = main.OpenDrawingWindow(QStringLiteral("平面图1"));
    ASSERT_NE(window, nullptr);
    Tpmtgra& drawing = *window->GetDrawing();
    auto* box = new CRectangle(TPosition2D(0, 20), TPosition2D(40, 0));
    auto* line = new CLine(TPosition2D(0, 0), TPosition2D(40, 20));
    drawing.AddEntity(std::unique_ptr<CEntity>(box));
    drawing.AddEntity(std::unique_ptr<CEntity>(line));
    drawing.AddToSelection(box);
    drawing.AddToSelection(line);
    main.LibraryPanel()->CategoryPanelClick(main.LibraryPanel()->CategoryPanels()[1]);

    // The manager offers the open category; the name typed, 加入.
    int offered = -1;
    {
        app::ScopedModalRunner runner([&offered](QDialog& dialog) {
            auto& manager = dynamic_cast<Tfmsavetuku&>(dialog);
            offered = manager.tvtuku()->indexOfTopLevelItem(manager.tvtuku()->currentItem());
            dialog.findChild<QLineEdit*>(QStringLiteral("edtzuhe"))->setText(QStringLiteral("围墙"));
            manager.btnOkClick();
            return dialog.result();
        });
        main.RunCommand(QStringLiteral("savetuku"));
    }
    EXPECT_EQ(offered, 1);
    TMadeTukuPnl* panel = main.LibraryPanel();
    EXPECT_EQ(panel->CurrentCategoryIndex(), 1);
    ASSERT_EQ(panel->Library().Count(), 3);
    EXPECT_EQ(panel->Library().GetSymbol(2)->name, QStringLiteral("围墙"));
    EXPECT_EQ(Names(File(QStringLiteral("Tuku1.htk"))).size(), 3);

    // A press on its thumbnail, then a box dragged in the drawing.
    QTest::mouseClick(panel->PaintBox(), Qt::LeftButton, {}, CellCentre(panel->PaintBox()->width(), 2));
    CCommand* tool = main.currentCommand();
    ASSERT_EQ(tool->GetId(), CmdCreatetuku);
    TDrawMode view = window->ViewMode(DrawXorHighlight);
    TPosition2D a(100, 80), b(180, 20);
    const int before = drawing.GetCount();
    tool->LButtonDown(view, &drawing, 0, a);
    tool->LButtonDown(view, &drawing, 0, b);
    ASSERT_EQ(drawing.GetCount(), before + 1);
    TBox2D placed;
    drawing.Entities().back()->GetExtent(placed);
    // The 2:1 block fitted into 80 x 60: wider than the original, same shape.
    EXPECT_NEAR((placed.maxX - placed.minX) / (placed.maxY - placed.minY), 2.0, 1e-9);
    EXPECT_GT(placed.maxX - placed.minX, 60.0);
    EXPECT_LE(placed.maxX, 180.0);
    EXPECT_GE(placed.minX, 100.0);
}

TEST_F(LibraryPanelTest, SaveAsBlockLeftWithExitKeepsTheCategoryTheUserHadOpen)
{
    ThreeCategories();
    Tmainfm main;
    ASSERT_NE(OpenWithSelectedBox(main), nullptr);
    TMadeTukuPnl* panel = main.LibraryPanel();
    QTest::mouseClick(panel->CategoryPanels()[1], Qt::LeftButton);
    ASSERT_EQ(panel->CurrentCategoryIndex(), 1);
    const QByteArray file = ReadBytes(File(QStringLiteral("Tuku1.htk")));

    bool shown = false;
    {
        app::ScopedModalRunner runner([&shown](QDialog& dialog) {
            shown = true;
            dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            return dialog.result();
        });
        main.Action(QStringLiteral("savetuku"))->trigger();
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(panel->CurrentCategoryIndex(), 1);
    EXPECT_TRUE(panel->HeaderOnTop(1));
    EXPECT_FALSE(panel->HeaderOnTop(2));
    EXPECT_EQ(panel->LoadedPath(), File(QStringLiteral("Tuku1.htk")));
    EXPECT_EQ(panel->Library().Count(), 2);
    EXPECT_EQ(ReadBytes(File(QStringLiteral("Tuku1.htk"))), file);
}

TEST_F(LibraryPanelTest, WithTheIndexesRemovedEveryLibraryCommandOfTheMainWindowSaysSo)
{
    ThreeCategories();
    const QString fill = FillLibraryPath();
    WriteIndexAt(fill, {{QStringLiteral("填充"), QStringLiteral("Tuku0.htk")}});
    Tmainfm main;
    Tpmtfm* window = OpenWithSelectedBox(main);
    ASSERT_NE(window, nullptr);
    TMadeTukuPnl* panel = main.LibraryPanel();
    ASSERT_EQ(panel->CategoryPanels().size(), 3);

    // Both index files go while the program runs.
    for (const QString& index : {SymbolLibraryPath(), fill}) {
        library_.Store().files.remove(index);
        ASSERT_TRUE(QFile::remove(index));
    }
    const QString symbols = QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(SymbolLibraryPath());
    const QString fills = QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(fill);
    const QByteArray category = ReadBytes(File(QStringLiteral("Tuku0.htk")));
    QStringList dialogs;
    app::ScopedModalRunner runner([&dialogs](QDialog& dialog) {
        dialogs << dialog.objectName();
        if (auto* manager = dynamic_cast<Tfmsavetuku*>(&dialog))
            manager->butNewClick();
        return int(QDialog::Rejected);
    });
    QWidget* paintBox = panel->PaintBox();
    const auto popup = [&](const char* item) {
        QTest::mouseClick(paintBox, Qt::RightButton, {}, CellCentre(paintBox->width(), 1));
        panel->poptuku()->close();
        panel->poptuku()->findChild<QAction*>(QLatin1String(item))->trigger();
    };
    const struct {
        const char* name;
        std::function<void()> run;
        QStringList texts;
        QStringList dialogs;
    } cases[] = {
        {"the panel's 删除", [&] { popup("delpop"); }, {symbols}, {}},
        {"the panel's 重命名", [&] { popup("renamepop"); }, {symbols}, {}},
        {"存为图块", [&] { main.RunCommand(QStringLiteral("savetuku")); }, {symbols}, {}},
        {"存为填充样式", [&] { main.RunCommand(QStringLiteral("savebrush")); }, {fills}, {}},
        {"填充样式库管理", [&] { main.RunCommand(QStringLiteral("brushlibrary")); }, {fills},
         {QStringLiteral("setstylefm")}},
        // Said once; no empty manager opens.
        {"图库管理", [&] { main.RunCommand(QStringLiteral("managetuku")); }, {symbols}, {}},
        {"打开/关闭图库 closing the panel", [&] { main.RunCommand(QStringLiteral("opentuku")); }, {}, {}},
        // Coming into view the panel says so, and shows the library as it
        // is: no categories now.
        {"打开/关闭图库 opening it", [&] { main.RunCommand(QStringLiteral("opentuku")); }, {symbols}, {}},
        {"the empty panel's 删除", [&] { popup("delpop"); }, {symbols}, {}},
    };
    messages_.SetAnswer(MessageResult::Yes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.Clear();
        dialogs.clear();
        c.run();
        QStringList texts;
        for (const auto& message : messages_.Messages())
            texts << message.text;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(dialogs, c.dialogs);
        // Every one a warning, as the others.
        for (const auto& message : messages_.Messages()) {
            EXPECT_EQ(message.caption, QStringLiteral("警告"));
            EXPECT_EQ(message.icon, platform::MessageIcon::Warning);
        }
    }
    EXPECT_TRUE(panel->CategoryPanels().isEmpty());
    EXPECT_EQ(ReadBytes(File(QStringLiteral("Tuku0.htk"))), category);
    EXPECT_EQ(window->GetDrawing()->GetCount(), 1);
    messages_.SetAnswer(MessageResult::No);
}

TEST_F(LibraryPanelTest, ExtractingAPatternGoesThroughTheChangeCheck)
{
    Tmainfm main;
    main.show();
    Tpmtfm* window = main.OpenDrawingWindow(QStringLiteral("平面图1"));
    Tpmtgra& drawing = *window->GetDrawing();
    auto* filled = new CRectangle(TPosition2D(0, 20), TPosition2D(40, 0));
    const CEntity* pattern[] = {new CLine(TPosition2D(0, 0), TPosition2D(5, 5)), new CLine(TPosition2D(0, 5), TPosition2D(5, 0))};
    TKvCusBrush brush{std::span<const CEntity* const>(pattern)};
    for (const CEntity* e : pattern)
        delete e;
    filled->SetCustomBrush(&brush);
    drawing.AddEntity(std::unique_ptr<CEntity>(filled));
    window->PushUndoSnapshot();
    drawing.SetModified(false);
    const int snapshots = window->UndoRing().Count();
    drawing.AddToSelection(filled);
    main.RunCommand(QStringLiteral("getbrushentity"));
    EXPECT_EQ(drawing.GetCount(), 3);
    EXPECT_EQ(drawing.GetSelectedCount(), 2);
    // Marked and kept for undo, as every command.
    EXPECT_TRUE(drawing.modified);
    EXPECT_EQ(window->UndoRing().Count(), snapshots + 1);
    // Two selected: nothing.
    main.RunCommand(QStringLiteral("getbrushentity"));
    EXPECT_EQ(drawing.GetCount(), 3);
}

TEST_F(LibraryPanelTest, AFillPatternSavedFromASelectionFillsARectangleThroughTheStyleChooser)
{
    // A fill library with one empty category; a cross of two lines saved
    // into it from a drawing's selection.
    const QString fill = FillLibraryPath();
    WriteIndexAt(fill, {{QStringLiteral("自定义"), QStringLiteral("Tuku0.htk")}});
    Tpmtgra source;
    auto* a = new CLine(TPosition2D(0, 0), TPosition2D(4, 4));
    auto* b = new CLine(TPosition2D(0, 4), TPosition2D(4, 0));
    source.AddEntity(std::unique_ptr<CEntity>(a));
    source.AddEntity(std::unique_ptr<CEntity>(b));
    source.AddToSelection(a);
    source.AddToSelection(b);
    Tmainfm main;  // installs the save dialog
    {
        app::ScopedModalRunner runner([](QDialog& dialog) {
            auto& manager = dynamic_cast<Tfmsavetuku&>(dialog);
            dialog.findChild<QLineEdit*>(QStringLiteral("edtzuhe"))->setText(QStringLiteral("交叉线"));
            manager.btnOkClick();
            return dialog.result();
        });
        ASSERT_TRUE(source.SaveSelectionToLibrary(fill, 0));
    }

    // The chooser: pick the pattern's thumbnail on the custom tab, OK.
    int style = 1;
    std::unique_ptr<TKvCusBrush> chosen;
    {
        app::ScopedModalRunner runner([](QDialog& dialog) {
            auto& chooser = dynamic_cast<Tsetstylefm&>(dialog);
            dialog.show();
            EXPECT_TRUE(chooser.PageStyleSet()->isTabVisible(2));
            TMadeTukuPnl* panel = chooser.patternPanel();
            EXPECT_NE(panel, nullptr);
            if (!panel)
                return 0;
            EXPECT_EQ(panel->Library().Count(), 1);
            panel->PaintBoxMouseDown(Qt::LeftButton, 50, 40);
            chooser.okbut()->click();
            return dialog.result();
        });
        ASSERT_TRUE(app::ChooseFillStyle(style, chosen, &main, TStyleChooserUse::MainFill));
    }
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(chosen->pattern.size(), 2u);
    EXPECT_EQ(style, 1);

    // A rectangle filled with it shows the pattern's ink inside; without it
    // the inside stays white.
    auto inside = [](const TKvCusBrush* pattern) {
        platform::ImageCanvas canvas(200, 200, platform::kWhite);
        TDrawMode mode;
        mode.Init(&canvas, 0, 1.0, 1.0, 100, 100, 0, 0);
        CRectangle box(TPosition2D(-20, 20), TPosition2D(20, -20));
        box.SetBrushStyle(1);
        if (pattern)
            box.SetCustomBrush(pattern);
        box.Draw(mode);
        return InkIn(canvas.Image(), QRect(40, 40, 120, 120), 0xFFFFFF);
    };
    EXPECT_EQ(inside(nullptr), 0);
    EXPECT_GT(inside(chosen.get()), 200);
}

// The main window with a library open, as a user sees it: the headers of
// the categories around the open one's thumbnails. SPE_SCREENSHOT names a
// PNG to write it to (run under a display to look at it).
TEST_F(LibraryPanelTest, MainWindowShowsTheOpenCategorysThumbnailsBetweenItsHeaders)
{
    auto block = [](const QString& name, int kind) {
        auto group = std::make_unique<CZuhe>();
        group->SetName(name);
        auto& m = group->members;
        switch (kind % 4) {
        case 0:  // a crane: mast, jib and its circle
            m.push_back(std::make_unique<CCircle>(TPosition2D(0, 0), 20.0));
            m.push_back(std::make_unique<CLine>(TPosition2D(-20, 0), TPosition2D(20, 0)));
            m.push_back(std::make_unique<CLine>(TPosition2D(0, -20), TPosition2D(0, 20)));
            break;
        case 1:  // a site office
            m.push_back(std::make_unique<CRectangle>(TPosition2D(0, 10), TPosition2D(30, 0)));
            m.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(30, 10)));
            m.push_back(std::make_unique<CLine>(TPosition2D(0, 10), TPosition2D(30, 0)));
            break;
        case 2:  // a gate
            m.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(0, 20)));
            m.push_back(std::make_unique<CLine>(TPosition2D(20, 0), TPosition2D(20, 20)));
            m.push_back(std::make_unique<CRectangle>(TPosition2D(0, 20), TPosition2D(20, 16)));
            break;
        default:  // a tree
            m.push_back(std::make_unique<CCircle>(TPosition2D(0, 0), 8.0));
            m.push_back(std::make_unique<CCircle>(TPosition2D(0, 0), 2.0));
            break;
        }
        return group;
    };
    const QStringList names = {QStringLiteral("塔吊"), QStringLiteral("办公室"), QStringLiteral("大门"),
                               QStringLiteral("树木"), QStringLiteral("施工电梯"), QStringLiteral("仓库")};
    library_.WriteIndex({{QStringLiteral("施工机械"), QStringLiteral("Tuku0.htk")},
                         {QStringLiteral("临时设施"), QStringLiteral("Tuku1.htk")},
                         {QStringLiteral("绿化"), QStringLiteral("Tuku2.htk")},
                         {QStringLiteral("道路"), QStringLiteral("Tuku3.htk")}});
    for (int c = 0; c < 4; ++c) {
        Ctuku category;
        for (int i = 0; i < (c == 1 ? 6 : 2); ++i)
            category.AddSymbol(block(names[(i + c) % names.size()], i + c).get());
        ASSERT_TRUE(category.Save(File(QStringLiteral("Tuku%1.htk").arg(c))));
    }
    Tmainfm main;
    main.resize(1024, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.FileNew1Execute();
    TMadeTukuPnl* panel = main.LibraryPanel();
    QTest::mouseClick(panel->CategoryPanels()[1], Qt::LeftButton);
    QApplication::processEvents();
    panel->Library().SetSelectedIndex(1);
    panel->PaintBox()->repaint();
    QApplication::processEvents();

    const QImage shot = main.grab().toImage();
    if (const QByteArray path = qgetenv("SPE_SCREENSHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    // Two headers above the thumbnails, two below; six thumbnails in two
    // columns of the 180-pixel panel, each with ink in its picture part.
    QWidget* box = panel->PaintBox();
    EXPECT_LT(panel->CategoryPanels()[1]->mapTo(&main, QPoint(0, 0)).y(), box->mapTo(&main, QPoint(0, 0)).y());
    EXPECT_GT(panel->CategoryPanels()[2]->mapTo(&main, QPoint(0, 0)).y(),
              panel->ThumbnailScrollBox()->mapTo(&main, QPoint(0, panel->ThumbnailScrollBox()->height() - 1)).y());
    const QImage boxImage = box->grab().toImage();
    const QRgb back = boxImage.pixel(2, 2);
    for (int i = 0; i < 6; ++i) {
        double x = 0, y = 0;
        TShowplace().CellPosition(box->width(), i, x, y);
        EXPECT_GT(InkIn(boxImage, QRect(int(x) + 12, int(y) + 2, 36, 25), back), 10) << i;
    }
    EXPECT_EQ(TShowplace().ColumnCount(box->width()), 2);
}

namespace {

// The style chooser reads the fill library only where its custom tab is
// shown: picking a line style leaves a damaged category unread and silent.
TEST_F(LibraryPanelTest, OnlyTheFillChoosersReadTheFillLibrary)
{
    const QString fill = FillLibraryPath();
    WriteIndexAt(fill, {{QStringLiteral("损坏"), QStringLiteral("Tuku0.htk")}});
    // Claims two blocks, holds the first and half of the second.
    QByteArray damaged = CategoryBytes({2, 3});
    damaged.chop(9);
    WriteBytes(QFileInfo(fill).absolutePath() + QStringLiteral("/Tuku0.htk"), damaged);
    struct Case {
        const char* name;
        TStyleChooserUse use;
        bool reads;
    };
    const Case cases[] = {
        {"property dialog pen style", TStyleChooserUse::PropertyPen, false},
        {"settings grid pen style", TStyleChooserUse::SettingsGridPen, false},
        {"property dialog fill style", TStyleChooserUse::PropertyFill, true},
        {"main window fill style", TStyleChooserUse::MainFill, true},
        {"fill library manager", TStyleChooserUse::FillLibrary, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messages_.Messages().size();
        bool panelBuilt = false;
        app::ScopedModalRunner runner([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<Tsetstylefm&>(dialog);
            dialog.show();
            panelBuilt = chooser.patternPanel() != nullptr;
            // SPE_SCREENSHOT_DIR: each use's dialog as a PNG, to look at.
            if (const QString dir = qEnvironmentVariable("SPE_SCREENSHOT_DIR"); !dir.isEmpty())
                dialog.grab().save(dir + QStringLiteral("/chooser-%1.png").arg(int(c.use)));
            chooser.okbut()->click();
            return dialog.result();
        });
        Tsetstylefm chooser;
        chooser.PrepareFor(c.use, 3);
        app::RunModal(chooser);
        EXPECT_EQ(panelBuilt, c.reads);
        const std::size_t warnings = messages_.Messages().size() - before;
        EXPECT_EQ(warnings, c.reads ? 1u : 0u);
        if (warnings > 0) {
            EXPECT_TRUE(messages_.Messages().back().text.contains(QStringLiteral("图库文件已损坏")));
        }
    }
}

}  // namespace
