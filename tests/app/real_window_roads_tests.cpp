// Roads a user takes, driven through the real main window and document
// window with offscreen mouse and key events on their widgets: the services
// the tools ask of their host, the crosshair, the menus and the window and
// file commands. No stand-in host: a connection the main window lacks fails
// here.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <string>
#include <vector>

#include "app/dialogs/key_input_form.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/move_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/transform_command_form.h"
#include "command/command.h"
#include "command/shell_globals.h"
#include "command_window_fixture.h"
#include "costly_pictures.h"
#include "libjpeg_photos.h"
#include "dialog_test_support.h"
#include "entity/graphic_block.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "platform/font_value.h"
#include "platform/image_files.h"
#include "platform/metafile.h"
#include "run_length_files.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"
#include "platform/screen_cursor.h"

namespace {

class RealWindowRoadTest : public CommandWindowTest {
protected:
    void SetUp() override
    {
        CommandWindowTest::SetUp();
        bigCursor_ = BigCursorOption;
        BigCursorOption = true;
    }
    void TearDown() override
    {
        BigCursorOption = bigCursor_;
        CommandWindowTest::TearDown();
    }

    // A horizontal line through the page centre, rendered and snapshotted.
    CLine* AddLine()
    {
        CLine* line = Add(std::make_unique<CLine>(TPosition2D(-40, 0), TPosition2D(40, 0)));
        Window()->AfterCommand();
        return line;
    }
    QToolButton* Button(const char* name) const { return main_->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The picture tool from the tool bar, its two corners clicked about the
    // page centre: it then asks for the file.
    void ClickPictureCorners()
    {
        QTest::mouseClick(Button("picturebut"), Qt::LeftButton);
        ASSERT_EQ(main_->currentCommand()->GetId(), CmdCreatepic);
        for (const QPoint p : {PixelOf({-20, 20}), PixelOf({20, -20})}) {
            QTest::mouseMove(Box(), p);
            QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, p);
        }
    }
    // Writes the photo to a file of that name, gives it as the picture
    // tool's answer and places it: one file request, the picture first in
    // the drawing.
    void PlacePhoto(const QString& name, const QByteArray& photo, const CPicture*& placed)
    {
        const QString path = files_.filePath(name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(photo);
        }
        answers_.push_back(path);
        ClickPictureCorners();
        ASSERT_EQ(requests_.size(), 1u);
        ASSERT_GE(Drawing().GetCount(), 1);
        placed = dynamic_cast<const CPicture*>(Drawing().Entities().front().get());
        ASSERT_NE(placed, nullptr);
    }
    // Whether the crosshair's horizontal line crosses the front buffer at
    // row y: a pixel 20 to the right of x differs from the back buffer.
    bool CrosshairAt(QPoint p) const
    {
        const QImage& front = Window()->FrontImage();
        const QImage& back = Window()->BackBuffer();
        const QPoint probe(p.x() + 20, p.y());
        return front.pixel(probe) != back.pixel(probe);
    }

    // The pointer moves out of the drawing area onto the palette; the area
    // gets the leave event the platform sends it.
    void LeaveArea()
    {
        QWidget* palette = main_->findChild<QWidget*>(QStringLiteral("pnlPmtTools"));
        ASSERT_NE(palette, nullptr);
        QTest::mouseMove(palette, QPoint(5, 5));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Box(), &leave);
        QApplication::processEvents();
    }

    bool bigCursor_ = true;
};

// ---------------------------------------------------------------------------
// The property dialog by double click

