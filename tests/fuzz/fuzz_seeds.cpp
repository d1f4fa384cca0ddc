// Writes the seed corpus of every fuzz target with our own writers:
//
//     fuzz_seeds OUTDIR
//
// makes OUTDIR/<target>/<name> for each target of fuzz_entries.h. The
// inputs are ordinary, valid files, so each is read without refusal; the
// fuzzers start from them and the seed tests check they still read.
//
//     fuzz_seeds --costly-pictures OUTDIR
//
// writes instead the hand-assembled pictures of a few kilobytes that once
// cost seconds and gigabytes (costly_pictures.h), in every road that
// carries them, as they stand in tests/fuzz/regressions/.
#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "document/drawing.h"
#include "document/symbol_library.h"
#include "entity/arc.h"
#include "entity/bezier.h"
#include "entity/chord.h"
#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/ellipse.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/mixed_polyline.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "entity/rounded_rectangle.h"
#include "entity/sector.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "fuzz_entries.h"
#include "platform/ado_table.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/image_files.h"
#include "platform/jet_database.h"
#include "platform/jpeg_codec.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_writers.h"
#include "costly_drawings.h"
#include "costly_exports.h"
#include "costly_pictures.h"
#include "libjpeg_photos.h"
#include "run_length_files.h"
#include "support/component_stream.h"
#include "support/ini_file.h"
#include "support/string_records.h"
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

// Set once by main from the last command-line argument, before any writer runs. Put builds each
// path from it, so a writer called earlier would put its files under the root folder.
QString g_out;
// Starts true and is only ever lowered, by Put and by LibraryFilesInput. A failed seed therefore
// does not stop the run: the remaining writers still go on, and main turns the flag into exit code
// 1 at the end.
bool g_ok = true;

// Writes one seed to OUTDIR/target/name and makes the folder on the way. The target must be
// spelled as the fuzz target's folder. Opening for writing truncates, so a second seed of the same
// target and name silently replaces the first; the callers keep names apart with running numbers,
// prefixes or extensions.
void Put(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString dir = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    // Empty bytes count as a failure, because they mean that an encoder or writer produced
    // nothing. That test comes first, so no empty file is left behind. Comparing the written count
    // with the size catches a short write as well as an error, which gives -1.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, qPrintable(name));
        g_ok = false;
    }
}

// Four coloured quadrants: enough detail for every encoder.
QImage SampleImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // The right and lower quadrants take w - w / 2 and h - h / 2, so an odd size leaves no
    // uncovered strip: a width of 5 gives 2 columns on the left and 3 on the right.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::blue);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::darkGreen);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return image;
}

// Gives the fonts that WriteFontSeeds stores and the text entities carry. Variant 0 is the
// untouched default value. Variant 1 sets the size through SetSize, while 2 and 3 go through
// SetHeight, one with a negative and one with a positive number, so both signs reach the stream.
// Any number not listed falls to the last branch.
platform::FontValue SampleFont(int variant)
{
    platform::FontValue font;
    switch (variant) {
    case 0:
        break;
    case 1:
        font.name = QStringLiteral("Arial");
        font.SetSize(14);
        font.style = platform::FontStyleBold | platform::FontStyleItalic;
        font.color = 0x0000FF;
        break;
    case 2:
        font.name = QStringLiteral("黑体");
        font.SetHeight(-40);
        font.orientation = 450;
        font.pitch = 2;
        font.quality = 3;
        font.charset = 134;
        font.style = platform::FontStyleUnderline | platform::FontStyleStrikeOut;
        font.color = 0x123456;
        break;
    default:
        font.name = QStringLiteral("Courier New");
        font.SetHeight(20);
        font.charset = 0;
        font.color = 0x80000008;  // a system colour
        break;
    }
    return font;
}

// A recording with every kind of record the canvas writes.
void RecordSample(platform::MetafileCanvas& canvas)
{
    // Pen and brush are state of the canvas: what is set here holds for the calls after it until
    // it is replaced. The brush is set after the open lines and before the filled shapes, so the
    // recording holds object changes between drawing records and not just at its start.
    platform::Pen pen;
    pen.color = 0x0000FF;
    pen.width = 2;
    canvas.SetPen(pen);
    canvas.MoveTo(2, 2);
    canvas.LineTo(60, 40);
    canvas.Polyline(QPolygon({QPoint(5, 5), QPoint(20, 8), QPoint(9, 30)}));
    platform::Brush brush;
    brush.color = 0x00FF00;
    canvas.SetBrush(brush);
    canvas.Polygon(QPolygon({QPoint(30, 5), QPoint(50, 8), QPoint(40, 30)}));
    canvas.PolyPolygon({QPolygon({QPoint(1, 1), QPoint(9, 1), QPoint(5, 9)}),
                        QPolygon({QPoint(11, 1), QPoint(19, 1), QPoint(15, 9)})});
    canvas.PolyBezier(QPolygon({QPoint(0, 0), QPoint(10, 30), QPoint(30, 10), QPoint(40, 40)}));
    canvas.Rectangle(4, 4, 30, 20);
    canvas.Ellipse(10, 10, 50, 40);
    canvas.RoundRect(12, 12, 44, 36, 6, 6);
    canvas.Arc(0, 0, 40, 40, 40, 20, 20, 0);
    canvas.Chord(0, 0, 40, 40, 20, 40, 0, 20);
    canvas.Pie(20, 0, 60, 40, 60, 20, 40, 0);
    canvas.FillRect(QRect(45, 30, 10, 10));
    canvas.SetPixel(3, 45, 0xFF0000);
    // Saved before the clip is set, so that RestoreDC(-1), which goes back to the latest saved
    // state, takes the clip away again. The clip covers x from 5 to 44, while the picture drawn
    // next spans x from 40 to 59; without the restore most of it would be cut off.
    canvas.SaveDC();
    canvas.SetClipRect(QRect(5, 5, 40, 30));
    canvas.TextOut(6, 6, QStringLiteral("Text 文字"));
    canvas.RestoreDC(-1);
    canvas.StretchDraw(QRect(40, 2, 20, 12), SampleImage(8, 6));
    QPainterPath path;
    path.moveTo(2, 50);
    path.cubicTo(10, 40, 30, 60, 50, 45);
    path.closeSubpath();
    QPen qpen(Qt::black);
    QBrush qbrush(Qt::cyan);
    canvas.PaintPath(path, &qpen, &qbrush, true);
}

// Goes through bytes on purpose: the recording is written as an EMF and read again with FromBytes,
// so the block built from it holds a metafile as a reader makes it, not the canvas itself.
platform::Metafile SampleMetafile()
{
    platform::MetafileCanvas canvas(64, 48);
    RecordSample(canvas);
    return platform::Metafile::FromBytes(platform::WriteEnhancedMetafile(canvas));
}

