// Checks every entity class passes. A class joins the table of its test
// executable with one sample line (ENTITY_CLASS_CHECKS): its record comes
// back equal and byte for byte, every draw kind draws on an image, the XOR
// kinds drawn twice restore the image, a clone is equal, the entity is hit
// at a point on its ink, and its query extent holds all its ink.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "pixel_probes.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/device_range.h"
#include "test_support.h"

template <typename Entity>
void ExpectFactoryAndListRoundTrip(int code, const QString& caption, const Entity& sample)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(code);
    ASSERT_NE(dynamic_cast<Entity*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(Entity()));
    EXPECT_EQ(EntityCaption(code), caption);

    platform::BinaryWriter out;
    WriteEntityWithType(out, sample);
    platform::BinaryWriter head;
    head.WriteInt32(code);
    head.WriteInt32(-1);
    EXPECT_EQ(out.Buffer().left(8), head.Buffer());
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<Entity*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(sample));
    EXPECT_TRUE(in.AtEnd());
}

namespace classchecks {

// Which XOR kinds restore the image when drawn twice: both; only the
// highlight (the aqua kind paints fills, texts and pictures as they are,
// not inverted); none (a metafile block draws its picture as is).
enum class TXorRestore { HighlightAndAqua, Highlight, None };

// One sample of a class (a class may join with several variants). It is
// drawn about the middle of an 800 x 600 image, one millimetre to the pixel
// (x in (-400, 400), y in (-300, 300)), or as a paper view at scale 1
// (96 / 25.4 pixels to the millimetre: x in (-105, 105), y in (-79, 79)).
struct TEntitySample {
    std::string name;
    std::function<std::unique_ptr<CEntity>()> make;
    TPosition2D onInk;  // the entity is hit here
    bool paperView = false;
    TXorRestore xorRestore = TXorRestore::HighlightAndAqua;
};

inline void PrintTo(const TEntitySample& s, std::ostream* os)
{
    *os << s.name;
}

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
inline constexpr int kAllKinds[] = {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua, 6};

inline TDrawMode SampleMode(const TEntitySample& s, platform::ImageCanvas& canvas, int kind)
{
    if (!s.paperView)
        return pixelprobes::PixelMode(&canvas, kind, kWidth / 2, kHeight / 2);
    TDrawMode mode;
    mode.Init(&canvas, kind, 1.0, 1.0, kWidth / 2, kHeight / 2, 0, 0);
    return mode;
}

inline QByteArray ListBytes(const CEntity& e)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, e);
    return out.Buffer();
}

// Written in a list and read back: the same class, equal, every byte
// read, and saved again the same bytes.
inline void ExpectRecordRoundTrip(const TEntitySample& s)
{
    const std::unique_ptr<CEntity> sample = s.make();
    const QByteArray bytes = ListBytes(*sample);
    platform::BinaryReader in(bytes);
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), typeid(*sample));
    EXPECT_TRUE(read->IsEqual(*sample));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(testsupport::HexBytes(ListBytes(*read)), testsupport::HexBytes(bytes));
}

// Every kind draws on an image: each known kind changes a grey one
// (erasing draws in white, the XOR kinds invert); an unknown kind may
// draw in black or nothing, but draws without fault.
inline void ExpectEveryDrawKind(const TEntitySample& s)
{
    constexpr platform::TColor kGrey = 0x808080;
    const std::unique_ptr<CEntity> sample = s.make();
    for (const int kind : kAllKinds) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        platform::ImageCanvas canvas(kWidth, kHeight, kGrey);
        sample->Draw(SampleMode(s, canvas, kind));
        if (kind <= DrawXorAqua) {
            EXPECT_GT(pixelprobes::CountNot(canvas.Image(), pixelprobes::Rgb(kGrey)), 0);
        }
    }
}

// The XOR kinds drawn twice give the image back, on a background of two
// colours (right half white or grey); drawn once they change it.
inline void ExpectXorTwiceRestores(const TEntitySample& s)
{
    const std::unique_ptr<CEntity> sample = s.make();
    std::vector<int> kinds;
    if (s.xorRestore != TXorRestore::None)
        kinds.push_back(DrawXorHighlight);
    if (s.xorRestore == TXorRestore::HighlightAndAqua)
        kinds.push_back(DrawXorAqua);
    for (const platform::TColor right : {platform::kWhite, platform::TColor(0x808080)}) {
        for (const int kind : kinds) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " right half " << right);
            platform::ImageCanvas canvas(kWidth, kHeight);
            pixelprobes::PaintTwoTone(canvas);
            pixelprobes::PaintRect(canvas, QRect(kWidth / 2, 0, kWidth - kWidth / 2, kHeight), right);
            const QImage before = pixelprobes::Snapshot(canvas);
            const TDrawMode mode = SampleMode(s, canvas, kind);
            sample->Draw(mode);
            EXPECT_NE(canvas.Image(), before);
            sample->Draw(mode);
            EXPECT_EQ(canvas.Image(), before);
        }
    }
}

inline void ExpectCloneEquals(const TEntitySample& s)
{
    const std::unique_ptr<CEntity> sample = s.make();
    const std::unique_ptr<CEntity> clone = sample->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), sample.get());
    EXPECT_EQ(typeid(*clone), typeid(*sample));
    EXPECT_TRUE(clone->IsEqual(*sample));
    EXPECT_TRUE(sample->IsEqual(*clone));
    EXPECT_EQ(ListBytes(*clone), ListBytes(*sample));
}