TEST_F(RealWindowRoadTest, DoubleClickOnASelectedEntityOpensItsPropertiesAndKeepsTheEdit)
{
    CLine* line = AddLine();
    const int snapshots = Window()->UndoRing().Count();
    std::vector<QString> dialogs;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        auto* properties = qobject_cast<Tshuxingfm*>(&dialog);
        if (!properties)
            return int(QDialog::Rejected);
        dialog.show();
        if (const QByteArray folder = qgetenv("SPE_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QApplication::processEvents();
            dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("property_dialog.png")));
        }
        // Typed as a user types it: only edited fields are written back.
        properties->Editlinewidth()->selectAll();
        QTest::keyClicks(properties->Editlinewidth(), QStringLiteral("3"));
        QTest::mouseClick(properties->okbut(), Qt::LeftButton);
        return dialog.result();
    });
    const QPoint on = PixelOf({0, 0});
    QTest::mouseMove(Box(), on);
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, on);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    QTest::mouseDClick(Box(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseMove(Box(), on + QPoint(1, 0));

    ASSERT_EQ(dialogs, std::vector<QString>({QStringLiteral("Tshuxingfm")}));
    EXPECT_EQ(line->penWidth, 3);
    EXPECT_EQ(Window()->UndoRing().Count(), snapshots + 1);
    EXPECT_TRUE(Drawing().modified);
    // The host answers the drawing of the active window.
    EXPECT_EQ(ToolHost()->ActiveDrawing(), &Drawing());
}

TEST_F(RealWindowRoadTest, DoubleClickOnEmptyPaperOrInAnotherWindowOpensNothingThere)
{
    AddLine();
    int dialogs = 0;
    app::ScopedModalRunner runner([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    const QPoint off = PixelOf({0, 60});
    QTest::mouseMove(Box(), off);
    QTest::mouseDClick(Box(), Qt::LeftButton, Qt::NoModifier, off);
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, off);
    EXPECT_EQ(dialogs, 0);

    // A second window: the host's drawing follows the active window.
    Tpmtgra* first = &Drawing();
    main_->FileNew1Execute();
    ASSERT_NE(&Drawing(), first);
    EXPECT_EQ(ToolHost()->ActiveDrawing(), &Drawing());
}

TEST_F(RealWindowRoadTest, ThePopupsPropertiesItemOpensTheSameDialogThroughTheMainWindow)
{
    CLine* line = AddLine();
    std::vector<QString> dialogs;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        return int(QDialog::Rejected);
    });
    const QPoint on = PixelOf({0, 0});
    QTest::mouseMove(Box(), on);
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, on);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    ASSERT_EQ(Drawing().Selection()[0], line);
    Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("EntityShuxingpopm"))->trigger();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("Tshuxingfm")}));
}

// ---------------------------------------------------------------------------
// Every service of the tool host, through the tools that ask for it

TEST_F(RealWindowRoadTest, TheSelectToolsDragShowsItsHintStatusAndCursorInTheMainWindow)
{
    AddLine();
    // Hover: the arrow on empty paper, the size-all cursor over an entity,
    // on the paint box the pointer is over.
    QTest::mouseMove(Box(), PixelOf({0, 60}));
    EXPECT_EQ(Box()->cursor().shape(), Qt::ArrowCursor) << platform::CurrentScreenCursor();
    const QPoint on = PixelOf({0, 0});
    QTest::mouseMove(Box(), on);
    EXPECT_EQ(Box()->cursor().shape(), Qt::SizeAllCursor) << platform::CurrentScreenCursor();
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, on);
    for (int dx = 10; dx <= 60; dx += 10)
        QTest::mouseMove(Box(), on + QPoint(dx, 0));
    EXPECT_TRUE(main_->paneltishi()->isVisible());
    EXPECT_TRUE(main_->lbtishi()->text().startsWith(QStringLiteral("与移动距离："))) << main_->lbtishi()->text().toStdString();
    EXPECT_EQ(main_->StatusPanel(0)->text(), QStringLiteral("按下Shift键以任意角度移动"));
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, on + QPoint(60, 0));
    EXPECT_FALSE(main_->paneltishi()->isVisible());
}

// ---------------------------------------------------------------------------
// A flowchart box taken by its text

