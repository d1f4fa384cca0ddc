// Roads and junctions remember their kerb pieces. Fields are written in
// place by transforms, grip drags, vertex edits, dialogs and loads, so after
// each the remembered pieces, the drawing and the hit test must be a fresh
// copy's.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixel_probes.h"
#include "record_reload.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "road_symbol_support.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"

using namespace roadtests;

namespace {

using Make = std::function<std::unique_ptr<CDBLineArc>()>;

struct Kind {
    const char* name;
    Make make;
};

// The sizes are assigned after construction, before anything is drawn or asked, so the first
// pieces are already built from these values.
std::vector<Kind> Kinds()
{
    return {
        {"CDBLineArc",
         [] {
             auto road = std::make_unique<CDBLineArc>(Points{{-150, -60}, {-20, 90}, {60, -40}, {150, 80}}, 30.0);
             road->width = 16;
             return road;
         }},
        {"CDBCross",
         [] {
             // The crossing point stands third in the list, among the four arm ends; the order of
             // the points carries meaning and is not free to change.
             auto cross = std::make_unique<CDBCross>(Points{{-150, 0}, {0, 150}, {0, 0}, {150, 0}, {0, -150}});
             cross->width = 40;
             cross->cornerDistance = 40;
             return cross;
         }},
        {"CDBThreefork",
         [] {
             // The first two points are the ends of the through road at y = 60, the third is the
             // meeting point on it and the last is the foot of the side road.
             auto tee = std::make_unique<CDBThreefork>(Points{{-150, 60}, {150, 60}, {0, 60}, {0, -150}});
             tee->width = 30;
             tee->cornerDistance = 25;
             return std::unique_ptr<CDBLineArc>(std::move(tee));
         }},
    };
}

// A change listed here has to alter both the kerb geometry and the pixels for every kind, since
// the test has no flag to excuse one that does not.
struct Change {
    const char* name;
    std::function<void(CDBLineArc&)> apply;
};

std::vector<Change> Changes()
{
    // Several entries write fields directly, with no method call that could announce the change.
    // OneVertexField moves a single inner vertex by 11 and leaves the count and both ends alone,
    // while VertexListShorter alters the count, so comparing only ends or only counts would not
    // do.
    return {
        {"MoveAll",
         [](CDBLineArc& e) {
             const TDrawMode mode;
             e.MoveGrip(mode, TPosition2D(0.0, 0.0), TPosition2D(13.0, -7.0), 2);
         }},
        {"Rotate", [](CDBLineArc& e) { e.Rotate(TPosition2D(5.0, 7.0), 0.7); }},
        {"Mirror", [](CDBLineArc& e) { e.Mirror(TPosition2D(10.0, 0.0), TPosition2D(10.0, 10.0)); }},
        {"Scale", [](CDBLineArc& e) { e.Scale(TPosition2D(-3.0, 2.0), 0.6, 0.8); }},
        {"WidthField", [](CDBLineArc& e) { e.width = 9.0; }},
        {"NegatedWidth", [](CDBLineArc& e) { e.width = -e.width; }},
        {"OneVertexField", [](CDBLineArc& e) { e.vertices[1] = e.vertices[1] + TPosition2D(0.0, 11.0); }},
        {"VertexListShorter", [](CDBLineArc& e) { e.vertices.pop_back(); }},
        {"CornerDistanceField",
         [](CDBLineArc& e) {
             // The cast picks the way at run time: a CDBCross has its one cornerDistance field
             // written directly, and anything else goes through SetCornerDistance. Index 2 is the
             // first corner when vertices are stored as start, corner triples, end.
             if (auto* junction = dynamic_cast<CDBCross*>(&e))
                 junction->cornerDistance = 12.0;
             else
                 e.SetCornerDistance(2, 12.0);
         }},
        {"GripEnd",
         [](CDBLineArc& e) {
             // The mode is built from the canvas's address, so the canvas is declared first and
             // outlives it.
             platform::ImageCanvas canvas(10, 10);
             const TDrawMode mode = pixelprobes::ApertureMode(&canvas);
             // A copy of the last vertex, not a reference, so the target of the drag stays at 17,
             // -9 from the old place while MoveGrip writes the vertex.
             const TPosition2D from = e.vertices.back();
             e.MoveGrip(mode, from, from + TPosition2D(17.0, -9.0), 0);
         }},
        {"LoadOther",
         [](CDBLineArc& e) {
             // Cloning e gives a record of the same class, which LoadRecordOf needs here. Only the
             // clone is scaled, so e changes through the load alone.
             const std::unique_ptr<CEntity> other = e.Clone();
             other->Scale(TPosition2D(0.0, 0.0), 0.5, 0.5);
             LoadRecordOf(e, *other);
         }},
        {"AssignedFromOther",
         [](CDBLineArc& e) {
             const std::unique_ptr<CEntity> other = e.Clone();
             other->Scale(TPosition2D(0.0, 0.0), 1.5, 1.0);
             // CopyFrom overwrites the fields of an entity that has remembered pieces, unlike
             // Clone, which makes a new one. The stretch by 1.5 in one direction only makes the
             // assigned geometry differ in shape too.
             e.CopyFrom(static_cast<const CDBbreakLine&>(*other));
         }},
    };
}

// The pieces' kinds and geometry; their attributes are their users'.
QByteArray Record(const TRoadPieces& pieces)
{
    const CBreakLine plain;
    platform::BinaryWriter out;
    for (const std::unique_ptr<CEntity>& piece : pieces) {
        // The piece may be one the road remembers, and the const reference to its pointer would
        // still let its attributes be written. Working on a clone keeps the remembered piece as it
        // was.
        const std::unique_ptr<CEntity> copy = piece->Clone();
        copy->CopyAttributes(plain);
        // The class code goes ahead of the saved bytes, so pieces of different classes cannot
        // compare equal just because their saved fields agree. Equal buffers then stand for the
        // same kinds in the same order.
        out.WriteInt32(copy->ClassTypeCode());
        copy->Save(out);
    }
    return out.TakeBuffer();
}

// The reference for the remembered pieces: DrawRoad fills an empty list here, and the tests
// compare the result with what KerbPieces returns for the same entity.
QByteArray FreshPieces(const CDBLineArc& e)
{
    TRoadPieces pieces;
    e.DrawRoad(pieces);
    return Record(pieces);
}

// A new canvas for each picture, so nothing from an earlier drawing can make two pictures agree or
// differ.
QImage Drawn(const CEntity& e)
{
    platform::ImageCanvas canvas(400, 400);
    e.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 200, 200));
    return canvas.Image();
}

}  // namespace