// One entity of every class the factory makes, with real geometry where
// the class has a constructor for it.
std::vector<std::unique_ptr<CEntity>> SampleEntities()
{
    // Builds the list in two passes: first entities with chosen geometry, then a sweep over the
    // type codes that fills in the classes not yet there. The order matters to the callers, as the
    // position in the list becomes the number in the seed's file name; inserting an entity in the
    // middle renames the seeds behind it.
    std::vector<std::unique_ptr<CEntity>> list;
    auto add = [&](std::unique_ptr<CEntity> e) {
        // The layer cycles through 0, 1 and 2 by position in the list, which matches the three
        // layers that WriteDrawingSeeds sets up. Adding a layer there without changing the 3 here
        // leaves it with no entity.
        e->layer = int(list.size() % 3);
        // The product is taken before the mask, so each position gets its own colour: 0x102030 for
        // the first, 0x204060 for the second. The mask keeps the top byte zero once the product
        // outgrows 24 bits: the sixteenth gives 0x1020300, cut to 0x020300. Without it that byte
        // would turn a plain colour into another kind of value.
        e->penColor = platform::TColor(0x102030 * (list.size() + 1) & 0xFFFFFF);
        list.push_back(std::move(e));
    };
    const TPosition2D a(-40, -20), b(40, 25), c(10, 40);

    add(std::make_unique<CLine>(a, b));
    auto rect = std::make_unique<CRectangle>(a, b);
    rect->SetName(QStringLiteral("矩形"));
    {
        // The pattern and the brush live in this inner block, while rect goes on into the list.
        // The pointer handed to SetCustomBrush is valid only until the closing brace.
        std::vector<std::unique_ptr<CEntity>> pattern;
        pattern.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
        pattern.push_back(std::make_unique<CCircle>(TPosition2D(2, 2), 1.5));
        TKvCusBrush brush(pattern);
        rect->SetCustomBrush(&brush);
    }
    add(std::move(rect));
    auto circle = std::make_unique<CCircle>(TPosition2D(5, 5), 30.0);
    circle->brushStyle = 0;
    circle->brushColor = 0x00FFFF;
    add(std::move(circle));
    add(std::make_unique<CArc>(a, b, c));
    add(std::make_unique<CChord>(a, b, c));
    add(std::make_unique<CPie>(a, b, c));
    auto ellipse = std::make_unique<CEllipse>(a, b);
    ellipse->brushStyle = 3;
    add(std::move(ellipse));
    // The break line, the Bezier line, the polygon and the spline share these four vertices, so
    // their seeds differ in the class and its record and not in the geometry. A change to a point
    // here changes all four.
    const std::vector<TPosition2D> points{a, TPosition2D(0, 30), b, TPosition2D(20, -30)};
    auto polyline = std::make_unique<CBreakLine>(points);
    polyline->penStyle = 1;
    polyline->penWidth = 4;
    add(std::move(polyline));
    add(std::make_unique<CBezierLine>(points));
    add(std::make_unique<CRoudRect>(a, b, 8, 6));
    auto polygon = std::make_unique<CPolygon>(points);
    polygon->brushStyle = 0;
    add(std::move(polygon));
    add(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("第一行"), QStringLiteral("line two")},
                                 SampleFont(1)));
    add(std::make_unique<CRText>(CRectangle(a, b), QStringLiteral("斜字 text"), SampleFont(2)));
    add(std::make_unique<CGraphic>(a, b, TBlockPicture(SampleMetafile())));
    // Two entities of the same class follow, one holding a BMP and one a JPEG. The extension
    // passed with each matches the kind of the picture bytes; keep the two in step when adding a
    // kind.
    add(std::make_unique<CPicture>(a, b,
                                   TBlockPicture(platform::PictureFile::FromImage(SampleImage(12, 8),
                                                                                  platform::PictureKind::Bmp)),
                                   QStringLiteral(".bmp")));
    add(std::make_unique<CPicture>(a, b,
                                   TBlockPicture(platform::PictureFile::FromImage(SampleImage(16, 16),
                                                                                  platform::PictureKind::Jpeg)),
                                   QStringLiteral(".jpg")));
    {
        std::vector<std::unique_ptr<CEntity>> parts;
        parts.push_back(std::make_unique<CLine>(a, c));
        parts.push_back(std::make_unique<CCircle>(c, 5.0));
        add(std::make_unique<CZuhe>(TOwnedEntitySpan(parts)));
        std::vector<std::unique_ptr<CEntity>> pieces;
        // The line ends in c and the arc is given c as its first point, so the two pieces meet
        // before the chain is marked closed.
        pieces.push_back(std::make_unique<CLine>(a, c));
        pieces.push_back(std::make_unique<CArc>(c, b, TPosition2D(30, 40)));
        auto mixed = std::make_unique<CAllEntity>(TOwnedEntitySpan(pieces));
        mixed->SetClosed(true);
        add(std::move(mixed));
    }
    auto spline = std::make_unique<CCurveline>();
    spline->SetVertices(points);
    add(std::move(spline));

    // Every other code the factory knows, as its default entity.
    for (int code = 0; code < kEntityTypeCodeEnd; ++code) {
        // The search covers the entities this loop has added as well as the hand-made ones, so a
        // class already present is not added a second time by its code. Giving a class a hand-made
        // entity above is enough to take its default one out of the seeds.
        bool have = false;
        for (const auto& e : list)
            have = have || e->GetTypeId() == code;
        if (have)
            continue;
        // A code without an entity gives a null pointer, which the condition skips, so gaps in the
        // numbering below kEntityTypeCodeEnd do no harm. The defaults go through add and get a
        // layer and a pen colour like the others.
        if (std::unique_ptr<CEntity> e = CreateEntityByType(code))
            add(std::move(e));
    }
    return list;
}

// One symbol of every class with the sizes its tool gives on a site plan
// (millimetres on paper), so the fuzzers start from real geometry.
std::vector<std::unique_ptr<CEntity>> SymbolEntities()
{
    using Points = std::vector<TPosition2D>;
    std::vector<std::unique_ptr<CEntity>> list;
    // The same layer cycle as in SampleEntities, but the pen colour is left as each class sets it.
    auto add = [&](std::unique_ptr<CEntity> e) {
        e->layer = int(list.size() % 3);
        list.push_back(std::move(e));
    };

    auto wall = std::make_unique<CDBbreakLine>(Points{{-60, 0}, {60, 0}, {60, 50}});
    wall->width = 6;
    wall->SetBrushStyle(0);
    wall->SetBrushColor(0x00C0C0);
    add(std::move(wall));

    auto arrow = std::make_unique<CArrowDBLine>(Points{{-50, -10}, {20, -10}, {40, 30}});
    arrow->width = 6;
    arrow->headLength = 15;
    arrow->arrowPosition = 2;
    add(std::move(arrow));

    auto route = std::make_unique<CFlowLine>(Points{{-60, 20}, {0, 20}, {0, -30}, {50, -30}});
    route->SetPenWidth(2);
    add(std::move(route));

    auto box = std::make_unique<CFlowChart>(CRectangle(TPosition2D(-60, 30), TPosition2D(60, -30)), 2,
                                            QStringList{QStringLiteral("判断"), QStringLiteral("yes / no")},
                                            SampleFont(1));
    box->SetPenWidth(2);
    add(std::move(box));

    auto dimension = std::make_unique<CArrowLine>(TPosition2D(-50, -20), TPosition2D(60, -10), TPosition2D(0, 15),
                                                  DimensionAligned);
    dimension->arrowPosition = 2;
    dimension->showTicks = true;
    dimension->showDots = true;
    add(std::move(dimension));
    // A second dimension with its text set by hand: autoLabel is turned off and the label given,
    // while the aligned dimension above leaves both at their defaults.
    auto height = std::make_unique<CArrowLine>(TPosition2D(0, -40), TPosition2D(20, 45), TPosition2D(-30, 0),
                                               DimensionVertical);
    height->SetLabelPosition(1);
    height->autoLabel = false;
    height->label.SetText(QStringLiteral("墙厚"));
    add(std::move(height));

    auto crane = std::make_unique<CTadiao>(TPosition2D(-10, -5), TPosition2D(50, 30), 1.0);
    crane->SetBrushStyle(0);
    crane->SetBrushColor(0x00FF00);
    add(std::move(crane));

    add(std::make_unique<CDBLineArc>(Points{{-150, -100}, {50, -100}, {50, 100}}, 30.0));
    // The order of the points carries the shape. The crossroad lists left end, top end, centre,
    // right end, bottom end, and the T junction below lists the two ends of its bar, the meeting
    // point (0, 92) and then the foot, so in both the junction stands third.
    add(std::make_unique<CDBCross>(Points{{-100, 0}, {0, 100}, {0, 0}, {100, 0}, {0, -100}}));
    add(std::make_unique<CDBThreefork>(Points{{-100, 92}, {100, 92}, {0, 92}, {0, -100}}));
    add(std::make_unique<CTielu>(Points{{-100, 0}, {100, 0}, {100, 100}}));

    auto bar = std::make_unique<CGangjin>(TPosition2D(-100, -20), TPosition2D(120, 40));
    bar->hookRadius = 8;
    bar->SetPenWidth(3);
    add(std::move(bar));
    add(std::make_unique<CCircleGangjin>(TPosition2D(20, -10), TPosition2D(-40, 50)));
    auto stirrup = std::make_unique<CRectangleGangjin>(CRectangle(TPosition2D(-60, -40), TPosition2D(60, 40)));
    stirrup->hookLength = 12;
    stirrup->hookSetback = 4;
    add(std::move(stirrup));
    add(std::make_unique<CLGangjin>(CRectangle(TPosition2D(-60, -40), TPosition2D(60, 40))));

    // The corners are given here with y falling, from 50 to -50, while the stirrups above give y
    // rising, from -40 to 40. The constructor is thus called with corners in both orders.
    auto beam = std::make_unique<CLiang>(CRectangle(TPosition2D(-100, 50), TPosition2D(100, -50)));
    beam->beamKind = CLiang::EdgeBeam;
    beam->SetBrushStyle(37);
    add(std::move(beam));
    auto frame = std::make_unique<CMenjia>(CRectangle(TPosition2D(-60, 100), TPosition2D(60, -100)));
    frame->uprightRadius = 3;
    frame->topBarRadius = 5;
    add(std::move(frame));
    auto brace = std::make_unique<CJianDaoCheng>(CRectangle(TPosition2D(-80, 60), TPosition2D(80, -60)));
    brace->braceHalfWidth = 2;
    add(std::move(brace));

    auto cut = std::make_unique<CZheDuanLine>(CLine(TPosition2D(-150, -20), TPosition2D(150, 40)));
    cut->zigzagLength = 60;
    cut->zigzagHeight = 40;
    cut->lineSpacing = 12;
    cut->SetBrushStyle(0);
    add(std::move(cut));

    auto level = std::make_unique<CBiaoGaoLine>(TPosition2D(-50, 10), TPosition2D(60, 10));
    level->SetText(QStringLiteral("±0.000"));
    add(std::move(level));
    auto axis = std::make_unique<CZhouXian>(TPosition2D(-80, 0), TPosition2D(60, 0));
    axis->SetText(QStringLiteral("A"));
    add(std::move(axis));
    auto fence = std::make_unique<CZBreakLine>(Points{{-90, -20}, {0, -20}, {40, 30}});
    fence->SetText(QStringLiteral("围墙"));
    add(std::move(fence));
    auto edge = std::make_unique<CBYBreakLine>(Points{{-80, 0}, {0, 40}, {80, 0}});
    edge->tickAngle = 0.5;
    edge->endSymbolMode = 1;
    add(std::move(edge));

    auto legend = std::make_unique<CTuli>(TPosition2D(-80, 60), TPosition2D(80, -60));
    legend->columnCount = 2;
    add(std::move(legend));
    return list;
}