// Hit at the point on its ink; missed well outside its extent.
inline void ExpectHitAtInk(const TEntitySample& s)
{
    const std::unique_ptr<CEntity> sample = s.make();
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode mode = SampleMode(s, canvas, DrawNormal);
    sample->NoteExtentDrawingScale(mode.drawingScale);
    EXPECT_TRUE(sample->HitTest(mode, s.onInk, PickAperture));
    const TQueryExtent q = sample->GetQueryExtent();
    ASSERT_TRUE(q.bounded);
    const TPosition2D outside(q.box.maxX + q.pixels + 50, q.box.maxY + q.pixels + 50);
    EXPECT_FALSE(sample->HitTest(mode, outside, PickAperture));
}

// The device box of a query extent in a view, widened by its reach in
// pixels and one for rounding; kept to the device range so that a huge
// extent still gives a box. Null when the extent is unbounded.
inline QRect ExtentDeviceBox(const TQueryExtent& q, const TDrawMode& mode)
{
    if (!q.bounded)
        return QRect();
    const TPosition2D a = mode.DocToDevice(TPosition2D(q.box.minX, q.box.maxY));
    const TPosition2D b = mode.DocToDevice(TPosition2D(q.box.maxX, q.box.minY));
    const auto bound = [](double v) {
        return std::isnan(v) ? 0 : int(std::clamp(v, -double(platform::kDeviceLimit), double(platform::kDeviceLimit)));
    };
    const int reach = std::isfinite(q.pixels) ? int(std::clamp(std::ceil(q.pixels), 0.0, 1e6)) + 1 : platform::kDeviceLimit;
    return QRect(QPoint(bound(std::floor(a.x)), bound(std::floor(a.y))), QPoint(bound(std::ceil(b.x)), bound(std::ceil(b.y))))
        .adjusted(-reach, -reach, reach, reach);
}

// Draws the entity on a white canvas and expects every pixel drawn inside
// the device box of its query extent (anything goes for an unbounded one):
// the spatial index must never cull ink that is on screen. Gives the ink's
// bounds, null when nothing was drawn.
inline QRect ExpectInkInsideExtent(const CEntity& e, const TDrawMode& mode, platform::ImageCanvas& canvas)
{
    e.NoteExtentDrawingScale(mode.drawingScale);
    const TQueryExtent q = e.GetQueryExtent();
    if (q.bounded) {
        EXPECT_FALSE(std::isnan(q.box.minX) || std::isnan(q.box.minY) || std::isnan(q.box.maxX) ||
                     std::isnan(q.box.maxY) || std::isnan(q.pixels))
            << "a bounded query extent holds NaN";
    }
    canvas.Image().fill(pixelprobes::kWhiteRgb);
    e.Draw(mode);
    const QRect ink = pixelprobes::InkBounds(canvas.Image());
    if (q.bounded && !ink.isNull()) {
        const QRect box = ExtentDeviceBox(q, mode);
        EXPECT_TRUE(box.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                       << ink.height() << " box " << box.x() << "," << box.y() << " " << box.width()
                                       << "x" << box.height();
    }
    return ink;
}

// Values whose drawing stays inside the device range unclamped: beyond
// them (NaN, infinities, 1e300) a position is kept to the range or taken
// as 0, and the ink lands where the clamping puts it, not where the
// geometry is.
inline bool Drawable(double v)
{
    return std::isfinite(v) && std::abs(v) <= 1e6;
}

// A pixel of this colour, scanning rows from the top: the first one whose
// row holds it, or (-1, -1).
inline QPoint FirstPixelOf(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// Every pixel drawn lies in the device box of the query extent, widened by
// its reach in pixels (and one for rounding).
inline void ExpectExtentHoldsInk(const TEntitySample& s)
{
    const std::unique_ptr<CEntity> sample = s.make();
    platform::ImageCanvas canvas(kWidth, kHeight);
    const TDrawMode mode = SampleMode(s, canvas, DrawNormal);
    sample->NoteExtentDrawingScale(mode.drawingScale);
    ASSERT_TRUE(sample->GetQueryExtent().bounded);
    EXPECT_FALSE(ExpectInkInsideExtent(*sample, mode, canvas).isNull());
}

}  // namespace classchecks

// The checks above for each sample of a table: one parameterised suite per
// test executable.
#define ENTITY_CLASS_CHECKS(Suite, samples)                                                  \
    class Suite : public testing::TestWithParam<classchecks::TEntitySample> {};              \
    TEST_P(Suite, RecordRoundTrip) { classchecks::ExpectRecordRoundTrip(GetParam()); }       \
    TEST_P(Suite, EveryDrawKind) { classchecks::ExpectEveryDrawKind(GetParam()); }           \
    TEST_P(Suite, XorTwiceRestores) { classchecks::ExpectXorTwiceRestores(GetParam()); }     \
    TEST_P(Suite, CloneEquals) { classchecks::ExpectCloneEquals(GetParam()); }               \
    TEST_P(Suite, HitAtInk) { classchecks::ExpectHitAtInk(GetParam()); }                     \
    TEST_P(Suite, ExtentHoldsInk) { classchecks::ExpectExtentHoldsInk(GetParam()); }         \
    INSTANTIATE_TEST_SUITE_P(Classes, Suite, testing::ValuesIn(samples),                     \
                             [](const testing::TestParamInfo<classchecks::TEntitySample>& i) { \
                                 return i.param.name;                                        \
                             })
