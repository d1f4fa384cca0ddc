// Writes the sample drawings shipped in the folder "平面图示例", with the
// drawing's own writer: a small site plan with layers, text and a title
// block, and a sheet of curves and fills.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/circle.h"
#include "entity/ellipse.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/spline.h"

namespace {

constexpr platform::TColor Bgr(int r, int g, int b)
{
    return platform::TColor(r | (g << 8) | (b << 16));
}

constexpr platform::TColor kRedPen = Bgr(200, 30, 30);

template <typename T>
T* Add(Tpmtgra& drawing, std::unique_ptr<T> entity, platform::TColor pen, int width = 1, int brushStyle = kBrushStyleClear,
       platform::TColor brush = platform::kBlack, int layer = 0)
{
    T* raw = entity.get();
    entity->penColor = pen;
    entity->penWidth = width;
    entity->brushStyle = brushStyle;
    entity->brushColor = brush;
    entity->layer = layer;
    drawing.AddEntity(std::move(entity));
    return raw;
}

void AddText(Tpmtgra& drawing, double x, double y, double w, double h, const QStringList& lines, int points,
             platform::TColor colour, int layer)
{
    platform::FontValue font;
    font.SetSize(points);
    font.color = colour;
    auto text = std::make_unique<CMText>(CRectangle(TPosition2D(x, y + h), TPosition2D(x + w, y)), lines, font);
    text->layer = layer;
    drawing.AddEntity(std::move(text));
}

void SetTitleCell(Tpmtgra& drawing, int col, int row, const QString& text)
{
    for (TPmtCell& cell : drawing.titleBlock.cells)
        if (cell.col == col && cell.row == row)
            cell.lines = QStringList{text};
}

bool WriteSitePlan(const QString& path)
{
    Tpmtgra d;
    d.layers = {Tgralayer{QStringLiteral("可编辑"), 0}, Tgralayer{QStringLiteral("可编辑"), 1},
                Tgralayer{QStringLiteral("只显示"), 2}};
    const platform::TColor wall = Bgr(40, 60, 160), road = Bgr(120, 120, 120), green = Bgr(40, 140, 60);
    // Site boundary (layer 2, display only).
    Add(d, std::make_unique<CPolygon>(std::vector<TPosition2D>{{-125, -80}, {110, -80}, {125, 60}, {-125, 80}}),
        kRedPen, 2, kBrushStyleClear, platform::kBlack, 2);
    // Roads.
    Add(d, std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-125, -30}, {40, -30}, {70, -10}, {120, -10}}), road, 6);
    Add(d, std::make_unique<CBreakLine>(std::vector<TPosition2D>{{-20, -80}, {-20, -30}}), road, 6);
    // Buildings under construction (layer 1) with a hatch fill.
    Add(d, std::make_unique<CRectangle>(TPosition2D(-100, 60), TPosition2D(-40, 0)), wall, 2, 2 + 4, Bgr(150, 170, 220), 1);
    Add(d, std::make_unique<CRectangle>(TPosition2D(0, 50), TPosition2D(70, 10)), wall, 2, 2 + 5, Bgr(150, 170, 220), 1);
    Add(d, std::make_unique<CRoudRect>(TPosition2D(80, 45), TPosition2D(110, 15), 8, 8), wall, 1, 0, Bgr(230, 236, 250), 1);
    // Tower crane: mast, sweep circle and jib.
    Add(d, std::make_unique<CCircle>(TPosition2D(-20, 30), 45.0), kRedPen, 1);
    Add(d, std::make_unique<CRectangle>(TPosition2D(-23, 33), TPosition2D(-17, 27)), kRedPen, 1, 0, kRedPen);
    Add(d, std::make_unique<CLine>(TPosition2D(-20, 30), TPosition2D(22, 46)), kRedPen, 2);
    // Trees along the road.
    for (int i = 0; i < 6; ++i)
        Add(d, std::make_unique<CCircle>(TPosition2D(-110 + i * 25, -45), 5.0), green, 1, 0, Bgr(170, 220, 170));
    // Labels.
    AddText(d, -95, 20, 50, 10, {QStringLiteral("1号楼")}, 28, wall, 0);
    AddText(d, 10, 22, 50, 10, {QStringLiteral("2号楼")}, 28, wall, 0);
    AddText(d, -30, -28, 60, 8, {QStringLiteral("施工道路")}, 20, road, 0);
    AddText(d, -10, 62, 40, 8, {QStringLiteral("塔吊")}, 20, kRedPen, 0);
    SetTitleCell(d, 0, 0, QStringLiteral("工程"));
    SetTitleCell(d, 1, 0, QStringLiteral("示例住宅小区"));
    SetTitleCell(d, 0, 1, QStringLiteral("图名"));
    SetTitleCell(d, 1, 1, QStringLiteral("施工平面图"));
    SetTitleCell(d, 0, 2, QStringLiteral("比例"));
    SetTitleCell(d, 1, 2, QStringLiteral("1:1"));
    SetTitleCell(d, 0, 3, QStringLiteral("日期"));
    SetTitleCell(d, 1, 3, QStringLiteral("示例"));
    return d.SaveAs(path);
}

bool WriteCurves(const QString& path)
{
    Tpmtgra d;
    d.layers = {Tgralayer{QStringLiteral("可编辑"), 0}};
    const platform::TColor blue = Bgr(30, 60, 150);
    Add(d, std::make_unique<CArc>(TPosition2D(-120, 20), TPosition2D(-60, 20), TPosition2D(-90, 50)), blue, 2);
    Add(d, std::make_unique<CBezierLine>(std::vector<TPosition2D>{{-40, 0}, {-20, 60}, {20, -40}, {40, 30}}), kRedPen, 2);
    auto spline = std::make_unique<CCurveline>(std::vector<TPosition2D>{{60, 0}, {80, 50}, {110, 20}, {120, 60}});
    Add(d, std::move(spline), Bgr(0, 128, 0), 2);
    Add(d, std::make_unique<CEllipse>(TPosition2D(-120, -20), TPosition2D(-60, -70)), blue, 1, 0, Bgr(255, 220, 120));
    Add(d, std::make_unique<CCircle>(TPosition2D(-10, -45), 25.0), blue, 1, 2 + 3, Bgr(60, 120, 200));
    Add(d, std::make_unique<CPolygon>(std::vector<TPosition2D>{{40, -20}, {110, -30}, {90, -75}, {50, -65}}), blue, 1, 2 + 1,
        Bgr(200, 80, 80));
    AddText(d, -120, 70, 120, 10, {QStringLiteral("曲线与填充")}, 30, blue, 0);
    return d.SaveAs(path);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: make-samples FOLDER\n";
        return 2;
    }
    QDir().mkpath(args[1]);
    const bool ok = WriteSitePlan(args[1] + QStringLiteral("/施工平面图示例.pmt")) &&
                    WriteCurves(args[1] + QStringLiteral("/曲线与填充示例.pmt"));
    return ok ? 0 : 1;
}
