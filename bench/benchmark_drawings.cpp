#include "benchmark_drawings.h"

#include <cmath>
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

const Tpmtgra& MixedDrawing()
{
    static const auto drawing = [] {
        auto d = std::make_unique<Tpmtgra>();
        std::mt19937 random(2026);
        std::uniform_real_distribution<double> x(-140.0, 140.0), y(-100.0, 100.0), s(1.0, 8.0);
        platform::FontValue font;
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
                d->AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("塔吊基础")}, font));
                break;
            default: d->AddEntity(std::make_unique<CRectangle>(a, b)); break;
            }
        }
        return d;
    }();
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
    std::vector<platform::FontValue> fonts(8);
    const QString names[] = {QStringLiteral("宋体"), QStringLiteral("DejaVu Sans")};
    for (int i = 0; i < 8; ++i) {
        fonts[i].name = names[i % 2];
        fonts[i].SetSize(6 + 3 * i);
    }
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
                                                  fonts[(i / 6) % 8]));
            break;
        case 4: d->AddEntity(std::make_unique<CRectangle>(a, b)); break;
        default: {
            std::vector<std::unique_ptr<CEntity>> members;
            members.push_back(std::make_unique<CLine>(a, b));
            members.push_back(std::make_unique<CArc>(b, a, TPosition2D(b.x, a.y - 1.0)));
            members.push_back(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("基坑")},
                                                       fonts[(i / 6 + 3) % 8]));
            d->AddEntity(std::make_unique<CZuhe>(TOwnedEntitySpan(members)));
            break;
        }
        }
    }
    return d;
}
