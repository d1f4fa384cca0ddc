#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "class_checks.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/read_error.h"
#include "symbols/entities/tower_crane.h"
#include "test_support.h"

namespace {

using classchecks::TEntitySample;

std::unique_ptr<CEntity> TurnedCrane()
{
    return std::make_unique<CTadiao>(TPosition2D(-10.0, -5.0), TPosition2D(50.0, 30.0), 1.0);
}

std::unique_ptr<CEntity> RedHalfHiddenCrane()
{
    auto c = std::make_unique<CTadiao>(TPosition2D(20.0, 0.0), TPosition2D(-40.0, 0.0), 0.8);
    c->showMast = false;
    c->showSweepArc = false;
    c->SetPenColor(0x0000FF);
    c->SetPenWidth(2);
    c->SetBrushStyle(0);
    c->SetBrushColor(0x00FF00);
    return c;
}

// On paper at scale 1: the dimension's label is a few millimetres tall.
const TEntitySample kCraneSamples[] = {
    {"Turned", TurnedCrane, {-10.0, -5.0}, true, classchecks::TXorRestore::Highlight},
    {"RedHalfHidden", RedHalfHiddenCrane, {-40.0, 0.0}, true, classchecks::TXorRestore::Highlight},
};

ENTITY_CLASS_CHECKS(TowerCraneClass, kCraneSamples);

void ExpectNear(const TPosition2D& a, const TPosition2D& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(TowerCrane, FactoryDefaults)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(EtTadiao);
    auto* crane = dynamic_cast<CTadiao*>(made.get());
    ASSERT_NE(crane, nullptr);
    EXPECT_TRUE(made->IsEqual(CTadiao()));
    EXPECT_EQ(EntityCaption(EtTadiao), QStringLiteral("塔吊"));
    EXPECT_EQ(crane->name, QStringLiteral("塔吊"));
    EXPECT_TRUE(crane->showCounterweight && crane->showMast && crane->showSweepArc && crane->showRadiusDimension);
    // The member dimension has the ordinary defaults until a tool makes the crane.
    EXPECT_EQ(crane->radiusDimension.arrowPosition, 3);
    EXPECT_EQ(crane->GetFont(), nullptr);
}

TEST(TowerCrane, BuiltFromTwoPointsAndTheDrawingScale)
{
    const double c30 = std::cos(PI / 6), s30 = std::sin(PI / 6);
    const double c225 = std::cos(PI / 8), s225 = std::sin(PI / 8);
    {
        const CTadiao c({0.0, 0.0}, {100.0, 0.0}, 1.0);
        ExpectNear(c.mast.p1, {-10.0, 10.0});
        ExpectNear(c.mast.p2, {10.0, -10.0});
        ExpectNear(c.mast.p3, {-10.0, -10.0});
        ExpectNear(c.mast.p4, {10.0, 10.0});
        ExpectNear(c.mastCorner, {-10.0, 10.0});
        ExpectNear(c.counterweight.p1, {-35.0, 10.0});
        ExpectNear(c.counterweight.p2, {-25.0, -10.0});
        ExpectNear(c.counterweightCentre, {-30.0, 0.0});
        ExpectNear(c.jibTip, {100.0, 0.0});
        ExpectNear(c.sweepArc.start, {100 * c30, -100 * s30});
        ExpectNear(c.sweepArc.end, {100 * c30, 100 * s30});
        ExpectNear(c.sweepArc.onArc, {100.0, 0.0});
        ExpectNear(c.radiusDimension.start, {0.0, 0.0});
        ExpectNear(c.radiusDimension.end, {100 * c225, -100 * s225});
        EXPECT_EQ(c.radiusDimension.arrowPosition, 1);
        EXPECT_FALSE(c.radiusDimension.showExtensionLines);
        TDrawMode view;
        EXPECT_EQ(c.radiusDimension.LabelText(view), QStringLiteral("100.00m"));
    }
    {
        // Scale 2 doubles mast and counterweight, not the radius.
        const CTadiao c({0.0, 0.0}, {100.0, 0.0}, 2.0);
        ExpectNear(c.mast.p1, {-20.0, 20.0});
        ExpectNear(c.counterweight.p1, {-70.0, 20.0});
        ExpectNear(c.counterweight.p2, {-50.0, -20.0});
        ExpectNear(c.jibTip, {100.0, 0.0});
    }
    {
        // Upwards: a quarter turn, the counterweight below the mast.
        const CTadiao c({5.0, 5.0}, {5.0, 105.0}, 1.0);
        ExpectNear(c.jibTip, {5.0, 105.0});
        ExpectNear(c.counterweightCentre, {5.0, -25.0});
        ExpectNear(c.radiusDimension.end, {5 + 100 * s225, 5 + 100 * c225});
    }
    {
        // The jib point on the centre: facing +x with radius 0.
        const CTadiao c({3.0, 4.0}, {3.0, 4.0}, 1.0);
        ExpectNear(c.jibTip, {3.0, 4.0});
        ExpectNear(c.counterweightCentre, {-27.0, 4.0});
        ExpectNear(c.radiusDimension.end, {3.0, 4.0});
    }
}

TEST(TowerCrane, ArrowTypeAccessors)
{
    struct Case {
        int set;
        int position;
        bool filled, closed;
        int get;
    };
    // From a dimension with position 2, unfilled, open.
    const Case cases[] = {
        {0, 1, true, true, 0}, {1, 1, false, true, 1}, {2, 1, false, false, 2},
        {3, 3, false, false, 3}, {7, 7, false, false, 3}, {-1, 2, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        CTadiao crane;
        crane.radiusDimension.arrowPosition = 2;
        crane.radiusDimension.arrowFilled = false;
        crane.radiusDimension.arrowClosed = false;
        crane.SetArrowType(c.set);
        EXPECT_EQ(crane.radiusDimension.arrowPosition, c.position);
        EXPECT_EQ(crane.radiusDimension.arrowFilled, c.filled);
        EXPECT_EQ(crane.radiusDimension.arrowClosed, c.closed);
        EXPECT_EQ(crane.GetArrowType(), c.get);
    }
}

TDrawMode MmMode(platform::Canvas* canvas)
{
    // A pick aperture of 3.5 pixels is 3.5 drawing units.
    return pixelprobes::ApertureMode(canvas, DrawNormal, 400, 300);
}

double Direction(const TPosition2D& from, const TPosition2D& to)
{
    return VectorAngle(from, to);
}

TEST(TowerCrane, GripDrags)
{
    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = MmMode(&canvas);
    const CTadiao original({0.0, 0.0}, {100.0, 0.0}, 1.0);
    const auto fresh = [&] { return std::unique_ptr<CTadiao>(static_cast<CTadiao*>(original.Clone().release())); };
    {
        // The mast centre: a short drag does nothing, a drag to the right
        // turns by 0, a drag up by a quarter.
        auto c = fresh();
        c->MoveGrip(mode, {0.0, 0.0}, {1.0, 1.0}, 1);
        EXPECT_TRUE(c->IsEqual(original));
        c->MoveGrip(mode, {0.0, 0.0}, {30.0, 0.0}, 1);
        EXPECT_TRUE(c->IsEqual(original));
        c->MoveGrip(mode, {0.0, 0.0}, {0.0, 30.0}, 1);
        ExpectNear(c->jibTip, {0.0, 100.0});
        ExpectNear(c->counterweightCentre, {0.0, -30.0});
    }
    {
        // The jib tip sideways: counterweight and jib turn, arc and dimension
        // keep their directions at the new radius.
        auto c = fresh();
        const TPosition2D to(0.0, 50.0);
        c->MoveGrip(mode, {100.0, 0.0}, to, 1);
        ExpectNear(c->jibTip, to);
        ExpectNear(c->counterweightCentre, {0.0, -30.0});
        ExpectNear(c->counterweightCorner, {-10.0, -35.0});
        EXPECT_NEAR(c->sweepArc.GetRadius(), 50.0, 1e-6);
        ExpectNear(c->sweepArc.onArc, {50.0, 0.0});
        ExpectNear(c->radiusDimension.end, PolarPoint({0.0, 0.0}, 50.0, -PI / 8));
        ExpectNear(c->mast.p1, {-10.0, 10.0});
    }
    {
        // The counterweight centre swings about the mast; the jib points away.
        auto c = fresh();
        c->MoveGrip(mode, {-30.0, 0.0}, {0.0, -40.0}, 1);
        ExpectNear(c->counterweightCentre, {0.0, -40.0});
        ExpectNear(c->jibTip, {0.0, 100.0});
        ExpectNear(c->counterweight.Centre(), {0.0, -40.0});
        ExpectNear(c->counterweightCorner, c->counterweight.p1);
        ExpectNear(c->counterweightCorner, {-10.0, -45.0});
        ExpectNear(c->sweepArc.onArc, {100.0, 0.0});
    }
    {
        // A counterweight corner resizes it about its centre, axes kept.
        auto c = fresh();
        c->MoveGrip(mode, {-35.0, 10.0}, {-37.0, 14.0}, 1);
        ExpectNear(c->counterweightCorner, {-37.0, 14.0});
        ExpectNear(c->counterweight.p1, {-37.0, 14.0});
        ExpectNear(c->counterweight.p2, {-23.0, -14.0});
        ExpectNear(c->counterweight.p3, {-37.0, -14.0});
        ExpectNear(c->counterweight.p4, {-23.0, 14.0});
        ExpectNear(c->mast.p1, {-10.0, 10.0});
        // The mast corner of a turned crane keeps the mast's turn.
        auto t = std::unique_ptr<CTadiao>(static_cast<CTadiao*>(TurnedCrane().release()));
        const double axis = Direction(t->mast.p1, t->mast.p4);
        const TPosition2D to = t->mastCentre + (t->mastCorner - t->mastCentre) * 1.5;
        t->MoveGrip(mode, t->mastCorner, to, 1);
        EXPECT_NEAR(Direction(t->mast.p1, t->mast.p4), axis, 1e-9);
        EXPECT_NEAR(t->mast.Width(), 30.0, 1e-6);
        EXPECT_NEAR(t->mast.Height(), 30.0, 1e-6);
    }
    {
        // The dimension's end turns it about the mast at its length.
        auto c = fresh();
        const TPosition2D e = c->radiusDimension.end;
        c->MoveGrip(mode, e, {0.0, -20.0}, 1);
        ExpectNear(c->radiusDimension.end, {0.0, -100.0});
        ExpectNear(c->radiusDimension.start, {0.0, 0.0});
        ExpectNear(c->jibTip, {100.0, 0.0});
    }
    {
        // An arc end turns that end about the mast.
        auto c = fresh();
        const TPosition2D s = c->sweepArc.start;
        c->MoveGrip(mode, s, {0.0, -10.0}, 1);
        ExpectNear(c->sweepArc.start, {0.0, -100.0});
        ExpectNear(c->sweepArc.end, original.sweepArc.end);
    }
    {
        // The mast's far corner does nothing; the arc's middle grip or empty
        // space moves the whole crane.
        auto c = fresh();
        c->MoveGrip(mode, {10.0, -10.0}, {50.0, 50.0}, 1);
        EXPECT_TRUE(c->IsEqual(original));
        c->MoveGrip(mode, {60.0, 60.0}, {65.0, 50.0}, 1);
        ExpectNear(c->mastCentre, {5.0, -10.0});
        ExpectNear(c->jibTip, {105.0, -10.0});
        ExpectNear(c->sweepArc.onArc, {105.0, -10.0});
        ExpectNear(c->radiusDimension.start, {5.0, -10.0});
        ExpectNear(c->counterweight.p1, {-30.0, 0.0});
    }
}

TEST(TowerCrane, LengthFromTheDialogKeepsEverythingAligned)
{
    CTadiao c({0.0, 0.0}, {60.0, 80.0}, 1.0);
    const double a = LineAngle(c.mastCentre, c.jibTip);
    c.SetJibTip(c.jibTip, PolarPoint(c.mastCentre, 150.0, a));
    EXPECT_NEAR(c.mastCentre.DistanceTo(c.jibTip), 150.0, 1e-6);
    EXPECT_NEAR(c.sweepArc.GetRadius(), 150.0, 1e-6);
    ExpectNear(c.sweepArc.onArc, c.jibTip);
    EXPECT_NEAR(Direction(c.mastCentre, c.counterweightCentre), a + PI, 1e-6);
    TDrawMode view;
    EXPECT_EQ(c.radiusDimension.LabelText(view), QStringLiteral("150.00m"));

    // A crane of radius 0 gets its sweep once it has a length.
    CTadiao zero({0.0, 0.0}, {0.0, 0.0}, 1.0);
    zero.SetJibTip(zero.jibTip, {0.0, 40.0});
    EXPECT_FALSE(zero.sweepArc.IsDegenerate());
    EXPECT_NEAR(zero.sweepArc.GetRadius(), 40.0, 1e-6);
    ExpectNear(zero.sweepArc.onArc, {0.0, 40.0});
    EXPECT_NEAR(zero.radiusDimension.Length(), 40.0, 1e-6);
}

TEST(TowerCrane, WindowExtentAndHitsOfHiddenParts)
{
    const CTadiao original({0.0, 0.0}, {100.0, 0.0}, 1.0);
    EXPECT_TRUE(original.IsInsideRect(TBox2D{-40, -60, 110, 60}));
    EXPECT_FALSE(original.IsInsideRect(TBox2D{-40, -20, -20, 20}));  // the counterweight alone
    // Everything but one arc end (at y = -50).
    EXPECT_FALSE(original.IsInsideRect(TBox2D{-40, -49, 110, 60}));

    CTadiao c({0.0, 0.0}, {100.0, 0.0}, 1.0);
    c.showCounterweight = false;
    TBox2D box{1000, 1000, 2000, 2000};
    c.GetExtent(box);
    EXPECT_NEAR(box.minX, -10.0, 1e-9);
    EXPECT_NEAR(box.maxX, 100.0, 1e-9);
    EXPECT_NEAR(box.minY, -50.0, 1e-6);
    EXPECT_NEAR(box.maxY, 50.0, 1e-6);
    c.showMast = c.showSweepArc = c.showRadiusDimension = false;
    box = TBox2D{1000, 1000, 2000, 2000};
    c.GetExtent(box);
    EXPECT_EQ(box.minX, 100.0);
    EXPECT_EQ(box.maxX, 100.0);
    EXPECT_EQ(box.minY, 0.0);
    EXPECT_EQ(box.maxY, 0.0);

    // Far from the origin the extent stays about the crane.
    CTadiao far({1000.0, 1000.0}, {1000.0, 1080.0}, 1.0);
    far.GetExtent(box);
    EXPECT_NEAR(box.minX, 1000.0 - 40 - 1e-9, 1e-6);
    EXPECT_NEAR(box.minY, 1000.0 - 35, 1e-6);
    EXPECT_NEAR(box.maxY, 1080.0, 1e-6);
    far.SetJibTip(far.jibTip, {1000.0, 1030.0});
    far.MoveGrip(pixelprobes::ApertureMode(nullptr), far.radiusDimension.end, {900.0, 1000.0}, 1);
    far.GetExtent(box);
    EXPECT_NEAR(box.minX, 970.0, 1e-6);
    EXPECT_NEAR(box.maxY, 1030.0, 1e-6);

    platform::ImageCanvas canvas(800, 600);
    const TDrawMode mode = MmMode(&canvas);
    c.showCounterweight = false;
    EXPECT_TRUE(c.HitTest(mode, {-25.0, 5.0}, PickAperture));  // the hidden counterweight's edge
    EXPECT_TRUE(c.HitTest(mode, {-10.0, 3.0}, PickAperture));  // the hidden mast
    EXPECT_FALSE(c.HitTest(mode, {-20.0, 20.0}, PickAperture));
    TPosition2D grip;
    ASSERT_TRUE(c.HitGrip(mode, {-34.0, 9.0}, grip, PickAperture));
    ExpectNear(grip, {-35.0, 10.0});
}

TEST(TowerCrane, GripsOnlyInTheOutlineAndEraseKinds)
{
    const CTadiao c({0.0, 0.0}, {100.0, 0.0}, 1.0);
    for (const int kind : {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua}) {
        SCOPED_TRACE(kind);
        platform::ImageCanvas canvas(800, 600);
        c.Draw(pixelprobes::PixelMode(&canvas, kind, 400, 300));
        // The counterweight's centre, where no line runs.
        EXPECT_EQ(pixelprobes::InkedNear(canvas.Image(), 370, 300), kind == DrawOutline || kind == DrawErase);
    }
    // Erasing takes every line away, the mast's diagonals too: only the
    // grip marks are left.
    platform::ImageCanvas canvas(800, 600);
    c.Draw(pixelprobes::PixelMode(&canvas, DrawNormal, 400, 300));
    const QImage& image = canvas.Image();
    ASSERT_TRUE(pixelprobes::InkedNear(image, 407, 293));  // on a diagonal, clear of the grips
    ASSERT_TRUE(pixelprobes::InkedNear(image, 450, 300));  // the jib lines
    c.Draw(pixelprobes::PixelMode(&canvas, DrawErase, 400, 300));
    EXPECT_FALSE(pixelprobes::InkedNear(image, 407, 293));
    EXPECT_FALSE(pixelprobes::InkedNear(image, 393, 307));
    EXPECT_FALSE(pixelprobes::InkedNear(image, 450, 300));
}

TEST(TowerCrane, RecordsWithAndWithoutMarker)
{
    const auto crane = std::unique_ptr<CTadiao>(static_cast<CTadiao*>(RedHalfHiddenCrane().release()));
    platform::BinaryWriter out;
    crane->Save(out);
    const QByteArray bytes = out.Buffer();
    ASSERT_EQ(bytes.left(4), QByteArray::fromHex("ffffffff"));
    // Any negative first value is the marker.
    for (const std::int32_t first : {-1, -7}) {
        SCOPED_TRACE(first);
        platform::BinaryWriter marker;
        marker.WriteInt32(first);
        platform::BinaryReader in(marker.Buffer() + bytes.mid(4));
        CTadiao read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(read.IsEqual(*crane));
    }
    {
        // Without the marker the record starts with the entity record of
        // the oldest layout: a narrow caption and seven int32.
        platform::BinaryWriter entityPart;
        crane->CEntity::Save(entityPart);
        platform::BinaryWriter oldest;
        const QByteArray caption("\xCB\xFE\xB5\xF5");  // 塔吊
        oldest.WriteInt32(std::int32_t(caption.size()));
        oldest.WriteBytes(caption);
        for (const std::int32_t v : {std::int32_t(EtTadiao), std::int32_t(0x0000FF), 0, 2, 0, std::int32_t(0x00FF00), 0})
            oldest.WriteInt32(v);
        platform::BinaryReader in(oldest.Buffer() + bytes.mid(4 + entityPart.Buffer().size()));
        CTadiao read;
        read.Load(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(read.IsEqual(*crane));
    }
    for (const int cut : {3, 30, int(bytes.size()) - 1}) {
        platform::BinaryReader in(bytes.left(cut));
        CTadiao read;
        EXPECT_THROW(read.Load(in), platform::ReadError) << cut;
    }
    // Members read under other type codes are copied as read.
    CTadiao odd(*crane);
    odd.mast.typeId = 77;
    odd.radiusDimension.typeId = 78;
    platform::BinaryWriter a, b;
    odd.Save(a);
    odd.Clone()->Save(b);
    EXPECT_EQ(testsupport::HexBytes(b.Buffer()), testsupport::HexBytes(a.Buffer()));
}

}  // namespace
