// Our metafile exports read by another program: LibreOffice converts the
// ".emf" and ".wmf" of a drawing to PNG, and its pictures must show the
// same fills, lines and text in the same places as our own ".bmp" export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "document/drawing.h"
#include "entity/custom_brush.h"
#include "entity/ellipse.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "platform/canvas.h"
#include "platform/font_value.h"
#include "platform/gdiplus_paint.h"
#include "platform/image_files.h"
#include "soffice_runner.h"

namespace {

using testsoffice::ConvertAll;
using testsoffice::SofficePath;

constexpr platform::TColor kRed = platform::RGBColour(220, 0, 0);
constexpr platform::TColor kBlue = platform::RGBColour(0, 0, 230);
constexpr platform::TColor kGreen = platform::RGBColour(0, 150, 0);
constexpr platform::TColor kMagenta = platform::RGBColour(200, 0, 200);
constexpr platform::TColor kBrown = platform::RGBColour(150, 80, 0);
constexpr platform::TColor kTeal = platform::RGBColour(0, 130, 130);
constexpr platform::TColor kNavy = platform::RGBColour(0, 0, 120);

// A rectangle filled with one of the hatch styles beyond the six standard
// ones, as the style dialogs draw their samples.
class PatternHatchBox : public CRectangle {
public:
    PatternHatchBox(TPosition2D a, TPosition2D b) : CRectangle(a, b) {}
    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<PatternHatchBox>(*this); }
    void Draw(TDrawMode mode) const override
    {
        const QPoint a = ToDevicePoint(mode, p1);
        const QPoint b = ToDevicePoint(mode, p2);
        platform::Graphics graphics(*mode.canvas);
        graphics.FillRectangle(platform::GdiBrush::Hatch(int(platform::HatchStyle::LargeCheckerBoard), 0xFF008000,
                                                        0xFFFFFFFF),
                               QRectF(QPointF(a), QPointF(b)).normalized());
    }
};

template <class T, class... Args>
T* Add(Tpmtgra& drawing, Args&&... args)
{
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    drawing.AddEntity(std::move(owned));
    return raw;
}

// Where a filled shape stands on the sheet (drawing millimetres, y up, the
// sheet centre at 0, 0) and what fills it.
struct Fill {
    const char* name;
    double left, top, right, bottom;
    int brushStyle;  // -1: custom pattern brush, -2: pattern hatch
    platform::TColor colour;
    bool ellipse;
};

const std::vector<Fill>& Fills()
{
    static const std::vector<Fill> fills = {
        {"solid", -135, 95, -105, 70, 0, kRed, false},
        {"horizontal", -95, 95, -65, 70, 2, kBlue, false},
        {"vertical", -55, 95, -25, 70, 3, kGreen, false},
        {"forward diagonal", -15, 95, 15, 70, 4, kMagenta, false},
        {"backward diagonal", 25, 95, 55, 70, 5, kBrown, false},
        {"cross", 65, 95, 95, 70, 6, kTeal, false},
        {"diagonal cross", 105, 95, 135, 70, 7, kNavy, false},
        {"solid ellipse", -135, 60, -105, 35, 0, kBlue, true},
        {"horizontal ellipse", -95, 60, -65, 35, 2, kRed, true},
        {"vertical ellipse", -55, 60, -25, 35, 3, kMagenta, true},
        {"forward diagonal ellipse", -15, 60, 15, 35, 4, kGreen, true},
        {"backward diagonal ellipse", 25, 60, 55, 35, 5, kTeal, true},
        {"cross ellipse", 65, 60, 95, 35, 6, kBrown, true},
        {"diagonal cross ellipse", 105, 60, 135, 35, 7, kRed, true},
        {"custom pattern", -135, 25, -95, 0, -1, kBlue, false},
        {"pattern hatch", -85, 25, -45, 0, -2, kGreen, false},
    };
    return fills;
}

// Texts of several sizes down the sheet, left-aligned from x -5 mm: where
// each one's top is (sheet millimetres).
struct SizedText {
    int points;
    double top;
};

const std::vector<SizedText>& SizedTexts()
{
    static const std::vector<SizedText> texts = {{6, -32}, {7, -38}, {9, -45}, {12, -53}, {20, -63}};
    return texts;
}

CMText MakeSizedText(const SizedText& t)
{
    platform::FontValue font;
    font.SetSize(t.points);
    return CMText(CRectangle(TPosition2D(-5.0, t.top), TPosition2D(55.0, t.top - 5)), QStringList{QStringLiteral("办公室")},
                  font);
}

