// Metafiles written by another program, drawn by our player: LibreOffice
// converts small SVG drawings of ours to ".emf" and ".wmf", and our player
// must draw them as LibreOffice itself draws them (shapes present, filled
// and clipped where they should be).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "soffice_runner.h"

using namespace platform;
using testsoffice::ConvertAll;
using testsoffice::SofficePath;

namespace {

// Every drawing sits in a 400 x 300 picture with four black squares in the
// corners, from (5, 5) to (395, 295), which tell where the picture landed
// in a render.
QString Svg(const QString& body)
{
    // The corner squares come before the body, so the body paints over them. A drawing must stay
    // inside the box from (5, 5) to (395, 295) and leave the corners free, because FrameBox takes
    // the outermost dark pixels for the frame.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"400px\" height=\"300px\" viewBox=\"0 0 400 300\">\n"
                          "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" fill=\"#000000\"/>\n"
                          "<rect x=\"385\" y=\"5\" width=\"10\" height=\"10\" fill=\"#000000\"/>\n"
                          "<rect x=\"5\" y=\"285\" width=\"10\" height=\"10\" fill=\"#000000\"/>\n"
                          "<rect x=\"385\" y=\"285\" width=\"10\" height=\"10\" fill=\"#000000\"/>\n") +
           body + QStringLiteral("\n</svg>\n");
}

// Paints a 4 x 4 image as four 2 x 2 quadrants, red and blue above green and yellow, and returns
// its PNG bytes as base64 text for a data URI. The "bitmap" source probes for these same colours,
// so the two must change together.
QString QuadrantPngBase64()
{
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                       : (x < 2 ? qRgb(0, 170, 0) : qRgb(255, 200, 0)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// A colour that both renders must show at a point of the 400 x 300 drawing. At turns the point
// into a pixel of one render.
struct Probe {
    double x, y;  // picture units
    QRgb colour;
};

// One drawing and what is expected of it. The name becomes the base of its file names, so it must
// be unique. The share comes last so that an entry can leave it out and get 0.9.
struct Source {
    const char* name;
    QString body;
    std::vector<Probe> probes;
    // Share of grid cells that must agree.
    double agreement = 0.9;
};

// Builds the list anew on each call. The test walks it three times, to write, to rename and to
// compare, and relies on the same names each time.
std::vector<Source> Sources()
{
    const QRgb white = qRgb(255, 255, 255);
    return {
        {"curves",
         QStringLiteral("<ellipse cx=\"90\" cy=\"80\" rx=\"60\" ry=\"40\" fill=\"#ff0000\"/>"
                        "<path d=\"M 180 140 C 220 20 340 20 370 140 Z\" fill=\"#0000ff\" stroke=\"#000000\" "
                        "stroke-width=\"3\"/>"
                        "<rect x=\"40\" y=\"170\" width=\"120\" height=\"90\" fill=\"none\" stroke=\"#00a000\" "
                        "stroke-width=\"6\"/>"
                        "<polygon points=\"220,270 300,170 380,270\" fill=\"#ffd000\" stroke=\"#800080\" "
                        "stroke-width=\"4\"/>"),
         {{90, 80, qRgb(255, 0, 0)}, {40, 80, qRgb(255, 0, 0)}, {275, 100, qRgb(0, 0, 255)},
          {230, 60, white}, {100, 215, white}, {300, 240, qRgb(255, 208, 0)}}},
        {"wide-lines",
         QStringLiteral("<line x1=\"60\" y1=\"60\" x2=\"340\" y2=\"60\" stroke=\"#ff0000\" stroke-width=\"24\" "
                        "stroke-linecap=\"round\"/>"
                        "<line x1=\"60\" y1=\"140\" x2=\"340\" y2=\"140\" stroke=\"#0000ff\" stroke-width=\"24\" "
                        "stroke-linecap=\"butt\"/>"
                        "<polyline points=\"60,260 200,190 340,260\" fill=\"none\" stroke=\"#00a000\" "
                        "stroke-width=\"20\" stroke-linejoin=\"round\" stroke-linecap=\"square\"/>"),
         // The round end reaches 10 units past the line's end, the flat one does not.
         {{200, 60, qRgb(255, 0, 0)}, {50, 60, qRgb(255, 0, 0)}, {200, 140, qRgb(0, 0, 255)},
          {50, 140, white}, {200, 190, qRgb(0, 160, 0)}, {200, 100, white}}},
        {"clipping",
         QStringLiteral("<defs><clipPath id=\"c\"><circle cx=\"200\" cy=\"150\" r=\"90\"/></clipPath></defs>"
                        "<rect x=\"40\" y=\"30\" width=\"320\" height=\"240\" fill=\"#c000c0\" "
                        "clip-path=\"url(#c)\"/>"),
         {{200, 150, qRgb(192, 0, 192)}, {260, 150, qRgb(192, 0, 192)}, {60, 50, white}, {340, 250, white},
          {200, 45, white}}},
        {"bitmap",
         QStringLiteral("<image x=\"80\" y=\"60\" width=\"240\" height=\"180\" preserveAspectRatio=\"none\" "
                        "xlink:href=\"data:image/png;base64,") +
             QuadrantPngBase64() + QStringLiteral("\"/>"),
         {{140, 105, qRgb(255, 0, 0)}, {260, 105, qRgb(0, 0, 255)}, {140, 195, qRgb(0, 170, 0)},
          {260, 195, qRgb(255, 200, 0)}, {50, 150, white}},
         // LibreOffice smooths a stretched bitmap across the quadrant
         // borders; the bitmap records ask for plain stretching, as ours
         // draws it.
         0.75},
        {"text",
         QStringLiteral("<text x=\"30\" y=\"90\" font-family=\"AR PL UMing CN\" font-size=\"48\" "
                        "fill=\"#000000\">塔吊基础平面</text>"
                        "<text x=\"120\" y=\"250\" font-family=\"DejaVu Sans\" font-size=\"36\" fill=\"#0000c0\" "
                        "transform=\"rotate(-30 120 250)\">Rotated</text>"),
         {{350, 270, white}}},
    };
}

// Where the corner squares landed: the box of all dark ink.
QRect FrameBox(const QImage& image)
{
    // The box starts inside out, so the first dark pixel sets all four sides, and r stays -1 when
    // there is none.
    int l = image.width(), t = image.height(), r = -1, b = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                // Saturated colours count as dark too: pure red has a grey value of 87 and pure
                // blue 39, both under 160. Ink outside the corner squares would therefore widen
                // the frame.
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
            }
    // Both corners are inclusive, so the width is r - l + 1. A render without ink gives an empty
    // rectangle, which the test rejects before dividing by its height.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Maps a picture point to a pixel by its share of the frame, 390 units wide and 290 high. With a
// frame starting at 10 and 780 pixels wide, x = 200 gives 10 + 195 * 780 / 390 = 400. The far
// edge, x = 395, gives the pixel just past the frame.
QPoint At(const QRect& frame, double x, double y)
{
    return QPoint(int(std::lround(frame.left() + (x - 5) * frame.width() / 390.0)),
                  int(std::lround(frame.top() + (y - 5) * frame.height() / 290.0)));
}

// Compares channel by channel; a difference equal to the tolerance already fails.
bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) < tolerance && std::abs(qGreen(a) - qGreen(b)) < tolerance &&
           std::abs(qBlue(a) - qBlue(b)) < tolerance;
}

