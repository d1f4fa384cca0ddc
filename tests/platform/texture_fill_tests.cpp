// Fills with a pattern brush while a metafile plays: Qt tiles the pattern
// pixel by pixel, so a play fills with patterns only up to an allowance of
// device pixels and fills the rest in the pattern's mean colour.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "costly_pictures.h"
#include "platform/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_player.h"
#include "run_length_files.h"

using namespace platform;
using namespace rlefiles;

namespace {

// Counts the fills the player asks for, with a pattern or without, and the
// device pixels of the pattern fills' boxes within the canvas.
class FillCountingCanvas : public ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    void Rectangle(int left, int top, int right, int bottom) override
    {
        const QRectF box(QPointF(left, top), QPointF(right, bottom));
        Count(box, std::abs(box.width() * box.height()));
        ImageCanvas::Rectangle(left, top, right, bottom);
    }
    // Convex polygons alone: their area is the sum's magnitude.
    void Polygon(const QPolygon& points) override
    {
        double twice = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPoint& a = points[i];
            const QPoint& b = points[(i + 1) % points.size()];
            twice += double(a.x()) * b.y() - double(b.x()) * a.y();
        }
        Count(QRectF(points.boundingRect()), std::abs(twice) / 2);
        ImageCanvas::Polygon(points);
    }
    void Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override
    {
        Count(QRectF(QPointF(left, top), QPointF(right, bottom)), 0);
        ImageCanvas::Pie(left, top, right, bottom, x1, y1, x2, y2);
    }
    long textured = 0;
    long solid = 0;
    double texturedPixels = 0;
    TColor lastSolid = 0;

private:
    void Count(const QRectF& box, double area)
    {
        if (GetBrush().texture.isNull()) {
            ++solid;
            lastSolid = GetBrush().color;
            return;
        }
        ++textured;
        const QTransform m = LogicalToDevice();
        const QRectF device = m.mapRect(box.normalized()) & QRectF(Image().rect());
        texturedPixels += std::min(device.width() * device.height(), area * std::abs(m.determinant()));
    }
};

// Red and blue in a 2 x 2 checkerboard, 8 bits a pixel: its mean is
// (128, 0, 128).
QByteArray CheckerInfo()
{
    return DibInfo(2, 2, 8, 0, {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)});
}
QByteArray CheckerBits()
{
    return QByteArray("\x01\x02\x00\x00\x02\x01\x00\x00", 8);
}

QByteArray EmfPolygon(const QPolygon& points)
{
    const QRect box = points.boundingRect();
    Bytes f;
    f.I32(box.left()).I32(box.top()).I32(box.right()).I32(box.bottom()).U32(std::uint32_t(points.size()));
    for (const QPoint& p : points)
        f.I32(p.x()).I32(p.y());
    return EmfRecord(3, f.bytes);
}

// The checkerboard and no pen selected, then the figures, on a 400 x 300
// frame.
QByteArray CheckerFills(const std::vector<QByteArray>& figures)
{
    constexpr std::uint32_t kStockNullPen = 0x80000008;
    std::vector<QByteArray> records{EmfDibPatternBrush(1, CheckerInfo(), CheckerBits()), EmfSelectObject(1),
                                    EmfSelectObject(kStockNullPen)};
    records.insert(records.end(), figures.begin(), figures.end());
    return Emf(400, 300, records);
}

// EMR_PIE: the ellipse's box and the two radial points.
QByteArray EmfPie(const QRect& box, const QPoint& from, const QPoint& to)
{
    Bytes f;
    f.I32(box.left()).I32(box.top()).I32(box.right()).I32(box.bottom());
    f.I32(from.x()).I32(from.y()).I32(to.x()).I32(to.y());
    return EmfRecord(47, f.bytes);
}

std::vector<QByteArray> WholeFrameRectangles(int count)
{
    return std::vector<QByteArray>(std::size_t(count), EmfRectangle(QRect(0, 0, 400, 300)));
}

double Allowance(const QSize& canvas)
{
    return std::max(double(kTextureFillClipAreas) * canvas.width() * canvas.height(), double(kMinTextureFillPixels));
}

// A recording canvas of a printer page's size: it holds no pixels, and
// tells the pattern fills from the solid ones.
class PageRecordingCanvas : public MetafileCanvas {
public:
    using MetafileCanvas::MetafileCanvas;
    void Rectangle(int left, int top, int right, int bottom) override
    {
        ++(GetBrush().texture.isNull() ? solid : textured);
        MetafileCanvas::Rectangle(left, top, right, bottom);
    }
    long textured = 0;
    long solid = 0;
};

