// Query extents hold everywhere an entity answers, and the cheap rejections
// in front of the costly tests of arcs and texts never turn a hit away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "entity/arc.h"
#include "entity/chord.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/sector.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "platform/canvas.h"
#include "platform/font_value.h"

namespace {

bool Holds(const TQueryExtent& q, const TPosition2D& p)
{
    return q.bounded && q.box.minX <= p.x && p.x <= q.box.maxX && q.box.minY <= p.y && p.y <= q.box.maxY;
}

class QueryExtent : public testing::Test {
protected:
    platform::ImageCanvas canvas{400, 300};
    TDrawMode mode;
    void SetUp() override { mode.Init(&canvas, DrawNormal, 1.0, 1.0, 200, 150, 0.0, 0.0); }
};

// A shallow arc: its centre, a key point, lies 100 mm below the curve's box.
TEST_F(QueryExtent, ArcsAnswerAtTheirFarCentre)
{
    const TPosition2D s(-20.0, 0.0), e(20.0, 0.0), m(0.0, 2.0);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CArc>()> make;
    };
    const std::vector<Case> cases = {
        {"arc", [&] { return std::make_unique<CArc>(s, e, m); }},
        {"chord", [&] { return std::make_unique<CChord>(s, e, m); }},
        {"sector", [&] { return std::make_unique<CPie>(s, e, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CArc> arc = c.make();
        const TPosition2D centre = arc->GetCentre();
        ASSERT_LT(centre.y, -90.0);
        EXPECT_TRUE(Holds(arc->GetQueryExtent(), centre));
        TPosition2D snapped, grip;
        // Only the sector's radii make the centre a hit; every class snaps
        // and grips there.
        EXPECT_EQ(arc->HitTest(mode, centre, PickAperture), arc->typeId == CPie().typeId);
        EXPECT_TRUE(arc->SnapKeyPoint(mode, centre, snapped, PickAperture));
        EXPECT_TRUE(arc->HitGrip(mode, centre + TPosition2D(0.5, 0.5), grip, PickAperture));
        EXPECT_FALSE(arc->SnapKeyPoint(mode, centre + TPosition2D(0.0, -30.0), snapped, PickAperture));

        // Changed in place: the remembered box follows the points.
        arc->start.y += 50;
        arc->end.y += 50;
        arc->onArc.y += 50;
        EXPECT_FALSE(arc->SnapKeyPoint(mode, centre, snapped, PickAperture));
        EXPECT_TRUE(arc->SnapKeyPoint(mode, centre + TPosition2D(0.0, 50.0), snapped, PickAperture));
        EXPECT_TRUE(arc->HitTest(mode, m + TPosition2D(0.0, 50.0), PickAperture));
    }
}

// Text boxes are laid out for the asking view; an extent remembered at
// another drawing scale must not reject, and the corners (grips, edges)
// are part of the query extent even where no text is.
TEST_F(QueryExtent, TextsHoldTheirLinesAndCorners)
{
    platform::FontValue font;
    font.SetSize(12);
    CMText text(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(80.0, -30.0)), QStringList{QStringLiteral("塔吊")}, font);
    CRText slanted(CRectangle(TPosition2D(0.0, 0.0), TPosition2D(80.0, -30.0)), QStringLiteral("塔吊"), font);
    for (CMText* t : {&text, static_cast<CMText*>(&slanted)}) {
        SCOPED_TRACE(t->typeId);
        t->NoteExtentDrawingScale(1.0);
        const TQueryExtent q = t->GetQueryExtent();
        EXPECT_TRUE(Holds(q, TPosition2D(80.0, -30.0)));
        EXPECT_TRUE(Holds(q, TPosition2D(0.0, 0.0)));
        TBox2D extent;
        t->GetExtent(extent);
        // At scale 1 the text is a few millimetres: the top edge is hit.
        const TPosition2D onTop((extent.minX + extent.maxX) / 2, extent.maxY);
        EXPECT_TRUE(t->HitTest(mode, onTop, PickAperture));
        EXPECT_FALSE(t->HitTest(mode, TPosition2D(onTop.x, onTop.y - 100), PickAperture));

        // Shown at 1:50 the same text is fifty times larger; the extent the
        // text remembers is still the 1:1 one.
        TDrawMode big = mode;
        big.SetScales(50.0, 50.0);
        TBox2D large{};
        TTextLineBoxes lines;
        t->LayoutLines(lines, big);
        if (t == &text) {
            ASSERT_FALSE(lines.empty());
            const TPosition2D far = (lines[0].p2 + lines[0].p3) * 0.5;
            ASSERT_GT(std::hypot(far.x, far.y), 100.0);
            EXPECT_TRUE(t->HitTest(big, far, PickAperture));
        } else {
            const CRectangle box = slanted.TextBox(big, slanted.GetText());
            box.CRectangle::GetExtent(large);
            const TPosition2D far(large.maxX, (large.minY + large.maxY) / 2);
            ASSERT_GT(far.x, 100.0);
            EXPECT_TRUE(t->HitTest(big, far, PickAperture));
        }
    }
}

// The spline's curve swings past its vertices' box; the query extent
// holds the swing, a group's the frame drawn pixels out.
TEST_F(QueryExtent, SplinesAndGroupsReachBeyondTheirExtent)
{
    const CCurveline spline({TPosition2D(0.0, 0.0), TPosition2D(10.0, 40.0), TPosition2D(20.0, 40.0), TPosition2D(30.0, 0.0)});
    TBox2D extent;
    spline.GetExtent(extent);
    const TQueryExtent q = spline.GetQueryExtent();
    EXPECT_GT(q.box.maxY, extent.maxY + 40.0 / 6);
    EXPECT_GE(q.pixels, 4.0);

    std::vector<std::unique_ptr<CEntity>> members;
    members.push_back(std::make_unique<CLine>(TPosition2D(0.0, 0.0), TPosition2D(10.0, 10.0)));
    members.push_back(std::make_unique<CArc>(TPosition2D(-20.0, 0.0), TPosition2D(20.0, 0.0), TPosition2D(0.0, 2.0)));
    const CZuhe group{TOwnedEntitySpan(members)};
    const TQueryExtent g = group.GetQueryExtent();
    EXPECT_GE(g.pixels, 7.0);
    EXPECT_TRUE(Holds(g, dynamic_cast<const CArc&>(*group.members[1]).GetCentre()));

    // An entity without extent is a candidate everywhere.
    EXPECT_FALSE(CBreakLine().GetQueryExtent().bounded);
    EXPECT_FALSE(CZuhe().GetQueryExtent().bounded);
}

}  // namespace