// The colour at a picture point: any pixel near it within two pixels.
bool ShowsAt(const QImage& image, const QRect& frame, const Probe& p)
{
    // One matching pixel in the 5 x 5 window is enough, which forgives rounding in At and softened
    // edges. The bounds are checked first because a probe near the border can reach outside the
    // image.
    const QPoint c = At(frame, p.x, p.y);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.rect().contains(c + QPoint(dx, dy)) && Near(image.pixel(c + QPoint(dx, dy)), p.colour, 60))
                return true;
    return false;
}

// The box must lie within the image, since its pixels are read without a check. Both edges are
// inclusive, and a box with no pixels counts as white instead of dividing by zero.
QRgb MeanIn(const QImage& image, const QRect& box)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : qRgb(255, 255, 255);
}

// Share of the cells of a 16 x 12 grid over the picture whose mean colours
// agree between two renders.
double GridAgreement(const QImage& a, const QRect& fa, const QImage& b, const QRect& fb)
{
    int agree = 0, cells = 0;
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 16; ++i) {
            // A cell is 24.375 picture units wide and about 24.17 high. The same units go through
            // each render's own frame, so the two images may differ in size and margins.
            const double x0 = 5 + 390.0 * i / 16, x1 = 5 + 390.0 * (i + 1) / 16;
            const double y0 = 5 + 290.0 * j / 12, y1 = 5 + 290.0 * (j + 1) / 12;
            // QRect includes its lower right corner, so one pixel is taken off to keep
            // neighbouring cells from overlapping. With a frame at 0 and 780 pixels wide, the
            // first cell covers 0 to 48 and the second starts at 49. It also keeps the last cell
            // inside the frame.
            const QRect ca(At(fa, x0, y0), At(fa, x1, y1) - QPoint(1, 1));
            const QRect cb(At(fb, x0, y0), At(fb, x1, y1) - QPoint(1, 1));
            agree += Near(MeanIn(a, ca), MeanIn(b, cb), 48);
            ++cells;
        }
    }
    // There are 192 cells. A share above 0.9 needs at least 173 of them to agree, and one above
    // 0.75 needs 145.
    return double(agree) / cells;
}