// The entity is made to remember, changed once, then compared in two ways: its pieces with those
// DrawRoad gives for it, and its pixels, extent and hits with a clone taken after the change.
TEST(RememberedKerbPieces, EveryChangeGivesAFreshCopysPiecesPixelsAndHits)
{
    platform::ImageCanvas probeCanvas(10, 10);
    const TDrawMode probe = pixelprobes::ApertureMode(&probeCanvas);
    for (const Kind& kind : Kinds()) {
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(kind.name) + " " + change.name);
            const std::unique_ptr<CDBLineArc> e = kind.make();
            // The brush is set before the first draw so that the area between the kerbs is
            // painted. The pixel comparisons then cover the fill as well as the kerb lines.
            e->brushStyle = 0;
            e->brushColor = 0x00FF00;
            const QByteArray before = FreshPieces(*e);
            // Two empty records would be equal whatever the code did, so the test stops here if
            // there is nothing to compare.
            ASSERT_FALSE(before.isEmpty());
            // Remembered by a draw, a query and a hit test.
            const QImage drawnBefore = Drawn(*e);
            // The results of this call and the next are dropped; they are made only so that the
            // entity has gone through these paths before the change.
            e->GetQueryExtent();
            e->HitTest(probe, TPosition2D(0.0, 0.0), PickAperture);
            EXPECT_EQ(Record(e->KerbPieces()), before);

            change.apply(*e);
            // Cloned after the change, so the copy holds the new fields but has not drawn or
            // answered anything yet.
            const std::unique_ptr<CEntity> fresh = e->Clone();
            const QByteArray after = FreshPieces(*e);
            EXPECT_NE(after, before);
            EXPECT_EQ(Record(e->KerbPieces()), after);
            const QImage drawnAfter = Drawn(*e);
            EXPECT_TRUE(drawnAfter == Drawn(*fresh));
            // Together with the check before it, this shows that the picture both agree on is the
            // new one and not the old.
            EXPECT_FALSE(drawnAfter == drawnBefore);
            EXPECT_EQ(e->GetQueryExtent(), fresh->GetQueryExtent());
            // Hits along the fresh copy's kerbs.
            for (const std::unique_ptr<CEntity>& piece : static_cast<const CDBLineArc&>(*fresh).KerbPieces()) {
                // Start points of the new kerbs are where a hit test still using old pieces is
                // likeliest to answer differently from the copy.
                const TPosition2D p = piece->GetStartPoint();
                EXPECT_EQ(e->HitTest(probe, p, PickAperture), fresh->HitTest(probe, p, PickAperture));
            }
            // Fixed places, some of them off the kerbs. No answer is prescribed; the two entities
            // only have to agree, so matching misses count as well.
            for (const TPosition2D& v : Points{{0, 0}, {-150, 60}, {100, 20}, {0, -130}})
                EXPECT_EQ(e->HitTest(probe, v, PickAperture), fresh->HitTest(probe, v, PickAperture));
        }
    }
}

// A copy starts empty and answers for itself; the original keeps its own.
TEST(RememberedKerbPieces, CopyAnswersForItself)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<CDBLineArc> e = kind.make();
        // Asking for the pieces first means the clone is taken from a road that already remembers
        // some.
        const QByteArray original = Record(e->KerbPieces());
        std::unique_ptr<CEntity> copy = e->Clone();
        auto& road = static_cast<CDBLineArc&>(*copy);
        EXPECT_EQ(Record(road.KerbPieces()), original);
        road.Scale(TPosition2D(0.0, 0.0), 0.5, 0.5);
        // Asked only after the scaling, though the copy had remembered pieces of the old size just
        // before, so this also tests that the copy notices its own change.
        EXPECT_EQ(Record(road.KerbPieces()), FreshPieces(road));
        EXPECT_NE(Record(road.KerbPieces()), original);
        // The original is asked after the copy has rebuilt its pieces; had they shared a list, the
        // halved geometry would appear here.
        EXPECT_EQ(Record(e->KerbPieces()), original);
    }
}