class FlowChartBoxRoadTest : public RealWindowRoadTest {
protected:
    // A box with one line of text and connectors on its right and top
    // connection points, rendered.
    void AddBoxWithConnectors()
    {
        platform::FontValue font;
        font.name = QStringLiteral("宋体");
        font.SetSize(16);
        box_ = Add(std::make_unique<CFlowChart>(CRectangle(TPosition2D(-60, 25), TPosition2D(60, -25)), 0,
                                                QStringList{QStringLiteral("技术负责人审核")}, font));
        right_ = Add(std::make_unique<CFlowLine>(std::vector<TPosition2D>{{60, 0}, {90, 0}}));
        top_ = Add(std::make_unique<CFlowLine>(std::vector<TPosition2D>{{0, 50}, {0, 25}}));
        Window()->AfterCommand();
    }
    // The middle of the text's line, in device pixels, checked to lie well
    // inside the line and the box, away from the line's edges.
    QPoint TextMiddle() const
    {
        const TDrawMode view = Window()->ViewMode(DrawNormal);
        TTextLineBoxes lines;
        box_->LayoutLines(lines, view);
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty())
            return {};
        const QPoint top = PixelOf(lines[0].p1), bottom = PixelOf(lines[0].p2);
        const QRect line = QRect(top, bottom).normalized();
        EXPECT_GT(line.height(), 14) << "the text is too small in this view to show the fault";
        EXPECT_TRUE(QRect(PixelOf(box_->p1), PixelOf(box_->p2)).normalized().adjusted(8, 8, -8, -8).contains(line));
        return line.center();
    }
    // Well inside the box, away from its outline and its text.
    QPoint EmptyInterior() const { return PixelOf({-50, -18}); }

    CFlowChart* box_ = nullptr;
    CFlowLine* right_ = nullptr;
    CFlowLine* top_ = nullptr;
};

TEST_F(FlowChartBoxRoadTest, PressingOnTheTextAndDraggingMovesTheBoxAndItsConnectors)
{
    AddBoxWithConnectors();
    const TPosition2D p1 = box_->p1;
    const QPoint text = TextMiddle();

    // Pressed in the empty inside, the select tool opens a window and moves
    // nothing.
    const QPoint empty = EmptyInterior();
    QTest::mouseMove(Box(), empty);
    EXPECT_EQ(Box()->cursor().shape(), Qt::ArrowCursor) << platform::CurrentScreenCursor();
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, empty);
    for (int dx = 10; dx <= 40; dx += 10)
        QTest::mouseMove(Box(), empty + QPoint(dx, -dx / 2));
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, empty + QPoint(40, -20));
    EXPECT_EQ(box_->p1, p1);
    EXPECT_EQ(Drawing().GetSelectedCount(), 0);

    // On the text the pointer can take the box.
    QTest::mouseMove(Box(), text);
    EXPECT_EQ(Box()->cursor().shape(), Qt::SizeAllCursor) << platform::CurrentScreenCursor();
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, text);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    EXPECT_EQ(Drawing().Selection()[0], box_);
    for (int dy = 10; dy <= 60; dy += 10)
        QTest::mouseMove(Box(), text + QPoint(dy / 2, dy));
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, text + QPoint(30, 60));

    const TPosition2D offset = box_->p1 - p1;
    EXPECT_LT(offset.y, -5.0);
    EXPECT_GT(offset.x, 2.0);
    // The connector ends on the box's connection points went with it; their
    // other ends stayed.
    EXPECT_EQ(right_->vertices.front(), box_->SideMidPoint(FlowSideRight));
    EXPECT_EQ(top_->vertices.back(), box_->SideMidPoint(FlowSideTop));
    EXPECT_EQ(top_->vertices.front(), TPosition2D(0, 50));
    EXPECT_TRUE(Drawing().modified);
    if (const QByteArray folder = qgetenv("SPE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QApplication::processEvents();
        main_->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("box_moved_by_text.png")));
    }
}

