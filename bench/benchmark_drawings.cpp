#include "benchmark_drawings.h"

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "document/drawing.h"
#include "entity/arc.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/polyline.h"
#include "entity/rectangle.h"
#include "platform/font_value.h"

platform::FontValue BenchFont(int i)
{
    static const QString faces[] = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                                    QStringLiteral("仿宋"), QStringLiteral("DejaVu Sans")};
    platform::FontValue font;
    font.name = faces[i % 5];
    font.SetSize(6 + (i / 5) % 10 * 2);
    font.style = (i / 50) % 4;
    font.color = platform::TColor((i % 7) * 0x202020);
    return font;
}

const Tpmtgra& MixedDrawing(int fontCount)
{
    static std::map<int, std::unique_ptr<Tpmtgra>> drawings;
    std::unique_ptr<Tpmtgra>& drawing = drawings[fontCount];
    if (!drawing) {
        auto d = std::make_unique<Tpmtgra>();
        std::mt19937 random(2026);
        std::uniform_real_distribution<double> x(-140.0, 140.0), y(-100.0, 100.0), s(1.0, 8.0);
        std::vector<platform::FontValue> fonts;
        for (int i = 0; i < fontCount; ++i)
            fonts.push_back(BenchFont(i));
        for (int i = 0; i < kEntityCount; ++i) {
            const TPosition2D a(x(random), y(random));
            const TPosition2D b(a.x + s(random), a.y + s(random));
            switch (i % 5) {
            case 0: d->AddEntity(std::make_unique<CLine>(a, b)); break;
            case 1:
                d->AddEntity(std::make_unique<CBreakLine>(
                    std::vector<TPosition2D>{a, b, TPosition2D(b.x + s(random), a.y)}));
                break;
            case 2: d->AddEntity(std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + 1.0))); break;
            case 3:
                d->AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊基础")},
                                                      fonts[(i / 5) % fontCount]));
                break;
            default: d->AddEntity(std::make_unique<CRectangle>(a, b)); break;
            }
        }
        drawing = std::move(d);
    }
    return *drawing;
}

double MixedDrawingHalfWidth(int count)
{
    return 140.0 * std::sqrt(double(count) / kEntityCount);
}

std::unique_ptr<Tpmtgra> BuildMixedDrawing(int count, unsigned seed)
{
    auto d = std::make_unique<Tpmtgra>();
    std::mt19937 random(seed);
    const double hw = MixedDrawingHalfWidth(count);
    const double hh = hw * 100.0 / 140.0;
    std::uniform_real_distribution<double> x(-hw, hw), y(-hh, hh), s(1.0, 8.0);
    std::vector<platform::FontValue> fonts;
    for (int i = 0; i < kBenchFontCount; ++i)
        fonts.push_back(BenchFont(i));
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(x(random), y(random));
        const TPosition2D b(a.x + s(random), a.y + s(random));
        switch (i % 6) {
        case 0: d->AddEntity(std::make_unique<CLine>(a, b)); break;
        case 1:
            d->AddEntity(std::make_unique<CBreakLine>(
                std::vector<TPosition2D>{a, b, TPosition2D(b.x + s(random), a.y)}));
            break;
        case 2: d->AddEntity(std::make_unique<CArc>(a, b, TPosition2D(a.x, b.y + 1.0))); break;
        case 3:
            d->AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊基础")},
                                                  fonts[(i / 6) % kBenchFontCount]));
            break;
        case 4: d->AddEntity(std::make_unique<CRectangle>(a, b)); break;
        default: {
            std::vector<std::unique_ptr<CEntity>> members;
            members.push_back(std::make_unique<CLine>(a, b));
            members.push_back(std::make_unique<CArc>(b, a, TPosition2D(b.x, a.y - 1.0)));
            members.push_back(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("基坑")},
                                                       fonts[(i / 6 + 3) % kBenchFontCount]));
            d->AddEntity(std::make_unique<CZuhe>(TOwnedEntitySpan(members)));
            break;
        }
        }
    }
    return d;
}