// The sheet rectangle (millimetres) of a sized text's line as the export
// lays it out: 96 dpi, the drawing's scale 1.
QRectF SizedTextBox(const SizedText& t)
{
    platform::ImageCanvas canvas(1, 1);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0);
    TTextLineBoxes boxes;
    MakeSizedText(t).LayoutLines(boxes, mode);
    const TTextLineBox& b = boxes.front();
    return QRectF(QPointF(b.p1.x, b.p1.y), QPointF(b.p2.x, b.p2.y)).normalized();
}

// Every fill kind, a dashed polyline, a wide dashed one, a wide solid line
// and Chinese text, some of it in a few sizes.
void BuildDrawing(Tpmtgra& drawing)
{
    for (const Fill& f : Fills()) {
        const TPosition2D a(f.left, f.top), b(f.right, f.bottom);
        CEntity* e = nullptr;
        if (f.brushStyle == -2) {
            e = Add<PatternHatchBox>(drawing, a, b);
        } else if (f.ellipse) {
            e = Add<CEllipse>(drawing, a, b);
        } else {
            e = Add<CRectangle>(drawing, a, b);
        }
        e->brushColor = f.colour;
        e->penColor = platform::kBlack;
        if (f.brushStyle == -1) {
            // A tile of a 6 x 4 mm frame with a cross.
            std::vector<std::unique_ptr<CEntity>> lines;
            lines.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(6, 0)));
            lines.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(0, 4)));
            lines.push_back(std::make_unique<CLine>(TPosition2D(0, 4), TPosition2D(6, 0)));
            e->customBrush = std::make_unique<TKvCusBrush>(TOwnedEntitySpan(lines));
            // The pattern alone: no solid fill over it.
            e->brushStyle = kBrushStyleClear;
        } else if (f.brushStyle >= 0) {
            e->brushStyle = f.brushStyle;
        }
    }
    auto* dashed = Add<CBreakLine>(drawing, std::vector<TPosition2D>{TPosition2D(-30, 20), TPosition2D(60, 20),
                                                                     TPosition2D(60, 5), TPosition2D(130, 5)});
    dashed->penStyle = 1;
    dashed->penColor = kRed;
    auto* wideDashed = Add<CBreakLine>(drawing, std::vector<TPosition2D>{TPosition2D(-30, -10), TPosition2D(130, -10)});
    wideDashed->penStyle = 1;
    wideDashed->penWidth = 5;
    wideDashed->penColor = kBlue;
    auto* wide = Add<CLine>(drawing, TPosition2D(-30, -25), TPosition2D(130, -25));
    wide->penWidth = 8;
    wide->penColor = kGreen;
    platform::FontValue font;
    font.SetSize(28);
    Add<CMText>(drawing, CRectangle(TPosition2D(-130, -40), TPosition2D(-10, -70)),
                QStringList{QStringLiteral("塔吊基础平面")}, font);
    for (const SizedText& t : SizedTexts())
        Add<CMText>(drawing, MakeSizedText(t));
}

// The ink of a text along its line: the picture box of its sheet rectangle
// (corners a and b), a line's height more all round, searched for dark
// pixels; whether its left and right ends keep within the box plus 3 % and
// a pixel of the picture.
::testing::AssertionResult InkKeepsToTheLine(const QImage& image, QPointF a, QPointF b)
{
    const QRectF box = QRectF(a, b).normalized();
    const QRect area = box.adjusted(-box.height(), -box.height(), box.height(), box.height()).toAlignedRect();
    int left = image.width(), right = -1;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0)
        return ::testing::AssertionFailure() << "no ink";
    const double slack = 0.03 * box.width() + 1;
    if (left >= box.left() - slack && right + 1 <= box.right() + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink x " << left << ".." << right + 1 << ", line x " << box.left()
                                         << ".." << box.right();
}