TEST_F(FlowChartBoxRoadTest, ABoxWhoseRightSideIsDraggedPastItsLeftIsTheBoxDrawnThere)
{
    AddBoxWithConnectors();
    const QPoint text = TextMiddle();
    QTest::mouseMove(Box(), text);
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, text);
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);

    const QPoint grip = PixelOf({60, 0});
    const QPoint target = PixelOf({-180, 0});
    QTest::mouseMove(Box(), grip);
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, grip);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(Box(), grip + (target - grip) * i / 8);
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, target);

    // Named as the box tool names a box: p1 top left, p2 bottom right.
    EXPECT_NEAR(box_->p1.x, -180, 1.0);
    EXPECT_NEAR(box_->p2.x, -60, 1e-6);
    EXPECT_LT(box_->p1.x, box_->p4.x);
    EXPECT_GT(box_->p1.y, box_->p3.y);
    // Its text runs left to right, its top above its bottom, in the box.
    const QPoint middle = TextMiddle();
    TTextLineBoxes lines;
    box_->LayoutLines(lines, Window()->ViewMode(DrawNormal));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].p1.x, lines[0].p4.x);
    EXPECT_GT(lines[0].p1.y, lines[0].p3.y);
    EXPECT_NEAR(middle.x(), PixelOf({-120, 0}).x(), 2);
    EXPECT_EQ(right_->vertices.front(), box_->SideMidPoint(FlowSideLeft));
    if (const QByteArray folder = qgetenv("SPE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QApplication::processEvents();
        main_->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("box_dragged_through.png")));
    }
}

TEST_F(FlowChartBoxRoadTest, ADoubleClickOnTheTextOpensTheBoxsProperties)
{
    AddBoxWithConnectors();
    std::vector<QString> dialogs;
    std::vector<QString> pages;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        if (auto* properties = qobject_cast<Tshuxingfm*>(&dialog))
            pages.push_back(properties->lblength()->text());
        return int(QDialog::Rejected);
    });

    // A double click comes as a click and then the second press and its
    // release.
    // Nothing for one in the empty inside.
    const QPoint empty = EmptyInterior();
    DoubleClickAt(empty);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Drawing().GetSelectedCount(), 0);

    const QPoint text = TextMiddle();
    DoubleClickAt(text);
    ASSERT_EQ(dialogs, std::vector<QString>({QStringLiteral("Tshuxingfm")}));
    // The box's own rows: its width.
    EXPECT_EQ(pages, std::vector<QString>({QStringLiteral("宽：")}));
    ASSERT_EQ(Drawing().GetSelectedCount(), 1);
    EXPECT_EQ(Drawing().Selection()[0], box_);
}

// ---------------------------------------------------------------------------
// Typing into the dialog a gesture opens: the keys go to the focused widget
// as a user's keys do, then 确定 is clicked.

// A modal runner that shows the dialog active, types into whatever has the
// focus and clicks the button named ok.
app::TModalRunner TypeAndConfirm(const QString& keys, const char* ok, std::vector<QString>& focused)
{
    return [keys, ok, &focused](QDialog& dialog) {
        dialogtest::ShowActive(&dialog);
        QWidget* focus = QApplication::focusWidget();
        focused.push_back(focus ? focus->objectName() : QString());
        if (focus)
            QTest::keyClicks(focus, keys);
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(ok));
        if (!button)
            return int(QDialog::Rejected);
        QTest::mouseClick(button, Qt::LeftButton);
        return dialog.result();
    };
}

TEST_F(RealWindowRoadTest, TextTypedRightAfterABoxOrTextToolsClicksBecomesItsText)
{
    for (const char* button : {"btnCreateRectFlowChart", "MTextbut"}) {
        SCOPED_TRACE(button);
        main_->FileNew1Execute();
        std::vector<QString> focused;
        app::ScopedModalRunner runner(TypeAndConfirm(QStringLiteral("Start"), "okbut", focused));
        ASSERT_NE(Button(button), nullptr);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        const QPoint a = PixelOf({-30, 15}), b = PixelOf({30, -15});
        QTest::mouseMove(Box(), a);
        QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(Box(), b);
        QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, b);

        EXPECT_EQ(focused, std::vector<QString>({QStringLiteral("memomtext")}));
        ASSERT_EQ(Drawing().GetCount(), 1);
        auto* text = dynamic_cast<CMText*>(Drawing().Entities().front().get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(dynamic_cast<CFlowChart*>(text) != nullptr, std::string(button) == "btnCreateRectFlowChart");
        EXPECT_EQ(text->GetLines(), QStringList{QStringLiteral("Start")});
    }
}