// Writes the type code in front of the record, which is the layout entity_record and entity_draw
// read. The symbol_zoom seeds must not use this, because that target takes its code from its own
// header and expects the bare record.
QByteArray EntityRecord(const CEntity& entity)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, entity);
    return out.TakeBuffer();
}

// Gives the bytes of a whole drawing file from memory, without a file on disk, so the same drawing
// can be put under drawing_file and drawing_render.
QByteArray DrawingRecord(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

// Each record goes to two targets because both read the same layout. The name starts with the
// position, padded to two digits, then the type: the fourth entity with type 7 is "03-type7". The
// position keeps entities of one class apart, such as the two pictures, which would otherwise
// overwrite each other.
void WriteEntitySeeds(const std::vector<std::unique_ptr<CEntity>>& entities)
{
    int i = 0;
    for (const auto& e : entities) {
        const QString name = QStringLiteral("%1-type%2").arg(i++, 2, 10, QLatin1Char('0')).arg(e->GetTypeId());
        const QByteArray record = EntityRecord(*e);
        Put("entity_record", name, record);
        Put("entity_draw", name, record);
    }
}

// Writes the symbols as single records, as one drawing and as one library block. The "symbol-"
// prefix keeps the records apart from those of WriteEntitySeeds, which go to the same two folders
// and also count from 00.
void WriteSymbolSeeds(const std::vector<std::unique_ptr<CEntity>>& symbols)
{
    int i = 0;
    for (const auto& e : symbols) {
        const QString name = QStringLiteral("symbol-%1-type%2").arg(i++, 2, 10, QLatin1Char('0')).arg(e->GetTypeId());
        const QByteArray record = EntityRecord(*e);
        Put("entity_record", name, record);
        Put("entity_draw", name, record);
    }
    // A small site plan holding one of each, at 1:100 on an A4 sheet.
    Tpmtgra drawing;
    drawing.settings.drawingScale = 100;
    for (const auto& e : symbols) {
        // A copy is scaled, since the caller's list is const to this function and its symbols are
        // cloned once more for the library block below. The factor 100 undoes the drawing scale: x
        // = 60 becomes 6000, which at 1:100 is 60 on the sheet again. Changing the scale without
        // the factor would shrink or blow up the plan.
        std::unique_ptr<CEntity> copy = e->Clone();
        copy->Scale(TPosition2D(0, 0), 100, 100);
        drawing.AddEntity(std::move(copy));
    }
    Put("drawing_file", QStringLiteral("symbols"), DrawingRecord(drawing));
    Put("drawing_render", QStringLiteral("symbols"), DrawingRecord(drawing));

    // The block takes the symbols at their own size, not the copies scaled for the drawing, as a
    // library block has no drawing scale of its own here.
    std::vector<std::unique_ptr<CZuhe>> blocks;
    auto block = std::make_unique<CZuhe>();
    block->SetName(QStringLiteral("符号"));
    for (const auto& e : symbols)
        block->members.push_back(e->Clone());
    blocks.push_back(std::move(block));
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    Put("library_file", QStringLiteral("symbols.htk"), out.Buffer());
}

// Makes an empty drawing, a 1:100 drawing with the settings, layers and table filled in, and a
// small sheet with no scaling. The entities passed in stay as they are; each drawing gets its own
// clones.
void WriteDrawingSeeds(const std::vector<std::unique_ptr<CEntity>>& entities)
{
    {
        Tpmtgra empty;
        Put("drawing_file", QStringLiteral("empty"), DrawingRecord(empty));
        Put("drawing_render", QStringLiteral("empty"), DrawingRecord(empty));
    }
    Tpmtgra drawing;
    drawing.SetUnitText(QStringLiteral("mm"));
    drawing.settings.drawingScale = 100;
    drawing.settings.gridX = 5;
    drawing.pageColor = 0xF0F0FF;
    // The numbers 0 to 2 are those the sample entities carry. Each layer gets the state text of
    // its own number, so the saved file holds three different states.
    for (int n = 0; n < 3; ++n) {
        Tgralayer layer;
        layer.number = n;
        layer.SetState(Tgralayer::StateText(n));
        drawing.layers.push_back(layer);
    }
    // MergeRange names cells by index, so the columns and the row it spans are added before it.
    drawing.countersignTable.AddCol(20);
    drawing.countersignTable.AddCol(30);
    drawing.countersignTable.AddRow(8);
    drawing.countersignTable.MergeRange(0, 0, 1, 0);
    for (const auto& e : entities) {
        std::unique_ptr<CEntity> copy = e->Clone();
        copy->Scale(TPosition2D(0, 0), 100, 100);
        drawing.AddEntity(std::move(copy));
    }
    // Only visible layers are drawn: keep one drawing with all editable.
    Put("drawing_file", QStringLiteral("every-class"), DrawingRecord(drawing));
    // Cleared only after the drawing_file seed is written, so that seed keeps its layer records.
    // The entities still carry the numbers 0 to 2, now without a layer entry that could hide them.
    drawing.layers.clear();
    Put("drawing_render", QStringLiteral("every-class"), DrawingRecord(drawing));

    // The same list at 1:1 on a small sheet.
    Tpmtgra small;
    small.pageWidth = 120;
    small.pageHeight = 90;
    for (const auto& e : entities)
        small.AddEntity(e->Clone());
    Put("drawing_file", QStringLiteral("small-sheet"), DrawingRecord(small));
    Put("drawing_render", QStringLiteral("small-sheet"), DrawingRecord(small));
}

// The four numbers reach each branch of SampleFont once: 0, 1 and 2 by name and 3 through its
// default. A variant added there also needs a higher bound here.
void WriteFontSeeds()
{
    for (int v = 0; v < 4; ++v)
        Put("font_stream", QStringLiteral("font-%1").arg(v), support::WriteEditFont(SampleFont(v)));
}

void WriteStringSeeds()
{
    // Each record follows a selector byte that tells the target how to read it, so the byte and
    // the writer call after it must agree; a wrong pair would make the reader take the text for
    // lengths. The stream holds all four kinds in one input, with an empty text as the second
    // record and an empty line inside the list, to cover zero lengths in the middle of a stream.
    platform::BinaryWriter out;
    out.WriteByte(0);
    support::WriteUString(out, QStringLiteral("图层 layer"));
    out.WriteByte(0);
    support::WriteUString(out, QString());
    out.WriteByte(1);
    support::WriteStdStringValue(out, support::UStringToStdString(QStringLiteral("可编辑")));
    out.WriteByte(2);
    support::TKvFile::WriteLines({QStringLiteral("一"), QString(), QStringLiteral("three")}, out);
    out.WriteByte(3);
    support::WriteStdStringValue(out, support::UStringToStdString(QStringLiteral("名称")));
    Put("string_records", QStringLiteral("mixed"), out.TakeBuffer());

    platform::BinaryWriter lines;
    // Selector 2 with a list of no lines: the input is just the selector and what the writer puts
    // down for an empty list.
    lines.WriteByte(2);
    support::TKvFile::WriteLines({}, lines);
    Put("string_records", QStringLiteral("empty-list"), lines.TakeBuffer());
}

void WriteMetafileSeeds(const std::vector<std::unique_ptr<CEntity>>& entities)
{
    // One recording goes through both writers, so the EMF and the WMF seed hold the same picture
    // and differ only in how each format expresses it.
    platform::MetafileCanvas canvas(64, 48);
    RecordSample(canvas);
    Put("metafile", QStringLiteral("recorded.emf"), platform::WriteEnhancedMetafile(canvas));
    Put("metafile", QStringLiteral("recorded.wmf"), platform::WritePlaceableMetafile(canvas));

    // The exported sheet with every entity class on it.
    Tpmtgra drawing;
    drawing.pageWidth = 100;
    drawing.pageHeight = 80;
    for (const auto& e : entities)
        drawing.AddEntity(e->Clone());
    // ExportPicture takes a path, so the sheet goes through a temporary folder, which is removed
    // when dir goes out of scope. The extension of the path picks the format, so the bytes must be
    // read back inside this function.
    QTemporaryDir dir;
    for (const char* ext : {"emf", "wmf"}) {
        const QString path = dir.path() + QStringLiteral("/sheet.") + QLatin1String(ext);
        drawing.ExportPicture(path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            Put("metafile", QStringLiteral("sheet.") + QLatin1String(ext), file.readAll());
    }
}

// Run-length bitmaps of 6 x 4 pixels for the decoder's other roads, each
// read without refusal: a delta, runs and absolute stretches past the
// row's end, a delta that leaves the top before any end code, and streams
// cut short after a delta code and inside an absolute stretch. The 4-bit
// ones give used-colours 0, so the full table of 16 is read.
struct RunLengthBitmap {
    QString name;
    // The bitmap header with its colour table, without the pixel codes. Kept apart from bits
    // because an EMF record stores the two separately, while a packed DIB is info + bits and a BMP
    // file puts its file header before both.
    QByteArray info;
    // The run-length code stream alone. Its codes must suit the depth in info: one colour index a
    // byte for 8 bits, two for 4 bits.
    QByteArray bits;
};

std::vector<RunLengthBitmap> MoreRunLengthBitmaps()
{
    using namespace rlefiles;
    const QByteArray info8 =
        DibInfo(6, 4, 8, kRle8, {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0)});
    std::vector<QRgb> sixteen;
    // Sixteen entries that all differ, so a wrong index shows as a wrong colour. The mask keeps
    // blue in one byte: i = 4 gives 320, which becomes 64.
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(qRgb(i * 16, 255 - i * 16, (i * 80) & 0xFF));
    QByteArray info4 = DibInfo(6, 4, 4, kRle4, sixteen);
    // Byte 32 of the 40-byte bitmap header is the used-colours field. It is overwritten after
    // DibInfo has built the header; at 4 bits a zero there stands for 2^4 = 16 entries, which is
    // why the table above has to be complete.
    qToLittleEndian<std::uint32_t>(0, info4.data() + 32);
    // Takes ints so the streams can be written as plain numbers without casts. It adds no padding,
    // and absolute stretches must fill an even number of bytes: in the 4-bit stream 0, 5 announces
    // five pixels, which take three bytes, so a zero byte follows 0x50.
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray b;
        for (int v : list)
            b.append(char(v));
        return b;
    };
    // The first stream, on rows of 6: 3, 1 paints x 0 to 2; the delta 0, 2, 1, 1 moves to x = 4 in
    // the next row; 5, 2 has room for two of its five pixels. After the end of line, 0, 8 brings
    // eight literal pixels for six places. The last delta moves up 5 from row 3 to row 8 of a
    // 4-row bitmap, and no end code follows. In the fourth, 0, 7 announces seven pixels, which
    // need four bytes, and two are there.
    return {
        {QStringLiteral("rle8-delta-overruns"), info8,
         bytes({3, 1, 0, 2, 1, 1, 5, 2, 0, 0, 0, 8, 0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 2, 0, 5})},
        {QStringLiteral("rle8-cut-short-in-a-delta"), info8, bytes({2, 3, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2})},
        {QStringLiteral("rle4-delta-overruns"), info4,
         bytes({4, 0x12, 0, 2, 0, 1, 9, 0x34, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 9, 0x12, 0x34, 0x56, 0x78,
                0x90, 0, 0, 1})},
        {QStringLiteral("rle4-cut-short-in-absolute"), info4, bytes({3, 0x21, 0, 0, 0, 7, 0x12, 0x34})},
    };
}

