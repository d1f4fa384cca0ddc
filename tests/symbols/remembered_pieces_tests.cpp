// Rebars, stirrups, the portal frame, double lines, wide arrows, railways
// and scissor braces keep the pieces they draw until their record changes;
// a tower crane's members keep what they remember. Fields are written in
// place by transforms, grip drags, dialogs and loads, so after each the
// drawing, the extents and the hit tests must be a fresh copy's.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "pixel_probes.h"
#include "record_reload.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/scissor_brace.h"
#include "symbols/entities/tower_crane.h"

namespace {

// One specimen with the change that is particular to it. A class may have several rows, because
// its different fields lead to different drawing, such as an open or closed double line or an
// arrow with one head or two.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<CEntity>()> make;
    // Writes the class's own size field.
    std::function<void(CEntity&)> ownField;
    // The railway draws its strips with a pen of its own.
    bool drawsWithItsPen = true;
};

// The corners lie on opposite sides of the origin and y runs downwards from the first to the
// second, so the box surrounds the point that the hit test tries first.
CRectangle Box()
{
    return CRectangle(TPosition2D(-120.0, 150.0), TPosition2D(110.0, -140.0));
}

// Filled, so that the kept fill rings are drawn too.
template <class DoubleLine>
std::unique_ptr<CEntity> FilledDoubleLine(bool closed)
{
    // Works for a class that is built from a list of points and has these width, closed and brush
    // fields. It returns the base pointer, so a row that needs another field has to cast back, as
    // the row with both heads does.
    auto line = std::make_unique<DoubleLine>(std::vector<TPosition2D>{{-140, -30}, {-20, 90}, {130, 40}, {60, -120}});
    line->width = 18.0;
    line->closed = closed;
    line->brushStyle = 0;
    line->brushColor = 0x30C030;
    return line;
}

// As ownField casts with static_cast, it may only be given an entity from the same row or a clone
// of one. Rows that leave out the last member get drawsWithItsPen = true from its default.
std::vector<Kind> Kinds()
{
    return {
        {"CGangjin", [] { return std::make_unique<CGangjin>(TPosition2D(-140, -30), TPosition2D(130, 40)); },
         [](CEntity& e) { static_cast<CGangjin&>(e).hookRadius = 9.0; }},
        {"CLGangjin", [] { return std::make_unique<CLGangjin>(Box()); },
         [](CEntity& e) { static_cast<CLGangjin&>(e).hookRadius = 7.0; }},
        {"CCircleGangjin", [] { return std::make_unique<CCircleGangjin>(TPosition2D(0, 0), TPosition2D(120, 30)); },
         [](CEntity& e) { static_cast<CCircleGangjin&>(e).hookRadius = 11.0; }},
        {"CRectangleGangjin", [] { return std::make_unique<CRectangleGangjin>(Box()); },
         [](CEntity& e) { static_cast<CRectangleGangjin&>(e).hookLength = 30.0; }},
        {"CMenjia", [] { return std::make_unique<CMenjia>(Box()); },
         [](CEntity& e) { static_cast<CMenjia&>(e).uprightRadius = 9.0; }},
        {"CTadiao", [] { return std::make_unique<CTadiao>(TPosition2D(-20, 10), TPosition2D(120, 60), 3.0); },
         [](CEntity& e) {
             // The write goes into a member entity, not into a field of the crane itself. Moving
             // onArc by 30 alters the arc, so the crane's picture must follow a change made inside
             // one of its members.
             CArc& arc = static_cast<CTadiao&>(e).sweepArc;
             arc.onArc = arc.onArc + TPosition2D(0.0, 30.0);
         }},
        {"CDBbreakLine", [] { return FilledDoubleLine<CDBbreakLine>(false); },
         [](CEntity& e) { static_cast<CDBbreakLine&>(e).width = 30.0; }},
        {"CDBbreakLine closed", [] { return FilledDoubleLine<CDBbreakLine>(true); },
         [](CEntity& e) { static_cast<CDBbreakLine&>(e).closed = false; }},
        {"CDBbreakLine caps", [] { return FilledDoubleLine<CDBbreakLine>(false); },
         [](CEntity& e) { static_cast<CDBbreakLine&>(e).SetCaps(false, true); }},
        {"CArrowDBLine", [] { return FilledDoubleLine<CArrowDBLine>(false); },
         [](CEntity& e) { static_cast<CArrowDBLine&>(e).headLength = 30.0; }},
        {"CArrowDBLine both heads",
         [] {
             auto arrow = FilledDoubleLine<CArrowDBLine>(false);
             // Set before the first draw, so this row starts with another arrowPosition than the
             // other arrow rows and its own change is then headClosed.
             static_cast<CArrowDBLine&>(*arrow).arrowPosition = 2;
             return arrow;
         },
         [](CEntity& e) { static_cast<CArrowDBLine&>(e).headClosed = false; }},
        {"CArrowDBLine single line", [] { return FilledDoubleLine<CArrowDBLine>(false); },
         [](CEntity& e) { static_cast<CArrowDBLine&>(e).singleLineArrow = true; }},
        {"CTielu", [] { return FilledDoubleLine<CTielu>(false); },
         [](CEntity& e) { static_cast<CTielu&>(e).width = 30.0; }, false},
        {"CJianDaoCheng", [] { return std::make_unique<CJianDaoCheng>(Box()); },
         [](CEntity& e) { static_cast<CJianDaoCheng&>(e).braceHalfWidth = 6.0; }},
        {"CBiaoGaoLine",
         [] {
             auto mark = std::make_unique<CBiaoGaoLine>(TPosition2D(-140, -30), TPosition2D(130, 40));
             // The specimen needs a text from the start; its own change puts a longer one in its
             // place, so both the glyphs and the room they take differ.
             mark->SetText(QStringLiteral("+12.500"));
             return mark;
         },
         [](CEntity& e) { static_cast<CBiaoGaoLine&>(e).SetText(QStringLiteral("+112.500 floor")); }},
    };
}

