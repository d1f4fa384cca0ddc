/*
 * Checks what a drawing puts on a canvas, into preview and export pictures, and onto the
 * clipboard. Spy entities count their draws to show which ones a pass reached, while pixel probes
 * show where the ink landed. Much of the expected geometry rests on a view with one pixel per
 * millimetre or on the default sheet at 96 dpi, so the pixel positions follow from page size,
 * margins and scale. Message recorders catch the warnings of refused operations. The last tests
 * look at the item lists a drawing hands to its legends.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "platform/user_messages.h"

using pixelprobes::CountWhere;
using pixelprobes::InkedPixels;

namespace {

const QString kEditable = QStringLiteral("可编辑");
const QString kDisplayOnly = QStringLiteral("只显示");
const QString kHidden = QStringLiteral("隐藏");
const QString kSizeMessage = QStringLiteral("请检查场地、纸张大小及比例尺设置!");

constexpr QRgb kWhitePixel = 0xFFFFFFFF;

// Lives outside the entity, so a test can read the counts without reaching into the drawing.
struct DrawLog {
    int draws = 0;
    int grips = 0;
};

// A rectangle that counts its draws and grips, and can fail while drawing.
class SpyRect : public CRectangle {
public:
    // The log is borrowed, not owned, and must outlive the drawing passes. A clone copies the
    // pointer and so counts into the same log.
    SpyRect(TPosition2D a, TPosition2D b, DrawLog* log, bool throws = false)
        : CRectangle(a, b), log_(log), throws_(throws)
    {
    }
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<SpyRect>(*this); }
    void Draw(TDrawMode mode) const override
    {
        // Counted before the throw, so a failing entity still shows that it was reached.
        ++log_->draws;
        if (throws_) {
            // Fails half-way, leaving a clip that would hide everything after.
            mode.canvas->SaveDC();
            // The saved state is deliberately not restored. Unless the drawing puts the canvas
            // back after the exception, this one-pixel clip swallows the entities that follow.
            mode.canvas->SetClipRect(QRect(0, 0, 1, 1));
            throw std::runtime_error("broken entity");
        }
        CRectangle::Draw(mode);
    }
    void DrawGrips(TDrawMode mode) const override
    {
        ++log_->grips;
        CRectangle::DrawGrips(mode);
    }

private:
    DrawLog* log_;
    bool throws_;
};

// A legend stand-in: code 19, keeps the list it is handed.
class SpyLegend : public CRectangle, public CLegendItemsHolder {
public:
    SpyLegend() : CRectangle(TPosition2D(0, 0), TPosition2D(10, 10)) { typeId = 19; }
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<SpyLegend>(*this); }
    // Keeps the last list and counts the calls, so a test can tell a fresh list from a stale one
    // and one call per pass from several. The pointers are borrowed from the drawing.
    void SetLegendItems(std::vector<CEntity*> list) override
    {
        items = std::move(list);
        ++handedOver;
    }
    std::vector<CEntity*> items;
    int handedOver = 0;
};

template <class T, class... Args>
T* Add(Tpmtgra& drawing, Args&&... args)
{
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // Read before the move empties the unique_ptr. The drawing owns the entity from then on, and
    // the typed pointer lets tests set fields or compare identity.
    T* raw = owned.get();
    drawing.AddEntity(std::move(owned));
    return raw;
}

bool Dark(QRgb pixel)
{
    // The grey value weighs the channels, so pure red (87) and pure blue (39) count as dark while
    // yellow (215) does not.
    return qGray(pixel) < 128;
}

// A view where one drawing millimetre is one device pixel: a 300 x 215
// image with the sheet centre at (150, 107).
struct MillimetreView {
    platform::ImageCanvas canvas{300, 215};
    TDrawMode mode;
    MillimetreView()
    {
        // Drawing point (0, 0) lands on pixel (150, 107). The default 297 x 210 sheet therefore
        // reaches from x 150 - 148.5 = 1.5 to 298.5 and from y 107 - 105 = 2 to 212.
        mode.Init(&canvas, DrawNormal, 1.0, 1.0, 150, 107, 0.0, 0.0);
        // With 96 taken as the millimetres in an inch, sizes given in paper millimetres also come
        // out as one pixel each at 96 dpi.
        mode.mmPerInch = 96.0;
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }
};

// The default sheet at 96 dpi is 1122 x 793 pixels with its centre at
// (561, 396).
constexpr int kSheetWidthPx = 1122;
// Both sizes are cut, not rounded: 297 * 96 / 25.4 is 1122.5 and 210 * 96 / 25.4 is 793.7.
constexpr int kSheetHeightPx = 793;

int MmToPx(double mm)
{
    // Cuts towards zero in the same way: 45 mm gives 170 pixels, 55 mm gives 207 and 128.5 mm
    // gives 485.
    return int(mm * 96.0 / 25.4);
}

// A thick horizontal line through the sheet centre, 100 mm long on paper.
void AddCentreLine(Tpmtgra& drawing)
{
    // Reads the scale at the time of the call, so a test that wants 100 mm on paper must set the
    // scale first.
    const double s = drawing.settings.drawingScale;
    CLine* line = Add<CLine>(drawing, TPosition2D(-50 * s, 0.0), TPosition2D(50 * s, 0.0));
    line->penWidth = 5;
}

// ---------------------------------------------------------------------------
// Culling and guarded drawing

TEST(DrawingView, DrawsEntitiesMeetingTheClipBoxAndSkipsOthersEntirely)
{
    Tpmtgra drawing;
    DrawLog inside, partly, outside, hidden;
    Add<SpyRect>(drawing, TPosition2D(-10, -10), TPosition2D(10, 10), &inside);
    // Starts at pixel 150 + 140 = 290 of 300 and runs far out of the window: an entity is kept as
    // soon as its box meets the clip box, not only when it lies inside.
    Add<SpyRect>(drawing, TPosition2D(140, -5), TPosition2D(400, 5), &partly);
    Add<SpyRect>(drawing, TPosition2D(400, 400), TPosition2D(410, 410), &outside);
    SpyRect* onHidden = Add<SpyRect>(drawing, TPosition2D(-5, -5), TPosition2D(5, 5), &hidden);
    onHidden->layer = 2;
    drawing.layers = {{kHidden, 2}};

    MillimetreView view;
    drawing.Draw(view.mode, false);
    EXPECT_EQ(inside.draws, 1);
    EXPECT_EQ(partly.draws, 1);
    EXPECT_EQ(outside.draws, 0);
    EXPECT_EQ(hidden.draws, 0);
    // The partly visible rectangle's left edge is inked inside the window.
    EXPECT_TRUE(Dark(view.At(290, 107)));
    // The mode is passed by reference, and Draw leaves it on the outline kind it uses last.
    EXPECT_EQ(view.mode.drawKind, DrawOutline);
}

TEST(DrawingView, ClipBoxOfTheCanvasDecides)
{
    Tpmtgra drawing;
    DrawLog left, right;
    Add<SpyRect>(drawing, TPosition2D(-100, -10), TPosition2D(-90, 10), &left);
    Add<SpyRect>(drawing, TPosition2D(90, -10), TPosition2D(100, 10), &right);
    MillimetreView view;
    // Only the left half stays open. The rectangles lie at pixels 50 to 60 and 240 to 250, both on
    // the canvas, so the clip box and not the canvas size must decide.
    view.canvas.SetClipRect(QRect(0, 0, 150, 215));
    drawing.Draw(view.mode, false);
    EXPECT_EQ(left.draws, 1);
    EXPECT_EQ(right.draws, 0);
}

// Random drawings, saved and read back so texts start without a known scale,
// render the same with and without culling.
class CullingIdentity : public testing::TestWithParam<double> {};

TEST_P(CullingIdentity, CulledViewEqualsUnculledRender)
{
    const double s = GetParam();
    // Positions and sizes below are multiplied by s, as is the view, so both parameter values show
    // the same arrangement on paper.
    Tpmtgra source;
    source.settings.drawingScale = s;
    // A fixed seed gives the same drawing on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-300, 300), y(-200, 200), d(1, 40);
    std::uniform_int_distribution<int> pen(1, 9);
    platform::FontValue font;
    for (int i = 0; i < 600; ++i) {
        const TPosition2D a(x(random) * s, y(random) * s);
        const TPosition2D b(a.x + d(random) * s, a.y + d(random) * s);
        std::unique_ptr<CEntity> e;
        switch (i % 6) {
        case 0: e = std::make_unique<CLine>(a, b); break;
        case 1: e = std::make_unique<CBreakLine>(std::vector<TPosition2D>{a, b, TPosition2D(b.x, a.y)}); break;
        case 2: e = std::make_unique<CCircle>(a, d(random) * s); break;
        // First and third point share their x and the second lies at least s to the right, so the
        // three are never on one line.
        case 3: e = std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + s)); break;
        case 4:
            e = std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊基础")}, font);
            break;
        default: e = std::make_unique<CRectangle>(a, b); break;
        }
        e->penWidth = pen(random);
        source.AddEntity(std::move(e));
    }
    // Texts whose anchors lie just left of the view: only their bodies, at
    // the drawing scale, reach into it.
    platform::ImageCanvas probeCanvas(1, 1);
    TDrawMode probe;
    probe.Init(&probeCanvas, DrawNormal, 0.5 * s, s, 200, 150, -200.0, 100.0);
    for (int row = 0; row < 6; ++row) {
        // One pixel is 0.5 * s drawing units, so moving the anchor by 4 * s puts it 8 pixels left
        // of the view. The box is 40 * s wide, 80 pixels, and reaches well into it.
        TPosition2D edge = probe.DeviceToDoc(TPosition2D(0, 20 + 45 * row));
        edge.x -= 4 * s;
        source.AddEntity(std::make_unique<CMText>(CRectangle(edge, TPosition2D(edge.x + 40 * s, edge.y - 10 * s)),
                                                  QStringList{QStringLiteral("塔吊基础塔吊基础")}, font));
    }
    platform::BinaryWriter out;
    source.WriteFileRecord(out);
    const QByteArray bytes = out.TakeBuffer();
    // Two separate drawings are read from the same bytes, so whatever one rendering leaves in its
    // entities cannot help the other. Each needs its own reader, as reading moves the position on.
    Tpmtgra culled, unculled;
    platform::BinaryReader in1(bytes), in2(bytes);
    culled.ReadFileRecord(in1);
    unculled.ReadFileRecord(in2);

    // Zoomed in twice over a corner, so most entities lie outside.
    platform::ImageCanvas a(400, 300), b(400, 300);
    TDrawMode viewA, viewB;
    viewA.Init(&a, DrawNormal, 0.5 * s, s, 200, 150, -200.0, 100.0);
    viewB.Init(&b, DrawNormal, 0.5 * s, s, 200, 150, -200.0, 100.0);
    // Draw skips entities by their boxes while DrawVisibleEntities serves as the unculled
    // reference. A box that is too small for its entity would show as missing ink in the first
    // image.
    culled.Draw(viewA, false);
    unculled.DrawVisibleEntities(viewB);
    // Without this, two blank images would count as equal and the test would pass for nothing.
    ASSERT_GT(CountWhere(a.Image(), Dark, a.Image().rect()), 1000);
    EXPECT_TRUE(a.Image() == b.Image());
}

INSTANTIATE_TEST_SUITE_P(Scales, CullingIdentity, testing::Values(1.0, 50.0));

TEST(DrawingView, AFailingEntityLosesOnlyItsOwnPicture)
{
    struct Road {
        const char* name;
        std::function<void(Tpmtgra&, TDrawMode&)> render;
    };
    // The four ways entities get drawn. Each must catch the exception per entity, not around the
    // whole loop, or the last rectangle would be lost.
    const std::vector<Road> roads = {
        {"view", [](Tpmtgra& d, TDrawMode& m) { d.Draw(m, true); }},
        {"output", [](Tpmtgra& d, TDrawMode& m) { d.DrawForOutput(m); }},
        {"preview", [](Tpmtgra& d, TDrawMode& m) { d.DrawVisibleEntities(m); }},
        {"selection", [](Tpmtgra& d, TDrawMode& m) { m.drawKind = DrawNormal; d.DrawSelection(m); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Tpmtgra drawing;
        DrawLog before, broken, after;
        CEntity* e1 = Add<SpyRect>(drawing, TPosition2D(-50, -10), TPosition2D(-40, 10), &before);
        CEntity* e2 = Add<SpyRect>(drawing, TPosition2D(-5, -5), TPosition2D(5, 5), &broken, true);
        CEntity* e3 = Add<SpyRect>(drawing, TPosition2D(40, -10), TPosition2D(50, 10), &after);
        for (CEntity* e : {e1, e2, e3})
            drawing.AddToSelection(e);
        MillimetreView view;
        EXPECT_NO_THROW(road.render(drawing, view.mode));
        // Exactly one call: the failing entity is reached but not tried again.
        EXPECT_EQ(broken.draws, 1);
        EXPECT_EQ(after.draws, 1);
        EXPECT_TRUE(Dark(view.At(190, 100)));  // left edge of the last one, off its grips
    }
}

TEST(DrawingView, SelectionShowsGripsOutsideHiddenLayers)
{
    Tpmtgra drawing;
    drawing.layers = {{kEditable, 0}, {kDisplayOnly, 1}, {kHidden, 2}};
    DrawLog logs[3];
    for (int layer = 0; layer < 3; ++layer) {
        SpyRect* e = Add<SpyRect>(drawing, TPosition2D(-10, -10), TPosition2D(10, 10), &logs[layer]);
        e->layer = layer;
        drawing.AddToSelection(e);
    }
    MillimetreView view;
    // Draw ends with the selection in the outline kind, which shows grips. The hidden layer gets
    // neither picture nor grips although its entity is selected.
    drawing.Draw(view.mode, false);
    EXPECT_EQ(logs[0].grips, 1);
    EXPECT_EQ(logs[1].grips, 1);
    EXPECT_EQ(logs[2].grips, 0);
    EXPECT_EQ(logs[2].draws, 0);

    // Draw kind 0 redraws the selection instead.
    for (DrawLog& log : logs)
        log = {};
    // A copy with the kind set back, because Draw changed the one in the view.
    TDrawMode plain = view.mode;
    plain.drawKind = DrawNormal;
    drawing.DrawSelection(plain);
    EXPECT_EQ(logs[0].draws, 1);
    EXPECT_EQ(logs[1].draws, 1);
    EXPECT_EQ(logs[0].grips + logs[1].grips + logs[2].grips + logs[2].draws, 0);
}

TEST(DrawingView, BoxFramesFollowEntitiesWhenAsked)
{
    Tpmtgra drawing;
    platform::FontValue font;
    Add<CMText>(drawing, CRectangle(TPosition2D(-20, 5), TPosition2D(20, -5)), QStringList{QStringLiteral("基础")},
                font);
    MillimetreView plain, framed;
    drawing.Draw(plain.mode, false);
    // The flag asks for the box frames. Both views are otherwise alike, so extra dark pixels can
    // come only from the frame around the text.
    drawing.Draw(framed.mode, true);
    EXPECT_GT(CountWhere(framed.canvas.Image(), Dark, framed.canvas.Image().rect()),
              CountWhere(plain.canvas.Image(), Dark, plain.canvas.Image().rect()));
}

// ---------------------------------------------------------------------------
// Sheet, grid, frame and tables

// Vertical runs of the colour along a row, or horizontal ones down a column.
int RunsAlong(const QImage& image, bool row, int at, QRgb colour)
{
    int runs = 0;
    bool inside = false;
    const int n = row ? image.width() : image.height();
    for (int i = 0; i < n; ++i) {
        // Neighbouring hits form one run, so a line several pixels thick still counts once.
        const bool hit = (row ? image.pixel(i, at) : image.pixel(at, i)) == colour;
        runs += hit && !inside ? 1 : 0;
        inside = hit;
    }
    return runs;
}

TEST(DrawingSheet, GridStartsAtTheTopLeftAndStopsShortOfTheFarEdges)
{
    struct Case {
        double gridX, gridY;
        int vertical, horizontal;
    };
    // Lines start at 0 and must stay below the far edge. Step 10 gives 0 to 290 on the 297 side,
    // 30 lines, and 0 to 200 on the 210 side, 21 lines, since 210 is the edge itself. Steps 50 and
    // 100 give 6 and 3. If either step is zero, negative or NaN, neither direction is drawn.
    const Case cases[] = {{10, 10, 30, 21}, {50, 100, 6, 3}, {0, 10, 0, 0}, {10, -5, 0, 0}, {NAN, 10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridX << " x " << c.gridY);
        Tpmtgra drawing;
        drawing.settings.gridX = c.gridX;
        drawing.settings.gridY = c.gridY;
        // Colours are stored with red in the lowest byte, the reverse of Qt's order.
        drawing.settings.gridColor = 0x0000FF;  // red
        drawing.settings.gridPenStyle = 0x100;  // solid in the low byte
        MillimetreView view;
        drawing.DrawGrid(view.mode);
        const QRgb red = qRgb(255, 0, 0);
        // Between grid lines: row 3 mm below the top edge, column 3 mm in.
        EXPECT_EQ(RunsAlong(view.canvas.Image(), true, 2 + 3, red), c.vertical);
        EXPECT_EQ(RunsAlong(view.canvas.Image(), false, 1 + 3, red), c.horizontal);
    }
}

TEST(DrawingSheet, GridHiddenDrawsNothing)
{
    Tpmtgra drawing;
    drawing.settings.gridShown = 0;
    MillimetreView view;
    drawing.DrawGrid(view.mode);
    EXPECT_EQ(InkedPixels(view.canvas.Image()), 0);
}

TEST(DrawingSheet, PageFillsTheSheetAndInksItsEdges)
{
    Tpmtgra drawing;
    drawing.pageColor = 0x00FFFF;  // yellow
    // The grid is off so that a grid line cannot fall on one of the sampled pixels.
    drawing.settings.gridShown = 0;
    MillimetreView view;
    drawing.DrawPage(view.mode);
    // Sheet from x 1.5 to 298.5 and y 2 to 212 in device pixels.
    EXPECT_EQ(view.At(150, 100), qRgb(255, 255, 0));
    EXPECT_EQ(view.At(299, 100), kWhitePixel);
    EXPECT_EQ(view.At(150, 214), kWhitePixel);
    EXPECT_EQ(view.At(1, 100), qRgb(0, 0, 0));
    EXPECT_EQ(view.At(150, 2), qRgb(0, 0, 0));
}

TEST(DrawingSheet, PageFillStaysInsideTheClipBox)
{
    Tpmtgra drawing;
    drawing.pageColor = 0x00FFFF;
    drawing.settings.gridShown = 0;
    MillimetreView view;
    // Opens pixels 100 to 199 across and 50 to 149 down, well inside the sheet.
    view.canvas.SetClipRect(QRect(100, 50, 100, 100));
    drawing.DrawPage(view.mode);
    EXPECT_EQ(view.At(150, 100), qRgb(255, 255, 0));
    EXPECT_EQ(view.At(50, 100), kWhitePixel);
    // The sheet edges lie outside the clip box: none is drawn along it.
    EXPECT_EQ(view.At(100, 100), qRgb(255, 255, 0));
}

// Frame: inner corners (21, 12) and (288, 202) with one pixel a millimetre.
TEST(DrawingSheet, FrameAndTablesLandInTheirCorners)
{
    Tpmtgra drawing;
    drawing.settings.frameColor = 0xFF0000;  // blue
    MillimetreView view;
    drawing.DrawFrameAndTables(view.mode);
    const QImage& image = view.canvas.Image();
    const QRgb blue = qRgb(0, 0, 255);
    // The default margins are 20 on the left and 10 on the other sides, so the frame starts at 1.5
    // + 20 across and 2 + 10 down. The probes at 286 and 201 lie slightly inside the right and
    // bottom corners, within the thick frame line.
    EXPECT_EQ(view.At(21, 100), blue);
    EXPECT_EQ(view.At(150, 12), blue);
    EXPECT_EQ(view.At(286, 100), blue);
    EXPECT_EQ(view.At(150, 201), blue);
    EXPECT_EQ(view.At(150, 100), kWhitePixel);

    // Counts ink that is neither paper nor frame, so the blue frame line cannot pass for a table.
    auto table = [](QRgb p) { return p != kWhitePixel && p != qRgb(0, 0, 255); };
    // Title block (84 x 28 mm with its pixel borders) in the bottom-right.
    EXPECT_GT(CountWhere(image, table, QRect(206, 176, 78, 22)), 50);
    // The strip just above the title block must be empty, which shows that the table hangs on the
    // bottom corner and has its proper height.
    EXPECT_EQ(CountWhere(image, table, QRect(206, 150, 78, 20)), 0);
    // Countersign table turned down the left edge, in the binding margin.
    EXPECT_GT(CountWhere(image, table, QRect(8, 15, 12, 80)), 30);
    // An unturned countersign table would run along the top edge and leave ink in this strip.
    EXPECT_EQ(CountWhere(image, table, QRect(30, 15, 80, 6)), 0);
}

TEST(DrawingSheet, FrameHiddenLeavesViewPrintAndExportBare)
{
    Tpmtgra drawing;
    drawing.settings.frameShown = 0;
    MillimetreView view;
    drawing.DrawFrameAndTables(view.mode);
    EXPECT_EQ(InkedPixels(view.canvas.Image()), 0);

    // The preview shares the rule: with no entities and no frame the page image stays white, as it
    // contains neither grid nor sheet edges.
    const QImage preview = drawing.RenderPreviewBitmap(297, 210);
    EXPECT_EQ(InkedPixels(preview), 0);
}

// Odd stored values draw as their bounded stand-ins and stay stored.
TEST(DrawingSheet, OddSettingsDrawAsTheirBoundedValues)
{
    struct Case {
        const char* what;
        void (*odd)(TDrawingSettings&);
        void (*bounded)(TDrawingSettings&);
    };
    const Case cases[] = {
        {"scale 0", [](TDrawingSettings& s) { s.drawingScale = 0.0; },
         [](TDrawingSettings& s) { s.drawingScale = 1.0; }},
        {"scale negative", [](TDrawingSettings& s) { s.drawingScale = -4.0; },
         [](TDrawingSettings& s) { s.drawingScale = 1.0; }},
        {"scale NaN", [](TDrawingSettings& s) { s.drawingScale = NAN; },
         [](TDrawingSettings& s) { s.drawingScale = 1.0; }},
        {"frame width huge", [](TDrawingSettings& s) { s.frameWidth = 2000000000; },
         [](TDrawingSettings& s) { s.frameWidth = TDrawingSettings::kMaxFrameWidth; }},
        {"frame width negative", [](TDrawingSettings& s) { s.frameWidth = -7; },
         [](TDrawingSettings& s) { s.frameWidth = 0; }},
        {"margins huge", [](TDrawingSettings& s) { s.marginLeft = s.marginBottom = 2000000000; },
         [](TDrawingSettings& s) { s.marginLeft = s.marginBottom = TDrawingSettings::kMaxMargin; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tpmtgra odd, bounded;
        // The lines are added before the settings change, so both get the same coordinates. Added
        // later, the line would be built from the odd scale, NaN included.
        AddCentreLine(odd);
        AddCentreLine(bounded);
        c.odd(odd.settings);
        c.bounded(bounded.settings);
        const TDrawingSettings stored = odd.settings;
        const QImage got = odd.RenderPreviewBitmap(297, 210);
        // A refused preview is a null image, and two null images would compare as equal.
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got, bounded.RenderPreviewBitmap(297, 210));
        // Compares bytes, so a NaN scale still matches itself. Drawing may bound a value for its
        // own use but must not write it back.
        EXPECT_EQ(std::memcmp(&stored, &odd.settings, sizeof stored), 0);
    }
}

// ---------------------------------------------------------------------------
// Preview page image

TEST(DrawingPreview, PageImageHasThePaperSizeWithEntitiesAndFrame)
{
    Tpmtgra drawing;
    // Set before the line is added, which then runs from -200 to 200 in the drawing and covers 50
    // mm to each side on paper. The probes at 45 and 55 mm lie on either side of its end.
    drawing.settings.drawingScale = 4.0;
    AddCentreLine(drawing);
    const QImage image = drawing.RenderPreviewBitmap(297, 210);
    ASSERT_EQ(image.size(), QSize(kSheetWidthPx, kSheetHeightPx));
    EXPECT_TRUE(Dark(image.pixel(561, 396)));
    EXPECT_TRUE(Dark(image.pixel(561 + MmToPx(45), 396)));
    EXPECT_FALSE(Dark(image.pixel(561 + MmToPx(55), 396)));
    // Frame's left inner edge, 128.5 mm left of the centre.
    EXPECT_GT(CountWhere(image, Dark, QRect(561 - MmToPx(128.5) - 3, 300, 7, 1)), 0);
    EXPECT_EQ(image.pixel(2, 2), kWhitePixel);
}

TEST(DrawingPreview, ImpossibleSizeIsRefusedWithTheWarning)
{
    Tpmtgra drawing;
    // Too large, zero, negative and not a number. Each one must give a null image and a single
    // warning, so the recorder is new for each pair.
    for (const auto& [w, h] : std::vector<std::pair<double, double>>{{1e9, 210}, {0, 210}, {297, -1}, {NAN, 5}}) {
        platform::MessageRecorder recorder;
        EXPECT_TRUE(drawing.RenderPreviewBitmap(w, h).isNull());
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.Messages()[0].text, kSizeMessage);
        EXPECT_EQ(recorder.Messages()[0].caption, QStringLiteral("警告"));
    }
}

// ---------------------------------------------------------------------------
// Picture export

QImage PlayedMetafile(const QString& path)
{
    const platform::Metafile metafile = platform::Metafile::FromFile(path);
    platform::ImageCanvas canvas(kSheetWidthPx, kSheetHeightPx);
    platform::PlayMetafile(canvas, metafile, QRectF(0, 0, kSheetWidthPx, kSheetHeightPx));
    // The deep copy makes the pixels independent of the canvas, which is gone when the function
    // returns.
    return canvas.Image().copy();
}

QImage DecodedPicture(const QString& path, platform::PictureKind kind)
{
    const platform::PictureFile picture = platform::PictureFile::FromFile(path);
    EXPECT_EQ(picture.Kind(), kind);
    return picture.Image();
}

TEST(DrawingExport, EveryFormatReadsBackWithEntitiesAndFrameInPlace)
{
    struct Case {
        const char* name;
        std::function<QImage(const QString&)> read;
    };
    // The upper-case name shows that the format is chosen from the extension without regard to
    // case.
    const std::vector<Case> cases = {
        {"plan.wmf", PlayedMetafile},
        {"plan.emf", PlayedMetafile},
        {"plan.bmp", [](const QString& p) { return DecodedPicture(p, platform::PictureKind::Bmp); }},
        {"plan.jpg", [](const QString& p) { return DecodedPicture(p, platform::PictureKind::Jpeg); }},
        {"PLAN.JPG", [](const QString& p) { return DecodedPicture(p, platform::PictureKind::Jpeg); }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tpmtgra drawing;
        drawing.settings.drawingScale = 2.0;
        // Yellow paper would give a grey value of 215 at the last probe, which asks for more than
        // 240, so output on coloured paper would fail there.
        drawing.pageColor = 0x00FFFF;  // not used by output
        AddCentreLine(drawing);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        platform::MessageRecorder recorder;
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        EXPECT_TRUE(recorder.Messages().empty());
        const QImage image = c.read(path);
        ASSERT_EQ(image.size(), QSize(kSheetWidthPx, kSheetHeightPx));
        EXPECT_TRUE(Dark(image.pixel(561, 396)));
        EXPECT_TRUE(Dark(image.pixel(561 + MmToPx(45), 396)));
        EXPECT_FALSE(Dark(image.pixel(561 + MmToPx(55), 396)));
        EXPECT_GT(CountWhere(image, Dark, QRect(561 - MmToPx(128.5) - 3, 300, 7, 1)), 0);
        // A limit of 240 instead of exact white leaves room for the small losses of JPEG.
        EXPECT_GT(qGray(image.pixel(300, 200)), 240);  // white sheet, no grid
    }
}

TEST(DrawingExport, FrameHiddenIsNotExported)
{
    QTemporaryDir dir;
    Tpmtgra drawing;
    drawing.settings.frameShown = 0;
    const QString path = dir.filePath(QStringLiteral("bare.bmp"));
    ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
    const QImage image = DecodedPicture(path, platform::PictureKind::Bmp);
    EXPECT_EQ(CountWhere(image, Dark, image.rect()), 0);
}

TEST(DrawingExport, FailuresAreReportedAndWriteNothing)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString path;
        double pageWidth;
        TExportResult result;
        QString message;
    };
    // The unknown format message names the file alone, while the failed write gives the whole
    // path. Metafiles are held to a size limit like bitmaps.
    const std::vector<Case> cases = {
        {"unknown extension", dir.filePath(QStringLiteral("plan.png")), 297, TExportResult::UnknownFormat,
         QStringLiteral("不支持的图片格式：plan.png")},
        {"no extension", dir.filePath(QStringLiteral("plan")), 297, TExportResult::UnknownFormat,
         QStringLiteral("不支持的图片格式：plan")},
        {"missing folder", dir.filePath(QStringLiteral("none/plan.bmp")), 297, TExportResult::WriteFailed,
         QStringLiteral("图片文件保存失败：") + dir.filePath(QStringLiteral("none/plan.bmp"))},
        {"huge bitmap", dir.filePath(QStringLiteral("huge.jpg")), 1e7, TExportResult::SizeRefused, kSizeMessage},
        {"huge metafile", dir.filePath(QStringLiteral("huge.wmf")), 1e7, TExportResult::SizeRefused, kSizeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tpmtgra drawing;
        drawing.pageWidth = c.pageWidth;
        platform::MessageRecorder recorder;
        EXPECT_EQ(drawing.ExportPicture(c.path), c.result);
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.Messages()[0].text, c.message);
        // No target may be created, not even an empty one, whichever way the export fails.
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

TEST(DrawingExport, FailedExportKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.bmp"));
    Tpmtgra drawing;
    ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same QFile can be opened again after the second export, when it reads
    // whatever then stands at the path.
    file.close();
    // Makes the next export fail on its size, which must be decided before the existing picture is
    // touched.
    drawing.pageHeight = 1e7;
    platform::MessageRecorder recorder;
    EXPECT_EQ(drawing.ExportPicture(path), TExportResult::SizeRefused);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(DrawingExport, FailedWriteOrRenameKeepsThePreviousFile)
{
    QTemporaryDir dir;
    Tpmtgra drawing;
    for (const char* name : {"keep.bmp", "keep.jpg", "keep.emf", "keep.wmf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_EQ(drawing.ExportPicture(path), TExportResult::Written);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        for (const auto step : {platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
            const platform::ScopedAtomicWriteFailure failure(step);
            platform::MessageRecorder recorder;
            EXPECT_EQ(drawing.ExportPicture(path), TExportResult::WriteFailed);
            // Shows that the injected failure was met, so the message below belongs to this step
            // and not to some earlier refusal.
            EXPECT_EQ(failure.Failures(), 1);
            ASSERT_EQ(recorder.Messages().size(), 1u);
            EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("图片文件保存失败：") + path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
        }
    }
    // The four good pictures and nothing else: eight failed attempts left no temporary file,
    // hidden ones included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// ---------------------------------------------------------------------------
// Selection as a bitmap, application clipboard

TEST(DrawingClipboard, EmptySelectionIsRefusedWithTheMessage)
{
    Tpmtgra drawing;
    // There is an entity but it is not selected, so the refusal depends on the selection and not
    // on an empty drawing.
    Add<CRectangle>(drawing, TPosition2D(0, 0), TPosition2D(10, 5));
    platform::MessageRecorder recorder;
    EXPECT_FALSE(drawing.CopyPictureToClipboard());
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("至少选择一个图元!"));
    EXPECT_EQ(recorder.Messages()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(recorder.Messages()[0].icon, platform::MessageIcon::Warning);
}

TEST(DrawingClipboard, SelectionBitmapIsThePaperSizeOfTheGrownExtentOnWhite)
{
    for (double s : {1.0, 10.0}) {
        SCOPED_TRACE(s);
        Tpmtgra drawing;
        drawing.settings.drawingScale = s;
        CEntity* rect = Add<CRectangle>(drawing, TPosition2D(0.0, 0.0), TPosition2D(10 * s, 5 * s));
        // Taking this rectangle into the extent would make the bitmap far wider, so the size check
        // also shows that only the selection counts.
        Add<CRectangle>(drawing, TPosition2D(-100 * s, 0.0), TPosition2D(-90 * s, 5 * s));  // not selected
        drawing.AddToSelection(rect);
        const QImage image = drawing.SelectionBitmap();
        // 12 x 7 mm at 96 dpi.
        ASSERT_EQ(image.size(), QSize(45, 26));
        EXPECT_TRUE(Dark(image.pixel(3, 13)));  // left edge, 1 mm in
        EXPECT_EQ(image.pixel(22, 13), kWhitePixel);
        EXPECT_EQ(image.pixel(0, 0), kWhitePixel);
        EXPECT_EQ(image.pixel(44, 25), kWhitePixel);
    }
}

TEST(DrawingClipboard, BitmapGoesToTheSystemClipboard)
{
    Tpmtgra drawing;
    drawing.AddToSelection(Add<CRectangle>(drawing, TPosition2D(0, 0), TPosition2D(10, 5)));
    ASSERT_TRUE(drawing.CopyPictureToClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(45, 26));
}

TEST(DrawingClipboard, CopySelectionReplacesTheClipboardWithClonesInSelectionOrder)
{
    Tpmtgra drawing;
    CEntity* a = Add<CRectangle>(drawing, TPosition2D(0, 0), TPosition2D(10, 5));
    CEntity* b = Add<CLine>(drawing, TPosition2D(0, 0), TPosition2D(10, 5));
    std::deque<std::unique_ptr<CEntity>> clipboard;
    clipboard.push_back(std::make_unique<CLine>(TPosition2D(1, 1), TPosition2D(2, 2)));

    drawing.CopySelection(clipboard);  // nothing selected: kept
    ASSERT_EQ(clipboard.size(), 1u);
    // Type 2 is the line put there before, so an empty selection leaves the old content alone.
    EXPECT_EQ(clipboard[0]->typeId, 2);

    // Selected in the reverse of drawing order, so the result tells selection order from drawing
    // order.
    drawing.AddToSelection(b);
    drawing.AddToSelection(a);
    drawing.CopySelection(clipboard);
    ASSERT_EQ(clipboard.size(), 2u);
    // A clone, not the drawing's own object: the clipboard owns its entities and must not share
    // them with the drawing.
    EXPECT_NE(clipboard[0].get(), b);
    EXPECT_TRUE(clipboard[0]->IsEqual(*b));
    EXPECT_TRUE(clipboard[1]->IsEqual(*a));
}

// ---------------------------------------------------------------------------
// Legend items

CZuhe* AddGroup(Tpmtgra& drawing, const QString& name, int groupId)
{
    CZuhe* group = Add<CZuhe>(drawing);
    group->name = name;
    group->groupId = groupId;
    return group;
}

CGraphic* AddBlock(Tpmtgra& drawing, const QString& name, int blockId)
{
    CGraphic* block = Add<CGraphic>(drawing);
    block->name = name;
    block->blockId = blockId;
    return block;
}

TEST(DrawingLegend, ItemsAreUniqueByNameSortedByKeyGroupsFirst)
{
    Tpmtgra drawing;
    CZuhe* crane = AddGroup(drawing, QStringLiteral("塔吊"), 3);
    // The first entity of a name wins, even though this later one has the smaller key.
    AddGroup(drawing, QStringLiteral("塔吊"), 1);  // same name: left out
    CZuhe* wall = AddGroup(drawing, QStringLiteral("围墙"), 5);
    CGraphic* gate = AddBlock(drawing, QStringLiteral("大门"), 3);
    CGraphic* tree = AddBlock(drawing, QStringLiteral("树"), 0);
    CGraphic* office = AddBlock(drawing, QStringLiteral("办公室"), 9);
    AddBlock(drawing, QStringLiteral("树"), 2);  // same name: left out
    Add<CRectangle>(drawing, TPosition2D(0, 0), TPosition2D(1, 1));

    EXPECT_EQ(drawing.CollectGroups(), (std::vector<CEntity*>{crane, wall}));
    EXPECT_EQ(drawing.CollectLibraryBlocks(), (std::vector<CEntity*>{tree, gate, office}));
    // Both lists are merged by key: tree 0, crane 3, gate 3, wall 5, office 9. On the tie at 3 the
    // group comes before the block.
    EXPECT_EQ(drawing.CollectLegendItems(), (std::vector<CEntity*>{tree, crane, gate, wall, office}));
}

TEST(DrawingLegend, LegendReceivesFreshItemsBeforeItDraws)
{
    Tpmtgra drawing;
    CZuhe* group = AddGroup(drawing, QStringLiteral("塔吊"), 1);
    SpyLegend* legend = Add<SpyLegend>(drawing);
    legend->items = {legend};  // stale list: replaced
    MillimetreView view;
    drawing.Draw(view.mode, false);
    EXPECT_EQ(legend->handedOver, 1);
    // The group is the whole list: the legend itself is not an item, and the stale entry is gone.
    EXPECT_EQ(legend->items, (std::vector<CEntity*>{group}));
}

// The items are collected once per pass and handed to every legend of it;
// a later pass sees the entities added in between.
TEST(DrawingLegend, EveryLegendOfAPassGetsTheItemsAndTheNextPassCollectsAgain)
{
    Tpmtgra drawing;
    CZuhe* crane = AddGroup(drawing, QStringLiteral("塔吊"), 1);
    SpyLegend* first = Add<SpyLegend>(drawing);
    SpyLegend* second = Add<SpyLegend>(drawing);
    MillimetreView view;
    drawing.Draw(view.mode, false);
    EXPECT_EQ(first->items, (std::vector<CEntity*>{crane}));
    EXPECT_EQ(second->items, (std::vector<CEntity*>{crane}));

    CZuhe* wall = AddGroup(drawing, QStringLiteral("围墙"), 2);
    MillimetreView again;
    drawing.Draw(again.mode, false);
    // The groups have the keys 1 and 2, so the new one comes second. A list kept from the first
    // pass would still lack it.
    EXPECT_EQ(first->items, (std::vector<CEntity*>{crane, wall}));
    EXPECT_EQ(second->items, (std::vector<CEntity*>{crane, wall}));
    EXPECT_EQ(first->handedOver, 2);
    EXPECT_EQ(second->handedOver, 2);
}

}  // namespace