// Run-length bitmaps our decoder turns away while the metafile still
// plays: rows top-down, a bit depth the compression does not have, a
// colour table cut short, and a size past the picture limit.
std::vector<RunLengthBitmap> RefusedRunLengthBitmaps()
{
    using namespace rlefiles;
    const std::vector<QRgb> table{qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0)};
    // The negative height in the first marks rows stored top-down. left(48) keeps the 40-byte
    // header and two 4-byte colours, fewer than the header promises. The last asks for 16384 x
    // 16384, some 268 million pixels, with a stream that holds nothing but the end of the bitmap.
    return {
        {QStringLiteral("rle8-top-down"), DibInfo(4, -2, 8, kRle8, table), SmallRle8Bits()},
        {QStringLiteral("rle4-of-8-bits"), DibInfo(4, 2, 8, kRle4, table), SmallRle8Bits()},
        {QStringLiteral("rle8-colour-table-cut"), SmallRleInfo(8).left(48), SmallRle8Bits()},
        {QStringLiteral("rle8-16384x16384"), DibInfo(16384, 16384, 8, kRle8, table), EndOfBitmap()},
    };
}

// Run-length bitmaps (8 and 4 bits a pixel) in every record that carries
// one, assembled by hand: our writers write 24-bit bitmaps only.
std::vector<std::pair<QString, QByteArray>> RunLengthMetafiles()
{
    using namespace rlefiles;
    // Collects file names with bytes instead of writing them, because two targets use the list:
    // WriteRunLengthSeeds stores the files as they are, and WriteMetafileExportSeeds puts its
    // header in front. Names must stay unique, since each becomes a file in one folder.
    std::vector<std::pair<QString, QByteArray>> files;
    for (const RunLengthBitmap& dib : MoreRunLengthBitmaps()) {
        // The EMF record takes header and code stream as two parts, the WMF record below as one
        // packed DIB, so the same bitmap reaches the decoder along both roads.
        files.emplace_back(dib.name + QStringLiteral("-stretchdibits.emf"),
                           Emf(30, 20, {EmfStretchDibits(dib.info, dib.bits, 6, 4, QRect(0, 0, 30, 20))}));
        files.emplace_back(dib.name + QStringLiteral("-stretchdib.wmf"),
                           PlaceableWmf(30, 20, {WmfStretchDib(dib.info + dib.bits, 6, 4, QRect(0, 0, 30, 20))}));
    }
    // One record form is enough: the decoder turns these away whatever carries them.
    for (const RunLengthBitmap& dib : RefusedRunLengthBitmaps())
        files.emplace_back(dib.name + QStringLiteral("-stretchdibits.emf"),
                           Emf(30, 20, {EmfStretchDibits(dib.info, dib.bits, 4, 2, QRect(0, 0, 30, 20))}));
    for (const int bits : {8, 4}) {
        const QByteArray info = SmallRleInfo(bits);
        // The stream has to follow the depth of the header picked just above; 8-bit codes under a
        // 4-bit header would be read as pairs of pixels.
        const QByteArray stream = bits == 8 ? SmallRle8Bits() : SmallRle4Bits();
        const QString name = QStringLiteral("rle%1-").arg(bits);
        files.emplace_back(name + QStringLiteral("stretchdibits.emf"),
                           Emf(40, 20, {EmfStretchDibits(info, stream, 4, 2, QRect(0, 0, 40, 20))}));
        // Metafile records act in order: the brush is made as object 1, selected by that number,
        // and only then does the rectangle fill with it. Without the selection the bitmap would be
        // carried in the file but not painted.
        files.emplace_back(name + QStringLiteral("pattern-brush.emf"),
                           Emf(40, 20, {EmfDibPatternBrush(1, info, stream), EmfSelectObject(1),
                                        EmfRectangle(QRect(0, 0, 40, 20))}));
        files.emplace_back(name + QStringLiteral("stretchdib.wmf"),
                           PlaceableWmf(40, 20, {WmfStretchDib(info + stream, 4, 2, QRect(0, 0, 40, 20))}));
        files.emplace_back(name + QStringLiteral("pattern-brush.wmf"),
                           PlaceableWmf(40, 20, WmfPatternFill(info + stream, QRect(0, 0, 40, 20))));
    }
    return files;
}

// Sends the run-length bitmaps down three roads: inside metafile records, as BMP files, and as
// packed DIBs without the file header. The image target tells the last two apart by their bytes,
// not by the extension.
void WriteRunLengthSeeds()
{
    using namespace rlefiles;
    for (const auto& [name, bytes] : RunLengthMetafiles())
        Put("metafile", name, bytes);
    for (const int bits : {8, 4}) {
        const QByteArray info = SmallRleInfo(bits);
        const QByteArray stream = bits == 8 ? SmallRle8Bits() : SmallRle4Bits();
        Put("image", QStringLiteral("rle%1.bmp").arg(bits), BmpFile(info, stream));
        Put("image", QStringLiteral("rle%1.dib").arg(bits), info + stream);
    }
    for (const RunLengthBitmap& dib : MoreRunLengthBitmaps()) {
        Put("image", dib.name + QStringLiteral(".bmp"), BmpFile(dib.info, dib.bits));
        Put("image", dib.name + QStringLiteral(".dib"), dib.info + dib.bits);
    }
    // Bits offsets the reader does not trust, before the colour table's end
    // and past the file's end: both read from the table's end.
    Put("image", QStringLiteral("rle8-bits-offset-0.bmp"), BmpFile(SmallRleInfo(8), SmallRle8Bits(), 0));
    Put("image", QStringLiteral("rle4-bits-offset-past-the-end.bmp"),
        BmpFile(SmallRleInfo(4), SmallRle4Bits(), 0x10000));
}