// The Kind is passed in at the call rather than captured, so one list of changes serves any kind
// and OwnField can still reach the function of its row.
struct Change {
    const char* name;
    std::function<void(CEntity&, const Kind&)> apply;
    // Marks changes to the pen alone. For a kind with drawsWithItsPen false these are allowed to
    // leave the picture as it was.
    bool penOnly = false;
};

std::vector<Change> Changes()
{
    // The colour and width are written straight into the pen fields. They leave the geometry
    // alone, so kept pieces must either take the pen at drawing time or be made again.
    return {
        {"Rotate", [](CEntity& e, const Kind&) { e.Rotate(TPosition2D(5.0, 7.0), 0.7); }},
        {"Mirror", [](CEntity& e, const Kind&) { e.Mirror(TPosition2D(10.0, 0.0), TPosition2D(10.0, 10.0)); }},
        {"Scale", [](CEntity& e, const Kind&) { e.Scale(TPosition2D(-3.0, 2.0), 0.6, 0.8); }},
        {"OwnField", [](CEntity& e, const Kind& kind) { kind.ownField(e); }},
        {"PenColourField", [](CEntity& e, const Kind&) { e.penColor = 0x0000FF; }, true},
        {"PenWidthField", [](CEntity& e, const Kind&) { e.penWidth = 5; }, true},
        {"LoadOther",
         [](CEntity& e, const Kind&) {
             // The donor is a clone of e at half size: the same class, so the record fits, but
             // with other coordinates. Scaling e itself would test the transform and not the load.
             const std::unique_ptr<CEntity> other = e.Clone();
             other->Scale(TPosition2D(0.0, 0.0), 0.5, 0.5);
             LoadRecordOf(e, *other);
         }},
    };
}

QImage Drawn(const CEntity& e)
{
    platform::ImageCanvas canvas(400, 400);
    e.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 200, 200));
    return canvas.Image();
}