TEST_F(FlowChartBoxRoadTest, TextTypedRightAfterADoubleClickOnABoxReplacesItsText)
{
    AddBoxWithConnectors();
    std::vector<QString> focused;
    app::ScopedModalRunner runner(TypeAndConfirm(QStringLiteral("Start"), "okbut", focused));
    const QPoint text = TextMiddle();
    DoubleClickAt(text);
    EXPECT_EQ(focused, std::vector<QString>({QStringLiteral("memomtext")}));
    EXPECT_EQ(box_->lines, QStringList{QStringLiteral("Start")});
}

TEST_F(RealWindowRoadTest, AnOffsetTypedIntoTheLinearArrayReplacesTheShownZero)
{
    CLine* line = AddLine();
    Drawing().AddToSelection(line);
    std::vector<QString> focused;
    app::ScopedModalRunner runner(TypeAndConfirm(QStringLiteral("-10"), "okbut", focused));
    QAction* item = MenuItem(QStringLiteral("修改"), QStringLiteral("平移复制"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(focused, std::vector<QString>({QStringLiteral("edtX")}));
    // No copies: the line moved by the typed offset.
    EXPECT_NEAR(line->GetStartPoint().x, -50.0, 1e-9);
    EXPECT_EQ(Drawing().GetCount(), 1);
}

TEST_F(RealWindowRoadTest, ThePopupsTransformItemsReachTheirDialogs)
{
    CLine* line = AddLine();
    Drawing().AddToSelection(line);
    std::vector<QString> dialogs;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        if (auto* move = qobject_cast<Tmovefm*>(&dialog)) {
            move->edtX()->setText(QStringLiteral("10"));
            move->edtY()->setText(QStringLiteral("0"));
            move->edtCopynumber()->setText(QStringLiteral("0"));
            move->okbut()->click();
            return dialog.result();
        }
        return int(QDialog::Rejected);
    });
    for (const char* item : {"N5", "N9", "N7"})
        Window()->PopupMenu()->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("Tmovefm"), QStringLiteral("TfmRotateSet"),
                                             QStringLiteral("TfmZoomOutSet")}));
    // 平移复制 with no copies moved the line by the offset.
    EXPECT_NEAR(line->GetStartPoint().x, -30.0, 1e-9);
}

TEST_F(RealWindowRoadTest, ThePolylinesTypedInputFollowsThePointerAndMovesIt)
{
    QTest::mouseClick(Button("Breaklinebut"), Qt::LeftButton);
    ASSERT_EQ(main_->currentCommand()->GetId(), CmdCreateBreakLine);
    const QPoint start = PixelOf({0, 0});
    QTest::mouseMove(Box(), start);
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, start);
    QCursor::setPos(Box()->mapToGlobal(start + QPoint(30, 0)));
    QTest::mouseMove(Box(), start + QPoint(30, 0));
    auto* panel = main_->findChild<TfmKeyInput*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QCursor::pos() + QPoint(10, 10));

    // A typed length, then a typed angle, adds the vertex and moves the
    // pointer on by (20, 20).
    const QPoint before = QCursor::pos();
    for (Qt::Key key : {Qt::Key_5, Qt::Key_0, Qt::Key_Return, Qt::Key_0, Qt::Key_Return})
        QTest::keyClick(Window()->ScrollBox(), key);
    EXPECT_EQ(QCursor::pos(), before + QPoint(20, 20));
    EXPECT_EQ(panel->pos(), before + QPoint(25, 25));
}

TEST_F(RealWindowRoadTest, ThePictureToolAsksTheMainWindowsFileDialog)
{
    QTest::mouseClick(Button("picturebut"), Qt::LeftButton);
    ASSERT_EQ(main_->currentCommand()->GetId(), CmdCreatepic);
    const QPoint a = PixelOf({-20, 20});
    const QPoint b = PixelOf({20, -20});
    QTest::mouseMove(Box(), a);
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(Box(), b);
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, b);
    if (requests_.empty()) {  // the tool may take its corners by two clicks
        QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, b);
    }
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, TFileDialogRequest::Open);
    EXPECT_TRUE(requests_[0].filter.contains(QStringLiteral("*.bmp")));
    EXPECT_EQ(Drawing().GetCount(), 0);  // cancelled: nothing added
}