// Sheet millimetres (y up, the centre at 0, 0) to pixels of our ".bmp"
// export at 96 dpi, and on to another picture of the same sheet through
// the boxes that hold all the ink of each.
class SheetMap {
public:
    SheetMap(const QImage& ours, const QImage& other) : ours_(InkBox(ours)), other_(InkBox(other)), size_(ours.size())
    {
    }
    bool Valid() const { return !ours_.isEmpty() && !other_.isEmpty(); }
    QPointF Ours(double x, double y) const
    {
        const double k = 96 / 25.4;
        return QPointF(size_.width() / 2 + x * k, size_.height() / 2 - y * k);
    }
    QPointF Other(double x, double y) const
    {
        const QPointF p = Ours(x, y);
        return QPointF(other_.left() + (p.x() - ours_.left()) * other_.width() / ours_.width(),
                       other_.top() + (p.y() - ours_.top()) * other_.height() / ours_.height());
    }
    // The box of a sheet rectangle, shrunk by a quarter of its size on every side.
    QRect Inner(const Fill& f, bool other) const
    {
        const double dx = (f.right - f.left) / 4, dy = (f.top - f.bottom) / 4;
        const QPointF a = other ? Other(f.left + dx, f.top - dy) : Ours(f.left + dx, f.top - dy);
        const QPointF b = other ? Other(f.right - dx, f.bottom + dy) : Ours(f.right - dx, f.bottom + dy);
        return QRectF(a, b).normalized().toRect();
    }

private:
    static QRect InkBox(const QImage& image)
    {
        int l = image.width(), t = image.height(), r = -1, b = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200) {
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                }
        return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
    }
    QRect ours_, other_;
    QSize size_;
};

bool Near(QRgb p, platform::TColor c, int tolerance = 70)
{
    const QColor q = platform::ToQColor(c);
    return std::abs(qRed(p) - q.red()) < tolerance && std::abs(qGreen(p) - q.green()) < tolerance &&
           std::abs(qBlue(p) - q.blue()) < tolerance;
}

struct Share {
    double colour = 0;  // of the fill's own colour
    double white = 0;
    double others = 0;  // of another shape's fill colour
};

Share ShareIn(const QImage& image, const QRect& box, platform::TColor colour)
{
    Share s;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            ++n;
            s.colour += Near(p, colour);
            s.white += qGray(p) > 235;
            bool other = false;
            for (const Fill& f : Fills())
                other = other || (f.colour != colour && !Near(platform::ToQColor(f.colour).rgb(), colour, 90) &&
                                  Near(p, f.colour, 40));
            s.others += other;
        }
    }
    if (n > 0) {
        s.colour /= n;
        s.white /= n;
        s.others /= n;
    }
    return s;
}

// Inked runs along a horizontal line of the sheet from x0 to x1 at y: a
// column counts as inked when the line's colour is within a few pixels of
// the line; answers the runs and the inked share.
std::pair<int, double> RunsAlong(const QImage& image, const SheetMap& map, bool other, double x0, double x1, double y,
                                 platform::TColor colour)
{
    const QPointF a = other ? map.Other(x0, y) : map.Ours(x0, y);
    const QPointF b = other ? map.Other(x1, y) : map.Ours(x1, y);
    int runs = 0, inked = 0, n = 0;
    bool previous = false;
    for (int x = int(a.x()); x <= int(b.x()); ++x) {
        bool ink = false;
        for (int dy = -3; dy <= 3; ++dy) {
            const int yy = int(std::lround(a.y())) + dy;
            if (yy >= 0 && yy < image.height())
                ink = ink || Near(image.pixel(x, yy), colour, 110);
        }
        runs += ink && !previous;
        inked += ink;
        previous = ink;
        ++n;
    }
    return {runs, n > 0 ? double(inked) / n : 0.0};
}

}  // namespace

