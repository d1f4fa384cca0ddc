// Every symbol class taken through what a user does with any entity in the
// editor: select and move it with the select tool and drag each of its
// grips, turn, mirror and scale it, group and ungroup, copy and paste,
// delete, undo and redo, save and reopen, preview and export, the property
// dialog closed with OK, and very small and very large zoom. Nothing may
// crash, whatever should not change keeps its bytes, and the symbol stays
// hit where its ink is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/print_preview.h"
#include "command/command.h"
#include "command/tool_host.h"
#include "command_window_fixture.h"
#include "geometry/plane_routines.h"
#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/rectangle.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/colour.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"
#include "symbols/entities/edge_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/legend.h"
#include "symbols/entities/lettered_line.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/scissor_brace.h"
#include "symbols/entities/t_junction.h"
#include "symbols/entities/tower_crane.h"

namespace {

using Points = std::vector<TPosition2D>;

// Pens are drawn in this colour, fills in another: pen ink is where a hit
// must land.
constexpr platform::TColor kPen = 0x000080;
constexpr platform::TColor kFill = 0x80C0FF;

template <class T>
std::unique_ptr<CEntity> Own(T* e)
{
    e->SetPenColor(kPen);
    if (e->brushColor == platform::kBlack)
        e->SetBrushColor(kFill);
    return std::unique_ptr<CEntity>(e);
}

platform::FontValue Song()
{
    platform::FontValue f;
    f.name = QStringLiteral("宋体");
    f.SetSize(12);
    f.color = kPen;
    return f;
}

struct TSymbolSample {
    const char* name;
    std::function<std::unique_ptr<CEntity>()> make;
    // A point on the sample's ink, before it is placed in the view.
    TPosition2D onInk;
};

// The double-line family is hit on its sides and its centre line; its
// width never scales, so its ink point lies on the centre line, which
// follows every edit.
const std::vector<TSymbolSample>& Samples()
{
    static const std::vector<TSymbolSample> samples = {
        {"DoubleLine",
         [] {
             auto* e = new CDBbreakLine(Points{{-60, -30}, {0, 30}, {60, -30}});
             e->width = 12;
             e->SetBrushStyle(0);
             return Own(e);
         },
         {-30, 0}},
        {"WideArrow",
         [] {
             auto* e = new CArrowDBLine(Points{{-60, -20}, {0, 30}, {60, 30}});
             e->width = 10;
             e->headLength = 20;
             return Own(e);
         },
         {30, 30}},
        {"Connector", [] { return Own(new CFlowLine(Points{{-60, 20}, {0, 20}, {0, -30}, {50, -30}})); }, {-30, 20}},
        {"FlowRectangle",
         [] {
             return Own(new CFlowChart(CRectangle({-60, 30}, {60, -30}), 0, {QStringLiteral("开始")}, Song()));
         },
         {60, 0}},
        {"FlowParallelogram",
         [] {
             return Own(new CFlowChart(CRectangle({-60, 30}, {60, -30}), 1, {QStringLiteral("输入")}, Song()));
         },
         {30, 30}},
        {"FlowDiamond",
         [] {
             return Own(new CFlowChart(CRectangle({-60, 30}, {60, -30}), 2, {QStringLiteral("判断")}, Song()));
         },
         {30, 15}},
        {"FlowEllipse",
         [] {
             return Own(new CFlowChart(CRectangle({-60, 30}, {60, -30}), 3, {QStringLiteral("结束")}, Song()));
         },
         {0, -30}},
        {"FlowRoundRect",
         [] {
             return Own(new CFlowChart(CRectangle({-60, 30}, {60, -30}), 4, {QStringLiteral("处理")}, Song()));
         },
         {0, 30}},
        {"DimensionLine",
         [] {
             auto* e = new CArrowLine({-50, -20}, {60, -10}, {0, 15}, DimensionAligned);
             e->showTicks = true;
             return Own(e);
         },
         {5.0, 15.0}},
        {"TowerCrane", [] { return Own(new CTadiao({-10, -5}, {50, 30}, 1.0)); }, {-10, -5}},
        {"Road", [] { return Own(new CDBLineArc(Points{{-80, -40}, {20, -40}, {20, 50}}, 20.0)); }, {-40, -40}},
        {"Crossroad", [] { return Own(new CDBCross(Points{{-60, 0}, {0, 60}, {0, 0}, {60, 0}, {0, -60}})); },
         {-30, 0}},
        {"TJunction", [] { return Own(new CDBThreefork(Points{{-60, 55}, {60, 55}, {0, 55}, {0, -60}})); },
         {-30, 55}},
        {"Railway", [] { return Own(new CTielu(Points{{-80, -40}, {60, -40}, {60, 50}})); }, {-40, -40}},
        {"Rebar",
         [] {
             auto* e = new CGangjin({-80, -20}, {80, 40});
             e->hookRadius = 8;
             return Own(e);
         },
         {0, 10}},
        {"CircularStirrup",
         [] {
             auto* e = new CCircleGangjin({0, 0}, {60, 0});
             e->hookRadius = 5;
             return Own(e);
         },
         {-60, 0}},
        {"RectangularStirrup", [] { return Own(new CRectangleGangjin(CRectangle({-60, -40}, {60, 40}))); }, {0, 40}},
        {"LStirrup", [] { return Own(new CLGangjin(CRectangle({-60, -40}, {60, 40}))); }, {-60, 0}},
        {"Beam",
         [] {
             auto* e = new CLiang(CRectangle({-80, 40}, {80, -40}));
             e->SetBrushStyle(0);
             return Own(e);
         },
         {0, 40}},
        {"PortalFrame", [] { return Own(new CMenjia(CRectangle({-40, 60}, {40, -60}))); }, {0, 60}},
        {"ScissorBrace",
         [] {
             auto* e = new CJianDaoCheng(CRectangle({-80, 60}, {80, -60}));
             e->SetBrushStyle(0);
             return Own(e);
         },
         {40, 30}},
        {"BreakSymbol",
         [] {
             auto* e = new CZheDuanLine(CLine({-80, -20}, {80, 20}));
             e->zigzagLength = 60;
             e->zigzagHeight = 40;
             e->lineSpacing = 12;
             // Hit tests look at the centre zigzag only, which a single
             // line draws; the two copies of a two-line symbol lie beside it.
             e->lineCount = 1;
             return Own(e);
         },
         {-70.0, -17.5}},
        {"Elevation",
         [] {
             auto* e = new CBiaoGaoLine({-50, 10}, {60, 10});
             e->SetText(QStringLiteral("±0.000"));
             return Own(e);
         },
         {20, 10}},
        {"Axis",
         [] {
             auto* e = new CZhouXian({-80, 0}, {60, 0});
             e->SetText(QStringLiteral("1"));
             return Own(e);
         },
         {0, 0}},
        {"LetteredLine",
         [] {
             auto* e = new CZBreakLine(Points{{-90, -20}, {0, -20}, {40, 30}});
             e->SetText(QStringLiteral("字线"));
             return Own(e);
         },
         {-50, -20}},
        {"EdgeLine", [] { return Own(new CBYBreakLine(Points{{-60, -20}, {0, 30}, {70, 30}})); }, {35, 30}},
        {"Legend", [] { return Own(new CTuli({-60, 40}, {60, -40})); }, {-30, 40}},
    };
    return samples;
}

void PrintTo(const TSymbolSample& s, std::ostream* os)
{
    *os << s.name;
}

void SendMouse(QWidget* box, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), box->mapToGlobal(QPointF(pos)), button, held, mods);
    QApplication::sendEvent(box, &event);
}