// Lays the picture over white, so that transparent areas compare as paper and not as dark ink. A
// file that cannot be loaded gives an empty image, which later shows up as an empty frame.
QImage Flattened(const QString& path)
{
    const QImage png(path);
    QImage flat(png.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, png);
    return flat;
}

}  // namespace

TEST(MetafilesFromLibreOffice, OurPlayerDrawsThemAsLibreOfficeDoes)
{
    if (SofficePath().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsoffice::KeepIfAsked(dir);
    const QDir out(dir.path());
    QStringList svgs;
    for (const Source& s : Sources()) {
        // The file object closes at the end of each turn, so the SVG is fully on disk before the
        // conversions start.
        QFile file(out.filePath(QString::fromLatin1(s.name) + QStringLiteral(".svg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Svg(s.body).toUtf8());
        svgs << file.fileName();
    }
    // One run per format; the WMF files are renamed so that LibreOffice's
    // pictures of both kinds do not meet.
    ASSERT_EQ(ConvertAll(dir.path(), svgs, QStringLiteral("emf")).size(), svgs.size());
    ASSERT_EQ(ConvertAll(dir.path(), svgs, QStringLiteral("wmf")).size(), svgs.size());
    QStringList metafiles;
    for (const Source& s : Sources()) {
        const QString name = QString::fromLatin1(s.name);
        // Without the new name, curves.emf and curves.wmf would both be converted to curves.png,
        // and one picture would replace the other.
        ASSERT_TRUE(QFile::rename(out.filePath(name + ".wmf"), out.filePath(name + "-w.wmf")));
        metafiles << out.filePath(name + ".emf") << out.filePath(name + "-w.wmf");
    }
    // Two files are added per drawing, so the halving and doubling leaves the count as it is: ten
    // for five drawings.
    ASSERT_EQ(ConvertAll(dir.path(), metafiles, QStringLiteral("png")).size(), 0 + metafiles.size() / 2 * 2);

    for (const Source& s : Sources()) {
        for (const char* kind : {".emf", "-w.wmf"}) {
            const QString base = QString::fromLatin1(s.name) + QString::fromLatin1(kind);
            SCOPED_TRACE(base.toStdString());
            const Metafile m = Metafile::FromFile(out.filePath(base));
            ASSERT_FALSE(m.IsEmpty());
            // Rendering at twice the 96 dpi size gives finer pixels, so the two-pixel search in
            // ShowsAt covers less of the drawing.
            const QSize size = m.SizeInPixels(96) * 2;
            ASSERT_GT(size.width(), 100);
            ImageCanvas canvas(size.width(), size.height());
            PlayMetafile(canvas, m, QRectF(0, 0, size.width(), size.height()));
            const QImage ours = canvas.Image().copy();
            // Only the last suffix is dropped, so "curves-w.wmf" leads to "curves-w.png".
            const QImage theirs = Flattened(out.filePath(QFileInfo(base).completeBaseName() + ".png"));
            if (qEnvironmentVariableIsSet("SPE_KEEP_EXCHANGE_FILES"))
                ours.save(out.filePath(QFileInfo(base).completeBaseName() + "-ours.png"));
            // Each render gets its own frame, found from its own ink.
            const QRect fo = FrameBox(ours);
            const QRect ft = FrameBox(theirs);
            ASSERT_FALSE(fo.isEmpty());
            ASSERT_FALSE(ft.isEmpty());
            // The frame keeps the picture's proportions in both.
            EXPECT_NEAR(double(fo.width()) / fo.height(), 390.0 / 290.0, 0.05);
            // 390 / 290 is about 1.345. A lost corner square or stray ink would usually upset this
            // ratio and with it the mapping of the points below.
            EXPECT_NEAR(double(ft.width()) / ft.height(), 390.0 / 290.0, 0.05);
            for (const Probe& p : s.probes) {
                // LibreOffice's picture is probed as well: a failure here points at the conversion
                // or the expected colour, not at our player.
                EXPECT_TRUE(ShowsAt(theirs, ft, p)) << "LibreOffice at " << p.x << "," << p.y;
                EXPECT_TRUE(ShowsAt(ours, fo, p)) << "ours at " << p.x << "," << p.y;
            }
            // The grid also covers places without a probe. It carries most of the weight for
            // "text", whose single probe only asks for white paper.
            EXPECT_GT(GridAgreement(ours, fo, theirs, ft), s.agreement)
                << "ours " << fo.x() << "," << fo.y() << " " << fo.width() << "x" << fo.height() << ", theirs " << ft.x()
                << "," << ft.y() << " " << ft.width() << "x" << ft.height();
        }
    }
}