// What LibreOffice 7.4 cannot draw, whatever the writer does: hatch brushes
// come out solid in the hatch colour (CreateBrushIndirect with BS_HATCHED,
// both formats); DIB pattern brushes are left unapplied in an EMF (the fill
// keeps the colour before it) and averaged into one pale colour in a WMF;
// 16-bit pens with a dash style draw solid. The test holds it to what a
// reader that knows these records shows.
TEST(MetafileExchange, LibreOfficeReadsOurExportsWithTheirFillsLinesAndText)
{
    if (SofficePath().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsoffice::KeepIfAsked(dir);
    Tpmtgra drawing;
    BuildDrawing(drawing);
    // Different names, so that the two pictures LibreOffice writes do not meet.
    for (const char* name : {"plan.bmp", "plan-emf.emf", "plan-wmf.wmf"})
        ASSERT_EQ(drawing.ExportPicture(dir.filePath(QString::fromLatin1(name))), TExportResult::Written) << name;
    const QStringList pngs =
        ConvertAll(dir.path(), {dir.filePath("plan-emf.emf"), dir.filePath("plan-wmf.wmf")}, "png");
    ASSERT_EQ(pngs.size(), 2);
    const QImage ours = platform::PictureFile::FromFile(dir.filePath("plan.bmp")).Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(ours.isNull());

    for (const QString& png : pngs) {
        const bool wmf = png.endsWith(QLatin1String("wmf.png"));
        SCOPED_TRACE(wmf ? "WMF" : "EMF");
        QImage theirs(png);
        ASSERT_FALSE(theirs.isNull());
        // Transparent parts of the page read as white.
        QImage flat(theirs.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            QPainter painter(&flat);
            painter.drawImage(0, 0, theirs);
        }
        theirs = flat;
        const SheetMap map(ours, theirs);
        ASSERT_TRUE(map.Valid());

        for (const Fill& f : Fills()) {
            SCOPED_TRACE(f.name);
            const Share mine = ShareIn(ours, map.Inner(f, false), f.colour);
            const Share other = ShareIn(theirs, map.Inner(f, true), f.colour);
            if (f.brushStyle == 0) {
                EXPECT_GT(mine.colour, 0.9);
                EXPECT_GT(other.colour, 0.9);
                continue;
            }
            if (f.brushStyle < 0) {
                // Pattern brushes: ours tiles the pattern; LibreOffice
                // leaves them out of an EMF and averages them in a WMF, but
                // must not show another shape's fill there.
                EXPECT_GT(mine.colour, 0.05);
                EXPECT_GT(mine.white, 0.3);
                EXPECT_LT(other.others, 0.05) << "the fill of another shape";
                continue;
            }
            // Hatches: lines of the fill colour over
            // white here; the fill colour there, and no other shape's.
            EXPECT_GT(mine.colour, 0.05);
            EXPECT_LT(mine.colour, 0.6);
            EXPECT_GT(mine.white, 0.3);
            EXPECT_GT(other.colour, 0.05) << "the shape is empty or another colour";
            EXPECT_LT(other.others, 0.05) << "the fill of another shape";
        }

        // Lines: the wide dashed one keeps its dashes in both formats, the
        // thin dashed one in the EMF; the wide solid one is whole.
        const auto [wideRunsMine, wideShareMine] = RunsAlong(ours, map, false, -25, 125, -10, kBlue);
        const auto [wideRuns, wideShare] = RunsAlong(theirs, map, true, -25, 125, -10, kBlue);
        EXPECT_GE(wideRunsMine, 10);
        EXPECT_GE(wideRuns, 10);
        EXPECT_NEAR(wideShare, wideShareMine, 0.2);
        const auto [thinRunsMine, thinShareMine] = RunsAlong(ours, map, false, -25, 55, 20, kRed);
        const auto [thinRuns, thinShare] = RunsAlong(theirs, map, true, -25, 55, 20, kRed);
        EXPECT_GE(thinRunsMine, 5);
        if (!wmf) {
            EXPECT_GE(thinRuns, 5);
        }
        EXPECT_GT(thinShare, 0.5);
        const auto [solidRuns, solidShare] = RunsAlong(theirs, map, true, -25, 125, -25, kGreen);
        EXPECT_EQ(solidRuns, 1);
        EXPECT_GT(solidShare, 0.95);

        // The Chinese text stands in its box in both (fonts may differ).
        int inkMine = 0, inkTheirs = 0;
        const QRect boxMine = QRectF(map.Ours(-130, -40), map.Ours(-10, -70)).normalized().toRect();
        const QRect boxTheirs = QRectF(map.Other(-130, -40), map.Other(-10, -70)).normalized().toRect();
        for (int y = boxMine.top(); y <= boxMine.bottom(); ++y)
            for (int x = boxMine.left(); x <= boxMine.right(); ++x)
                inkMine += qGray(ours.pixel(x, y)) < 128;
        for (int y = boxTheirs.top(); y <= boxTheirs.bottom(); ++y)
            for (int x = boxTheirs.left(); x <= boxTheirs.right(); ++x)
                inkTheirs += qGray(theirs.pixel(x, y)) < 128;
        const double scale = double(boxTheirs.width() * boxTheirs.height()) / (boxMine.width() * boxMine.height());
        EXPECT_GT(inkMine, 200);
        EXPECT_GT(inkTheirs, inkMine * scale * 0.3);
        EXPECT_LT(inkTheirs, inkMine * scale * 3);

        // Texts of every size are as wide as their lines: the picture's
        // own font and glyph places are the measured ones.
        for (const SizedText& t : SizedTexts()) {
            SCOPED_TRACE(testing::Message() << t.points << " pt");
            const QRectF line = SizedTextBox(t);
            EXPECT_TRUE(InkKeepsToTheLine(ours, map.Ours(line.left(), line.top()), map.Ours(line.right(), line.bottom())))
                << "ours";
            EXPECT_TRUE(InkKeepsToTheLine(theirs, map.Other(line.left(), line.top()),
                                          map.Other(line.right(), line.bottom())));
        }
    }
}