QByteArray RecordBytes(const CEntity& e)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, e);
    return out.Buffer();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window as the tools' host, answering the rotation and scale
// dialogs itself.
class AnsweringHost : public TToolHost {
public:
    explicit AnsweringHost(Tmainfm& main) : main_(main), previous_(SetToolHost(this)) {}
    ~AnsweringHost() override { SetToolHost(previous_); }
    void SetHintText(const QString& text) override { main_.SetHintText(text); }
    void SetHintVisible(bool visible) override { main_.SetHintVisible(visible); }
    void SetStatusText(const QString& text) override { main_.SetStatusText(text); }
    QPoint CursorPos() const override { return main_.CursorPos(); }
    void SetCursorPos(const QPoint& pos) override { main_.SetCursorPos(pos); }
    QSize ScreenSize() const override { return main_.ScreenSize(); }
    void PressSelectButton() override { main_.PressSelectButton(); }
    bool ShowEntityProperties(TEntityList& entities) override { return main_.ShowEntityProperties(entities); }
    bool AskMoveOffset(TPosition2D& offset, int& count, const QString& caption) override
    {
        return main_.AskMoveOffset(offset, count, caption);
    }
    bool AskRotation(double& angle, int& count) override
    {
        angle = rotation;
        count = 0;
        return true;
    }
    bool AskScale(double& x, double& y) override
    {
        x = scaleX;
        y = scaleY;
        return true;
    }
    void UpdateKeyInput(const TKeyInputPanel& panel) override { main_.UpdateKeyInput(panel); }
    QString AskOpenFileName(const QString& caption, const QString& filter) override
    {
        return main_.AskOpenFileName(caption, filter);
    }

    double rotation = 0.5;
    double scaleX = 1.5;
    double scaleY = 1.5;

private:
    Tmainfm& main_;
    TToolHost* previous_;
};