void WriteImageSeeds()
{
    const QImage image = SampleImage(10, 6);
    Put("image", QStringLiteral("rgb24.bmp"), platform::EncodeBmp24(image));
    Put("image", QStringLiteral("icon.ico"),
        platform::PictureFile::FromImage(SampleImage(16, 16), platform::PictureKind::Ico).Bytes());
    QByteArray jpeg;
    platform::EncodeJpeg(image, 75, &jpeg);
    Put("image", QStringLiteral("colour.jpg"), jpeg);
    QByteArray grey;
    // Converted to one grey channel first, so that the encoder is handed an image without colour
    // and the decoder meets another component layout than in the colour file.
    platform::EncodeJpeg(image.convertToFormat(QImage::Format_Grayscale8), 60, &grey);
    Put("image", QStringLiteral("grey.jpg"), grey);
    // Decodes that keep coefficients (progressive, and arithmetic-coded
    // with their own pixel allowance), small enough to decode at once.
    Put("image", QStringLiteral("progressive.jpg"), photos::LibjpegPhoto(64, 48, true));
    Put("image", QStringLiteral("arithmetic.jpg"), costly::ArithmeticJpeg(64, 48));
    Put("image", QStringLiteral("progressive-arithmetic-cmyk.jpg"), costly::ProgressiveArithmeticJpeg(32, 32, 4, 4));
    // A palette bitmap and a packed DIB (a bitmap without its file header).
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QByteArray bmp8;
    {
        // The buffer writes straight into bmp8 and must be open before save. The inner block ends
        // it before the bytes are used. Qt does the writing because our own BMP encoder makes
        // 24-bit files, which have no palette.
        QBuffer buffer(&bmp8);
        buffer.open(QIODevice::WriteOnly);
        indexed.save(&buffer, "BMP");
    }
    Put("image", QStringLiteral("palette.bmp"), bmp8);
    // 14 bytes is the size of the BMP file header, so what is left begins with the bitmap header,
    // as a packed DIB does.
    Put("image", QStringLiteral("packed.dib"), platform::EncodeBmp24(image).mid(14));
}

}  // namespace

// Settings files as the program writes them, and one in code page 936.
void WriteIniSeeds()
{
    // Seven entries under the keys 0 to 6, then a key "-1" with an empty value, so the seed holds
    // both a key that looks like a negative number and a value of no length.
    support::IniFile recent;
    for (int i = 0; i < 7; ++i)
        recent.WriteString(QStringLiteral("menuname"), QString::number(i), QStringLiteral("/图纸/平面图%1.pmt").arg(i));
    recent.WriteString(QStringLiteral("menuname"), QStringLiteral("-1"), QString());
    Put("ini_file", QStringLiteral("recent.ini"), recent.ToBytes());
    support::IniFile brand;
    brand.WriteString(QStringLiteral("softname"), QStringLiteral("name"), QStringLiteral("施工平面图"));
    brand.WriteString(QStringLiteral("TEL"), QStringLiteral("tel"), QStringLiteral("电话：0000"));
    // ToBytes gives UTF-8, which is decoded and then encoded again in code page 936. The file has
    // the same sections and keys but bytes that are not UTF-8, so the reader has to recognise the
    // encoding.
    Put("ini_file", QStringLiteral("branding-cp936.ini"), support::UStringToStdString(QString::fromUtf8(brand.ToBytes())));
}

// Library index databases: the empty one the program ships, one with rows
// over several pages, and one whose table has columns of every kind.
void WriteJetSeeds()
{
    namespace jet = platform::jet;
    // One table serves two seeds: it is written while it has no rows, then filled with 150 and
    // written again. The first Put must stay ahead of the loop.
    jet::JetTable table = jet::LibraryIndexTable();
    Put("jet_table", QStringLiteral("empty.mdb"), jet::WriteDatabase(table));
    for (int i = 0; i < 150; ++i) {
        jet::JetRow row(2);
        row[0].null = false;
        row[0].text = i % 2 ? QStringLiteral("图库%1").arg(i) : QStringLiteral("Library %1").arg(i);
        // Each seventh row, starting with row 0, has no file name: 22 of the 150, the last being
        // 147. The null flag and the empty text are set together, so a null cell carries no stray
        // text.
        row[1].null = i % 7 == 0;
        row[1].text = row[1].null ? QString() : QStringLiteral("Tuku%1.htk").arg(i);
        table.rows.push_back(row);
    }
    Put("jet_table", QStringLiteral("pages.mdb"), jet::WriteDatabase(table));

    jet::JetTable mixed = jet::LibraryIndexTable();
    const auto column = [](const char* name, std::uint8_t type, std::uint8_t flags, std::uint16_t length) {
        jet::JetColumn c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.flags = flags;
        c.length = length;
        return c;
    };
    // The ID goes in front, so the two text columns of the library index move from positions 0 and
    // 1 to 1 and 2. The cells below are filled by position, so each column inserted or moved here
    // shifts the row[...] numbers there.
    mixed.columns.insert(mixed.columns.begin(),
                         column("ID", jet::kLongInt, jet::kColumnFixed | jet::kColumnAutoLong, 4));
    mixed.columns.push_back(column("Done", jet::kBool, jet::kColumnFixed, 0));
    mixed.columns.push_back(column("Scale", jet::kDouble, jet::kColumnFixed | jet::kColumnNullable, 8));
    mixed.columns.push_back(column("Note", jet::kMemo, jet::kColumnNullable, 0));
    mixed.columns.push_back(column("Plain", jet::kText, jet::kColumnNullable, 20));
    // Equal to the highest ID in the two rows below. A lower value would let the counter give out
    // a number that a row already has.
    mixed.lastAutoNumber = 2;
    for (int i = 0; i < 2; ++i) {
        jet::JetRow row(mixed.columns.size());
        // A cell is a null flag, a text and raw bytes. Text columns use the second part and the
        // other kinds the third, little-endian as stored: 02000000 is 2, and 000000000000f03f
        // further down is the double 1.0.
        row[0] = {false, {}, QByteArray::fromHex(i ? "02000000" : "01000000")};
        row[1] = {false, QStringLiteral("名称%1").arg(i), {}};
        row[2] = {false, QStringLiteral("Tuku%1.htk").arg(i), {}};
        row[3] = {false, {}, QByteArray(1, char(i))};
        row[4] = {false, {}, QByteArray::fromHex("000000000000f03f")};
        // The second row has a memo of 3000 bytes and the first one of ten, so the same column is
        // stored both short and long.
        row[5] = {false, {}, i ? QByteArray(3000, 'm') : QByteArray("short note")};
        row[6] = {false, QStringLiteral("abc"), {}};
        mixed.rows.push_back(row);
    }
    Put("jet_table", QStringLiteral("mixed.mdb"), jet::WriteDatabase(mixed));

    // Rows as another writer leaves them: the second deleted, the last moved
    // to a page of its own with a pointer in its place.
    jet::JetTable three = jet::LibraryIndexTable();
    for (const char* name : {"A", "B", "C"}) {
        jet::JetRow row = jet::EmptyRow(three);
        row[0] = {false, QString::fromLatin1(name), {}};
        three.rows.push_back(row);
    }
    QByteArray bytes = jet::WriteDatabase(three);
    constexpr int kPage = jet::kPageSize;
    // The row surgery below works on page 5, counted from 0, where the writer puts the rows of
    // this small table. It depends on that layout: if WriteDatabase places the data elsewhere,
    // this offset has to follow.
    constexpr qint64 kData = 5 * qint64(kPage);
    const auto get16 = [&](qint64 at) { return qFromLittleEndian<std::uint16_t>(bytes.constData() + at); };
    const auto set16 = [&](QByteArray& b, qint64 at, std::uint16_t v) { qToLittleEndian(v, b.data() + at); };
    // On a data page the 2-byte row entries start at byte 14, so 16 is the entry of "B" and 18
    // that of "C". Bit 0x8000 marks a row as deleted. The offset in the low bits is kept, because
    // it still tells where the next row ends.
    set16(bytes, kData + 16, get16(kData + 16) | 0x8000);
    // The low 13 bits of an entry are the row's start and the bits above are flags, hence the
    // mask. Rows fill the page from its end downwards, so the third row runs from its own start up
    // to the start of the second.
    const int movedStart = get16(kData + 18) & 0x1FFF;
    const int movedEnd = get16(kData + 16) & 0x1FFF;
    const QByteArray moved = bytes.mid(kData + movedStart, movedEnd - movedStart);
    // The new page gets one row entry, at byte 14, and a row count of 1 at byte 12; the rest stays
    // zero except for the header bytes set here and the row at its end.
    QByteArray extra(kPage, '\0');
    extra[0] = 0x01;
    extra[1] = 0x01;
    qToLittleEndian<std::uint32_t>(4, extra.data() + 4);
    set16(extra, 12, 1);
    // The row is placed flush with the end of the page, so its start is the page size less its
    // length. The flag bits are set on top of that offset: with the deleted bit there, a plain
    // scan of this page does not list the row a second time, and it is reached through the
    // pointer.
    set16(extra, 14, std::uint16_t((kPage - moved.size()) | 0xC000));
    extra.replace(kPage - moved.size(), moved.size(), moved);
    // The old entry now points to the last four bytes of the row's former place, and bit 0x4000
    // says that a pointer stands there instead of a row.
    set16(bytes, kData + 18, std::uint16_t((movedEnd - 4) | 0x4000));
    // The pointer is the page number shifted left by 8, with the row number 0 in the low byte. The
    // page count before the append is the number of the page about to be added: with 30 pages it
    // is page 30, stored as 0x1E00. Appending first would make it point one page too far.
    qToLittleEndian<std::uint32_t>(std::uint32_t(bytes.size() / kPage) << 8, bytes.data() + kData + movedEnd - 4);
    bytes.append(extra);
    Put("jet_table", QStringLiteral("moved-and-deleted.mdb"), bytes);
}