// A few bytes declaring a bitmap of 16384 x 16384 pixels: the picture tool
// refuses the file unread as too large, and a block holding such a bitmap
// redraws without it.
TEST_F(RealWindowRoadTest, BitmapsOverTheAllocationLimitAreRefusedUnread)
{
    using namespace rlefiles;
    const QRgb black = qRgb(0, 0, 0);
    const QByteArray forgedDib = DibInfo(16384, 16384, 8, kRle8, {black}) + EndOfBitmap();
    const QString path = files_.filePath(QStringLiteral("forged.bmp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BmpFile(DibInfo(16384, 16384, 8, kRle8, {black}), EndOfBitmap()));
    }
    answers_.push_back(path);
    platform::ResetLargestDecodedPictureBytes();
    ClickPictureCorners();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(Drawing().GetCount(), 0);
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, QStringLiteral("图片太大，不能打开此文件!"));

    Add(std::make_unique<CGraphic>(
        TPosition2D(-20, 20), TPosition2D(20, -20),
        TBlockPicture(platform::Metafile::FromBytes(
            PlaceableWmf(100, 100, {WmfStretchDib(forgedDib, 16384, 16384, QRect(0, 0, 100, 100))})))));
    Window()->AfterCommand();
    EXPECT_NE(Window()->BackBuffer().pixel(PixelOf({5, 5})), black);
    EXPECT_EQ(platform::LargestDecodedPictureBytes(), 0);
}

// A phone's 48-megapixel photo, over the 128 MB a picture may have, is
// placed at half its size, drawn in the window.
TEST_F(RealWindowRoadTest, APhotoOverThePictureLimitIsPlacedAtHalfItsSize)
{
    const CPicture* picture = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlacePhoto(QStringLiteral("photo.jpg"), costly::FlatBaselineJpeg(8000, 6000), picture));
    EXPECT_EQ(picture->picture.Size(), QSize(4000, 3000));
    for (const auto& message : messages_.Messages())
        EXPECT_NE(message.caption, QStringLiteral("警告")) << message.text.toStdString();
    // The photo's grey fills its box on screen.
    EXPECT_EQ(QColor(Window()->BackBuffer().pixel(PixelOf({0, 10}))), QColor(128, 128, 128));
}

// A photo saved for the web (progressive, 12 megapixels in under a
// megabyte), within the 128 MB a picture may have: placed whole, drawn in
// the window.
TEST_F(RealWindowRoadTest, APhotoSavedForTheWebIsPlacedWhole)
{
    const CPicture* picture = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        PlacePhoto(QStringLiteral("web photo.jpg"), photos::LibjpegPhoto(4000, 3000, true, 95), picture));
    EXPECT_EQ(picture->picture.Size(), QSize(4000, 3000));
    EXPECT_EQ(picture->picture.Raster().Image().size(), QSize(4000, 3000));
    for (const auto& message : messages_.Messages())
        EXPECT_NE(message.caption, QStringLiteral("警告")) << message.text.toStdString();
    EXPECT_NE(QColor(Window()->BackBuffer().pixel(PixelOf({0, 10}))), QColor(Qt::white));
}