// Pattern fills of one play stay within the allowance, the rest drawn in
// the mean colour; a valid picture's few fills, and slivers whose boxes
// cover the picture but whose area is small, keep their pattern.
TEST(TextureFills, PlayFillsWithPatternsWithinItsAllowance)
{
    struct TCase {
        const char* name;
        QByteArray emf;
        QSize canvas;
        long figures;
        bool pastAllowance;
        TColor mean;
    };
    std::vector<QByteArray> slivers;
    for (int i = 0; i < 400; ++i)
        slivers.push_back(EmfPolygon(QPolygon({{i % 7, 0}, {i % 7 + 2, 0}, {399, 299}, {397, 299}})));
    const TCase cases[] = {
        {"20,000 rectangles of one 4096 x 4096 pattern", costly::EmfPatternFilledRectangles(20000, 4096, 4096),
         QSize(100, 75), 20000, true, RGBColour(255, 255, 255)},
        {"rectangles past the allowance", CheckerFills(WholeFrameRectangles(60)), QSize(400, 300), 60, true,
         RGBColour(128, 0, 128)},
        {"a few rectangles", CheckerFills(WholeFrameRectangles(8)), QSize(400, 300), 8, false, 0},
        {"slivers across the picture", CheckerFills(slivers), QSize(400, 300), 400, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Metafile metafile = Metafile::FromBytes(c.emf);
        FillCountingCanvas canvas(c.canvas.width(), c.canvas.height());
        PlayMetafile(canvas, metafile, QRectF(QPointF(0, 0), QSizeF(c.canvas)));
        EXPECT_EQ(canvas.textured + canvas.solid, c.figures);
        EXPECT_LE(canvas.texturedPixels, Allowance(c.canvas));
        EXPECT_GT(canvas.textured, 0);
        const QImage& image = canvas.Image();
        if (!c.pastAllowance) {
            EXPECT_EQ(canvas.solid, 0);
            // The pattern itself, tiled from the device origin.
            EXPECT_NE(image.pixel(202, 150), image.pixel(203, 150));
            EXPECT_EQ(image.pixel(202, 150), image.pixel(203, 151));
            continue;
        }
        EXPECT_GT(canvas.solid, 0);
        EXPECT_EQ(canvas.lastSolid, c.mean);
        // The last fills cover the picture in the mean colour.
        EXPECT_EQ(QColor(image.pixel(c.canvas.width() / 2, c.canvas.height() / 2)), ToQColor(c.mean));
    }
}

// A picture over a whole printer page at 1200 dpi, whose page alone has
// more pixels than a screen could show, keeps its few pattern fills: the
// allowance grows with the page.
TEST(TextureFills, PrinterPagesKeepAFewPatternFills)
{
    struct TCase {
        const char* name;
        QSize page;
        int figures;
    };
    const TCase cases[] = {
        {"A1 at 1200 dpi", QSize(28067, 39732), 8},
        {"A0 at 1200 dpi", QSize(39732, 56173), 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Metafile metafile = Metafile::FromBytes(CheckerFills(WholeFrameRectangles(c.figures)));
        PageRecordingCanvas canvas(c.page.width(), c.page.height());
        PlayMetafile(canvas, metafile, QRectF(QPointF(0, 0), QSizeF(c.page)));
        EXPECT_EQ(canvas.textured, c.figures);
        EXPECT_EQ(canvas.solid, 0);
    }
}

// A pie chart of 48 slices filled with patterns over the whole picture,
// swept either way: each slice covers its share of the ellipse, so all keep
// their pattern.
TEST(TextureFills, PieSlicesCostTheirShareOfTheEllipse)
{
    constexpr int kSlices = 48;
    const QPoint centre(200, 150);
    const auto radial = [&](int i) {
        const double t = 2 * 3.14159265358979323846 * i / kSlices;
        return centre + QPoint(int(std::lround(1000 * std::cos(t))), int(std::lround(-1000 * std::sin(t))));
    };
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        std::vector<QByteArray> slices;
        if (clockwise)
            slices.push_back(EmfRecord(57, Bytes().U32(2).bytes));  // EMR_SETARCDIRECTION
        for (int i = 0; i < kSlices; ++i)
            slices.push_back(clockwise ? EmfPie(QRect(0, 0, 400, 300), radial(i + 1), radial(i))
                                       : EmfPie(QRect(0, 0, 400, 300), radial(i), radial(i + 1)));
        const Metafile metafile = Metafile::FromBytes(CheckerFills(slices));
        FillCountingCanvas canvas(400, 300);
        PlayMetafile(canvas, metafile, QRectF(0, 0, 400, 300));
        EXPECT_EQ(canvas.textured, kSlices);
        EXPECT_EQ(canvas.solid, 0);
    }
}

}  // namespace