// Category files: empty, one block holding every class, and nested groups.
void WriteLibrarySeeds(const std::vector<std::unique_ptr<CEntity>>& entities)
{
    // Takes the list by reference and can be called again as it grows, so the three seeds below
    // are snapshots of one list with zero, one and three blocks.
    auto write = [](const std::vector<std::unique_ptr<CZuhe>>& blocks) {
        platform::BinaryWriter out;
        Ctuku::WriteBlocks(out, blocks);
        return out.Buffer();
    };
    std::vector<std::unique_ptr<CZuhe>> blocks;
    Put("library_file", QStringLiteral("empty.htk"), write(blocks));
    auto every = std::make_unique<CZuhe>();
    every->SetName(QStringLiteral("全部图元"));
    for (const auto& entity : entities)
        every->members.push_back(entity->Clone());
    blocks.push_back(std::move(every));
    Put("library_file", QStringLiteral("every-class.htk"), write(blocks));
    auto outer = std::make_unique<CZuhe>();
    outer->SetName(QStringLiteral("嵌套"));
    // The first block is cloned into the second while it stays in the list, so the file holds the
    // same entities twice, once one level deeper. The empty group beside it and the empty, unnamed
    // block at the end cover groups without members on both levels.
    outer->members.push_back(blocks.front()->Clone());
    outer->members.push_back(std::make_unique<CZuhe>());
    blocks.push_back(std::move(outer));
    blocks.push_back(std::make_unique<CZuhe>());
    Put("library_file", QStringLiteral("nested.htk"), write(blocks));
}

// The library on disk: an index file from the table layer and a category
// file from the library's writer, as the library_files target splits them.
QByteArray LibraryFilesInput(const QList<QPair<QString, QString>>& rows, const QByteArray& category)
{
    // The index has to be a real database file, so it is made on disk in a temporary folder,
    // filled through the table layer and read back as bytes. If a step fails, indexBytes stays
    // empty and the run is marked as failed, but an input is still returned.
    QTemporaryDir dir;
    const QString index = dir.path() + QStringLiteral("/TukuList.mdb");
    QByteArray indexBytes;
    if (platform::CreateLibraryIndexFile(index)) {
        auto table = platform::OpenAdoTable(index, QStringLiteral("TukuList"), QString(), platform::TTableAccess::ReadWrite);
        // Once a step has failed, the short-circuit skips the remaining rows, and the null table
        // is not touched.
        bool ok = bool(table);
        for (const auto& [name, file] : rows)
            ok = ok && table->AppendRow({{QStringLiteral("TukuName"), name}, {QStringLiteral("Tukufile"), file}}) >= 0;
        // The file is read only after Post has written the appended rows; read earlier, it could
        // lack them.
        if (ok && table->Post()) {
            QFile file(index);
            if (file.open(QIODevice::ReadOnly))
                indexBytes = file.readAll();
        }
    }
    if (indexBytes.isEmpty()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write a library index\n");
        g_ok = false;
    }
    // Four bytes with the index length, little-endian, tell the target where the index ends and
    // the category begins: 4096 is stored as 00 10 00 00.
    QByteArray input(4, '\0');
    qToLittleEndian<std::uint32_t>(std::uint32_t(indexBytes.size()), input.data());
    return input + indexBytes + category;
}

// Builds one category of two blocks, the plain entities and the symbols, and pairs it with
// different index contents. The category bytes are made once, so the first two seeds differ only
// in their index.
void WriteLibraryFilesSeeds(const std::vector<std::unique_ptr<CEntity>>& entities,
                            const std::vector<std::unique_ptr<CEntity>>& symbols)
{
    auto write = [](const std::vector<std::unique_ptr<CZuhe>>& blocks) {
        platform::BinaryWriter out;
        Ctuku::WriteBlocks(out, blocks);
        return out.Buffer();
    };
    std::vector<std::unique_ptr<CZuhe>> blocks;
    for (const auto* list : {&entities, &symbols}) {
        auto block = std::make_unique<CZuhe>();
        // The address tells which list is being walked, so the caller has to pass two separate
        // vectors to get two names.
        block->SetName(list == &entities ? QStringLiteral("全部图元") : QStringLiteral("符号"));
        for (const auto& e : *list)
            block->members.push_back(e->Clone());
        blocks.push_back(std::move(block));
    }
    const QByteArray category = write(blocks);
    Put("library_files", QStringLiteral("one-category"),
        LibraryFilesInput({{QStringLiteral("施工平面"), QStringLiteral("Tuku1.htk")}}, category));
    // Index rows that are not one name to one file: two categories share Tuku1.htk, one has "-1"
    // where a file name goes, and one names a file outside the library's folder.
    Put("library_files", QStringLiteral("shared-file"),
        LibraryFilesInput({{QStringLiteral("甲"), QStringLiteral("Tuku1.htk")},
                           {QStringLiteral("乙"), QStringLiteral("Tuku1.htk")},
                           {QStringLiteral("无文件"), QStringLiteral("-1")},
                           {QStringLiteral("外部"), QStringLiteral("../外部.htk")}},
                          category));
    Put("library_files", QStringLiteral("empty-category"),
        LibraryFilesInput({{QStringLiteral("空"), QStringLiteral("Empty.htk")}}, write({})));
}

// HTTP answers of the update site; the version file is written by the
// settings-file writer, dated far after any program file.
QByteArray VersionFile()
{
    support::IniFile ini;
    ini.WriteString(QStringLiteral("filever"), QStringLiteral("FileVer"), QStringLiteral("29991231"));
    ini.WriteString(QStringLiteral("HTTP"), QStringLiteral("http"), QStringLiteral("http://127.0.0.1:{PRT}/news.html"));
    ini.WriteString(QStringLiteral("DownLoadFile"), QStringLiteral("downloadfile"),
                    QStringLiteral("http://127.0.0.1:{PRT}/setup.exe"));
    return ini.ToBytes();
}

// The headers text must be empty or end each of its lines with a line break, because the
// Connection line follows directly. The blank line after that ends the header part, and whatever
// the body holds comes next.
QByteArray HttpAnswer(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

void WriteUpdateAnswerSeeds()
{
    const QByteArray file = VersionFile();
    // The length is counted while the text still holds "{PRT}". That mark is five characters long,
    // like the five-digit port that replaces it, so the number stays right after the replacement.
    // A mark of another length would break the answers that give a length.
    const QByteArray length = "Content-Length: " + QByteArray::number(file.size()) + "\r\n";
    const QByteArray ok = HttpAnswer("200 OK", "Content-Type: text/plain\r\n" + length, file);
    Put("update_answer", QStringLiteral("plain"), ok);
    // Two answers split by the "@@" line and served in turn: the first request gets the redirect,
    // the second the version file.
    Put("update_answer", QStringLiteral("redirect"),
        HttpAnswer("302 Found", "Location: http://127.0.0.1:{PRT}/moved/Flowbanben.txt\r\nContent-Length: 0\r\n", "") +
            "\n@@\n" + ok);
    Put("update_answer", QStringLiteral("relative-redirect"),
        HttpAnswer("301 Moved Permanently", "Location: /a/Flowbanben.txt\r\nContent-Length: 0\r\n", "") + "\n@@\n" + ok);
    QByteArray chunked;
    // Pieces of 16 bytes, each after its size in hexadecimal, so a full piece starts with "10" and
    // the last may be shorter. The chunk of size 0 after the loop ends the body; without it the
    // client would go on waiting for more.
    for (qsizetype at = 0; at < file.size(); at += 16) {
        const QByteArray piece = file.mid(at, 16);
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    Put("update_answer", QStringLiteral("chunked"), HttpAnswer("200 OK", "Transfer-Encoding: chunked\r\n", chunked));
    // Without a length: the body ends with the connection.
    Put("update_answer", QStringLiteral("until-close"), HttpAnswer("200 OK", "", file));
}

// Settings files with recent-file lists; "{dir}" names the target's folder
// of drawings.
void WriteSettingsFileSeeds()
{
    // Keys count from 0 but the drawings from 1, so key 0 names 1.pmt and key 6 names 7.pmt. Key 7
    // holds "-1" instead of a path, and the update section stands for settings outside the recent
    // list.
    support::IniFile full;
    for (int i = 0; i < 7; ++i)
        full.WriteString(QStringLiteral("menuname"), QString::number(i), QStringLiteral("{dir}/%1.pmt").arg(i + 1));
    full.WriteString(QStringLiteral("menuname"), QStringLiteral("7"), QStringLiteral("-1"));
    full.WriteString(QStringLiteral("update"), QStringLiteral("address"), QStringLiteral("http://127.0.0.1/"));
    Put("settings_file", QStringLiteral("seven.ini"), full.ToBytes());

    // A list with holes: an empty entry, a file that does not exist, a path that climbs out of the
    // folder and back, and "-1", with usable drawings before and after them. The reader has to get
    // past the holes to reach 9.pmt.
    support::IniFile gaps;
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("0"), QStringLiteral("{dir}/5.pmt"));
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("1"), QString());
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("2"), QStringLiteral("{dir}/missing.pmt"));
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("3"), QStringLiteral("{dir}/../drawings/2.pmt"));
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("4"), QStringLiteral("-1"));
    gaps.WriteString(QStringLiteral("menuname"), QStringLiteral("5"), QStringLiteral("{dir}/9.pmt"));
    Put("settings_file", QStringLiteral("gaps.ini"), gaps.ToBytes());
    Put("settings_file", QStringLiteral("gaps-cp936.ini"), support::UStringToStdString(QString::fromUtf8(gaps.ToBytes())));
}