TEST_F(RealWindowRoadTest, TheMixedPolylinesCommandPanelOpensBesideThePointerOnTheScreen)
{
    QTest::mouseClick(Button("AllEntitybut"), Qt::LeftButton);
    ASSERT_EQ(main_->currentCommand()->GetId(), CmdCreateAllEntity);
    const QPoint start = PixelOf({0, 0});
    QTest::mouseMove(Box(), start);
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(Box(), start + QPoint(40, 0));
    // The pointer near the screen's bottom-right corner: the panel stays on it.
    const QSize screen = ToolHost()->ScreenSize();
    ASSERT_EQ(screen, QGuiApplication::primaryScreen()->size());
    QCursor::setPos(QPoint(screen.width() - 5, screen.height() - 5));
    std::vector<QRect> panels;
    app::ScopedModalRunner runner([&](QDialog& dialog) {
        auto* panel = qobject_cast<TfmTransformCmd*>(&dialog);
        if (!panel)
            return int(QDialog::Rejected);
        panels.push_back(QRect(panel->pos(), panel->size()));
        EXPECT_EQ(ToolHost()->TransformCommandSize(), panel->frameGeometry().size());
        panel->btn1()->click();  // 返回
        return dialog.result();
    });
    QTest::mouseClick(Box(), Qt::RightButton, Qt::NoModifier, start + QPoint(40, 0));
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(panels[0])) << panels[0].x() << "," << panels[0].y();
    // 返回: the tool goes on.
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdCreateAllEntity);
}

TEST_F(RealWindowRoadTest, TheSelectButtonServicePressesMovebut)
{
    QTest::mouseClick(Button("Breaklinebut"), Qt::LeftButton);
    ASSERT_FALSE(Button("movebut")->isChecked());
    ASSERT_EQ(ToolHost(), main_.get());
    ToolHost()->PressSelectButton();
    EXPECT_TRUE(Button("movebut")->isChecked());
}

// ---------------------------------------------------------------------------
// The crosshair

TEST_F(RealWindowRoadTest, TheCrosshairLeavesWithThePointerAndComesBackWithIt)
{
    ASSERT_TRUE(BigCursorOption);
    const QPoint inside = PixelOf({10, 10});
    QTest::mouseMove(Box(), inside);
    ASSERT_TRUE(CrosshairAt(inside));

    // Out to the palette: the crosshair goes with the pointer.
    LeaveArea();
    EXPECT_FALSE(CrosshairAt(inside));
    EXPECT_FALSE(Window()->Crosshair().crossDrawn);

    // The library panel closed and opened again re-renders the area twice;
    // the crosshair stays away.
    main_->SetLibraryPanelWidth(1);
    QApplication::processEvents();
    main_->SetLibraryPanelWidth(180);
    QApplication::processEvents();
    Window()->Repaint();
    EXPECT_FALSE(CrosshairAt(inside));

    // Back in the area: drawn again at the pointer.
    const QPoint back = PixelOf({-10, -10});
    QTest::mouseMove(Box(), back);
    EXPECT_TRUE(CrosshairAt(back));
    EXPECT_FALSE(CrosshairAt(inside));
}

TEST_F(RealWindowRoadTest, TheCrosshairStaysThroughARenderWhileThePointerIsInTheArea)
{
    const QPoint inside = PixelOf({10, 10});
    QTest::mouseMove(Box(), inside);
    ASSERT_TRUE(CrosshairAt(inside));
    // A zoom step re-renders under the pointer: the crosshair is redrawn
    // there, and the next move erases it cleanly.
    main_->RunCommand(QStringLiteral("zoomin"));
    QTest::mouseMove(Box(), inside + QPoint(0, 30));
    EXPECT_TRUE(CrosshairAt(inside + QPoint(0, 30)));
    EXPECT_FALSE(CrosshairAt(inside));
}

// ---------------------------------------------------------------------------
// Menus and window commands

