// Scaling a symbol that writes text: the font follows the smaller factor,
// cut down to whole points and never below 1, whichever symbol holds it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "entity/rectangle.h"
#include "platform/font_value.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/tower_crane.h"
#include "test_support.h"

namespace {

// Pairs a way to build a symbol with a way to read its text size, because the font sits in a
// different place by type: the flow chart answers GetFont itself, while the dimension, the
// elevation mark and the crane keep it on a nested label.
struct Holder {
    const char* what;
    std::function<std::unique_ptr<CEntity>()> make;
    std::function<int(const CEntity&)> size;
};

TEST(LabelFontScale, EverySymbolCutsTheScaledSizeDown)
{
    const Holder holders[] = {
        {"flowchart box",
         [] {
             const platform::FontValue font = testsupport::SongFont12();
             return std::make_unique<CFlowChart>(CRectangle(TPosition2D(0, 50), TPosition2D(100, 0)), 0,
                                                 QStringList{QStringLiteral("文本")}, font);
         },
         [](const CEntity& e) { return e.GetFont()->Size(); }},
        {"dimension line",
         [] {
             auto d = std::make_unique<CArrowLine>(TPosition2D(0, 0), TPosition2D(100, 0), TPosition2D(50, 20),
                                                   DimensionAligned);
             // The font is a local that ends with the lambda, while the size is read only after
             // make has returned.
             const platform::FontValue font = testsupport::SongFont12();
             d->SetFont(&font);
             return d;
         },
         [](const CEntity& e) { return static_cast<const CArrowLine&>(e).label.GetFont()->Size(); }},
        {"elevation mark",
         [] {
             auto m = std::make_unique<CBiaoGaoLine>(TPosition2D(0, 0), TPosition2D(30, 0));
             const platform::FontValue font = testsupport::SongFont12();
             m->SetFont(&font);
             return m;
         },
         [](const CEntity& e) { return static_cast<const CBiaoGaoLine&>(e).label.GetFont()->Size(); }},
        {"crane radius",
         [] {
             auto c = std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(100, 0), 10.0);
             const platform::FontValue font = testsupport::SongFont12();
             c->SetFont(&font);
             return c;
         },
         [](const CEntity& e) {
             // The crane's text belongs to its radius dimension, so the read goes two levels down.
             // The cast holds because the same row's make builds that type.
             return static_cast<const CTadiao&>(e).radiusDimension.label.GetFont()->Size();
         }},
    };
    // The expected size is the smaller factor times 12 with the fraction dropped. For 1.05 that is
    // 12.6 and gives 12, where rounding would give 13.
    struct Factor {
        double fx, fy;
        int size;
    };
    const Factor factors[] = {
        {1.3, 1.3, 15},   // 15.6
        {0.975, 0.975, 11},  // 11.7
        {1.3, 2.0, 15},   // the smaller factor
        {3.0, 0.96, 11},  // 11.52
        {1.05, 1.05, 12}, // 12.6
        {0.05, 0.05, 1},  // 0.6, at least one point
    };
    for (const Holder& h : holders) {
        for (const Factor& f : factors) {
            SCOPED_TRACE(testing::Message() << h.what << " x " << f.fx << ", " << f.fy);
            // Scale changes the symbol in place, so each row needs a fresh one; otherwise the
            // second row would start from 15 points instead of 12.
            const std::unique_ptr<CEntity> e = h.make();
            // The expected sizes are worked out from 12 points, so another starting size would
            // make the comparison below meaningless.
            ASSERT_EQ(h.size(*e), 12);
            e->Scale(TPosition2D(0, 0), f.fx, f.fy);
            EXPECT_EQ(h.size(*e), f.size);
        }
    }
}

}  // namespace