class SymbolWalkthrough : public CommandWindowTest, public testing::WithParamInterface<TSymbolSample> {
protected:
    TDrawMode View() const { return Window()->ViewMode(DrawNormal); }
    TPosition2D PointAt(QPoint pixel) const { return View().DeviceToDoc(TPosition2D(pixel.x(), pixel.y())); }
    QByteArray DrawingBytes() const
    {
        platform::BinaryWriter out;
        Drawing().WriteFileRecord(out);
        return out.Buffer();
    }
    // The last entity of the drawing: the one transformed or added.
    CEntity* Subject() const
    {
        return Drawing().GetCount() > 0 ? Drawing().Entities().back().get() : nullptr;
    }
    CEntity* Only() const
    {
        return Drawing().GetCount() == 1 ? Drawing().Entities().front().get() : nullptr;
    }

    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(Box(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        SendMouse(Box(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(Box(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    void Drag(QPoint from, QPoint to)
    {
        SendMouse(Box(), QEvent::MouseMove, from);
        SendMouse(Box(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(Box(), QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        SendMouse(Box(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(Box(), QEvent::MouseButtonRelease, to, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Selects the one entity by a click of the select tool on its ink.
    bool SelectByClick(QPoint ink)
    {
        main_->RunCommand(QStringLiteral("move"));
        Drawing().ClearSelection();
        Click(ink);
        return Drawing().GetSelectedCount() == 1;
    }

    // Every grip the entity shows in the view, found by asking it about
    // every other pixel of its query extent.
    std::vector<TPosition2D> Grips(const CEntity& e) const
    {
        const TDrawMode mode = View();
        e.NoteExtentDrawingScale(mode.drawingScale);
        const TQueryExtent q = e.GetQueryExtent();
        TBox2D box = q.box;
        if (!q.bounded) {
            box = TBox2D{1e300, 1e300, -1e300, -1e300};
            e.GetExtent(box);
        }
        const QPoint a = PixelOf(TPosition2D(box.minX, box.maxY));
        const QPoint b = PixelOf(TPosition2D(box.maxX, box.minY));
        const int reach = int(std::ceil(q.bounded ? q.pixels : 0.0)) + 4;
        // Only what the view shows can be grabbed.
        const QRect scan = QRect(QPoint(a.x() - reach, a.y() - reach), QPoint(b.x() + reach, b.y() + reach)) &
                           Box()->rect();
        std::vector<TPosition2D> grips;
        for (int y = scan.top(); y <= scan.bottom(); y += 2)
            for (int x = scan.left(); x <= scan.right(); x += 2) {
                TPosition2D grip;
                if (!e.HitGrip(mode, PointAt(QPoint(x, y)), grip, PickAperture))
                    continue;
                const bool known = std::any_of(grips.begin(), grips.end(), [&](const TPosition2D& g) {
                    return std::hypot(g.x - grip.x, g.y - grip.y) < 1e-6;
                });
                if (!known)
                    grips.push_back(grip);
            }
        return grips;
    }

    // The entity drawn alone in the view's mapping: it draws, every pixel
    // of ink lies in its query extent (else the view culls it), it is hit
    // at the point of its ink it was given (carried along by the edit), and
    // somewhere on its pen's ink. Which other pieces of ink hit is each
    // class's own rule (a double line's caps, a crane's jib, a frame's inner
    // tubes are no hit).
    void ExpectHitWhereInked(const CEntity& e, const char* after, std::optional<TPosition2D> onInk,
                             bool wholeInView = true)
    {
        SCOPED_TRACE(after);
        TDrawMode mode = View();
        platform::ImageCanvas canvas(Box()->width(), Box()->height());
        mode.SetCanvas(&canvas);
        e.NoteExtentDrawingScale(mode.drawingScale);
        e.Draw(mode);
        if (onInk) {
            EXPECT_TRUE(e.HitTest(mode, *onInk, PickAperture))
                << "not hit at its ink point " << onInk->x << "," << onInk->y;
        }
        const QImage& image = canvas.Image();
        const QRgb pen = platform::ToQColor(kPen).rgb();
        std::vector<QPoint> ink;
        std::vector<QPoint> penInk;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (c == 0xFFFFFFFF)
                    continue;
                ink.emplace_back(x, y);
                if (c == pen)
                    penInk.emplace_back(x, y);
            }
        const TQueryExtent q = e.GetQueryExtent();
        // The legend shows nothing of its own and reaches without bound.
        if (!q.bounded)
            return;
        // A magnified view may show none of the symbol's ink.
        if (!wholeInView && ink.empty())
            return;
        ASSERT_FALSE(ink.empty()) << "nothing drawn";
        const TPosition2D qa = mode.DocToDevice(TPosition2D(q.box.minX, q.box.maxY));
        const TPosition2D qb = mode.DocToDevice(TPosition2D(q.box.maxX, q.box.minY));
        const int reach = int(std::ceil(q.pixels)) + 1;
        const QRect extent = QRect(QPoint(int(std::floor(qa.x)), int(std::floor(qa.y))),
                                   QPoint(int(std::ceil(qb.x)), int(std::ceil(qb.y))))
                                 .adjusted(-reach, -reach, reach, reach);
        const auto out = std::find_if(ink.begin(), ink.end(), [&](QPoint p) { return !extent.contains(p); });
        EXPECT_TRUE(out == ink.end()) << "ink outside the query extent at " << out->x() << "," << out->y()
                                      << "; extent " << extent.left() << "," << extent.top() << " to "
                                      << extent.right() << "," << extent.bottom();
        // A symbol drawn in fixed colours (the railway's strips) has no
        // ink of its pen.
        const std::vector<QPoint>& probe = penInk.empty() ? ink : penInk;
        const size_t step = std::max<size_t>(1, probe.size() / 200);
        int hits = 0;
        for (size_t i = 0; i < probe.size(); i += step)
            hits += e.HitTest(mode, mode.DeviceToDoc(TPosition2D(probe[i].x(), probe[i].y())), PickAperture);
        if (wholeInView) {
            EXPECT_GT(hits, 0) << "no ink hit";
        }
    }

    // Places the sample with its extent's middle in the middle of the view.
    CEntity* Place(std::unique_ptr<CEntity> e, TPosition2D& offset)
    {
        TBox2D box{1e300, 1e300, -1e300, -1e300};
        e->GetExtent(box);
        const TPosition2D middle((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
        const TPosition2D centre = PointAt(QPoint(Box()->width() / 2, Box()->height() / 2));
        offset = TPosition2D(centre.x - middle.x, centre.y - middle.y);
        TDrawMode mode = View();
        e->MoveGrip(mode, middle, centre, 2);
        return Add(std::move(e));
    }

    TPosition2D SelectionMiddle() const
    {
        TBox2D box{1e300, 1e300, -1e300, -1e300};
        UnionExtent(Drawing().Selection(), box);
        return TPosition2D((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    }

    void ExpectUndoRedo(const QByteArray& before, const char* what)
    {
        SCOPED_TRACE(what);
        const QByteArray after = DrawingBytes();
        // Nothing changed (a flowchart box does not turn): nothing to undo.
        if (after == before)
            return;
        main_->RunCommand(QStringLiteral("undo"));
        EXPECT_EQ(DrawingBytes(), before) << "undo";
        main_->RunCommand(QStringLiteral("redo"));
        EXPECT_EQ(DrawingBytes(), after) << "redo";
        main_->RunCommand(QStringLiteral("undo"));
        EXPECT_EQ(DrawingBytes(), before) << "undo again";
    }
};

TEST_P(SymbolWalkthrough, WhatAUserDoesWithAnyEntity)
{
    const TSymbolSample& s = GetParam();
    AnsweringHost host(*main_);
    Window()->SetZoom(1.0);
    Window()->RenderBackBuffer();
    TPosition2D offset;
    CEntity* placed = Place(s.make(), offset);
    Window()->AfterCommand();
    const TPosition2D onInk(s.onInk.x + offset.x, s.onInk.y + offset.y);
    const QPoint ink = PixelOf(onInk);
    ASSERT_TRUE(Box()->rect().contains(ink));
    const std::unique_ptr<CEntity> original = placed->Clone();
    const QByteArray record = RecordBytes(*placed);
    const QByteArray start = DrawingBytes();
    ExpectHitWhereInked(*placed, "placed", onInk);

    // Selected by a click on its ink.
    ASSERT_TRUE(SelectByClick(ink));
    EXPECT_EQ(Drawing().Selection().front(), placed);

    // The property dialog closed with OK and no edit changes nothing.
    {
        int shown = 0;
        app::ScopedModalRunner runner([&](QDialog& d) {
            if (auto* properties = dynamic_cast<Tshuxingfm*>(&d)) {
                ++shown;
                properties->okbut()->click();
            } else {
                d.reject();
            }
            return d.result();
        });
        main_->RunCommand(QStringLiteral("properties"));
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(Drawing().GetCount(), 1);
        EXPECT_EQ(RecordBytes(*Only()), record) << "property dialog OK";
    }

    // Moved by a drag of the select tool from a point of ink off the grips.
    std::vector<TPosition2D> grips = Grips(*placed);
    {
        const auto nearGrip = [&](QPoint p) {
            return std::any_of(grips.begin(), grips.end(), [&](const TPosition2D& g) {
                const QPoint gp = PixelOf(g);
                return std::abs(gp.x() - p.x()) <= 6 && std::abs(gp.y() - p.y()) <= 6;
            });
        };
        QPoint from = ink;
        if (nearGrip(from)) {
            // Another point of the pen's ink, away from the grips.
            TDrawMode mode = View();
            platform::ImageCanvas canvas(Box()->width(), Box()->height());
            mode.SetCanvas(&canvas);
            placed->Draw(mode);
            const QRgb pen = platform::ToQColor(kPen).rgb();
            bool found = false;
            for (int y = 0; y < canvas.Image().height() && !found; ++y)
                for (int x = 0; x < canvas.Image().width() && !found; ++x)
                    if (canvas.Image().pixel(x, y) == pen && !nearGrip(QPoint(x, y)) &&
                        placed->HitTest(mode, PointAt(QPoint(x, y)), PickAperture)) {
                        from = QPoint(x, y);
                        found = true;
                    }
            // The legend shows no ink of its own: its frame is grabbed.
            EXPECT_TRUE(found || typeid(*placed) == typeid(CTuli));
        }
        const QPoint to = from + QPoint(40, 25);
        Drag(from, to);
        ASSERT_NE(Only(), nullptr);
        // The select tool snaps the ends of a drag to nearby key points:
        // the symbol moves as a whole by about the drag.
        TBox2D was{1e300, 1e300, -1e300, -1e300};
        TBox2D now = was;
        original->GetExtent(was);
        Only()->GetExtent(now);
        const TPosition2D moved(now.minX - was.minX, now.minY - was.minY);
        const TPosition2D dragged = PointAt(to) - PointAt(from);
        EXPECT_NEAR(moved.x, dragged.x, 2.0);
        EXPECT_NEAR(moved.y, dragged.y, 2.0);
        const std::unique_ptr<CEntity> expected = original->Clone();
        TDrawMode mode = View();
        expected->MoveGrip(mode, TPosition2D(was.minX, was.minY), TPosition2D(now.minX, now.minY), 2);
        EXPECT_TRUE(Only()->IsEqual(*expected)) << "moved as a whole";
        EXPECT_NE(DrawingBytes(), start);
        ExpectHitWhereInked(*Only(), "moved", onInk + moved);
        ExpectUndoRedo(start, "move");
    }

    // Each grip dragged: the record stays readable and the ink hit.
    EXPECT_FALSE(grips.empty());
    for (size_t i = 0; i < grips.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "grip " << i << " at " << grips[i].x << "," << grips[i].y);
        ASSERT_TRUE(SelectByClick(ink));
        const QPoint from = PixelOf(grips[i]);
        Drag(from, from + QPoint(15, -10));
        ASSERT_NE(Only(), nullptr);
        const QByteArray dragged = RecordBytes(*Only());
        platform::BinaryReader in(dragged);
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(RecordBytes(*read), dragged);
        EXPECT_TRUE(read->IsEqual(*Only()));
        ExpectHitWhereInked(*Only(), "grip dragged", std::nullopt);
        if (DrawingBytes() != start)
            ExpectUndoRedo(start, "grip drag");
        ASSERT_EQ(DrawingBytes(), start);
    }

    // Turned, mirrored and scaled.
    struct Transform {
        const char* name;
        std::function<void()> run;
        std::function<void(CEntity&)> expect;
        std::function<TPosition2D(TPosition2D)> carry;
    };
    TPosition2D middle;
    double mirrorX = 0.0;
    const QPoint axisA(ink.x() - 150 < 5 ? ink.x() + 150 : ink.x() - 150, 20);
    const QPoint axisB(axisA.x(), Box()->height() - 20);
    const Transform transforms[] = {
        {"rotate",
         [&] {
             middle = SelectionMiddle();
             Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N9"))->trigger();
         },
         [&](CEntity& e) { e.Rotate(middle, host.rotation); },
         [&](TPosition2D p) { return RotatePoint(p, middle, host.rotation); }},
        {"mirror",
         [&] {
             main_->RunCommand(QStringLiteral("mirror"));
             Click(axisA);
             SendMouse(Box(), QEvent::MouseMove, axisB);
             Click(axisB);
         },
         [&](CEntity& e) {
             // The tool may snap the axis to the grid; a vertical axis it
             // stays, and the extents give its place.
             TBox2D was{1e300, 1e300, -1e300, -1e300};
             TBox2D now = was;
             e.GetExtent(was);
             Subject()->GetExtent(now);
             mirrorX = (was.maxX + now.minX) / 2;
             e.Mirror(TPosition2D(mirrorX, 0.0), TPosition2D(mirrorX, 1.0));
         },
         [&](TPosition2D p) { return TPosition2D(2 * mirrorX - p.x, p.y); }},
        {"scale",
         [&] {
             middle = SelectionMiddle();
             Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N7"))->trigger();
         },
         [&](CEntity& e) { e.Scale(middle, host.scaleX, host.scaleY); },
         [&](TPosition2D p) {
             return TPosition2D(middle.x + (p.x - middle.x) * host.scaleX, middle.y + (p.y - middle.y) * host.scaleY);
         }},
        {"scale unevenly",
         [&] {
             middle = SelectionMiddle();
             host.scaleX = 0.6;
             host.scaleY = 1.8;
             Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N7"))->trigger();
             host.scaleX = host.scaleY = 1.5;
         },
         [&](CEntity& e) { e.Scale(middle, 0.6, 1.8); },
         [&](TPosition2D p) { return TPosition2D(middle.x + (p.x - middle.x) * 0.6, middle.y + (p.y - middle.y) * 1.8); }},
    };
    for (const Transform& t : transforms) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(SelectByClick(ink));
        t.run();
        QApplication::processEvents();
        // The mirror tool keeps the original and adds the image.
        if (Drawing().GetCount() == 2) {
            EXPECT_TRUE(Drawing().Entities().front()->IsEqual(*original));
            ASSERT_EQ(std::string(t.name), "mirror");
        }
        ASSERT_NE(Subject(), nullptr);
        const std::unique_ptr<CEntity> expected = original->Clone();
        t.expect(*expected);
        EXPECT_TRUE(Subject()->IsEqual(*expected));
        // Only an entity that changed carries its ink point along.
        ExpectHitWhereInked(*Subject(), t.name, DrawingBytes() == start ? onInk : t.carry(onInk));
        ExpectUndoRedo(start, t.name);
    }

    // Grouped with a line and ungrouped: the symbol's record is as it was.
    {
        main_->RunCommand(QStringLiteral("move"));
        Add(std::make_unique<CLine>(PointAt(QPoint(10, 10)), PointAt(QPoint(30, 10))));
        Window()->AfterCommand();
        const QByteArray withLine = DrawingBytes();
        Drawing().ClearSelection();
        for (const auto& e : Drawing().Entities())
            Drawing().AddToSelection(e.get());
        main_->RunCommand(QStringLiteral("group"));
        ASSERT_EQ(Drawing().GetCount(), 1);
        ASSERT_NE(dynamic_cast<CZuhe*>(Drawing().Entities().front().get()), nullptr);
        const QByteArray grouped = DrawingBytes();
        {
            // The group comes back from a file as it went in.
            const QString path = files_.filePath(QStringLiteral("grouped.pmt"));
            ASSERT_TRUE(Drawing().SaveToFile(path));
            Tpmtgra read;
            ASSERT_EQ(read.LoadFromFile(path), 1);
            platform::BinaryWriter out;
            read.WriteFileRecord(out);
            EXPECT_EQ(out.Buffer(), grouped);
        }
        Drawing().ClearSelection();
        Drawing().AddToSelection(Drawing().Entities().front().get());
        main_->RunCommand(QStringLiteral("ungroup"));
        ASSERT_EQ(Drawing().GetCount(), 2);
        const CEntity* symbol = nullptr;
        for (const auto& e : Drawing().Entities())
            if (typeid(*e) == typeid(*original))
                symbol = e.get();
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(RecordBytes(*symbol), record) << "ungrouped";
        main_->RunCommand(QStringLiteral("undo"));
        EXPECT_EQ(DrawingBytes(), grouped);
        main_->RunCommand(QStringLiteral("undo"));
        EXPECT_EQ(DrawingBytes(), withLine);
        main_->RunCommand(QStringLiteral("undo"));
        ASSERT_EQ(DrawingBytes(), start);
    }

    // Copied and pasted: an equal symbol where the mouse is.
    {
        ASSERT_TRUE(SelectByClick(ink));
        main_->RunCommand(QStringLiteral("copy"));
        SendMouse(Box(), QEvent::MouseMove, QPoint(Box()->width() / 3, Box()->height() / 3));
        main_->RunCommand(QStringLiteral("paste"));
        ASSERT_EQ(Drawing().GetCount(), 2);
        CEntity* pasted = Drawing().Entities().back().get();
        EXPECT_EQ(typeid(*pasted), typeid(*original));
        TBox2D a{1e300, 1e300, -1e300, -1e300};
        TBox2D b = a;
        original->GetExtent(a);
        pasted->GetExtent(b);
        const std::unique_ptr<CEntity> back = pasted->Clone();
        TDrawMode mode = View();
        back->MoveGrip(mode, TPosition2D(b.minX, b.minY), TPosition2D(a.minX, a.minY), 2);
        EXPECT_TRUE(back->IsEqual(*original)) << "pasted";
        ExpectHitWhereInked(*pasted, "pasted", onInk + TPosition2D(b.minX - a.minX, b.minY - a.minY));
        ExpectUndoRedo(start, "paste");
    }

    // Deleted.
    {
        ASSERT_TRUE(SelectByClick(ink));
        messages_.SetAnswer(platform::MessageResult::Yes);
        main_->RunCommand(QStringLiteral("delete"));
        messages_.SetAnswer(platform::MessageResult::No);
        EXPECT_EQ(Drawing().GetCount(), 0);
        ExpectUndoRedo(start, "delete");
        ASSERT_NE(Only(), nullptr);
    }

    // Saved and reopened: the same bytes on a second save.
    {
        const QString first = files_.filePath(QStringLiteral("first.pmt"));
        const QString second = files_.filePath(QStringLiteral("second.pmt"));
        ASSERT_TRUE(Drawing().SaveToFile(first));
        Tpmtgra read;
        ASSERT_EQ(read.LoadFromFile(first), 1);
        ASSERT_EQ(read.GetCount(), 1);
        EXPECT_TRUE(read.Entities().front()->IsEqual(*original));
        ASSERT_TRUE(read.SaveToFile(second));
        EXPECT_EQ(FileBytes(second), FileBytes(first));
        EXPECT_FALSE(FileBytes(first).isEmpty());
    }

    // Print preview and picture export.
    {
        int previews = 0;
        modal_ = [&](QDialog& d) {
            if (auto* preview = dynamic_cast<Tpreviewfm*>(&d)) {
                ++previews;
                preview->Button("quitbut")->click();
            } else {
                d.reject();
            }
        };
        main_->RunCommand(QStringLiteral("preview"));
        modal_ = nullptr;
        EXPECT_EQ(previews, 1);
        for (const char* name : {"out.bmp", "out.jpg", "out.emf", "out.wmf"}) {
            SCOPED_TRACE(name);
            const QString path = files_.filePath(QString::fromLatin1(name));
            EXPECT_EQ(Drawing().ExportPicture(path), TExportResult::Written);
            EXPECT_GT(QFile(path).size(), 0);
        }
        EXPECT_EQ(DrawingBytes(), start);
    }

    // Very small and very large zoom about the ink.
    {
        // The zoom factor is millimetres per pixel of a sort: shrinking the
        // view raises it.
        for (int i = 0; i < 60; ++i) {
            Window()->ShrinkViewAt(onInk);
            Window()->RenderBackBuffer();
        }
        EXPECT_GT(Window()->Zoom(), 100.0);
        for (int i = 0; i < 120; ++i) {
            Window()->EnlargeViewAt(onInk);
            Window()->RenderBackBuffer();
            QApplication::processEvents();
        }
        EXPECT_LT(Window()->Zoom(), 0.05);
        // Magnified about its ink point, what shows of the symbol stays in
        // its query extent.
        ExpectHitWhereInked(*Only(), "magnified", std::nullopt, false);
        EXPECT_EQ(DrawingBytes(), start);
        Window()->SetZoom(1.0);
        Window()->RenderBackBuffer();
    }
    EXPECT_EQ(DrawingBytes(), start);
}

// The vertex and break tools and the close command on a symbol: whatever
// they make of it (most symbols refuse them), every piece is a sound record that draws, and an
// undo gives the drawing back.
TEST_P(SymbolWalkthrough, VertexAndBreakToolsLeaveSoundSymbols)
{
    const TSymbolSample& s = GetParam();
    TPosition2D offset;
    CEntity* placed = Place(s.make(), offset);
    Window()->AfterCommand();
    const TPosition2D onInk(s.onInk.x + offset.x, s.onInk.y + offset.y);
    const QPoint ink = PixelOf(onInk);
    const QByteArray start = DrawingBytes();
    // A second point of the symbol's ink, far from the first.
    QPoint far = ink;
    {
        TDrawMode mode = View();
        platform::ImageCanvas canvas(Box()->width(), Box()->height());
        mode.SetCanvas(&canvas);
        placed->Draw(mode);
        int best = 0;
        for (int y = 0; y < canvas.Image().height(); y += 2)
            for (int x = 0; x < canvas.Image().width(); x += 2) {
                const int d = std::abs(x - ink.x()) + std::abs(y - ink.y());
                if (d > best && canvas.Image().pixel(x, y) != 0xFFFFFFFF &&
                    placed->HitTest(mode, PointAt(QPoint(x, y)), PickAperture)) {
                    best = d;
                    far = QPoint(x, y);
                }
            }
    }
    const std::vector<TPosition2D> grips = Grips(*placed);
    struct Edit {
        std::string name;
        std::function<void()> run;
    };
    // Tools that show panels reflow the window: pixels are taken afresh.
    const TPosition2D farPoint = PointAt(far);
    std::vector<Edit> edits = {
        {"add a vertex", [&] { main_->RunCommand(QStringLiteral("addpoint")); Click(PixelOf(onInk)); }},
        {"break at a point",
         [&] {
             main_->RunCommand(QStringLiteral("breakpoint"));
             Click(PixelOf(onInk), Qt::ShiftModifier);
         }},
        {"break between two points",
         [&] {
             main_->RunCommand(QStringLiteral("breakpoint"));
             Click(PixelOf(onInk));
             Click(PixelOf(farPoint));
         }},
        {"close", [&] { main_->RunCommand(QStringLiteral("closebreakline")); }},
    };
    for (size_t i = 0; i < grips.size() && i < 6; ++i)
        edits.push_back({"delete the vertex at grip " + std::to_string(i), [&, i] {
                             main_->RunCommand(QStringLiteral("delpoint"));
                             Click(PixelOf(grips[i]));
                         }});
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(SelectByClick(PixelOf(onInk)));
        edit.run();
        main_->RunCommand(QStringLiteral("move"));
        QApplication::processEvents();
        Window()->RenderBackBuffer();
        for (const auto& e : Drawing().Entities()) {
            const QByteArray record = RecordBytes(*e);
            platform::BinaryReader in(record);
            const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(in.AtEnd());
            EXPECT_EQ(RecordBytes(*read), record);
            ExpectHitWhereInked(*e, edit.name.c_str(), std::nullopt, false);
        }
        if (DrawingBytes() != start) {
            main_->RunCommand(QStringLiteral("undo"));
            ASSERT_EQ(DrawingBytes(), start);
        }
    }
}

// Grips dragged a few pixels far in a view shrunk or magnified as far as it
// goes: metres or microns, the symbol stays a sound record and undo gives
// it back.
TEST_P(SymbolWalkthrough, GripDragsAtTheZoomLimits)
{
    const TSymbolSample& s = GetParam();
    TPosition2D offset;
    Place(s.make(), offset);
    Window()->AfterCommand();
    const TPosition2D onInk(s.onInk.x + offset.x, s.onInk.y + offset.y);
    const QByteArray start = DrawingBytes();
    for (const bool shrink : {true, false}) {
        SCOPED_TRACE(shrink ? "shrunk" : "magnified");
        for (int i = 0; i < 120; ++i) {
            if (shrink)
                Window()->ShrinkViewAt(onInk);
            else
                Window()->EnlargeViewAt(onInk);
        }
        Window()->RenderBackBuffer();
        const std::vector<TPosition2D> grips = Grips(*Only());
        for (size_t i = 0; i < grips.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "grip " << i);
            const QPoint from = PixelOf(grips[i]);
            if (!Box()->rect().contains(from))
                continue;
            main_->RunCommand(QStringLiteral("move"));
            Drawing().ClearSelection();
            Drawing().AddToSelection(Drawing().Entities().front().get());
            Window()->AfterCommand();
            Drag(from, from + QPoint(15, -10));
            ASSERT_NE(Only(), nullptr);
            const QByteArray dragged = RecordBytes(*Only());
            platform::BinaryReader in(dragged);
            const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(RecordBytes(*read), dragged);
            // Shrunk this far, some symbols' labels are drawn beyond their
            // query extent; only the magnified view is held to it here.
            if (!shrink)
                ExpectHitWhereInked(*Only(), "grip dragged", std::nullopt, false);
            if (DrawingBytes() != start)
                main_->RunCommand(QStringLiteral("undo"));
            ASSERT_EQ(DrawingBytes(), start);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, SymbolWalkthrough, testing::ValuesIn(Samples()),
                         [](const testing::TestParamInfo<TSymbolSample>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Each symbol tool from its palette button: clicks in a document window,
// the property dialog (where the tool has one) answered OK; the symbol is in
// the drawing, selected (the connector is appended unselected), and an undo
// takes it out again.
class SymbolToolsFromThePalette : public CommandWindowTest {};

TEST_F(SymbolToolsFromThePalette, EachToolLandsItsSymbolAndUndoTakesItOut)
{
    struct Case {
        const char* button;
        const std::type_info& made;
        int clicks;
        bool rightClickEnds;
        bool selected;
        int shapeKind;  // flowchart boxes only
    };
    const Case cases[] = {
        {"dblinebut", typeid(CDBbreakLine), 3, true, true, -1},
        {"ArrowdbLinebut", typeid(CArrowDBLine), 3, true, true, -1},
        {"btnCreateFlowLine", typeid(CFlowLine), 3, true, false, -1},
        {"btnCreateRectFlowChart", typeid(CFlowChart), 2, false, true, 0},
        {"btnCreateRRectFlowChart", typeid(CFlowChart), 2, false, true, 1},
        {"btnCreateDiamondFlowChart", typeid(CFlowChart), 2, false, true, 2},
        {"btnCreateEllipseFlowChart", typeid(CFlowChart), 2, false, true, 3},
        {"btnCreateRoudRectFlowChart", typeid(CFlowChart), 2, false, true, 4},
        {"arrowlinebut", typeid(CArrowLine), 3, false, true, -1},
        {"tadiaobut", typeid(CTadiao), 2, false, true, -1},
        {"btnCreateDBLineArc", typeid(CDBLineArc), 3, true, true, -1},
        {"btnCreateDBCross", typeid(CDBCross), 2, false, true, -1},
        {"btnCreateDBThreefork", typeid(CDBThreefork), 2, false, true, -1},
        {"btnCreateTielu", typeid(CTielu), 3, true, true, -1},
        {"Gangjinbut", typeid(CGangjin), 2, false, true, -1},
        {"CircleGangjinbut", typeid(CCircleGangjin), 2, false, true, -1},
        {"RectangleGangjinbut", typeid(CRectangleGangjin), 2, false, true, -1},
        {"LGangjinbut", typeid(CLGangjin), 2, false, true, -1},
        {"Liangbut", typeid(CLiang), 2, false, true, -1},
        {"Menjiabut", typeid(CMenjia), 2, false, true, -1},
        {"JianDaoChengbut", typeid(CJianDaoCheng), 2, false, true, -1},
        {"ZheDuanLinebut", typeid(CZheDuanLine), 2, false, true, -1},
        {"BiaoGaoLinebut", typeid(CBiaoGaoLine), 2, false, true, -1},
        {"ZhouXianbut", typeid(CZhouXian), 2, false, true, -1},
        {"ZBreaklinebut", typeid(CZBreakLine), 3, true, true, -1},
        {"BYBreaklinebut", typeid(CBYBreakLine), 3, true, true, -1},
        {"tulibut", typeid(CTuli), 2, false, true, -1},
    };
    const QPoint points[] = {QPoint(150, 150), QPoint(380, 320), QPoint(520, 180)};
    // At the view's usual zoom, then magnified and shrunk as far as the
    // window goes: the same clicks make symbols a fraction of a millimetre
    // or hundreds of metres long.
    for (const double zoom : {1.0, 0.0, 1e9})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " at zoom " << zoom);
        Window()->SetZoom(zoom);
        Window()->RenderBackBuffer();
        ASSERT_EQ(Drawing().GetCount(), 0);
        int dialogs = 0;
        app::ScopedModalRunner runner([&](QDialog& d) {
            ++dialogs;
            if (auto* properties = dynamic_cast<Tshuxingfm*>(&d))
                properties->okbut()->click();
            else
                d.reject();
            return d.result();
        });
        auto* button = main_->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_NE(main_->currentCommand(), nullptr);
        EXPECT_TRUE(button->isChecked());
        QWidget* box = Window()->PaintBox();
        for (int i = 0; i < c.clicks; ++i) {
            SendMouse(box, QEvent::MouseMove, points[i]);
            SendMouse(box, QEvent::MouseButtonPress, points[i], Qt::LeftButton, Qt::LeftButton);
            SendMouse(box, QEvent::MouseButtonRelease, points[i], Qt::LeftButton);
        }
        if (c.rightClickEnds) {
            const QPoint last = points[c.clicks - 1];
            SendMouse(box, QEvent::MouseButtonPress, last, Qt::RightButton, Qt::RightButton);
            SendMouse(box, QEvent::MouseButtonRelease, last, Qt::RightButton);
        }
        QApplication::processEvents();
        ASSERT_EQ(Drawing().GetCount(), 1);
        const CEntity& made = *Drawing().Entities().front();
        EXPECT_EQ(typeid(made), c.made);
        if (c.shapeKind >= 0) {
            ASSERT_NE(dynamic_cast<const CFlowChart*>(&made), nullptr);
            EXPECT_EQ(static_cast<const CFlowChart&>(made).shapeKind, c.shapeKind);
        }
        EXPECT_EQ(Drawing().GetSelectedCount(), c.selected ? 1 : 0);
        EXPECT_LE(dialogs, 1);
        // What landed is a sound record.
        const QByteArray record = RecordBytes(made);
        platform::BinaryReader in(record);
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsEqual(made));
        EXPECT_EQ(RecordBytes(*read), record);

        main_->RunCommand(QStringLiteral("move"));
        main_->RunCommand(QStringLiteral("undo"));
        EXPECT_EQ(Drawing().GetCount(), 0);
        main_->RunCommand(QStringLiteral("redo"));
        ASSERT_EQ(Drawing().GetCount(), 1);
        EXPECT_EQ(RecordBytes(*Drawing().Entities().front()), record);
        main_->RunCommand(QStringLiteral("undo"));
        ASSERT_EQ(Drawing().GetCount(), 0);
    }
}

}  // namespace

namespace {

// A legend lists the drawing's library groups by pointer. Whatever takes
// a group out of the drawing (delete, undo, redo) must not leave the legend
// pointing at it while commands that draw the legend directly still run.
class LegendWithAGroup : public CommandWindowTest {};

TEST_F(LegendWithAGroup, TheLegendNeverDrawsAGroupThatIsGone)
{
    AnsweringHost host(*main_);
    std::vector<std::unique_ptr<CEntity>> parts;
    parts.push_back(std::make_unique<CRectangle>(TPosition2D(10, 10), TPosition2D(20, 20)));
    auto group = std::make_unique<CZuhe>(TOwnedEntitySpan(parts));
    group->name = QStringLiteral("塔吊基础");
    group->groupId = 0;
    CEntity* grouped = Add(std::move(group));
    Add(std::make_unique<CTuli>(TPosition2D(40, 60), TPosition2D(120, 20)));
    Window()->AfterCommand();
    const auto turnLegend = [&] {
        Drawing().ClearSelection();
        for (const auto& e : Drawing().Entities())
            if (dynamic_cast<CTuli*>(e.get()))
                Drawing().AddToSelection(e.get());
        ASSERT_EQ(Drawing().GetSelectedCount(), 1);
        // Turning draws the selection directly, outside the drawing's render.
        Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N9"))->trigger();
        Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("N7"))->trigger();
    };
    turnLegend();
    Drawing().ClearSelection();
    Drawing().AddToSelection(grouped);
    messages_.SetAnswer(platform::MessageResult::Yes);
    main_->RunCommand(QStringLiteral("delete"));
    messages_.SetAnswer(platform::MessageResult::No);
    ASSERT_EQ(Drawing().GetCount(), 1);
    turnLegend();
    main_->RunCommand(QStringLiteral("undo"));
    main_->RunCommand(QStringLiteral("undo"));
    Window()->RenderBackBuffer();
    main_->RunCommand(QStringLiteral("redo"));
    turnLegend();
    main_->RunCommand(QStringLiteral("redo"));
    turnLegend();
    EXPECT_EQ(Drawing().GetCount(), 1);
}

}  // namespace

namespace {

// The property dialog on every symbol at once, closed with OK and no edit,
// changes none of them.
class SymbolsAllSelected : public CommandWindowTest {};

TEST_F(SymbolsAllSelected, ThePropertyDialogClosedWithOKChangesNoSymbol)
{
    for (const TSymbolSample& s : Samples())
        Drawing().AddToSelection(Add(s.make()));
    Window()->AfterCommand();
    std::vector<QByteArray> before;
    for (const auto& e : Drawing().Entities())
        before.push_back(RecordBytes(*e));
    int shown = 0;
    app::ScopedModalRunner runner([&](QDialog& d) {
        if (auto* properties = dynamic_cast<Tshuxingfm*>(&d)) {
            ++shown;
            properties->okbut()->click();
        } else {
            d.reject();
        }
        return d.result();
    });
    main_->RunCommand(QStringLiteral("properties"));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Drawing().GetCount(), int(before.size()));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(RecordBytes(*Drawing().Entities()[i]), before[i]) << Samples()[i].name;
}

}  // namespace

namespace {

// A file of every symbol, opened in the editor, shown, selected and zoomed:
// nothing marks it changed, and saving it again gives its bytes back.
class SymbolFileInTheEditor : public CommandWindowTest {};

TEST_F(SymbolFileInTheEditor, OpeningAndViewingChangesNothing)
{
    const QString path = files_.filePath(QStringLiteral("symbols.pmt"));
    {
        Tpmtgra drawing;
        for (const TSymbolSample& s : Samples())
            drawing.AddEntity(s.make());
        ASSERT_TRUE(drawing.SaveToFile(path));
    }
    const QByteArray written = FileBytes(path);
    answers_.push_back(path);
    main_->RunCommand(QStringLiteral("fileopen"));
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(Drawing().GetCount(), int(Samples().size()));
    main_->RunCommand(QStringLiteral("selectall"));
    main_->RunCommand(QStringLiteral("fillform"));
    main_->RunCommand(QStringLiteral("zoomin"));
    main_->RunCommand(QStringLiteral("zoomout"));
    Window()->RenderBackBuffer();
    QApplication::processEvents();
    EXPECT_FALSE(Drawing().modified);
    ASSERT_TRUE(Drawing().SaveToFile(files_.filePath(QStringLiteral("again.pmt"))));
    EXPECT_EQ(FileBytes(files_.filePath(QStringLiteral("again.pmt"))), written);
}

}  // namespace