TEST_F(RealWindowRoadTest, TheSlantedTextMenuItemChoosesItsToolWhileItsButtonStaysHidden)
{
    QAction* item = MenuItem(QStringLiteral("绘图"), QStringLiteral("斜文本"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(Button("RMtextbut")->isVisible());
    item->trigger();
    ASSERT_NE(main_->currentCommand(), nullptr);
    EXPECT_EQ(main_->currentCommand()->GetId(), CmdCreateRMText);
    EXPECT_FALSE(Button("movebut")->isChecked());
    // 直线 stays hidden in the menu and on the palette.
    QAction* line = main_->Action(QStringLiteral("line"));
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(Button("linebut")->isVisible());
}

TEST_F(RealWindowRoadTest, CascadeKeepsTheWindowsLargeEachOneTitleBarFurther)
{
    main_->FileNew1Execute();
    main_->FileNew1Execute();
    QMdiArea* area = main_->MdiArea();
    QMdiSubWindow* active = area->activeSubWindow();
    ASSERT_NE(active, nullptr);
    main_->Action(QStringLiteral("cascade"))->trigger();
    QApplication::processEvents();

    const QRect room = area->viewport()->rect();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(windows.size(), 3);
    const int step = Tmainfm::CascadeStep(*windows[0]);
    EXPECT_GE(step, 10);
    for (int i = 0; i < windows.size(); ++i) {
        const QRect g = windows[i]->geometry();
        EXPECT_FALSE(windows[i]->isMaximized());
        EXPECT_EQ(g.topLeft(), QPoint(i * step, i * step)) << i;
        EXPECT_GE(g.width(), room.width() * 2 / 3) << i;
        EXPECT_GE(g.height(), room.height() * 2 / 3) << i;
        EXPECT_TRUE(room.contains(g)) << i;
    }
    // The active window stays active, in front.
    EXPECT_EQ(area->activeSubWindow(), active);
    EXPECT_EQ(windows.back(), active);
}

TEST_F(RealWindowRoadTest, SaveAsOfANewDrawingStartsInTheUsersFolderUnderItsCaption)
{
    const QString home = Tmainfm::DefaultDrawingFolder();
    EXPECT_FALSE(Tmainfm::IsProgramFolder(home));
    EXPECT_TRUE(QFileInfo(home).isDir());

    // A sample opened first leaves no trace on where drawings are saved.
    ASSERT_TRUE(QDir().mkpath(data_.Path(QStringLiteral("平面图示例"))));
    main_->RunCommand(QStringLiteral("opensample"));
    ASSERT_EQ(requests_.size(), 1u);
    main_->RunCommand(QStringLiteral("filesaveas"));
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].kind, TFileDialogRequest::Save);
    EXPECT_EQ(requests_[1].folder, home);
    EXPECT_EQ(requests_[1].selected, QDir(home).filePath(QStringLiteral("平面图1.pmt")));

    // Saved into a folder of the user's: the next new drawing starts there.
    const QString chosen = files_.filePath(QStringLiteral("site.pmt"));
    answers_.push_back(chosen);
    main_->RunCommand(QStringLiteral("filesaveas"));
    ASSERT_TRUE(QFile::exists(chosen));
    main_->FileNew1Execute();
    main_->RunCommand(QStringLiteral("filesaveas"));
    ASSERT_EQ(requests_.size(), 4u);
    EXPECT_EQ(requests_[3].folder, files_.path());
    EXPECT_EQ(requests_[3].selected, QDir(files_.path()).filePath(Window()->windowTitle() + QStringLiteral(".pmt")));
    // A drawing read from the program's sample folder is offered in the
    // user's folder under its own name, never back in the samples.
    const QString sample = data_.Path(QStringLiteral("平面图示例/site.pmt"));
    ASSERT_TRUE(Drawing().SaveAs(chosen));
    QFile::copy(chosen, sample);
    ASSERT_NE(main_->OpenDrawingFile(sample), nullptr);
    main_->RunCommand(QStringLiteral("filesaveas"));
    ASSERT_EQ(requests_.size(), 5u);
    EXPECT_EQ(requests_[4].folder, files_.path());
    EXPECT_EQ(requests_[4].selected, QDir(files_.path()).filePath(QStringLiteral("site.pmt")));
}

TEST_F(RealWindowRoadTest, TheRealSaveDialogStartsInTheFolderWithTheNameOffered)
{
    // Without the file-dialog seam the main window builds the platform's
    // dialog and runs it through its modal runner.
    main_->SetFileDialogRunner({});
    QString folder;
    QStringList selected;
    modal_ = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        folder = files->directory().absolutePath();
        selected = files->selectedFiles();
        dialog.reject();
    };
    main_->RunCommand(QStringLiteral("filesaveas"));
    EXPECT_EQ(folder, Tmainfm::DefaultDrawingFolder());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(QFileInfo(selected[0]).fileName(), QStringLiteral("平面图1.pmt"));
}

}  // namespace