TBox2D Extent(const CEntity& e)
{
    // Both sides of a comparison start from the same zeroed box, so equal entities give equal
    // results whether GetExtent overwrites the box or widens it.
    TBox2D box{};
    e.GetExtent(box);
    return box;
}

}  // namespace

// Each entity is drawn, measured and hit once, changed in place, then compared with a clone made
// after the change. The clone has the same fields but has answered nothing, so a difference means
// that the changed entity still used something kept from before.
TEST(RememberedPieces, EveryChangeGivesAFreshCopysPixelsExtentsAndHits)
{
    platform::ImageCanvas probeCanvas(10, 10);
    const TDrawMode probe = pixelprobes::ApertureMode(&probeCanvas);
    // Mostly points the specimens are built from, such as the ends (-140, -30) and (130, 40) and
    // the two corners of Box. After a rotation they need not lie on the entity any more, which
    // does not matter because only agreement with the copy is asked for.
    const std::vector<TPosition2D> points = {{-140, -30}, {130, 40}, {0, 0},     {120, 30},
                                             {-120, 150}, {110, -140}, {-60, 20}, {70, -90}};
    for (const Kind& kind : Kinds()) {
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(kind.name) + " " + change.name);
            const std::unique_ptr<CEntity> e = kind.make();
            // Remembered by a draw, the extents and a hit test.
            const QImage drawnBefore = Drawn(*e);
            // This call and the two after it are made for what the entity may keep from them, and
            // their results are dropped. Leaving one out would leave that path with nothing
            // remembered when the change comes.
            e->GetQueryExtent();
            Extent(*e);
            e->HitTest(probe, TPosition2D(0.0, 0.0), PickAperture);

            change.apply(*e, kind);
            // Must come after the change; a clone taken before it would hold the old fields.
            const std::unique_ptr<CEntity> fresh = e->Clone();
            const QImage drawnAfter = Drawn(*e);
            EXPECT_TRUE(drawnAfter == Drawn(*fresh));
            // The picture has to change except for the railway under a pen-only change. Without
            // this check a change that was ignored by the entity and its copy alike would pass.
            if (kind.drawsWithItsPen || !change.penOnly)
                EXPECT_FALSE(drawnAfter == drawnBefore);
            EXPECT_EQ(e->GetQueryExtent(), fresh->GetQueryExtent());
            // GetExtent is compared on its own because it is a separate call from GetQueryExtent,
            // and one could be up to date while the other is not.
            const TBox2D box = Extent(*e), freshBox = Extent(*fresh);
            EXPECT_EQ(box.minX, freshBox.minX);
            EXPECT_EQ(box.maxY, freshBox.maxY);
            for (const TPosition2D& p : points)
                EXPECT_EQ(e->HitTest(probe, p, PickAperture), fresh->HitTest(probe, p, PickAperture));
        }
    }
}

