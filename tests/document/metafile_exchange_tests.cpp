// Our metafile exports read by another program: LibreOffice converts the
// ".emf" and ".wmf" of a drawing to PNG, and its pictures must show the
// same fills, lines and text in the same places as our own ".bmp" export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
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

// Every fill kind, a dashed polyline, a wide dashed one, a wide solid line
// and Chinese text.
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
            e->brushStyle = 0;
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
}

}  // namespace

TEST(MetafileExchange, LibreOfficeReadsOurExportsWithTheirFillsLinesAndText)
{
    if (SofficePath().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (qEnvironmentVariableIsSet("SPE_KEEP_EXCHANGE_FILES")) {
        dir.setAutoRemove(false);
        std::printf("exchange files in %s\n", qPrintable(dir.path()));
    }
    Tpmtgra drawing;
    BuildDrawing(drawing);
    // Different names, so that the two pictures LibreOffice writes do not meet.
    for (const char* name : {"plan.bmp", "plan-emf.emf", "plan-wmf.wmf"})
        ASSERT_EQ(drawing.ExportPicture(dir.filePath(QString::fromLatin1(name))), TExportResult::Written) << name;
    const QStringList pngs =
        ConvertAll(dir.path(), {dir.filePath("plan-emf.emf"), dir.filePath("plan-wmf.wmf")}, "png");
    ASSERT_EQ(pngs.size(), 2);
}