// A block holding our recorded metafile, in the layouts the exporter meets.
void WriteMetafileExportSeeds()
{
    platform::MetafileCanvas canvas(64, 48);
    RecordSample(canvas);
    const QByteArray emf = platform::WriteEnhancedMetafile(canvas);
    const QByteArray wmf = platform::WritePlaceableMetafile(canvas);
    struct Layout {
        const char* name;
        // The members follow the order of the target's header: flags, angle, then the box. The
        // angle is in tenths of a degree, so 300 is 30 degrees, and the corners in tenths of a
        // millimetre, so 100 to 600 is 10 to 60 mm.
        std::uint8_t flags;
        std::int16_t angle, x1, y1, x2, y2;
    };
    const Layout layouts[] = {
        {"upright", 0, 0, 100, 100, 600, 400},
        {"turned", 1, 300, 100, 100, 600, 400},
        {"mirrored-group", 2 | 8, 450, -200, -150, 300, 250},
        {"far", 4, 0, 100, 100, 600, 400},
    };
    for (const Layout& layout : layouts) {
        // One byte of flags and five int16 values make 11 bytes. The loop puts the values at
        // offsets 1, 3, 5, 7 and 9, with no padding, which is why the struct is not copied as a
        // whole.
        QByteArray head(11, '\0');
        head[0] = char(layout.flags);
        const std::int16_t fields[] = {layout.angle, layout.x1, layout.y1, layout.x2, layout.y2};
        for (int i = 0; i < 5; ++i)
            qToLittleEndian<std::int16_t>(fields[i], head.data() + 1 + 2 * i);
        Put("metafile_export", QStringLiteral("%1.emf").arg(QLatin1String(layout.name)), head + emf);
        Put("metafile_export", QStringLiteral("%1.wmf").arg(QLatin1String(layout.name)), head + wmf);
        // The run-length metafiles are added for the plain layout alone; with the other layouts
        // each of them would be stored four times over.
        if (layout.flags == 0) {
            for (const auto& [name, bytes] : RunLengthMetafiles())
                Put("metafile_export", name, head + bytes);
        }
    }
}

// One input per class: its code, a draw kind, a zoom exponent, points near
// the canvas centre, a drag kind, then the class's own record.
// Every kind the picture tool takes, small, as writers write them.
void WritePictureToolSeeds()
{
    const QImage image = SampleImage(10, 6);
    // The buffer fills bytes while Qt encodes. A format that Qt cannot write, for instance because
    // its plugin is not installed, leaves bytes empty, and Put then reports the seed as failed.
    auto withQt = [](const QImage& picture, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    Put("picture_tool", QStringLiteral("colour.png"), withQt(image, "png"));
    // The same picture at several pixel depths: one bit, a palette and grey beside full colour, so
    // the reader has to deal with each format's conversion.
    Put("picture_tool", QStringLiteral("one-bit.png"), withQt(image.convertToFormat(QImage::Format_Mono), "png"));
    Put("picture_tool", QStringLiteral("palette.png"), withQt(image.convertToFormat(QImage::Format_Indexed8), "png"));
    Put("picture_tool", QStringLiteral("grey.png"), withQt(image.convertToFormat(QImage::Format_Grayscale8), "png"));
    Put("picture_tool", QStringLiteral("progressive.jpg"), photos::LibjpegPhoto(64, 48, true));
    Put("picture_tool", QStringLiteral("colour.tif"), withQt(image, "tiff"));
    Put("picture_tool", QStringLiteral("rgb24.bmp"), platform::EncodeBmp24(image));
    QByteArray jpeg;
    platform::EncodeJpeg(image, 75, &jpeg);
    Put("picture_tool", QStringLiteral("colour.jpg"), jpeg);
    // Two pixels, black then white: Qt writes no GIF.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B};
    // The size is passed because the data holds zero bytes. Read as a C string it would end after
    // seven bytes, at the upper half of the width 2.
    Put("picture_tool", QStringLiteral("two-dots.gif"), QByteArray(reinterpret_cast<const char*>(gif), sizeof gif));
}

void WriteSymbolZoomSeeds(const std::vector<std::unique_ptr<CEntity>>& entities,
                          const std::vector<std::unique_ptr<CEntity>>& symbols)
{
    // The counter runs on through both lists, so names stay unique and the modes keep cycling.
    // Entity 4, for example, gets exponent 300, draw kind 4 and drag kind 1. Because 3 and 7 share
    // no factor, each exponent meets each draw kind within 21 entities.
    int i = 0;
    for (const auto* list : {&entities, &symbols}) {
        for (const auto& e : *list) {
            const std::int16_t exponent = std::int16_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 300 : -300);
            // 37 bytes: type code, draw kind and a 2-byte exponent, then eight 4-byte coordinates
            // from offset 4 to 35, and the drag kind at 36. The class's record starts right
            // behind.
            QByteArray head(4 + 32 + 1, '\0');
            head[0] = char(e->ClassTypeCode());
            head[1] = char(i % 7);
            qToLittleEndian<std::int16_t>(exponent, head.data() + 2);
            // Four points as x, y pairs, of which the first and the third are the same: (24, 24),
            // (30, 20), (24, 24), (40, 36).
            const std::int32_t points[] = {24, 24, 30, 20, 24, 24, 40, 36};
            for (int k = 0; k < 8; ++k)
                qToLittleEndian<std::int32_t>(points[k], head.data() + 4 + 4 * k);
            head[36] = char(i % 3);
            platform::BinaryWriter out;
            // Save writes the record without a type code, since the code already stands in the
            // first byte of the header. Using EntityRecord here would put four extra bytes before
            // the record and shift all its fields.
            e->Save(out);
            Put("symbol_zoom", QStringLiteral("%1-type%2").arg(i, 2, 10, QLatin1Char('0')).arg(e->ClassTypeCode()),
                head + out.Buffer());
            ++i;
        }
    }
}

// The category file of one block holding the metafile.
QByteArray CategoryOfBlock(const QByteArray& metafile)
{
    // Wraps the metafile in a graphic and that in a named block, so it reaches the decoder by way
    // of the library reader.
    auto block = std::make_unique<CZuhe>();
    block->SetName(QStringLiteral("图块"));
    block->members.push_back(std::make_unique<CGraphic>(TPosition2D(0, 20), TPosition2D(20, 0),
                                                        TBlockPicture(platform::Metafile::FromBytes(metafile))));
    std::vector<std::unique_ptr<CZuhe>> blocks;
    blocks.push_back(std::move(block));
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    return out.Buffer();
}