// Labelled marks remember their extents with the drawing scale and unit
// text they were noted at: noting others gives a fresh copy's extent.
TEST(RememberedPieces, LabelExtentsFollowTheNotedScaleAndUnit)
{
    // Makers rather than finished entities, so each class starts the scale and unit loops with
    // nothing noted.
    const std::vector<std::function<std::unique_ptr<CEntity>()>> marks = {
        [] {
            auto mark = std::make_unique<CBiaoGaoLine>(TPosition2D(-140, -30), TPosition2D(130, 40));
            mark->SetText(QStringLiteral("+12.500"));
            return mark;
        },
        [] {
            return std::make_unique<CArrowLine>(TPosition2D(0, 0), TPosition2D(40, 0), TPosition2D(20, 12),
                                                DimensionAligned);
        },
        [] { return std::make_unique<CTadiao>(TPosition2D(-20, 10), TPosition2D(120, 60), 3.0); },
    };
    for (const auto& make : marks) {
        const std::unique_ptr<CEntity> e = make();
        // Dereferencing gives the dynamic class, so a failure message tells the marks apart
        // although they are held as CEntity.
        SCOPED_TRACE(typeid(*e).name());
        e->NoteExtentDrawingScale(1.0);
        const TQueryExtent atOne = e->GetQueryExtent();
        // Scale 1 comes back after 50, so returning to a scale noted earlier is tried too. With
        // two units at each scale, successive passes differ in the scale, the unit or both.
        for (const double scale : {50.0, 1.0, 0.02}) {
            for (const QString& unit : {QStringLiteral("m"), QStringLiteral(" millimetres")}) {
                // Lives for one pass of the inner loop. The entity and its copy are both asked
                // while it exists, so they are measured under the same unit text.
                const TExtentUnitText unitScope(unit);
                e->NoteExtentDrawingScale(scale);
                const std::unique_ptr<CEntity> fresh = e->Clone();
                // The scale is noted on the copy explicitly, so the comparison does not depend on
                // whether Clone carries it over.
                fresh->NoteExtentDrawingScale(scale);
                EXPECT_EQ(e->GetQueryExtent(), fresh->GetQueryExtent()) << scale;
            }
        }
        // No unitScope is alive here, just as when atOne was taken, so the noted scale is what
        // sets the two extents apart. Without this check an extent that ignored the scale would
        // pass the loop above.
        e->NoteExtentDrawingScale(50.0);
        EXPECT_FALSE(e->GetQueryExtent() == atOne);
    }
}

// A copy starts empty and answers for itself; the original keeps its own.
TEST(RememberedPieces, CopyAnswersForItself)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<CEntity> e = kind.make();
        // Drawing first means the clone is taken from an entity that already has pieces to keep.
        const QImage original = Drawn(*e);
        std::unique_ptr<CEntity> copy = e->Clone();
        EXPECT_TRUE(Drawn(*copy) == original);
        copy->Scale(TPosition2D(0.0, 0.0), 0.5, 0.5);
        // The copy was drawn once at full size just before the scaling, so it has to drop its own
        // pieces here, not only those of the original.
        EXPECT_TRUE(Drawn(*copy) == Drawn(*copy->Clone()));
        EXPECT_FALSE(Drawn(*copy) == original);
        // Drawn after the copy has changed and been redrawn, to show that the halving did not
        // reach the original.
        EXPECT_TRUE(Drawn(*e) == original);
    }
}

// A crane draws its members in its own pen and brush, whatever the members
// carry themselves.
TEST(RememberedPieces, CraneMembersTakeTheCranesDress)
{
    // Two cranes with the same fields are drawn, one with its members as constructed and one with
    // members given the crane's pen and brush. Equal pictures mean that the attributes carried by
    // the members have no say in the drawing.
    CTadiao crane(TPosition2D(-20, 10), TPosition2D(120, 60), 3.0);
    crane.penColor = 0x0000FF;
    const std::unique_ptr<CEntity> dressed = crane.Clone();
    auto& members = static_cast<CTadiao&>(*dressed);
    // Pointers to the members inside the clone, so the loop changes them where they are; the first
    // crane's members stay untouched for the comparison.
    for (CEntity* m : std::initializer_list<CEntity*>{&members.counterweight, &members.mast, &members.sweepArc,
                                                       &members.radiusDimension}) {
        m->penColor = crane.penColor;
        m->penStyle = crane.penStyle;
        m->penWidth = crane.penWidth;
        m->brushColor = crane.brushColor;
        m->brushStyle = crane.brushStyle;
    }
    const QImage asCrane = Drawn(crane);
    EXPECT_TRUE(Drawn(*dressed) == asCrane);
    // And the other way round: members dressed as the crane, then the crane
    // changed in place, draw as a fresh copy of the changed crane.
    members.penColor = 0x00FF00;
    EXPECT_TRUE(Drawn(members) == Drawn(*members.Clone()));
    // Had the members been drawn in the colour they carry, or from an earlier drawing, the picture
    // would still equal asCrane.
    EXPECT_FALSE(Drawn(members) == asCrane);
}
