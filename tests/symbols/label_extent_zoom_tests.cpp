// Symbols with a text label: after grip drags in a view shrunk as far as the
// window goes (or not at all), every pixel drawn lies in the query extent,
// so the spatial index never culls a label that is on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "class_checks.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/tower_crane.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// A view of the given zoom (drawing units per device pixel times 96/25.4)
// with `centre` in the middle of the canvas.
TDrawMode View(platform::ImageCanvas& canvas, double scale, const TPosition2D& centre)
{
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, scale, 1.0, 0, 0, 0, 0);
    mode.SetDeviceOrigin(0, 0);
    const TPosition2D at = mode.DocToDevice(centre);
    mode.Init(&canvas, DrawNormal, scale, 1.0, kWidth / 2 - at.x, kHeight / 2 - at.y, 0, 0);
    return mode;
}

// The query extent's device box holds all the ink of a draw in `mode`.
void ExpectInkInsideExtent(const CEntity& e, const TDrawMode& mode, platform::ImageCanvas& canvas)
{
    e.Draw(mode);
    const QRect ink = pixelprobes::InkBounds(canvas.Image());
    if (ink.isNull())
        return;
    const TQueryExtent q = e.GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    const QRect box = classchecks::ExtentDeviceBox(q, mode);
    EXPECT_TRUE(box.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                   << ink.height() << " box " << box.x() << "," << box.y() << " " << box.width()
                                   << "x" << box.height();
}

struct Symbol {
    const char* what;
    std::function<std::unique_ptr<CEntity>()> make;
    // Where its grips are, in drawing units.
    std::function<std::vector<TPosition2D>(const CEntity&)> grips;
};

TEST(LabelExtentAtEveryZoom, InkStaysInsideTheExtentAfterGripDrags)
{
    const Symbol symbols[] = {
        {"dimension line",
         [] {
             return std::make_unique<CArrowLine>(TPosition2D(0, 0), TPosition2D(120, 0), TPosition2D(60, 30),
                                                 DimensionAligned);
         },
         [](const CEntity& e) {
             const auto& d = static_cast<const CArrowLine&>(e);
             return std::vector<TPosition2D>{d.start, d.end, (d.start + d.end) * 0.5, d.measuredPoint1,
                                             d.measuredPoint2};
         }},
        {"crane", [] { return std::make_unique<CTadiao>(TPosition2D(0, 0), TPosition2D(150, 0), 1.0); },
         [](const CEntity& e) {
             const auto& c = static_cast<const CTadiao&>(e);
             return std::vector<TPosition2D>{c.jibTip, c.mastCentre, c.counterweightCentre};
         }},
        {"elevation mark", [] { return std::make_unique<CBiaoGaoLine>(TPosition2D(0, 0), TPosition2D(60, 0)); },
         [](const CEntity& e) {
             const auto& m = static_cast<const CBiaoGaoLine&>(e);
             return std::vector<TPosition2D>{m.start, m.end};
         }},
    };
    // From one to one through the window's farthest zoom out.
    for (const double scale : {1.0, 16.0, 256.0, 1024.0}) {
        for (const Symbol& s : symbols) {
            SCOPED_TRACE(testing::Message() << s.what << " at zoom " << scale);
            {
                SCOPED_TRACE("as placed");
                const std::unique_ptr<CEntity> e = s.make();
                platform::ImageCanvas canvas(kWidth, kHeight);
                ExpectInkInsideExtent(*e, View(canvas, scale, TPosition2D(60, 0)), canvas);
            }
            const size_t count = s.grips(*s.make()).size();
            for (size_t i = 0; i < count; ++i) {
                SCOPED_TRACE(testing::Message() << "grip " << i);
                const std::unique_ptr<CEntity> e = s.make();
                platform::ImageCanvas first(kWidth, kHeight);
                const TPosition2D from = s.grips(*e)[i];
                const TDrawMode before = View(first, scale, from);
                e->Draw(before);
                // 15 pixels right and 10 up, as a mouse drag in that view.
                const TPosition2D d0 = before.DocToDevice(from);
                const TPosition2D to = before.DeviceToDoc(TPosition2D(d0.x + 15, d0.y - 10));
                e->MoveGrip(before, from, to, 1);
                platform::ImageCanvas canvas(kWidth, kHeight);
                ExpectInkInsideExtent(*e, View(canvas, scale, to), canvas);
            }
        }
    }
}

}  // namespace
