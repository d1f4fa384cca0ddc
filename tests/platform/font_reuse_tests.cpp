// A canvas keeps the fonts it realised and takes them again when a text's
// font comes back; texts drawn and measured with fonts in turn must come
// out exactly as each one alone on a fresh canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <string>
#include <vector>

#include "platform/canvas.h"

using namespace platform;

namespace {

struct Case {
    const char* what;
    Font font;
    double scale;  // world transform, both axes
    PenMode mode;
};

Font MakeFont(const char* face, int height, int width = 0, int weight = 400, bool italic = false,
              int escapement = 0)
{
    Font f;
    f.faceName = QString::fromUtf8(face);
    f.height = height;
    f.width = width;
    f.weight = weight;
    f.italic = italic;
    f.escapement = escapement;
    f.color = RGBColour(20, 40, 200);
    return f;
}

// Fonts that share a realised QFont (em heights rounding to the same
// pixels, cell heights filling the same em) beside ones that must not.
std::vector<Case> Cases()
{
    return {
        {"em 12", MakeFont("宋体", -12), 1.0, PenMode::Copy},
        {"em 12 bold", MakeFont("宋体", -12, 0, 700), 1.0, PenMode::Copy},
        {"em 12 italic", MakeFont("宋体", -12, 0, 400, true), 1.0, PenMode::Copy},
        {"em 12 other face", MakeFont("DejaVu Sans", -12), 1.0, PenMode::Copy},
        {"em 23 at half", MakeFont("宋体", -23), 0.5, PenMode::Copy},
        {"em 24 at half", MakeFont("宋体", -24), 0.5, PenMode::Copy},
        {"em 25 at half", MakeFont("宋体", -25), 0.5, PenMode::Copy},
        {"cell 16", MakeFont("宋体", 16), 1.0, PenMode::Copy},
        {"cell 0", MakeFont("宋体", 0), 1.0, PenMode::Copy},
        {"cell 31 at half", MakeFont("DejaVu Sans", 31), 0.5, PenMode::Copy},
        {"cell 32 at half", MakeFont("DejaVu Sans", 32), 0.5, PenMode::Copy},
        {"cell 16 other face", MakeFont("DejaVu Sans", 16), 1.0, PenMode::Copy},
        {"narrow", MakeFont("宋体", -12, 4), 1.0, PenMode::Copy},
        {"narrow at double", MakeFont("宋体", -6, 2), 2.0, PenMode::Copy},
        {"turned", MakeFont("宋体", -12, 0, 400, false, 300), 1.0, PenMode::Copy},
        {"em 12 xor", MakeFont("宋体", -12), 1.0, PenMode::Xor},
        {"em 14", MakeFont("宋体", -14), 1.0, PenMode::Copy},
        {"em 12 at double", MakeFont("宋体", -12), 2.0, PenMode::Copy},
        {"cell 16 at double", MakeFont("宋体", 16), 2.0, PenMode::Copy},
        // Beyond the realised limit: one realised font, magnified by each.
        {"em 9000 at a hundredth", MakeFont("宋体", -900000), 0.01, PenMode::Copy},
        {"em 10000 at a hundredth", MakeFont("宋体", -1000000), 0.01, PenMode::Copy},
        {"cell 12000 at a hundredth", MakeFont("宋体", 1200000), 0.01, PenMode::Copy},
    };
}

void Prepare(Canvas& canvas, const Case& c)
{
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    ASSERT_TRUE(canvas.SetWorldTransform(QTransform::fromScale(c.scale, c.scale)));
    canvas.SetFont(c.font);
    canvas.SetPenMode(c.mode);
    canvas.SetBkMode(BackgroundMode::Transparent);
}

constexpr int kW = 220;
constexpr int kH = 60;
const QString kText = QStringLiteral("基础 Ag 12.5m");

void DrawAt(Canvas& canvas, const Case& c, int i)
{
    Prepare(canvas, c);
    // Centred texts shape their width first; left ones do not.
    const int y = int(8 / c.scale);
    canvas.SetTextAlign(i % 2 ? TextAlign::Center : TextAlign::Left);
    canvas.TextOut(int((i % 2 ? kW / 2 : 8) / c.scale), y, kText);
}

}  // namespace

TEST(CanvasFontReuse, FontsInTurnDrawAndMeasureAsEachAlone)
{
    const std::vector<Case> cases = Cases();
    // What each font draws and measures on a canvas of its own.
    std::vector<QImage> alone;
    std::vector<QSize> extents;
    std::vector<TextMetrics> metrics;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ImageCanvas canvas(kW, kH);
        DrawAt(canvas, cases[i], int(i));
        alone.push_back(canvas.Image().copy());
        extents.push_back(canvas.TextExtent(kText));
        metrics.push_back(canvas.GetTextMetrics());
    }
    // One canvas, the fonts in turn three times over, forwards and back,
    // each text on a cleared image.
    ImageCanvas shared(kW, kH);
    Brush white;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = round % 2 ? cases.size() - 1 - k : k;
            SCOPED_TRACE(std::string(cases[i].what) + " round " + std::to_string(round));
            shared.SetGraphicsMode(GraphicsMode::Advanced);
            shared.SetWorldTransform(QTransform());
            shared.FillRect(QRect(0, 0, kW, kH), white);
            DrawAt(shared, cases[i], int(i));
            EXPECT_TRUE(shared.Image() == alone[i]);
            EXPECT_EQ(shared.TextExtent(kText), extents[i]);
            const TextMetrics m = shared.GetTextMetrics();
            EXPECT_EQ(m.height, metrics[i].height);
            EXPECT_EQ(m.ascent, metrics[i].ascent);
            EXPECT_EQ(m.descent, metrics[i].descent);
            EXPECT_EQ(m.internalLeading, metrics[i].internalLeading);
            EXPECT_EQ(m.externalLeading, metrics[i].externalLeading);
            EXPECT_EQ(m.aveCharWidth, metrics[i].aveCharWidth);
            EXPECT_EQ(m.maxCharWidth, metrics[i].maxCharWidth);
        }
    }
}