void WriteCostlyPictures()
{
    using namespace costly;
    // The pictures are built once and reused on the roads below. 8192 x 4096 is about 33.5 million
    // pixels, 128 MB at four bytes each, so 33 brushes that were each decoded in full would come
    // to more than 4 GB from a file of a few kilobytes.
    const QByteArray scans = ProgressiveArithmeticJpeg(8192, 4096, 4, 121);
    const QByteArray flat = ArithmeticJpeg(8192, 4096);
    const QByteArray rle = EmptyRle8Bmp(8192, 4096);
    const QByteArray alpha = AlphaBmp32(8192, 4096);
    const QByteArray brushes = WmfPatternBrushes(33, 8192, 4096);
    const QByteArray stretchDibs = WmfStretchDibs(22, 8192, 4096);
    const QByteArray fourteen = EmfStretchDibits(14, 8192, 4096);
    const QByteArray threeThousand = EmfStretchDibits(3000, 8192, 4096);

    Put("image", QStringLiteral("jpeg-progressive-arithmetic-cmyk-8192x4096-121-scans"), scans);
    Put("image", QStringLiteral("jpeg-arithmetic-8192x4096-106-bytes"), flat);
    // Within the scan limit and the budget, beyond the blocks the file allows.
    const QByteArray thirtyTwo = ProgressiveArithmeticJpeg(2560, 2048, 4, 32);
    const QByteArray smallScans = ProgressiveArithmeticJpeg(512, 512, 4, 32);
    Put("image", QStringLiteral("jpeg-progressive-arithmetic-cmyk-2560x2048-32-scans"), thirtyTwo);
    Put("image", QStringLiteral("jpeg-arithmetic-60000x16000-106-bytes"), ArithmeticJpeg(60000, 16000));
    Put("image", QStringLiteral("bmp-32-bit-alpha-8192x4096-154-bytes"), alpha);

    Put("metafile", QStringLiteral("wmf-33-dib-pattern-brushes-rle8-8192x4096"), brushes);
    Put("metafile", QStringLiteral("wmf-22-stretchdib-rle8-8192x4096"), stretchDibs);
    Put("metafile", QStringLiteral("emf-3000-stretchdibits-rle8-8192x4096"), threeThousand);
    Put("metafile", QStringLiteral("emf-20000-rectangles-filled-with-a-pattern-brush-rle8-4096x4096"),
        EmfPatternFilledRectangles(20000, 4096, 4096));
    Put("metafile_export", QStringLiteral("emf-14-stretchdibits-rle8-8192x4096"), MetafileExportInput(fourteen));
    Put("metafile_export", QStringLiteral("wmf-22-stretchdib-rle8-8192x4096"), MetafileExportInput(stretchDibs));

    // Both targets read whole drawing files, so each drawing is stored under both names: one road
    // loads and saves it, the other also draws and exports it.
    for (const char* target : {"drawing_file", "drawing_render"}) {
        Put(target, QStringLiteral("9-pictures-rle8-8192x4096.pmt"), DrawingOfPictures(9, rle, QStringLiteral(".bmp")));
        Put(target, QStringLiteral("20-pictures-rle8-8192x4096.pmt"),
            DrawingOfPictures(20, rle, QStringLiteral(".bmp")));
        Put(target, QStringLiteral("picture-bmp-holding-a-jpeg-8192x4096.pmt"),
            DrawingOfPictures(1, flat, QStringLiteral(".bmp")));
        Put(target, QStringLiteral("7-pictures-bmp-holding-a-jpeg-8192x4096.pmt"),
            DrawingOfPictures(7, flat, QStringLiteral(".bmp")));
        Put(target, QStringLiteral("picture-jpeg-121-scans-8192x4096.pmt"),
            DrawingOfPictures(1, scans, QStringLiteral(".jpg")));
        Put(target, QStringLiteral("picture-jpeg-32-scans-2560x2048.pmt"),
            DrawingOfPictures(1, thirtyTwo, QStringLiteral(".jpg")));
        Put(target, QStringLiteral("3-pictures-jpeg-32-scans-512x512.pmt"),
            DrawingOfPictures(3, smallScans, QStringLiteral(".jpg")));
        Put(target, QStringLiteral("picture-bmp-32-bit-alpha-8192x4096.pmt"),
            DrawingOfPictures(1, alpha, QStringLiteral(".bmp")));
        Put(target, QStringLiteral("block-wmf-22-stretchdib-rle8-8192x4096.pmt"), DrawingOfBlock(stretchDibs));
        Put(target, QStringLiteral("block-wmf-33-pattern-brushes-rle8-8192x4096.pmt"), DrawingOfBlock(brushes));
        Put(target, QStringLiteral("block-emf-14-stretchdibits-rle8-8192x4096.pmt"), DrawingOfBlock(fourteen));
        // Five copies of one 8192 x 2048 bitmap, 64 MB each at four bytes a pixel. Decoding each
        // copy anew would take 320 MB, where one shared picture takes 64.
        Put(target, QStringLiteral("5-copies-of-a-block-emf-stretchdibits-rle8-8192x2048.pmt"),
            DrawingBytes(*SheetOfBlockCopies(EmfStretchDibits(1, 8192, 2048), 5)));
        Put(target, QStringLiteral("5-copies-of-a-picture-rle8-8192x2048.pmt"),
            DrawingBytes(*SheetOfPictureCopies(EmptyRle8Bmp(8192, 2048), QStringLiteral(".bmp"), 5)));
    }
    // The lettered line of the entity_draw regression, in a drawing at 1:15
    // whose deep zooms draw its texts as outlines hundreds of pixels high.
    for (const char* target : {"drawing_file", "drawing_render"}) {
        // 201 points make 200 segments. x jumps between -100 and 100 and y runs through 0, 1 and
        // 2, so each segment is about 200 long and the whole line about 40000, against which a
        // spacing of 0.02 is tiny.
        std::vector<TPosition2D> zigzag;
        for (int i = 0; i <= 200; ++i)
            zigzag.emplace_back(i % 2 ? 100.0 : -100.0, double(i % 3));
        auto line = std::make_unique<CZBreakLine>(zigzag);
        line->SetText(QStringLiteral("W"));
        line->labelSpacing = 0.02;
        Tpmtgra drawing;
        drawing.settings.drawingScale = 15;
        drawing.AddEntity(std::move(line));
        Put(target, QStringLiteral("lettered-line-200-segments-pieces-0.02-at-1-to-15.pmt"), DrawingBytes(drawing));
    }
    // The same category goes in twice: alone, and behind an index that names it, so that the
    // library's own steps such as building thumbnails meet it too.
    Put("library_file", QStringLiteral("block-wmf-22-stretchdib-rle8-8192x4096.htk"), CategoryOfBlock(stretchDibs));
    Put("library_files", QStringLiteral("block-wmf-22-stretchdib-rle8-8192x4096"),
        LibraryFilesInput({{QStringLiteral("图块"), QStringLiteral("Tuku1.htk")}}, CategoryOfBlock(stretchDibs)));
}

// Files of a few hundred bytes whose exports wrote tens of megabytes.
void WriteCostlyExports()
{
    using namespace costly;
    // Both metafiles are built once and stored bare and with the export header, so reading and
    // exporting are each tested on the same bytes. The EMF also goes into a drawing as a block.
    const QByteArray patternEmf = EmfPatternRectangle();
    const QByteArray patternWmf = WmfPatternRectangle();
    Put("metafile", QStringLiteral("emf-pattern-brush-rle8-4096x4096-filling-a-rectangle"), patternEmf);
    Put("metafile", QStringLiteral("wmf-pattern-brush-rle8-4096x4096-filling-a-rectangle"), patternWmf);
    Put("metafile_export", QStringLiteral("emf-pattern-brush-rle8-4096x4096-filling-a-rectangle"),
        MetafileExportInput(patternEmf));
    Put("metafile_export", QStringLiteral("wmf-pattern-brush-rle8-4096x4096-filling-a-rectangle"),
        MetafileExportInput(patternWmf));
    Put("drawing_render", QStringLiteral("block-emf-pattern-brush-rle8-4096x4096.pmt"), DrawingOfBlock(patternEmf));
    // The same bitmap on a sheet once, 5 and 100 times, to show whether the cost of an export
    // grows with the number of copies. The count is part of the name, so the three files do not
    // replace each other.
    for (int copies : {1, 5, 100})
        Put("drawing_render", QStringLiteral("a0-%1-blocks-emf-stretchdibits-rle8-8192x2048.pmt").arg(copies),
            A0DrawingOfBlocks(EmfPageBitmap(), copies));
}

int main(int argc, char** argv)
{
    // Counted as the costly mode only when an output folder follows, which is why the argument
    // count is tested before argv[1] is compared.
    const bool costly = argc == 3 && std::strcmp(argv[1], "--costly-pictures") == 0;
    if (argc != 2 && !costly) {
        std::fprintf(stderr, "usage: %s [--costly-pictures] OUTDIR\n", argv[0]);
        return 2;
    }
    // Needed before any writer runs: the samples paint on images and lay out text, which in Qt
    // requires the application object.
    fuzzing::EnsureFuzzApplication();
    // The folder is the last argument in both forms: argv[1] without the option and argv[2] with
    // it.
    g_out = QString::fromLocal8Bit(argv[argc - 1]);
    // Returns before the folder is cleared below, so the costly files are added to what OUTDIR
    // already holds. Moving the removal up would wipe a regression folder that this mode writes
    // into.
    if (costly) {
        WriteCostlyPictures();
        WriteCostlyExports();
        return g_ok ? 0 : 1;
    }
    // The ordinary run starts by deleting OUTDIR with everything in it, so seeds that are no
    // longer written do not linger. Pass a folder kept for seeds alone; Put makes it again with
    // the first file.
    QDir(g_out).removeRecursively();

    // One list serves several writers, which clone or save the entities and leave the originals
    // unchanged. A writer that altered them would change the seeds of the writers called after it.
    const std::vector<std::unique_ptr<CEntity>> entities = SampleEntities();
    WriteEntitySeeds(entities);
    WriteSymbolSeeds(SymbolEntities());
    WriteDrawingSeeds(entities);
    WriteFontSeeds();
    WriteStringSeeds();
    WriteMetafileSeeds(entities);
    WriteImageSeeds();
    WriteRunLengthSeeds();
    WriteIniSeeds();
    WriteJetSeeds();
    WriteLibrarySeeds(entities);
    const std::vector<std::unique_ptr<CEntity>> symbols = SymbolEntities();
    WriteLibraryFilesSeeds(entities, symbols);
    WriteUpdateAnswerSeeds();
    WriteSettingsFileSeeds();
    WriteMetafileExportSeeds();
    WriteSymbolZoomSeeds(entities, symbols);
    WritePictureToolSeeds();
    // Reached even when some seeds failed. The messages on stderr name the files, and the exit
    // code tells a build step that the corpus is incomplete.
    return g_ok ? 0 : 1;
}
